#pragma once
// The one failure of parsing profiles and building engine documents. Its
// message is a Russian sentence that screens show unchanged.
#include <stdexcept>
#include <string>
#include <string_view>

namespace keln {

class ConfigParseException : public std::runtime_error {
public:
    explicit ConfigParseException(std::string_view message)
        : std::runtime_error(std::string(message))
    {
    }

    std::string message() const { return what(); }
};

} // namespace keln
