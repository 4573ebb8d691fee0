/*
 * Static entry points over the subscription helpers. Address checks, fetching and decoding are
 * delegated. routeKey hashes a VLESS profile's proxy outbound. decodeInBackground moves the text
 * into a pool task, so the caller's buffer need not outlive the task.
 */
#include "subscription_store.hpp"

#include "core/background_task.hpp"
#include "vpn/config_parse_exception.hpp"
#include "vpn/profile_messages.hpp"
#include "vpn/subscription_address.hpp"
#include "vpn/subscription_decoder.hpp"
#include "vpn/subscription_fetch.hpp"
#include "vpn/xray_config.hpp"

#include <keln/text.hpp>

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace keln {

QUrl SubscriptionStore::checkedUrl(std::string_view text)
{
    return SubscriptionAddress::checked(text);
}

SubscriptionSource SubscriptionStore::source(std::string_view url, std::string_view name)
{
    const QUrl checked = checkedUrl(url);
    SubscriptionSource source;
    source.id = SubscriptionAddress::id(checked);
    source.url = SubscriptionAddress::normalised(checked);
    const auto typed = text::trim(name);
    source.name = typed.empty() ? checked.host().toStdString() : std::string(typed);
    return source;
}

QFuture<std::string> SubscriptionStore::fetch(std::string_view url)
{
    return SubscriptionFetch::start(url, SubscriptionFetch::defaultOptions());
}

ProfileImportResult SubscriptionStore::decode(std::string_view text)
{
    return SubscriptionDecoder::decode(text);
}

QFuture<ProfileImportResult> SubscriptionStore::decodeInBackground(std::string text)
{
    // The lambda owns the moved text, because the task may run after this call returns.
    return runInBackground([text = std::move(text)] { return SubscriptionDecoder::decode(text); });
}

std::string SubscriptionStore::routeKey(const TunnelProfile& profile)
{
    // Only VLESS profiles have a proxy outbound to hash; others throw.
    if (!profile.vless())
        throw ConfigParseException(profile_messages::fullXrayNeedsVless);
    // nlohmann::json keeps object members sorted by name.
    const nlohmann::json sorted = XrayConfig::_proxyOutbound(*profile.vless());
    // dump() without indentation gives compact text, so equal sorted outbounds give equal bytes
    // and therefore equal hashes.
    const std::string compact = sorted.dump();
    return QCryptographicHash::hash(QByteArrayView(compact.data(), qsizetype(compact.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace keln
