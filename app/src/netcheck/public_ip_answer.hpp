#pragma once
// What a public-address service may answer: an IPv4 or IPv6 address as plain
// text. Captive portals answer HTML, broken services anything at all.
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class PublicIpAnswer {
public:
    static constexpr std::size_t maxLength = 45;

    // The trimmed address, or none for anything else.
    static std::optional<std::string> accept(std::string_view body);
};

} // namespace keln
