#pragma once
#include <stdexcept>
#include <string>

namespace keln::ctl {

// A command line that cannot be understood; ends the program with exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input that cannot be read (a missing file, too much data); exit code 1.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace keln::ctl
