#pragma once
// The current user's system proxy as the proxy guard sees it: whether it is
// switched on and which server it names. One backend per platform, plus a
// file-backed one that tests and the KELN_PROXY_SETTINGS_FILE override use.
#include <memory>
#include <optional>
#include <string>

namespace keln {

class ProxySettings {
public:
    virtual ~ProxySettings() = default;

    // None when the setting cannot be read.
    virtual std::optional<bool> enabled() = 0;
    virtual std::optional<std::string> server() = 0;
    // Only the on/off switch is ever written; the server stays as it is.
    virtual bool setEnabled(bool on) = 0;
    // Makes running programs pick up the change.
    virtual void notifyChanged() = 0;

    // The platform's backend (implemented per platform).
    static std::unique_ptr<ProxySettings> forThisSystem();
};

} // namespace keln
