#pragma once
#include "profiles/profile_import_result.hpp"

#include <string>
#include <string_view>

namespace keln {

// A subscription body, plain lines or Base64 in either alphabet, turned into
// the VLESS profiles it carries. Pure CPU work: run it off the event loop.
class SubscriptionDecoder {
public:
    static constexpr std::size_t maxBytes = 2 * 1024 * 1024;

    // The profiles in input order and the count of lines that were not
    // profiles; a link repeated under another fragment is dropped without
    // counting. Throws ConfigParseException with the user's message.
    static ProfileImportResult decode(std::string_view body);

    // The body as lines of text: trimmed, its byte-order mark removed and,
    // when it holds no "://", decoded from Base64. Throws
    // ConfigParseException.
    static std::string plainText(std::string_view body);

    // A link with its fragment removed and its scheme and host in lower
    // case: two links that differ only in their name compare equal.
    static std::string withoutFragment(std::string_view link);
};

} // namespace keln
