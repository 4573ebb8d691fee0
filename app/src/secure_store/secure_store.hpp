#pragma once
// The platform's protection of small values for the current user: Windows
// data protection, or on Linux AES-256-GCM under a per-user key file. Bytes
// in, bytes out; the text form is Dpapi's.
#include <stdexcept>
#include <string>
#include <string_view>

namespace keln {

// The platform refused the data (another user's value, damage): the value
// reads as absent.
class SecureDataError : public std::runtime_error {
public:
    SecureDataError() : std::runtime_error("DPAPI failed") {}
};

// The protection itself cannot be used (for example an existing key file
// that cannot be read): nothing can be protected or read back until fixed.
class SecureStoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // Both throw SecureDataError or SecureStoreUnavailable; safe to call
    // from any thread.
    virtual std::string protect(std::string_view plain) = 0;
    virtual std::string unprotect(std::string_view sealed) = 0;

    // The current user's store of this platform, made on first use.
    static SecureStore& forCurrentUser();
};

} // namespace keln
