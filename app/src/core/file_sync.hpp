#pragma once

namespace keln {

// Pushes a file's written data to the disk; false when the system refuses.
bool syncFileToDisk(int descriptor);

} // namespace keln
