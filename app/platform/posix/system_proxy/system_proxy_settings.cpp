#include "system_proxy/proxy_settings.hpp"

#include "gnome_proxy_settings.hpp"

#include <unistd.h>

namespace keln {
namespace {

// Reads nothing and changes nothing: a desktop without a proxy setting we know.
class AbsentProxySettings final : public ProxySettings {
public:
    std::optional<bool> enabled() override { return std::nullopt; }
    std::optional<std::string> server() override { return std::nullopt; }
    bool setEnabled(bool) override { return false; }
    void notifyChanged() override {}
};

} // namespace

std::unique_ptr<ProxySettings> ProxySettings::forThisSystem()
{
    for (const char* path : {"/usr/bin/gsettings", "/bin/gsettings"})
        if (::access(path, X_OK) == 0)
            return std::make_unique<GnomeProxySettings>(path);
    return std::make_unique<AbsentProxySettings>();
}

} // namespace keln
