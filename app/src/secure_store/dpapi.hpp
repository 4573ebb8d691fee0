#pragma once
// A protected value's text form: "dpapi:" and the standard Base64 of what the
// secure store made of the UTF-8 text.
#include "secure_store/secure_store.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace keln {

// Not a protected value, or one that does not decode; never shown.
class DpapiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Dpapi {
public:
    static constexpr std::string_view prefix = "dpapi:";

    explicit Dpapi(SecureStore& store = SecureStore::forCurrentUser()) : _store(store) {}

    std::string protect(std::string_view text) const;
    // Throws DpapiFormatError ("Not a DPAPI value", bad Base64 or UTF-8,
    // "DPAPI failed") or SecureStoreUnavailable.
    std::string unprotect(std::string_view value) const;

private:
    SecureStore& _store;
};

} // namespace keln
