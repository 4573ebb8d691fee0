/*
 * Describes how the system ping is run for a network check: the system folder's PING.EXE, one echo
 * request with a 1500 ms wait, and output decoded from the console code page.
 */
#include "netcheck/ping_command.hpp"

#include "console_text.hpp"

#include <keln/text.hpp>

#include <windows.h>

namespace keln {

std::optional<std::string> PingCommand::program()
{
    // The system folder's own command, never whatever the search path offers.
    wchar_t folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    // A result at or above MAX_PATH is the size the buffer would have needed, so the path is
    // refused rather than read truncated.
    if (n == 0 || n >= MAX_PATH)
        return std::nullopt;
    std::u16string path(reinterpret_cast<const char16_t*>(folder), n);
    path += u"\\PING.EXE";
    if (::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return text::utf16ToUtf8(path);
}

std::vector<std::string> PingCommand::arguments(std::string_view host)
{
    // "-n 1" sends a single echo and "-w 1500" waits up to 1500 ms for its reply; the host is
    // passed as given, last.
    return {"-n", "1", "-w", "1500", std::string(host)};
}

std::string PingCommand::decodeOutput(std::string_view bytes)
{
    return consoleBytesToUtf8(bytes, consoleOutputCodePage());
}

} // namespace keln
