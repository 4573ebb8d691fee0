#include "profiles/profile_file_name.hpp"

#include "keln/text.hpp"

#include <array>

namespace keln {
namespace {

bool forbidden(unsigned char c)
{
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' || c == '?'
        || c == '*';
}

// Windows opens a device for these names, whatever extension follows.
bool isDeviceName(std::string_view stem)
{
    std::string_view base = stem.substr(0, stem.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    const std::string lower = text::asciiLower(base);
    static constexpr std::array<std::string_view, 7> fixed = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (std::string_view name : fixed)
        if (lower == name)
            return true;
    if (lower.size() >= 4 && (lower.starts_with("com") || lower.starts_with("lpt"))) {
        const std::string_view digit = std::string_view(lower).substr(3);
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9')
            return true;
        // Superscript one, two and three count as digits too.
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3")
            return true;
    }
    return false;
}

// Cuts at a code point boundary.
std::string_view capped(std::string_view s)
{
    if (s.size() <= maxProfileSlugBytes)
        return s;
    std::size_t end = maxProfileSlugBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

} // namespace

std::string profileSlug(std::string_view name)
{
    std::string replaced(name);
    for (char& c : replaced)
        if (forbidden(static_cast<unsigned char>(c)))
            c = '_';
    std::string slug(text::trim(capped(text::repairUtf8(replaced))));
    // Windows drops a final dot or space from a name, so the file would not
    // be found again under the profile's name.
    for (auto it = slug.rbegin(); it != slug.rend() && (*it == '.' || *it == ' '); ++it)
        *it = '_';
    if (slug.empty())
        return "tunnel";
    if (isDeviceName(slug))
        slug.insert(0, "_");
    return slug;
}

std::optional<std::string> uniqueProfileStem(const std::string& slug,
                                             const std::function<bool(const std::string&)>& taken)
{
    if (!taken(slug))
        return slug;
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = slug + " (" + std::to_string(n) + ")";
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace keln
