#pragma once

namespace keln {

// Starting the program hidden when the user signs in ("launchAtStartup").
class LaunchAtStartup {
public:
    // Writes or removes the system's start-up entry for this program; false
    // when the system refused.
    static bool apply(bool enabled);
};

} // namespace keln
