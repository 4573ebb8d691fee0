/*
 * Appends timestamped lines, dropping the oldest first so no more than maxLines are kept.
 */
#include "engine/diagnostic_log.hpp"

namespace keln {

void DiagnosticLog::record(const QString& message, const QDateTime& at)
{
    if (_lines.size() >= maxLines)
        _lines.removeFirst();
    _lines.append(at.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + message);
}

} // namespace keln
