#include "host_trace.hpp"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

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

} // namespace

void HostTrace::arguments(const QStringList& arguments)
{
    append("arguments " + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
}

void HostTrace::event(const QString& what)
{
    append(what.toUtf8());
}

} // namespace keln::host
