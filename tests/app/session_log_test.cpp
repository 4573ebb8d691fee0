/*
 * Tests the session history file sessions.jsonl. append adds one compact JSON line per record,
 * with its keys in a fixed order. load parses the lines back newest first: it skips lines it
 * cannot use and fills missing fields with defaults. Appending past 200 lines drops the oldest,
 * and the sessions.jsonl.update file is gone afterwards. Each test first creates a TempDataHome
 * and reads or writes the store files through it.
 */
#include "stores/session_log.hpp"
#include "temp_data_home.hpp"

#include <gtest/gtest.h>

using namespace keln;
using keln::testing::TempDataHome;

namespace {

// Fills every field so the written line can be compared whole: 1610612736 bytes is 1.5 ×
// 1073741824, so bytesToGb gives 1.5, and the expected line shows the negative count as 0.0.
ConnectionRecord record(const QString& id, const QDateTime& started)
{
    ConnectionRecord r;
    r.serverId = id;
    r.countryCode = "NL";
    r.country = "Нидерланды";
    r.city = "Амстердам";
    r.startedAt = started;
    r.duration = 125;
    r.downloadGb = ConnectionRecord::bytesToGb(1610612736);
    r.uploadGb = ConnectionRecord::bytesToGb(-5);
    r.protocol = "VLESS";
    r.interrupted = true;
    return r;
}

// The 250 milliseconds must survive both the written text and the reload.
const QDateTime base(QDate(2025, 3, 1), QTime(12, 30, 15, 250));

} // namespace

TEST(SessionLog, WritesOneCompactLineInTheFixedOrder)
{
    TempDataHome home;
    SessionLog::append(record("Офис", base));
    // The duration field is written as durationSeconds, with no spaces, and the line ends in a
    // newline.
    EXPECT_EQ(TempDataHome::read("sessions.jsonl"),
              R"({"serverId":"Офис","countryCode":"NL","country":"Нидерланды","city":"Амстердам",)"
              R"("startedAt":"2025-03-01T12:30:15.250","durationSeconds":125,"downloadGb":1.5,"uploadGb":0.0,)"
              R"("protocol":"VLESS","interrupted":true})"
              "\n");
    const auto loaded = SessionLog::load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].serverId, "Офис");
    EXPECT_EQ(loaded[0].startedAt, base);
    EXPECT_EQ(loaded[0].duration, 125);
    EXPECT_DOUBLE_EQ(loaded[0].downloadGb, 1.5);
    EXPECT_TRUE(loaded[0].interrupted);
}

TEST(SessionLog, SkipsUnreadableLinesAndFillsGaps)
{
    TempDataHome home;
    // Of these eight lines only a, b and d load: the cut object, the blank line, the numeric
    // serverId, the array and c are all skipped.
    TempDataHome::write("sessions.jsonl",
                        "{\"serverId\":\"a\",\"startedAt\":\"2025-01-01T10:00:00.000\",\"durationSeconds\":7.9}\n"
                        "{broken\n"
                        "   \n"
                        "{\"serverId\":5,\"startedAt\":\"2025-01-03T10:00:00\"}\n"
                        "[1,2]\n"
                        "{\"serverId\":\"b\",\"startedAt\":\"2025-01-02T10:00:00.123456\"}\n"
                        "{\"serverId\":\"c\",\"interrupted\":\"yes\"}\n"
                        "{\"serverId\":\"d\",\"startedAt\":\"gestern\",\"uploadGb\":2}\n");
    // Taken just before load, because d's unreadable time is replaced by the time of reading,
    // which can only be later.
    const QDateTime before = QDateTime::currentDateTime();
    const auto loaded = SessionLog::load();
    ASSERT_EQ(loaded.size(), 3);
    // Newest first: the unreadable time became the time of reading.
    EXPECT_EQ(loaded[0].serverId, "d");
    EXPECT_GE(loaded[0].startedAt, before);
    EXPECT_DOUBLE_EQ(loaded[0].uploadGb, 2.0);
    EXPECT_EQ(loaded[1].serverId, "b");
    // The microseconds 123456 are cut to 123 milliseconds.
    EXPECT_EQ(loaded[1].startedAt.time().msec(), 123);
    EXPECT_EQ(loaded[2].serverId, "a");
    // 7.9 becomes 7: the fraction is dropped, not rounded.
    EXPECT_EQ(loaded[2].duration, 7);
    // A line without protocol gets this default, an empty country, and interrupted false.
    EXPECT_EQ(loaded[2].protocol, "WireGuard®");
    EXPECT_EQ(loaded[2].country, "");
    EXPECT_FALSE(loaded[2].interrupted);
}

TEST(SessionLog, KeepsTheNewestTwoHundred)
{
    TempDataHome home;
    QByteArray lines;
    // Ids 0 to 199 start at base plus i seconds, so "0" is the oldest.
    for (int i = 0; i < 200; ++i)
        lines += QByteArray::fromStdString(record(QString::number(i), base.addSecs(i)).toJsonLine()) + '\n';
    TempDataHome::write("sessions.jsonl", lines);
    // This 201st record pushes out "0", leaving "new" (base+500) first and "1" last.
    SessionLog::append(record("new", base.addSecs(500)));
    const QByteArray content = TempDataHome::read("sessions.jsonl");
    EXPECT_EQ(content.count('\n'), 200);
    EXPECT_TRUE(content.endsWith('\n'));
    const auto loaded = SessionLog::load();
    ASSERT_EQ(loaded.size(), 200);
    EXPECT_EQ(loaded.first().serverId, "new");
    EXPECT_EQ(loaded.last().serverId, "1");
    EXPECT_FALSE(QFile::exists(AppPaths::data("sessions.jsonl.update")));
}

TEST(SessionLog, ALineCutShortDoesNotSwallowTheNextRecord)
{
    TempDataHome home;
    // The file ends inside a record with no newline; append must still start its record on a line
    // of its own.
    TempDataHome::write("sessions.jsonl", "{\"serverId\":\"cut");
    SessionLog::append(record("whole", base));
    const auto loaded = SessionLog::load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].serverId, "whole");
}

TEST(SessionLog, RecordsOnlyConnectionsLongerThanFourWholeSeconds)
{
    // The argument is whole seconds: 4 is the largest refused and 5 the smallest accepted.
    EXPECT_FALSE(SessionLog::isRecordable(0));
    EXPECT_FALSE(SessionLog::isRecordable(4));
    EXPECT_TRUE(SessionLog::isRecordable(5));
}

TEST(SessionLog, MissingFileGivesNothing)
{
    TempDataHome home;
    EXPECT_TRUE(SessionLog::load().isEmpty());
}
