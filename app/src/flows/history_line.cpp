/*
 * Builds the one-line text of a finished connection record: the country as title, then local start
 * time, whole minutes and total volume in gigabytes.
 */
#include "flows/history_line.hpp"

#include <algorithm>
#include <cmath>

namespace keln {

QString HistoryLine::title(const ConnectionRecord& record) { return record.country; }

QString HistoryLine::detail(const ConnectionRecord& record)
{
    // Integer division floors, so a duration of 725 gives 12 minutes and anything from 0 to 59
    // gives 0.
    const qint64 minutes = std::max<qint64>(0, record.duration) / 60;
    const double volume = record.downloadGb + record.uploadGb;
    // A non-finite sum such as NaN is written as 0.000 instead of passing through to the text.
    return record.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" · ")
         + QString::number(minutes) + QStringLiteral(" мин · ")
         + QString::number(std::isfinite(volume) ? volume : 0.0, 'f', 3) + QStringLiteral(" ГБ");
}

QString HistoryLine::line(const ConnectionRecord& record)
{
    return title(record) + QStringLiteral(" · ") + detail(record);
}

} // namespace keln
