/*
 * Turns bytes written by console programs into UTF-8 through a UTF-16 step, using the console's
 * output code page or the OEM one.
 */
#include "console_text.hpp"

#include <keln/text.hpp>

#include <windows.h>

namespace keln {

unsigned consoleOutputCodePage()
{
    const UINT attached = ::GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when the process has no console attached.
    return attached != 0 ? attached : ::GetOEMCP();
}

std::string consoleBytesToUtf8(std::string_view bytes, unsigned codePage)
{
    if (bytes.empty())
        return {};
    // This first call only measures. Empty input or bytes that yield no characters give the empty
    // string rather than an error.
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string wide(std::size_t(n), u'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(wide.data()), n);
    return text::utf16ToUtf8(wide);
}

} // namespace keln
