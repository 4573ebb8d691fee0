#pragma once
// Optional record of what the host did, for the program's own process tests
// and for support: lines appended to the file named by KELN_HOST_TRACE.
#include <QString>
#include <QStringList>

namespace keln::host {

class HostTrace {
public:
    static void arguments(const QStringList& arguments);
    static void event(const QString& what);
};

} // namespace keln::host
