#include "shell/system_handler.hpp"

#include <keln/text.hpp>

#include <windows.h>
#include <shellapi.h>

namespace keln {

// Opens an address with whatever the shell associates with it. The result is false when the text
// is not valid UTF-8 or when ShellExecuteW returns 32 or less.
bool openWithSystemHandler(const std::string& address)
{
    const std::optional<std::u16string> wide = text::utf8ToUtf16(address);
    if (!wide)
        return false;
    const auto result = ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(wide->c_str()), nullptr,
                                      nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace keln
