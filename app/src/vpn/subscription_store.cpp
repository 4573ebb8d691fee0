#include "subscription_store.hpp"

#include "vpn/subscription_address.hpp"
#include "vpn/subscription_fetch.hpp"

namespace keln {

QUrl SubscriptionStore::checkedUrl(std::string_view text)
{
    return SubscriptionAddress::checked(text);
}

QFuture<std::string> SubscriptionStore::fetch(std::string_view url)
{
    return SubscriptionFetch::start(url, SubscriptionFetch::defaultOptions());
}

} // namespace keln
