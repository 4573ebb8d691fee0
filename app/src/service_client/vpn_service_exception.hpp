#pragma once
#include <exception>
#include <string>

namespace keln {

// Every failure of a service request; the message is the Russian sentence the
// user sees, as UTF-8.
class VpnServiceException : public std::exception {
public:
    explicit VpnServiceException(std::string message) : _message(std::move(message)) {}
    const std::string& message() const { return _message; }
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

} // namespace keln
