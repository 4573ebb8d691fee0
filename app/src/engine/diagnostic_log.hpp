#pragma once
// The engine's rolling log that the settings screen copies for support:
// UTC time with fractional seconds, a space, the message; the newest lines
// only.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace keln {

class DiagnosticLog {
public:
    static constexpr int maxLines = 80;

    void record(const QString& message, const QDateTime& at = QDateTime::currentDateTimeUtc());
    const QStringList& lines() const { return _lines; }

private:
    QStringList _lines;
};

} // namespace keln
