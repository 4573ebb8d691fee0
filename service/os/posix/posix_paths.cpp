#include "posix_paths.hpp"

#include <cstdlib>
#include <sys/stat.h>

namespace keln::service::posix {

std::filesystem::path programDirectory()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path())
        return ".";
    return self.parent_path();
}

std::filesystem::path dataDirectory(bool console)
{
    std::filesystem::path dir = "/var/lib/kelnvpn";
    if (const char* overridden = console ? std::getenv("KELN_SERVICE_DATA_DIR") : nullptr; overridden && *overridden)
        dir = overridden;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    return dir;
}

} // namespace keln::service::posix
