/*
 * Turns starting at login on or off by writing or removing kelnvpn.desktop in the user's autostart
 * folder; the entry starts the program with --minimized.
 */
#include "shell/startup_entry.hpp"

#include "desktop_entry.hpp"

#include <system_error>

namespace keln {

bool setStartupEntry(const std::filesystem::path& program, bool enabled)
{
    const auto config = desktop_entry::userFolder("XDG_CONFIG_HOME", ".config");
    if (!config)
        return false;
    const std::filesystem::path file = *config / "autostart" / "kelnvpn.desktop";
    if (!enabled) {
        std::error_code error;
        std::filesystem::remove(file, error);
        // Removing a file that is not there is no error, so disabling twice still reports success.
        return !error;
    }
    return desktop_entry::write(file, "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=KELN VPN\n"
                                      "Exec=" + desktop_entry::execProgram(program) + " --minimized\n"
                                      "Terminal=false\n"
                                      "X-GNOME-Autostart-enabled=true\n");
}

} // namespace keln
