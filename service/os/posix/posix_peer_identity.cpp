/*
 * Identifies a file by its device and inode numbers, and a process by the executable that
 * /proc/PID/exe points to.
 */
#include "posix_peer_identity.hpp"

#include <string>
#include <sys/stat.h>

namespace keln::service::posix {

std::optional<FileIdentity> PosixPeerIdentity::fileIdentity(const std::filesystem::path& path)
{
    struct stat st{};
    // stat follows the link, so /proc/PID/exe yields the executable itself; anything other than a
    // regular file yields nothing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

std::optional<FileIdentity> processExecutable(pid_t pid)
{
    // A pid of 0 or less is turned away before /proc is consulted.
    if (pid <= 0)
        return std::nullopt;
    PosixPeerIdentity identity;
    return identity.fileIdentity("/proc/" + std::to_string(pid) + "/exe");
}

} // namespace keln::service::posix
