#pragma once
// Addresses the maker's servers hand out are trusted only on the deployment's
// own origin: https, its host, its port (443 unless the deployment names
// another) and no user information.
#include <QString>
#include <QUrl>

#include <string_view>

namespace keln {

class TrustedOrigin {
public:
    // `origin` is a deployment value such as "https://api.example.com" or
    // "https://127.0.0.1:8443".
    explicit TrustedOrigin(std::string_view origin);

    QString host() const { return _host; }
    // The origin followed by `path` (which starts with a slash).
    QUrl address(std::string_view path) const;
    // Same scheme, host and port, and no user information.
    bool admits(const QUrl& url) const;
    // Like `admits`, also for any sub-domain of the origin's host.
    bool admitsWithSubdomains(const QUrl& url) const;

private:
    bool sameSchemePortNoUser(const QUrl& url) const;

    QString _host;
    int _port = 443;
    QString _origin;
};

} // namespace keln
