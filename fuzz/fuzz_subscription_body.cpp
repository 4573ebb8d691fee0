// Any subscription body, sent plain or as Base64 in either alphabet, wrapped
// or not, either fails with a ConfigParseException or yields distinct VLESS
// profiles whose CONNECT documents the service agrees to run. A body carried
// as Base64 decodes to exactly what the same lines give when sent plain.
#include "document_checks.hpp"

#include <catalogue/subscription_decoder.hpp>
#include <profiles/config_parse_exception.hpp>

#include <keln/text.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <variant>

namespace {

using namespace keln;

using Outcome = std::variant<ProfileImportResult, std::string>;

Outcome decode(std::string_view body)
{
    try {
        return SubscriptionDecoder::decode(body);
    } catch (const ConfigParseException& e) {
        return std::string(e.what());
    }
}

bool same(const Outcome& a, const Outcome& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* message = std::get_if<std::string>(&a))
        return *message == std::get<std::string>(b);
    const auto& x = std::get<ProfileImportResult>(a);
    const auto& y = std::get<ProfileImportResult>(b);
    if (x.skipped != y.skipped || x.profiles.size() != y.profiles.size())
        return false;
    for (std::size_t i = 0; i < x.profiles.size(); ++i)
        if (x.profiles[i].source() != y.profiles[i].source() || x.profiles[i].name() != y.profiles[i].name())
            return false;
    return true;
}

std::string wrapped(const std::string& text, std::size_t width)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += width)
        out.append(text, i, width).append("\r\n");
    return out;
}

std::size_t lineCount(std::string_view text)
{
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n' || c == '\r';
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // One control byte: how the lines travel, and the user's routing choices.
    const std::uint8_t control = data[0];
    const std::string lines(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string body;
    switch (control & 3) {
    case 0: body = lines; break;
    case 1: body = base64::encode(lines); break;
    case 2: {
        body = base64::encode(lines, base64::Alphabet::urlSafe);
        body.erase(body.find_last_not_of('=') + 1);
        break;
    }
    case 3: body = wrapped(base64::encode(lines), 76); break;
    }

    const Outcome outcome = decode(body);
    if (const auto* result = std::get_if<ProfileImportResult>(&outcome)) {
        if (result->profiles.empty())
            fuzzing::fail("a decoded body without profiles", body);
        if (result->profiles.size() + result->skipped > lineCount(SubscriptionDecoder::plainText(body)))
            fuzzing::fail("more profiles and skipped lines than lines", body);
        std::set<std::string> seen;
        for (const TunnelProfile& profile : result->profiles) {
            if (!profile.vless())
                fuzzing::fail("a subscription profile that is not VLESS", profile.source());
            if (!seen.insert(SubscriptionDecoder::withoutFragment(profile.source())).second)
                fuzzing::fail("the same link twice", profile.source());
        }
        // One profile per input: building and judging documents costs more
        // than decoding, and the link target judges every profile already.
        const TunnelProfile& judged = result->profiles[size % result->profiles.size()];
        fuzzing::requireServiceAcceptsProfile(judged, fuzzing::routingOptionsFrom(control >> 2));
    }

    // Base64 carries the lines unchanged. The plain form differs only where
    // plain text is itself read differently: without "://" it is taken for
    // Base64, and its first byte-order mark is dropped wherever it stands.
    if ((control & 3) != 0 && lines.find("://") != std::string::npos && lines.find("\xEF\xBB\xBF") == std::string::npos
        && text::isValidUtf8(lines) && !same(outcome, decode(lines)))
        fuzzing::fail("Base64 and plain text decode differently", lines);
    return 0;
}
