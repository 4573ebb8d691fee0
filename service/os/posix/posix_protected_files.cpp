/*
 * Writes a file that only its owner may access. It is opened without following links, created with
 * 0600 and truncated, then written in full; each failing step is reported as its own error kind.
 */
#include "posix_protected_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keln::service::posix {

std::optional<ProtectedWriteError> PosixProtectedFiles::write(const std::filesystem::path& path,
                                                             std::string_view bytes)
{
    // No following links: the data folder must not be turned into a way of
    // writing elsewhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return ProtectedWriteError::create;
    // open's mode applies only on creation, so fchmod also narrows a file that already existed
    // with wider permissions.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return ProtectedWriteError::descriptor;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-length write or an error other than EINTR stops the loop; the shortfall is then
        // reported as a write error.
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    // A failed close counts as a failed write, since the data may not have reached the file.
    if (written != bytes.size() || !closed)
        return ProtectedWriteError::write;
    return std::nullopt;
}

} // namespace keln::service::posix
