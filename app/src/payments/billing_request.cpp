/*
 * Turns a BillingRequest into one HTTPS exchange with the endpoint and decodes the reply into a
 * JSON object. get and post fill in the request. sendBillingRequest adds the accept header, then
 * the bearer, idempotency and content headers only for the optional parts that are set, and awaits
 * the exchange on owner. It then maps failures: an oversized reply becomes FormatException, a
 * non-2xx status becomes BillingServiceError under the chosen RefusalRule, and a reply that is not
 * a UTF-8 JSON object becomes FormatException.
 */
#include "payments/billing_request.hpp"

#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "payments/billing_error.hpp"
#include "payments/billing_messages.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

using Json = nlohmann::json;

bool successful(int status) { return status >= 200 && status <= 299; }

} // namespace

BillingRequest BillingRequest::get(std::string path, std::optional<std::string> token)
{
    BillingRequest request;
    request.path = std::move(path);
    request.token = std::move(token);
    return request;
}

BillingRequest BillingRequest::post(std::string path, Json body, std::string token)
{
    BillingRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    request.token = std::move(token);
    return request;
}

QFuture<Json> sendBillingRequest(const BillingEndpoint& endpoint, BillingRequest request, RefusalRule rule,
                                 QObject* owner)
{
    HttpsRequest http;
    http.method = request.method;
    http.url = endpoint.api.address(request.path);
    http.headers.emplace_back("accept", "application/json");
    if (request.token)
        http.headers.emplace_back("authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*request.token));
    if (request.idempotencyKey)
        http.headers.emplace_back("Idempotency-Key", QByteArray::fromStdString(*request.idempotencyKey));
    if (request.body) {
        http.headers.emplace_back("content-type", "application/json; charset=utf-8");
        http.body = QByteArray::fromStdString(request.body->dump());
    }
    // Under statusOnly a non-2xx body is never read below, so a body is asked for only on 2xx.
    http.bodyOnlyOn2xx = rule == RefusalRule::statusOnly;
    HttpsResponse response;
    try {
        response = co_await awaitOn(HttpsExchange::start(http, endpoint.limits, endpoint.tls.configuration(), owner), owner);
    } catch (const HttpsExchangeError& e) {
        if (e.kind() == HttpsExchangeError::Kind::tooLarge)
            throw FormatException("Billing response too large");
        throw;
    }
    if (rule == RefusalRule::statusOnly && !successful(response.status))
        throw BillingServiceError(response.status, std::string(billing_messages::serviceUnavailable));
    const std::string_view bytes(response.body.constData(), std::size_t(response.body.size()));
    // With exceptions off, parse yields a discarded value for bad JSON, and invalid UTF-8 is
    // mapped to that same value, so both fail at the single check below. Under errorText, this
    // means a non-2xx reply whose body is not an object fails with FormatException, not
    // BillingServiceError.
    const Json reply = text::isValidUtf8(bytes) ? Json::parse(bytes, nullptr, false) : Json(Json::value_t::discarded);
    if (reply.is_discarded() || !reply.is_object())
        throw FormatException("billing reply is not a JSON object");
    if (!successful(response.status)) {
        const auto error = reply.find("error");
        throw BillingServiceError(response.status, error != reply.end() && error->is_string()
                                                       ? error->get<std::string>()
                                                       : std::string(billing_messages::serviceUnavailable));
    }
    co_return reply;
}

} // namespace keln
