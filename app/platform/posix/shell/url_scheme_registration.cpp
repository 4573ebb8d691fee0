/*
 * Registers the program as the handler for kelnvpn: links by writing a hidden desktop entry into
 * the user's applications folder. It then runs update-desktop-database on that folder, only when
 * the write succeeded. Nothing happens when no data folder can be found.
 */
#include "shell/url_scheme_registration.hpp"

#include "desktop_entry.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keln {
namespace {

// Lets desktops that read the MIME cache see the new handler at once.
void refreshMimeCache(const std::filesystem::path& folder)
{
    const char* tool = "/usr/bin/update-desktop-database";
    // Skipped quietly when the tool is absent; the entry file is already in place either way.
    if (::access(tool, X_OK) != 0)
        return;
    std::string dir = folder.string();
    char* argv[] = {const_cast<char*>(tool), const_cast<char*>("-q"), dir.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, tool, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace

void registerUrlScheme(const std::filesystem::path& program)
{
    const auto data = desktop_entry::userFolder("XDG_DATA_HOME", ".local/share");
    if (!data)
        return;
    const std::filesystem::path folder = *data / "applications";
    // %u is the field code the desktop replaces with the opened link; execProgram doubles any % in
    // the path, so this stays the only field code.
    const std::string content = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=KELN VPN\n"
                                "Exec=" + desktop_entry::execProgram(program) + " %u\n"
                                "Terminal=false\n"
                                "NoDisplay=true\n"
                                "MimeType=x-scheme-handler/kelnvpn;\n";
    if (desktop_entry::write(folder / "kelnvpn.desktop", content))
        refreshMimeCache(folder);
}

} // namespace keln
