// The rules behind the statistics, history and settings pages: the chart's
// geometry, the history line and the report's redaction.
#include "flows/history_line.hpp"
#include "flows/report_redaction.hpp"
#include "soft/soft_stats_model.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace keln {
namespace {

TEST(TrafficChart, SamplesSpanTheWidthAndScaleToTheLargestPlusFifteenPercent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QList<double> samples;
        QList<QPointF> points; // in a 300 × 145 area
    } cases[] = {
        {{}, {}},
        {{5}, {}},
        // All zero: the scale top is 1 and the line lies on the bottom grid line.
        {{0, 0}, {{0, 137}, {300, 137}}},
        // The largest never touches the top line: 1/1.15 of the range.
        {{0, 11.5}, {{0, 137}, {300, 137 - 129 / 1.15}}},
        {{0.5, 0, 1}, {{0, 137 - 129 * 0.5 / 1.15}, {150, 137}, {300, 137 - 129 / 1.15}}},
        // Values that are not finite or below zero are drawn as 0.
        {{nan, inf, -3, 0}, {{0, 137}, {100, 137}, {200, 137}, {300, 137}}},
    };
    for (const auto& c : cases) {
        const QList<QPointF> points = SoftStatsModel::polylineOf(c.samples, 300, 145);
        ASSERT_EQ(points.size(), c.points.size()) << c.samples.size();
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9) << i;
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9) << i;
        }
    }
    EXPECT_DOUBLE_EQ(SoftStatsModel::scaleTop({nan, 2}), 2.3);
}

TEST(HistoryLine, StartMinutesAndVolumeAsThePageWritesThem)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(14, 5, 59));
    const struct {
        qint64 seconds;
        double down, up;
        const char* detail;
    } cases[] = {
        {59, 0.0004, 0.0004, "2024-05-01 14:05 · 0 мин · 0.001 ГБ"},
        {60, 1.5, 0.25, "2024-05-01 14:05 · 1 мин · 1.750 ГБ"},
        {7199, 0, 0, "2024-05-01 14:05 · 119 мин · 0.000 ГБ"},
        {-300, 0.1, 0, "2024-05-01 14:05 · 0 мин · 0.100 ГБ"},
    };
    for (const auto& c : cases) {
        ConnectionRecord record;
        record.country = QStringLiteral("Германия");
        record.startedAt = start; // local time
        record.duration = c.seconds;
        record.downloadGb = c.down;
        record.uploadGb = c.up;
        EXPECT_EQ(HistoryLine::detail(record).toStdString(), c.detail) << c.seconds;
        EXPECT_EQ(HistoryLine::line(record).toStdString(), std::string("Германия · ") + c.detail);
    }
}

TEST(ReportRedaction, AddressesKeysAndIpAddressesAreHiddenInOrder)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"link vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@203.0.113.5:443?type=ws#DE word",
         "link [адрес скрыт] word"},
        {"id 5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11 at 203.0.113.5", "id [ключ скрыт] at [IP скрыт]"},
        {"version 3.1.4.435", "version [IP скрыт]"},
        {"https://example.com/x", "[адрес скрыт]"},
        {"dns 2001:db8::1 and ::1 and fe80::1%eth0", "dns [IP скрыт] and [IP скрыт] and [IP скрыт]%eth0"},
        {"full 2001:0db8:0000:0000:0000:ff00:0042:8329 end", "full [IP скрыт] end"},
        {"[2001:db8::7]:443", "[[IP скрыт]]:443"},
        // The log's own times and other colons stay.
        {"2024-05-01T12:00:00.250Z state connected", "2024-05-01T12:00:00.250Z state connected"},
        {"std::string aa:bb:cc:dd:ee:ff 10:20", "std::string aa:bb:cc:dd:ee:ff 10:20"},
        {"Подключено 5 мин", "Подключено 5 мин"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportRedaction::apply(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

} // namespace
} // namespace keln
