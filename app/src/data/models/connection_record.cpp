/*
 * Converts a history record to and from one JSON object. Writing emits every member in a fixed
 * order with the start time as local time with milliseconds. Reading is lenient about absence and
 * strict about type: the helpers keep the default for a missing key and return false for a wrong
 * type, and any false drops the whole record.
 */
#include "data/models/connection_record.hpp"

#include <cmath>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

// True with `out` untouched when the key is absent; false when it is present but not a string.
bool readText(const Json& object, const char* key, QString& out)
{
    const auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// Same contract as readText for numbers, and a value that is not finite also rejects.
bool readNumber(const Json& object, const char* key, double& out)
{
    const auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_number())
        return false;
    out = it->get<double>();
    return std::isfinite(out);
}

// Tries the ISO form with milliseconds first, then plain ISO; an invalid result makes the caller
// fall back to `now`.
QDateTime parseTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time;
}

} // namespace

std::string ConnectionRecord::toJsonLine() const
{
    Json object = Json::object();
    object["serverId"] = serverId.toStdString();
    object["countryCode"] = countryCode.toStdString();
    object["country"] = country.toStdString();
    object["city"] = city.toStdString();
    // Written without a zone offset, so parseTime reads it back in the machine's local zone.
    object["startedAt"] = startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    object["durationSeconds"] = duration;
    object["downloadGb"] = downloadGb;
    object["uploadGb"] = uploadGb;
    object["protocol"] = protocol.toStdString();
    object["interrupted"] = interrupted;
    // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ConnectionRecord> ConnectionRecord::fromJson(const Json& value, const QDateTime& now)
{
    if (!value.is_object())
        return std::nullopt;
    ConnectionRecord record;
    QString started;
    double seconds = 0;
    if (!readText(value, "serverId", record.serverId) || !readText(value, "countryCode", record.countryCode)
        || !readText(value, "country", record.country) || !readText(value, "city", record.city)
        || !readText(value, "startedAt", started) || !readNumber(value, "durationSeconds", seconds)
        || !readNumber(value, "downloadGb", record.downloadGb) || !readNumber(value, "uploadGb", record.uploadGb)
        || !readText(value, "protocol", record.protocol))
        return std::nullopt;
    // Whole seconds within what a connection can last; beyond that the record is not ours.
    if (std::fabs(seconds) > 1e15)
        return std::nullopt;
    // The 1e15 bound keeps the cast inside qint64; trunc drops the fraction toward zero, so 59.9
    // gives 59 and -0.5 gives 0.
    record.duration = qint64(std::trunc(seconds));
    const auto interrupted = value.find("interrupted");
    if (interrupted != value.end()) {
        if (!interrupted->is_boolean())
            return std::nullopt;
        record.interrupted = interrupted->get<bool>();
    }
    const QDateTime time = parseTime(started);
    // A missing or unparsable start time never rejects the record; it becomes `now`.
    record.startedAt = time.isValid() ? time : now;
    return record;
}

} // namespace keln
