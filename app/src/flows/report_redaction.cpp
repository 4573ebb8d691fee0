#include "flows/report_redaction.hpp"

#include <QRegularExpression>

namespace keln {

QString ReportRedaction::apply(QString report)
{
    // An address that holds a UUID or an IP address goes whole by the first
    // rule. IPv6 needs "::" or all eight groups, so the log's own times
    // ("12:00:00.250") never match.
    static const QRegularExpression scheme(QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+.-]*://\S+)"));
    static const QRegularExpression uuid(QStringLiteral(
        R"(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)"));
    static const QRegularExpression ipv4(QStringLiteral(R"(\b\d{1,3}(?:\.\d{1,3}){3}\b)"));
    static const QRegularExpression ipv6(QStringLiteral(
        R"((?<![0-9A-Za-z:])(?:(?:[0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4})"
        R"(|(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4})*)?::(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4})*)?)(?![0-9A-Za-z:]))"));
    return report.replace(scheme, QStringLiteral("[адрес скрыт]"))
        .replace(uuid, QStringLiteral("[ключ скрыт]"))
        .replace(ipv4, QStringLiteral("[IP скрыт]"))
        .replace(ipv6, QStringLiteral("[IP скрыт]"));
}

} // namespace keln
