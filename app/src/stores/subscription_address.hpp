#pragma once
#include <QUrl>

#include <string>
#include <string_view>

namespace keln {

// The address rules of a subscription: what may be fetched (also after every
// redirect) and the textual form its identity is derived from.
class SubscriptionAddress {
public:
    // Trimmed and parsed; only https with a host and without any user-info
    // part (not even an empty one before "@"). Otherwise ConfigParseException.
    static QUrl checked(std::string_view text);

    // The one normalisation of a checked address, used for the stored "url"
    // and the persisted id, so the same address spelt differently is one
    // subscription: scheme and host in lower case, the host in its ASCII
    // (punycode) form, percent-encoding canonical (unreserved characters
    // decoded, everything else encoded), the default port 443 left out and
    // an empty path written as "/". Query and fragment stay as they are.
    static std::string normalised(const QUrl& checkedUrl);

    // First 16 lower-case hex digits of SHA-256 over the normalised form.
    static std::string id(const QUrl& checkedUrl);
};

} // namespace keln
