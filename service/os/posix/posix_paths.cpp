/*
 * Finds the running executable's folder through /proc/self/exe, picks the data folder, and creates
 * it when missing.
 */
#include "posix_paths.hpp"

#include <cstdlib>
#include <sys/stat.h>

namespace keln::service::posix {

std::filesystem::path programDirectory()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory "." is used.
    if (ec || !self.has_parent_path())
        return ".";
    return self.parent_path();
}

std::filesystem::path dataDirectory(bool console)
{
    std::filesystem::path dir = "/var/lib/kelnvpn";
    if (const char* overridden = console ? std::getenv("KELN_SERVICE_DATA_DIR") : nullptr; overridden && *overridden)
        dir = overridden;
    return dir;
}

bool PosixDataFolder::prepare()
{
    std::error_code ec;
    // Only the parent folders are created with default modes. The last folder gets mkdir with
    // 0700, and one that already exists keeps its mode.
    if (_dir.has_parent_path())
        std::filesystem::create_directories(_dir.parent_path(), ec);
    ::mkdir(_dir.c_str(), 0700);
    struct stat st{};
    // lstat does not follow links, so a symbolic link in the folder's place fails the check.
    return ::lstat(_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace keln::service::posix
