/*
 * Implements the subscription address rules with QUrl. checked validates the text, normalised
 * drops the default port, fills an empty path and serialises fully encoded, and id hashes exactly
 * that form, so the id and the stored url always agree.
 */
#include "stores/subscription_address.hpp"

#include "catalogue/subscription_messages.hpp"
#include "profiles/config_parse_exception.hpp"

#include <keln/text.hpp>

#include <QCryptographicHash>

namespace keln {

QUrl SubscriptionAddress::checked(std::string_view text)
{
    const auto trimmed = text::trim(text);
    const QUrl url(QString::fromUtf8(trimmed.data(), qsizetype(trimmed.size())));
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        throw ConfigParseException(subscription_messages::needHttps);
    return url;
}

std::string SubscriptionAddress::normalised(const QUrl& checkedUrl)
{
    QUrl url = checkedUrl;
    if (url.port() == 443)
        url.setPort(-1);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string SubscriptionAddress::id(const QUrl& checkedUrl)
{
    const auto text = normalised(checkedUrl);
    const auto digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    // 16 hex digits are the first 8 bytes of the 32-byte digest.
    return digest.toHex().left(16).toStdString();
}

} // namespace keln
