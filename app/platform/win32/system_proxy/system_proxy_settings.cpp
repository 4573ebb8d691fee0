/*
 * On Windows the proxy settings always come from the current user's Internet Settings key in the
 * registry.
 */
#include "system_proxy/proxy_settings.hpp"

#include "registry_proxy_settings.hpp"

namespace keln {

std::unique_ptr<ProxySettings> ProxySettings::forThisSystem()
{
    return std::make_unique<RegistryProxySettings>();
}

} // namespace keln
