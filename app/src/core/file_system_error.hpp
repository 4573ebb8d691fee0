#pragma once
#include <stdexcept>
#include <string>

namespace keln {

// A file could not be read or written; the text names the path for the log and
// is never shown as it is.
class FileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace keln
