#pragma once
// The Linux stand-in for Windows data protection: AES-256-GCM under a 32-byte
// key that belongs to the user. Sealed form: a version byte, a random 12-byte
// nonce, the ciphertext and the 16-byte tag (the version byte is
// authenticated too).
#include "secure_store/secure_store.hpp"

#include <mutex>
#include <optional>
#include <string>

namespace keln {

class KeyFileSecureStore final : public SecureStore {
public:
    // `keyFile` is made on first use, once, and never replaced: a new key
    // would silently lose every value sealed under the old one.
    explicit KeyFileSecureStore(std::string keyFile) : _keyFile(std::move(keyFile)) {}

    std::string protect(std::string_view plain) override;
    std::string unprotect(std::string_view sealed) override;

    // $XDG_CONFIG_HOME/kelnvpn/secure.key (default ~/.config): outside the
    // data folder, so a copied data folder carries no key.
    static std::string defaultKeyFile();

private:
    std::string key();

    std::string _keyFile;
    std::mutex _mutex;
    std::optional<std::string> _key;
};

} // namespace keln
