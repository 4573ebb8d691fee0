/*
 * Runs one manifest check as a chain of coroutines over Qt futures. check drops calls while a
 * check is busy. _check drives the stage and turns any failure into state. _fetch does the HTTPS
 * request and validates the body. describe maps exception types to user text. Stage, info and
 * error are shared members that observers read after each changed signal.
 */
#include "update/update_service.hpp"

#include "core/deployment_tls.hpp"
#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "deployment/deployment.hpp"
#include "update/update_messages.hpp"

#include <keln/text.hpp>

#include <QPromise>

namespace keln {
namespace {

namespace m = update_messages;

// A status other than 200; its message follows "Ошибка загрузки: ".
class HttpStatusError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rethrows to dispatch on the exception's type. A timeout breaks out of the switch and ends at the
// same fallback as an unknown exception.
std::string describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpStatusError& e) {
        return std::string(m::downloadFailed) + e.what();
    } catch (const FormatException& e) {
        return std::string(m::updateFailed) + e.what();
    } catch (const HttpsExchangeError& e) {
        switch (e.kind()) {
        case HttpsExchangeError::Kind::unreachable:
        case HttpsExchangeError::Kind::broken:
            return std::string(m::unreachable);
        case HttpsExchangeError::Kind::tooLarge:
            // An answer over the byte limit (65,536 from fromDeployment) is reported as a damaged
            // manifest.
            return std::string(m::updateFailed) + std::string(m::damaged);
        case HttpsExchangeError::Kind::timedOut:
            break;
        }
    } catch (...) {
    }
    return std::string(m::checkFailed) + std::string(m::timedOut);
}

} // namespace

UpdateService::Options UpdateService::Options::fromDeployment()
{
    const Deployment& deployment = Deployment::current();
    HttpsLimits limits;
    limits.connect = std::chrono::seconds(10);
    limits.head = std::chrono::seconds(15);
    limits.overall = std::chrono::seconds(30);
    limits.maxBytes = 65'536;
    return {TrustedOrigin(deployment.siteOrigin), DeploymentTls(deployment), limits};
}

UpdateService::UpdateService(Options options, QObject* parent) : QObject(parent), _options(std::move(options)) {}

QFuture<void> UpdateService::check(bool silent)
{
    // Busy stages return a finished future, so a second caller neither starts a request nor sees
    // an error.
    if (_stage == UpdateStage::checking || _stage == UpdateStage::downloading || _stage == UpdateStage::verifying)
        return readyFuture();
    return _check(silent);
}

QFuture<void> UpdateService::_check(bool silent)
{
    // The old error is cleared before the stage change, so the changed signal for checking never
    // pairs with a stale error.
    _error.reset();
    _setStage(UpdateStage::checking);
    std::exception_ptr failure;
    try {
        UpdateInfo info = co_await awaitOn(_fetch(), this);
        // Only build numbers are compared: manifest build 436 against 435 gives available, while
        // 435 or a missing build (0) gives upToDate.
        const bool newer = info.build > currentBuild;
        _info = std::move(info);
        _setStage(newer ? UpdateStage::available : UpdateStage::upToDate);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Any failure drops the info from an earlier check, so an old "available" result does not
    // outlive a failed check.
    _info.reset();
    if (silent) {
        _setStage(UpdateStage::idle);
    } else {
        _error = describe(failure);
        _setStage(UpdateStage::failed);
    }
}

QFuture<UpdateInfo> UpdateService::_fetch()
{
    HttpsRequest request;
    request.url = _options.site.address(manifestPath);
    // Gives, for example, "KELN-VPN/3.1.4-soft.11 (Windows)".
    request.headers.emplace_back("user-agent", QByteArray("KELN-VPN/") + currentVersion + " (Windows)");
    const HttpsResponse response
        = co_await awaitOn(HttpsExchange::start(request, _options.limits, _options.tls.configuration(), this), this);
    // Every status other than 200, including other 2xx codes, fails the check.
    if (response.status != 200)
        throw HttpStatusError(std::string(m::serverAnswered) + std::to_string(response.status));
    const std::string_view body(response.body.constData(), std::size_t(response.body.size()));
    // Invalid UTF-8 and unparsable JSON both end as "damaged". Parsing with exceptions off yields
    // a discarded value instead of throwing a JSON error.
    if (!text::isValidUtf8(body))
        throw FormatException(std::string(m::damaged));
    const auto manifest = nlohmann::json::parse(body, nullptr, false);
    if (manifest.is_discarded())
        throw FormatException(std::string(m::damaged));
    co_return UpdateInfo::fromJson(manifest, _options.site);
}

// Emits on every call, even when the stage does not change, such as failed to failed.
void UpdateService::_setStage(UpdateStage stage)
{
    _stage = stage;
    emit changed();
}

} // namespace keln
