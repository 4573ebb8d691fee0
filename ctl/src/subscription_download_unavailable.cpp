#include "subscription_download.hpp"

#include "usage_error.hpp"

namespace keln::ctl {

// Builds without the Qt application have no HTTPS client.
std::string downloadSubscription(const std::string&, const std::string&)
{
    throw InputError("Эта сборка kelnvpn-ctl не загружает подписки: сохраните ответ провайдера в файл "
                     "и передайте его команде subscription decode");
}

} // namespace keln::ctl
