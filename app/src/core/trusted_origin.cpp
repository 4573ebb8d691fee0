/*
 * Parses the deployment origin once into a lower-cased host and a port, then checks addresses
 * against them. Both admission tests share the scheme, port and user-information check and differ
 * only in how the host must match.
 */
#include "core/trusted_origin.hpp"

#include "core/qstring_view.hpp"

namespace keln {

TrustedOrigin::TrustedOrigin(std::string_view origin)
    : _origin(toQString(origin))
{
    const QUrl url(_origin, QUrl::StrictMode);
    _host = url.host().toLower();
    _port = url.port(443);
}

QUrl TrustedOrigin::address(std::string_view path) const
{
    return QUrl(_origin + toQString(path), QUrl::StrictMode);
}

bool TrustedOrigin::sameSchemePortNoUser(const QUrl& url) const
{
    // The empty-host test makes an origin that failed to parse admit nothing.
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
        && url.port(443) == _port && !_host.isEmpty();
}

bool TrustedOrigin::admits(const QUrl& url) const
{
    return sameSchemePortNoUser(url) && url.host().toLower() == _host;
}

bool TrustedOrigin::admitsWithSubdomains(const QUrl& url) const
{
    const QString host = url.host().toLower();
    // The leading dot means only whole labels count: "a.example.com" matches "example.com",
    // "notexample.com" does not.
    return sameSchemePortNoUser(url) && (host == _host || host.endsWith(QLatin1Char('.') + _host));
}

} // namespace keln
