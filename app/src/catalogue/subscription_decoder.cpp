/*
 * Turns a subscription body into VLESS profiles. plainText trims the body, removes the byte-order
 * mark, checks the size and UTF-8, and decodes Base64 when no link is present. decode then walks
 * the lines. It skips blanks and '#' comments, counts non-VLESS or unbuildable lines as skipped,
 * and drops repeats that withoutFragment makes equal. Failures surface as ConfigParseException
 * carrying the messages of subscription_messages.
 */
#include "catalogue/subscription_decoder.hpp"

#include "catalogue/subscription_messages.hpp"
#include "documents/xray_config.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/tunnel_profile.hpp"

#include <keln/base64.hpp>
#include <keln/text.hpp>

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace keln {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string fromBase64(std::string_view text)
{
    // Whitespace is removed first so Base64 wrapped across lines still decodes. The decoder takes
    // either alphabet and needs no padding.
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (!isAsciiSpace(c))
            compact += c;
    auto bytes = base64::decode(compact, {.acceptStandard = true, .acceptUrlSafe = true, .requirePadding = false});
    // Bytes that decode but are not valid UTF-8 count as not being Base64, with the same message
    // as a failed decode.
    if (!bytes || !text::isValidUtf8(*bytes))
        throw ConfigParseException(subscription_messages::notLinksOrBase64);
    return std::move(*bytes);
}

bool startsWithVless(std::string_view line)
{
    constexpr std::string_view scheme = "vless://";
    return line.size() >= scheme.size() && text::asciiLower(line.substr(0, scheme.size())) == scheme;
}

// A link that parses and that Xray can carry. Of the full Xray document only
// the proxy outbound depends on the link (the rest is fixed), so building it
// alone proves the same at a fraction of the cost.
std::optional<TunnelProfile> carriable(std::string_view line)
{
    // Parse errors and JSON errors while building the outbound make this one line unusable, not
    // the whole subscription. Other exceptions still propagate.
    try {
        auto profile = TunnelProfile::parse(line);
        if (!profile.vless())
            return std::nullopt;
        XrayConfig::_proxyOutbound(*profile.vless());
        return profile;
    } catch (const ConfigParseException&) {
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

} // namespace

std::string SubscriptionDecoder::plainText(std::string_view body)
{
    std::string text(text::trim(body));
    if (const auto mark = text.find(byteOrderMark); mark != std::string::npos)
        text.erase(mark, byteOrderMark.size());
    // The limit applies after trimming and mark removal and before Base64 decoding. Decoding only
    // shrinks the text, so the result stays under it.
    if (text.size() > maxBytes)
        throw ConfigParseException(subscription_messages::fileTooLarge);
    if (!text::isValidUtf8(text))
        throw ConfigParseException(subscription_messages::notLinksOrBase64);
    // A single "://" anywhere marks the whole body as plain links; otherwise the whole body is
    // treated as Base64.
    if (text.find("://") == std::string::npos)
        return fromBase64(text);
    return text;
}

std::string SubscriptionDecoder::withoutFragment(std::string_view link)
{
    // The fragment starts at the first '#'.
    std::string out(link.substr(0, link.find('#')));
    const auto schemeEnd = out.find("://");
    if (schemeEnd == std::string::npos)
        return out;
    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = out.find_first_of("/?", authorityStart);
    const auto hostStart = out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
    const auto lowerFrom = hostStart == std::string::npos || hostStart < authorityStart ? authorityStart : hostStart + 1;
    const auto lowerTo = authorityEnd == std::string::npos ? out.size() : authorityEnd;
    const std::string scheme = text::asciiLower(std::string_view(out).substr(0, schemeEnd));
    const std::string host = text::asciiLower(std::string_view(out).substr(lowerFrom, lowerTo - lowerFrom));
    // asciiLower keeps lengths, so the offsets computed earlier stay valid through both
    // replacements.
    out.replace(lowerFrom, lowerTo - lowerFrom, host);
    out.replace(0, schemeEnd, scheme);
    return out;
}

ProfileImportResult SubscriptionDecoder::decode(std::string_view body)
{
    const std::string text = plainText(body);
    ProfileImportResult result;
    std::unordered_set<std::string> accepted;
    std::size_t start = 0;
    while (start < text.size()) {
        // A missing separator yields npos, which min turns into the end of the text. A "\r\n" pair
        // leaves an empty line between its two characters, and that line is skipped.
        const auto end = std::min(text.find_first_of("\r\n", start), text.size());
        const auto line = text::trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Blank and comment lines are neither parsed nor counted as skipped.
        if (line.empty() || line.front() == '#')
            continue;
        if (!startsWithVless(line)) {
            ++result.skipped;
            continue;
        }
        auto profile = carriable(line);
        if (!profile) {
            ++result.skipped;
            continue;
        }
        // The first of two equal links is kept. Later ones are dropped without adding to skipped.
        if (accepted.insert(withoutFragment(line)).second)
            result.profiles.push_back(std::move(*profile));
    }
    // A body made only of skipped or comment lines fails here rather than returning an empty
    // result.
    if (result.profiles.empty())
        throw ConfigParseException(subscription_messages::noSupportedProfiles);
    return result;
}

} // namespace keln
