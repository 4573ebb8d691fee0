/*
 * Downloads a subscription body with the application's SubscriptionFetch. It creates a temporary
 * QCoreApplication when none exists and adds caFile to the trusted CA list when one is given.
 */
#include "subscription_download.hpp"

#include <core/await_future.hpp>
#include <stores/subscription_fetch.hpp>

#include <QCoreApplication>

#include <memory>

namespace keln::ctl {

std::string downloadSubscription(const std::string& url, const std::string& caFile)
{
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "kelnvpn-ctl";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // An empty caFile passes an empty list, not a list holding an empty path.
    auto options = SubscriptionFetch::defaultOptions(caFile.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{caFile});
    return awaitFuture(SubscriptionFetch::start(url, std::move(options)));
}

} // namespace keln::ctl
