#pragma once
// The current user's Internet Settings ("ProxyEnable", "ProxyServer") read and
// written through the registry API; WinINet is told about every change.
#include "system_proxy/proxy_settings.hpp"

#include <string>

namespace keln {

class RegistryProxySettings final : public ProxySettings {
public:
    static constexpr const char16_t* internetSettingsKey =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

    // `key` under HKEY_CURRENT_USER; tests use a scratch key of their own.
    explicit RegistryProxySettings(std::u16string key = internetSettingsKey);

    std::optional<bool> enabled() override;
    std::optional<std::string> server() override;
    bool setEnabled(bool on) override;
    void notifyChanged() override;

private:
    std::u16string _key;
};

} // namespace keln
