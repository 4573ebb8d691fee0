#pragma once
// One finished connection as the history keeps it.
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace keln {

struct ConnectionRecord {
    QString serverId;
    QString countryCode;
    QString country;
    QString city;
    QDateTime startedAt;
    qint64 duration = 0; // whole seconds
    double downloadGb = 0;
    double uploadGb = 0;
    QString protocol = defaultProtocol();
    bool interrupted = false;

    static QString defaultProtocol() { return QStringLiteral("WireGuard®"); }
    static double bytesToGb(qint64 bytes) { return double(bytes < 0 ? 0 : bytes) / 1073741824.0; }

    // One compact JSON object, members in their fixed order.
    std::string toJsonLine() const;
    // Missing members get their defaults (a missing or unreadable start time
    // becomes `now`); a member of the wrong type rejects the whole record.
    static std::optional<ConnectionRecord> fromJson(const nlohmann::ordered_json& value, const QDateTime& now);
};

} // namespace keln
