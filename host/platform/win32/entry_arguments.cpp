/*
 * Splits the process's wide command line with CommandLineToArgvW, skips the program name, and
 * converts each argument from UTF-16 to UTF-8, emptying any argument with an unpaired surrogate.
 */
#include "platform/entry_arguments.hpp"

#include <keln/text.hpp>

#include <windows.h>
#include <shellapi.h>

namespace keln::host {
namespace {

// Each argument is cut to this many UTF-16 units before it is checked. A cut that splits a
// surrogate pair leaves a lone high surrogate, so that argument becomes empty.
constexpr std::size_t maxUnits = 32767;

// Unpaired surrogates make the argument unusable, as with any invalid text.
bool wellFormed(std::u16string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it: D83D DE00 passes and skips both
            // units, while D83D at the end fails.
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> entryArguments(int, char**)
{
    std::vector<std::string> out;
    int count = 0;
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the split fails, no arguments are returned at all.
    if (!list)
        return out;
    for (int i = 1; i < count; ++i) {
        std::u16string_view arg(reinterpret_cast<const char16_t*>(list[i]));
        arg = arg.substr(0, maxUnits);
        out.emplace_back(wellFormed(arg) ? text::utf16ToUtf8(arg) : std::string());
    }
    ::LocalFree(list);
    return out;
}

} // namespace keln::host
