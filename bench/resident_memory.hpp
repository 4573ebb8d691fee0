#pragma once
// Resident memory of a process in MB, from /proc/<process>/status ("self"
// or a process id); 0 when it cannot be read.
#include <QFile>
#include <QString>

inline double residentMb(const QString& process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
