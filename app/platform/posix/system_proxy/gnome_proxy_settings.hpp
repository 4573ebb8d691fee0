#pragma once
// The GNOME desktop's proxy (org.gnome.system.proxy through `gsettings`):
// "manual" mode counts as switched on; the server is the HTTP proxy, or the
// SOCKS one written as "socks=host:port" when no HTTP proxy is set.
#include "system_proxy/proxy_settings.hpp"

#include <string>
#include <vector>

namespace keln {

class GnomeProxySettings final : public ProxySettings {
public:
    explicit GnomeProxySettings(std::string gsettings);

    std::optional<bool> enabled() override;
    std::optional<std::string> server() override;
    bool setEnabled(bool on) override;
    void notifyChanged() override {}

    // The text form `gsettings get` prints ('text', 42, uint32 42) as plain text.
    static std::string unquote(std::string value);

private:
    std::optional<std::string> get(const std::string& schema, const std::string& key);

    std::string _gsettings;
};

} // namespace keln
