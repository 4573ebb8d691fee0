/*
 * Provides the API client's pieces. send turns a method, path, optional JSON body and optional
 * bearer token into one HTTPS exchange using the deployment's origin, TLS settings and limits,
 * then checks and decodes the reply. random and challenge produce the PKCE verifier and challenge
 * strings. device returns the persistent device identifier kept in SecureValues under "device".
 */
#include "account/mobile_session.hpp"

#include "account/account_messages.hpp"
#include "account/api_reply.hpp"
#include "core/deployment_tls.hpp"
#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "deployment/deployment.hpp"

#include <keln/base64.hpp>
#include <keln/text.hpp>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace keln {
namespace {

using Json = nlohmann::json;

std::string urlSafeUnpadded(std::string_view bytes)
{
    std::string text = base64::encode(bytes, base64::Alphabet::urlSafe);
    // Padding '=' only occurs at the end, so erasing from the first one strips it. For example, 32
    // bytes encode to 44 characters with one '=', which leaves 43.
    text.erase(std::find(text.begin(), text.end(), '='), text.end());
    return text;
}

} // namespace

// Builds the endpoint from the current deployment's API origin and TLS data, with reply bodies
// capped at 65,536 bytes.
MobileSession::Endpoint MobileSession::Endpoint::fromDeployment()
{
    const Deployment& deployment = Deployment::current();
    HttpsLimits limits;
    limits.connect = std::chrono::seconds(8);
    limits.head = std::chrono::seconds(20);
    limits.overall = std::chrono::seconds(20);
    limits.maxBytes = 65'536;
    return {TrustedOrigin(deployment.apiOrigin), DeploymentTls(deployment), limits};
}

QFuture<Json> MobileSession::send(const Endpoint& endpoint, QByteArray method, std::string path,
                                  std::optional<Json> body, std::optional<std::string> token, QObject* owner)
{
    HttpsRequest request;
    request.method = method;
    request.url = endpoint.api.address(path);
    request.headers.emplace_back("accept", "application/json");
    if (token)
        request.headers.emplace_back("authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));
    // Only POST carries a body and a content type, and it sends "{}" when no body is given. A body
    // passed with any other method is ignored.
    if (method == "POST") {
        request.headers.emplace_back("content-type", "application/json; charset=utf-8");
        request.body = QByteArray::fromStdString(body.value_or(Json::object()).dump());
    }
    QFuture<HttpsResponse> exchange = HttpsExchange::start(request, endpoint.limits, endpoint.tls.configuration(), owner);
    const HttpsResponse response = co_await awaitOn(exchange, owner);
    const std::string_view bytes(response.body.constData(), std::size_t(response.body.size()));
    // Bytes that are not valid UTF-8 are treated like unparseable JSON. This check comes before
    // the status check, so an error page that is not JSON raises FormatException rather than
    // VpnApiError.
    Json reply = text::isValidUtf8(bytes) ? parseApiReply(bytes) : Json(Json::value_t::discarded);
    if (reply.is_discarded() || !reply.is_object())
        throw FormatException("reply is not a JSON object");
    // Any status other than exactly 200 is a failure, including other 2xx codes. The reply's
    // "error" member is used only when it is a string.
    if (response.status != 200) {
        const auto error = reply.find("error");
        throw VpnApiError(response.status, error != reply.end() && error->is_string()
                                               ? error->get<std::string>()
                                               : std::string(account_messages::serviceUnavailable));
    }
    co_return reply;
}

std::string MobileSession::random(int bytes)
{
    // Rounds up to whole 32-bit words and then uses only the first `bytes` bytes. For example, 32
    // bytes take 8 words, while 5 bytes take 2 words and leave 3 bytes unused.
    std::vector<quint32> words(std::size_t(bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return urlSafeUnpadded(std::string_view(reinterpret_cast<const char*>(words.data()), std::size_t(bytes)));
}

std::string MobileSession::challenge(std::string_view verifier)
{
    // A SHA-256 digest is 32 bytes, so every challenge is 43 characters long.
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(verifier.data(), qsizetype(verifier.size())),
                                                       QCryptographicHash::Sha256);
    return urlSafeUnpadded(std::string_view(digest.constData(), std::size_t(digest.size())));
}

bool MobileSession::isDeviceId(std::string_view id)
{
    // Allows 16 to 80 characters from the URL-safe Base64 alphabet, so an id from random() with
    // its default 43 characters always passes.
    return id.size() >= 16 && id.size() <= 80 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
                   || c == '-';
           });
}

QFuture<std::string> MobileSession::device(SecureValues& values, QObject* owner)
{
    const auto stored = co_await awaitOn(values.read("device"), owner);
    // A stored id that fails the check is replaced as if nothing were stored.
    if (stored && isDeviceId(*stored))
        co_return *stored;
    std::string id = random();
    // The new id is written before it is returned, so later calls find and reuse it.
    co_await awaitOn(values.write("device", id), owner);
    co_return id;
}

} // namespace keln
