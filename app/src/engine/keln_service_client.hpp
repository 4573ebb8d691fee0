#pragma once
// The application's only way to the service: one request per connection, each
// on its own short-lived worker so the caller's event loop never waits on the
// pipe. Failures arrive as VpnServiceException through the future.
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace keln {

class PipeTransport;

class KelnServiceClient {
public:
    KelnServiceClient();
    explicit KelnServiceClient(std::shared_ptr<PipeTransport> transport);

    // The decoded reply body; "" when the reply carries none.
    QFuture<QString> send(const QString& command, const std::optional<QString>& payload = std::nullopt) const;
    // True when PING succeeds; a VpnServiceException becomes false.
    QFuture<bool> isAvailable() const;

private:
    std::shared_ptr<PipeTransport> _transport;
};

} // namespace keln
