/*
 * Flushes a descriptor's data to disk with fsync, retrying interrupted calls; false on any other
 * error.
 */
#include "core/file_sync.hpp"

#include <cerrno>
#include <unistd.h>

namespace keln {

bool syncFileToDisk(int descriptor)
{
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace keln
