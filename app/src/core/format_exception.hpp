#pragma once
// Stored or received data that is not in the expected shape. Its short
// English text is for logs and tests, never shown to the user as it is.
#include <stdexcept>

namespace keln {

class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace keln
