/*
 * Sends one text command to the service over a PipeTransport and returns the decoded reply as a
 * QFuture. send builds the request line, starts a QPromise and moves it into a detached thread
 * that runs the exchange, then either adds the decoded body or stores the thrown exception.
 * isAvailable is a PING through send in which a VpnServiceException becomes false.
 */
#include "engine/keln_service_client.hpp"

#include "service_client/pipe_transport.hpp"
#include "service_client/service_exchange.hpp"
#include "service_client/service_reply.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <QPromise>

#include <thread>

namespace keln {

KelnServiceClient::KelnServiceClient() : _transport(makeServiceTransport()) {}

KelnServiceClient::KelnServiceClient(std::shared_ptr<PipeTransport> transport) : _transport(std::move(transport)) {}

QFuture<QString> KelnServiceClient::send(const QString& command, const std::optional<QString>& payload) const
{
    std::optional<std::string> payloadBytes;
    if (payload)
        payloadBytes = payload->toStdString();
    std::string line = serviceRequestLine(command.toStdString(), payloadBytes);

    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    // A thread of its own per request: a CONNECT that holds the pipe for
    // seconds must not hold up a STATUS poll waiting for a pool slot.
    std::thread([transport = _transport, line = std::move(line), promise = std::move(promise)]() mutable {
        try {
            // The worker holds its own copy of the transport shared_ptr, so the exchange can
            // finish even if this client is destroyed first.
            promise.addResult(QString::fromStdString(decodeServiceReply(exchangeServiceLine(*transport, line))));
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    }).detach();
    return future;
}

QFuture<bool> KelnServiceClient::isAvailable() const
{
    return send(QStringLiteral("PING"))
        .then([](const QString&) { return true; })
        .onFailed([](const VpnServiceException&) { return false; });
}

} // namespace keln
