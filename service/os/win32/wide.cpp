/*
 * Converts between UTF-8 and wchar_t strings through the keln::text helpers.
 */
#include "wide.hpp"

#include <keln/text.hpp>

namespace keln::service::win32 {

std::wstring widen(std::string_view text)
{
    // If conversion still fails after repair, the result is an empty string.
    const auto wide = keln::text::utf8ToUtf16(keln::text::repairUtf8(text)).value_or(std::u16string{});
    return std::wstring(wide.begin(), wide.end());
}

std::string narrow(std::wstring_view text)
{
    return keln::text::utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

} // namespace keln::service::win32
