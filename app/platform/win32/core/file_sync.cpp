/*
 * Pushes a C runtime descriptor's buffered writes to disk; true only when _commit succeeds.
 */
#include "core/file_sync.hpp"

#include <io.h>

namespace keln {

bool syncFileToDisk(int descriptor)
{
    return _commit(descriptor) == 0;
}

} // namespace keln
