/*
 * Picks the proxy settings source: a file named by a non-empty variable, otherwise the system's
 * own settings.
 */
#include "proxy_settings.hpp"

#include "file_proxy_settings.hpp"

#include <cstdlib>

namespace keln {

std::unique_ptr<ProxySettings> ProxySettings::forThisProcess()
{
    const char* file = std::getenv("KELN_PROXY_SETTINGS_FILE");
    if (file != nullptr && *file != '\0')
        return std::make_unique<FileProxySettings>(QString::fromLocal8Bit(file));
    return forThisSystem();
}

} // namespace keln
