// Any answer of a connectivity check or a public-address service: a health
// answer proves the tunnel only with status 204 and reports what it got; a
// public address is accepted exactly when the trimmed UTF-8 body is 1 to 45
// characters of [0-9a-fA-F:.], and then it is that text.
#include "document_checks.hpp"

#include <netcheck/health_answer.hpp>
#include <netcheck/public_ip_answer.hpp>

#include <keln/text.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace keln;

bool isAddressCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

void checkHealth(std::optional<int> status)
{
    const std::string outcome = HealthAnswer::outcome(status);
    const std::string expected = status ? "HTTP " + std::to_string(*status) : "unavailable";
    if (outcome != expected)
        fuzzing::fail("a health report reads " + outcome + " instead of " + expected);
    if (HealthAnswer::proves(status) != (status == 204))
        fuzzing::fail("a health answer proves the tunnel without 204", outcome);
}

void checkPublicIp(std::string_view body)
{
    const auto address = PublicIpAnswer::accept(body);
    const std::string_view trimmed = text::trim(body);
    const bool acceptable = text::isValidUtf8(body) && !trimmed.empty() && trimmed.size() <= 45
                         && std::all_of(trimmed.begin(), trimmed.end(), isAddressCharacter);
    if (address.has_value() != acceptable)
        fuzzing::fail(acceptable ? "an address refused" : "a body taken for an address", body);
    if (address && *address != trimmed)
        fuzzing::fail("an address that is not the trimmed body", body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first four bytes are a status code when the first is odd, or no
    // head at all; the rest is the body.
    if (size < 4)
        return 0;
    std::int32_t code;
    std::memcpy(&code, data, sizeof code);
    checkHealth((data[0] & 1) ? std::optional<int>(code) : std::nullopt);
    checkPublicIp(std::string_view(reinterpret_cast<const char*>(data + 4), size - 4));
    return 0;
}
