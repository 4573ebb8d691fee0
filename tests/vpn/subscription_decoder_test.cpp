/*
 * Tests how a subscription body becomes VLESS profiles. It covers plain link lists and several
 * Base64 forms, the skipped count, the message chosen for unusable input, the size cap, and the
 * duplicate key that ignores a link's fragment.
 */
#include "vless_sample.hpp"

#include <catalogue/subscription_decoder.hpp>
#include <profiles/config_parse_exception.hpp>

#include <keln/base64.hpp>

#include <gtest/gtest.h>

#include <vector>

using keln::ConfigParseException;
using keln::SubscriptionDecoder;
namespace base64 = keln::base64;

namespace {

std::vector<std::string> names(const keln::ProfileImportResult& result)
{
    std::vector<std::string> out;
    for (const auto& profile : result.profiles)
        out.push_back(profile.name());
    return out;
}

// Returns the exception's message, or "decoded" when the body was accepted, so each case compares
// one string.
std::string failure(const std::string& body)
{
    try {
        SubscriptionDecoder::decode(body);
        return "decoded";
    } catch (const ConfigParseException& e) {
        return e.message();
    }
}

// Five links whose Base64 holds both "+" and "/" in the standard alphabet.
std::string fiveLinks()
{
    std::string body;
    for (int i = 1; i <= 5; ++i)
        body += vlessLink("de" + std::to_string(i) + ".example", 443, "type=ws&path=%2F%3F%3E%3E%3F~~", "DE-" + std::to_string(i))
            + "\n";
    return body;
}

} // namespace

TEST(SubscriptionDecoder, KeepsLinksCountsStrangersAndIgnoresComments)
{
    // The trojan link and the one with a malformed UUID count as skipped. The A.EXAMPLE link
    // repeats the first except for host case and name, so it is dropped without being counted.
    // BOM, CRLF, blank lines and comment lines, indented or not, are ignored. An upper-case scheme
    // is accepted.
    const std::string body = "\xEF\xBB\xBF# provider list\r\n\r\n"
        + vlessLink("a.example", 443, "type=tcp", "A") + "\r\n"
        + "trojan://secret@b.example:443#B\n"
        + "vless://not-a-uuid@c.example:443#C\n"
        + "   \n"
        + vlessLink("A.EXAMPLE", 443, "type=tcp", "A again") + "\n"
        + "VLESS://b831381d-6324-4d53-ad4f-8cda48b30811@d.example:8443?type=tcp#D\n"
        + "  # indented comment\n";
    const auto result = SubscriptionDecoder::decode(body);
    EXPECT_EQ(names(result), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(result.skipped, 2u);
}

TEST(SubscriptionDecoder, ReadsBase64InBothAlphabetsWithOrWithoutPaddingAndWrapped)
{
    const std::string links = fiveLinks();
    const std::string standard = base64::encode(links);
    ASSERT_NE(standard.find_first_of("+/"), std::string::npos);
    std::string wrapped;
    // Wraps the text at 76 characters with CRLF line ends.
    for (std::size_t i = 0; i < standard.size(); i += 76)
        wrapped += standard.substr(i, 76) + "\r\n";
    std::string urlSafe = base64::encode(links, base64::Alphabet::urlSafe);
    // Stripping the padding leaves a length that is not a multiple of four; the assertion confirms
    // it, so the unpadded path really runs.
    while (!urlSafe.empty() && urlSafe.back() == '=')
        urlSafe.pop_back();
    ASSERT_NE(urlSafe.size() % 4, 0u);
    for (const auto& body : {standard, wrapped, urlSafe, "\xEF\xBB\xBF" + wrapped}) {
        const auto result = SubscriptionDecoder::decode(body);
        EXPECT_EQ(names(result), (std::vector<std::string>{"DE-1", "DE-2", "DE-3", "DE-4", "DE-5"}));
        EXPECT_EQ(result.skipped, 0u);
    }
}

TEST(SubscriptionDecoder, FailsWithTheMessageForWhatItGot)
{
    const std::string noProfiles = "В подписке нет поддерживаемых VLESS-профилей.";
    const std::string notBase64 = "Нужны VLESS-ссылки или подписка в Base64.";
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {"<html><a href=\"https://provider.example/\">войти</a></html>", noProfiles},
        {"trojan://x@y:1\n# only comments otherwise", noProfiles},
        {"", noProfiles},
        {"# comment", notBase64},
        {"not base64 at all!", notBase64},
        {base64::encode("\xFF\xFE links"), notBase64},
        {base64::encode("no links here"), noProfiles},
        {std::string(SubscriptionDecoder::maxBytes + 1, 'A'), "Файл подписки больше 2 МБ."},
    };
    // An empty body reports no profiles, while a lone comment or text that is not Base64 gets the
    // Base64 message. Base64 that decodes to invalid UTF-8 also gets the Base64 message, and valid
    // Base64 text without links reports no profiles.
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.body), c.message) << c.body.substr(0, 60);
    // Exactly at the cap it is still read.
    std::string atCap = vlessLink("a.example") + "\n";
    // The filler is a comment line ending in x, sized so the body is exactly maxBytes: the link
    // line, plus maxBytes minus its length minus 1, plus 1.
    atCap += std::string(SubscriptionDecoder::maxBytes - atCap.size() - 1, '#') + "x";
    EXPECT_EQ(SubscriptionDecoder::decode(atCap).profiles.size(), 1u);
}

TEST(SubscriptionDecoder, ComparesLinksWithoutTheirFragment)
{
    const struct {
        const char* link;
        const char* key;
    } cases[] = {
        {"vless://id@Host.Example:443?x=Y#Name", "vless://id@host.example:443?x=Y"},
        {"VLESS://ID@host:1/Path#a#b", "vless://ID@host:1/Path"},
        {"vless://host.example", "vless://host.example"},
    };
    // Scheme and host are lower-cased while user, path and query keep their case. Everything from
    // the first # on is dropped, as the #a#b case shows.
    for (const auto& c : cases)
        EXPECT_EQ(SubscriptionDecoder::withoutFragment(c.link), c.key);
}
