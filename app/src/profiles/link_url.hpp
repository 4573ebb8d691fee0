#pragma once
// A share link split into its parts: "scheme://userinfo@host:port/path?query#fragment".
// Parts that need decoding stay raw until asked for, so that a caller can
// tell which part was damaged in the order its own checks run.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class LinkUrl {
public:
    // Links longer than this are not links anybody shares; they are refused
    // before any work is done on them.
    static constexpr std::size_t maxLength = 64 * 1024;

    // Nothing when the text is not well-formed UTF-8, has no "scheme://", a
    // bracketed host that is no IPv6 address, a host with characters no host
    // name has, or a port that is not decimal digits.
    static std::optional<LinkUrl> parse(std::string_view text);

    // Percent-decodes; "%" without two hex digits stays as it is. Nothing when
    // the result is not well-formed UTF-8.
    static std::optional<std::string> percentDecode(std::string_view raw, bool plusIsSpace);

    const std::string& scheme() const { return _scheme; }
    const std::string& rawUserInfo() const { return _userInfo; }
    // Lower case; an IPv6 literal without its brackets.
    const std::string& host() const { return _host; }
    // Values above 65535 are kept (saturated) so that callers can say why
    // the port is wrong.
    std::optional<std::uint32_t> port() const { return _port; }
    const std::optional<std::string>& rawFragment() const { return _fragment; }

    // Decoded query parameters with "+" read as a space; the last occurrence
    // of a name counts, an element without "=" has an empty value, one that
    // begins with "=" is ignored. Nothing when any name or value is not
    // well-formed UTF-8 after decoding.
    std::optional<std::map<std::string, std::string>> queryParameters() const;

private:
    std::string _scheme;
    std::string _userInfo;
    std::string _host;
    std::optional<std::uint32_t> _port;
    std::optional<std::string> _query;
    std::optional<std::string> _fragment;
};

} // namespace keln
