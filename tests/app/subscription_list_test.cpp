/*
 * Tests how SubscriptionStore keeps the list of subscription sources in subscriptions.json, inside
 * a temporary data folder that TempDataHome sets up for each test. Each save returns a future, and
 * the tests wait on it before reading the file back, both as raw bytes and through load. The tests
 * cover the compact one-line format, damaged files and records being dropped, and a failed save
 * whose error stays in its own future while a later save still works.
 */
#include "temp_data_home.hpp"

#include <core/file_system_error.hpp>
#include <stores/subscription_store.hpp>

#include <QFile>

#include <gtest/gtest.h>

using keln::FileSystemError;
using keln::SubscriptionSource;
using keln::SubscriptionStore;
using keln::testing::TempDataHome;

namespace {

SubscriptionSource sample(const std::string& id)
{
    // A valid record with an https URL, one profile id, an empty updatedAt and isKeln false. Only
    // the id differs between samples.
    return SubscriptionSource{id, "Провайдер " + id, "https://provider.example/" + id, {"Провайдер · DE-1"}, {}, false};
}

} // namespace

TEST(SubscriptionList, SavesCompactlyAndLoadsWhatItSaved)
{
    TempDataHome home;
    EXPECT_TRUE(SubscriptionStore::load().result().empty());
    auto first = sample("a");
    first.updatedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6));
    const std::vector<SubscriptionSource> list = {first, sample("b")};
    // This future is dropped without waiting. The test expects the later list to end up on disk,
    // so saves must take effect in the order they are called.
    SubscriptionStore::save({sample("old")});
    SubscriptionStore::save(list).waitForFinished();
    const QByteArray bytes = TempDataHome::read("subscriptions.json");
    EXPECT_TRUE(bytes.startsWith(R"([{"id":"a","name":"Провайдер a","url":"https://provider.example/a",)"));
    EXPECT_FALSE(bytes.contains('\n'));
    // After a finished save, no subscriptions.json.update file may be left beside the real one.
    EXPECT_FALSE(QFile::exists(keln::AppPaths::data("subscriptions.json.update")));
    EXPECT_EQ(SubscriptionStore::load().result(), list);
}

TEST(SubscriptionList, DamagedFilesAndRecordsReadAsNothing)
{
    TempDataHome home;
    // Every damaged content, including an empty file, must load as an empty list and not throw.
    for (const char* damaged : {"", "{", R"({"id":"a"})", "\xFF\xFE", "[1, \"x\", null]"}) {
        TempDataHome::write("subscriptions.json", damaged);
        EXPECT_TRUE(SubscriptionStore::load().result().empty()) << damaged;
    }
    // Of the five entries, b is dropped for its http URL, the third for its empty id and 7 for not
    // being an object. Entries a and d survive in order, and d keeps its isKeln flag.
    TempDataHome::write("subscriptions.json",
                        R"([{"id":"a","name":"A","url":"https://a.example/","profileIds":[]},)"
                        R"({"id":"b","name":"B","url":"http://b.example/","profileIds":[]},)"
                        R"({"id":"","name":"C","url":"https://c.example/","profileIds":[]},)"
                        R"(7,{"id":"d","name":"D","url":"https://d.example/","profileIds":["x"],"isKeln":true}])");
    const auto list = SubscriptionStore::load().result();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "a");
    EXPECT_EQ(list[1].id, "d");
    EXPECT_TRUE(list[1].isKeln);
}

TEST(SubscriptionList, AFailedWriteFailsItsFutureAndNotTheNext)
{
    TempDataHome home;
    // A folder where the file should be makes the rename fail.
    QDir().mkpath(keln::AppPaths::data("subscriptions.json"));
    auto failed = SubscriptionStore::save({sample("a")});
    EXPECT_THROW(failed.waitForFinished(), FileSystemError);
    QDir(keln::AppPaths::data("subscriptions.json")).removeRecursively();
    // Once the folder is gone, the next save must succeed. A failed write must leave nothing
    // behind that blocks later saves.
    SubscriptionStore::save({sample("b")}).waitForFinished();
    EXPECT_EQ(SubscriptionStore::load().result(), std::vector<SubscriptionSource>{sample("b")});
}
