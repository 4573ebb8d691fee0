#pragma once
#include "stores/subscription_source.hpp"

#include <QFuture>

#include <vector>

namespace keln {

// Start-up hook for the maker's catalogue, called once after the
// subscriptions are loaded. In this release it only looks whether the
// marker of an earlier catalogue exists when no subscription is the
// catalogue; it writes nothing and changes no state.
class KelnCatalog {
public:
    static constexpr const char* markerFile = "keln-catalog.v1";

    static QFuture<void> adopt(const std::vector<SubscriptionSource>& sources);
};

} // namespace keln
