#pragma once
#include <QFuture>
#include <QUrl>

#include <string>
#include <string_view>

namespace keln {

// Subscriptions: HTTPS addresses at a provider that return a list of
// vless:// links, plain or Base64.
//
// Threads: `fetch` runs its network I/O asynchronously on the calling
// thread's event loop, which must be running.
class SubscriptionStore {
public:
    // Throws ConfigParseException unless the text is an https address with a
    // host and no user-info part.
    static QUrl checkedUrl(std::string_view text);

    // The response text, or a ConfigParseException with the user's message.
    static QFuture<std::string> fetch(std::string_view url);
};

} // namespace keln
