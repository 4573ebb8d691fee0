#include "host_trace.hpp"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace keln::host {
namespace {

void append(const QByteArray& line)
{
    const QString path = qEnvironmentVariable("KELN_HOST_TRACE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

// Return links carry one-time codes: the trace keeps where a link points and
// the length of the rest, never the rest.
QString traced(const QString& argument)
{
    const qsizetype rest = argument.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (rest < 0 || !argument.contains(QLatin1String("://")))
        return argument;
    return argument.left(rest) + QStringLiteral("<%1>").arg(argument.size() - rest);
}

} // namespace

void HostTrace::arguments(const QStringList& arguments)
{
    QJsonArray recorded;
    for (const QString& argument : arguments)
        recorded.append(traced(argument));
    append("arguments " + QJsonDocument(recorded).toJson(QJsonDocument::Compact));
}

void HostTrace::event(const QString& what)
{
    append(what.toUtf8());
}

} // namespace keln::host
