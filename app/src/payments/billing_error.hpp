#pragma once
// A payment server answered with a refusal; `what()` is the Russian sentence
// shown as it is. Kept apart from the account API's error: a refusal of the
// payment service never ends the session.
#include <stdexcept>
#include <string>

namespace keln {

class BillingServiceError : public std::runtime_error {
public:
    BillingServiceError(int status, const std::string& message) : std::runtime_error(message), _status(status) {}
    int status() const { return _status; }

private:
    int _status;
};

} // namespace keln
