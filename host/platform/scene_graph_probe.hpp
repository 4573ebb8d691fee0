#pragma once

namespace keln::host {

// True when the system's Direct3D shader compiler accepts shaders of the form
// Qt's scene graph hands it. Where it does not (Wine's own compiler rejects
// their constant-buffer offsets), the window draws nothing but its background
// colour, and the software scene graph has to be used instead.
bool direct3dShadersCompile();

} // namespace keln::host
