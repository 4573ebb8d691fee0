/*
 * Tests SoftPreferences, which holds a theme mode and a reduceMotion flag stored in soft-ui.json.
 * load accepts only the exact lowercase names and true booleans, and otherwise keeps the defaults:
 * dark and false. Each setter emits changed at once and returns a future for the write through
 * soft-ui.json.pending. A failed write fails that future with FileSystemError.
 */
#include "core/soft_preferences.hpp"
#include "core/file_system_error.hpp"
#include "temp_data_home.hpp"

#include <gtest/gtest.h>

using namespace keln;
using keln::testing::TempDataHome;
using Mode = SoftPreferences::ThemeMode;

namespace {

// Counts changed signals during the action, then disconnects so the lambda holding count by
// reference is not called later.
int changesDuring(SoftPreferences& prefs, const std::function<void()>& action)
{
    int count = 0;
    const auto connection = QObject::connect(&prefs, &SoftPreferences::changed, [&] { ++count; });
    action();
    QObject::disconnect(connection);
    return count;
}

} // namespace

TEST(SoftPreferences, ReadsTheFileByItsExactNames)
{
    struct Case {
        QByteArray file;
        Mode theme;
        bool reduceMotion;
        int changes;
    };
    // Any JSON object gives one signal, even when nothing in it is valid: "Light", the string
    // "true" and 1 are all ignored. "nul" and "[]" give none.
    const Case cases[] = {
        {R"({"theme":"light","reduceMotion":true})", Mode::light, true, 1},
        {R"({"theme":"system"})", Mode::system, false, 1},
        {R"({"theme":"Light","reduceMotion":"true"})", Mode::dark, false, 1},
        {R"({"reduceMotion":1})", Mode::dark, false, 1},
        {"nul", Mode::dark, false, 0},
        {"[]", Mode::dark, false, 0},
    };
    for (const auto& c : cases) {
        TempDataHome home;
        TempDataHome::write("soft-ui.json", c.file);
        SoftPreferences prefs;
        EXPECT_EQ(changesDuring(prefs, [&] { prefs.load(); }), c.changes) << c.file.toStdString();
        EXPECT_EQ(prefs.theme(), c.theme) << c.file.toStdString();
        EXPECT_EQ(prefs.reduceMotion(), c.reduceMotion) << c.file.toStdString();
    }
    // With no file at all, load emits nothing.
    TempDataHome empty;
    SoftPreferences prefs;
    EXPECT_EQ(changesDuring(prefs, [&] { prefs.load(); }), 0);
}

TEST(SoftPreferences, ReportsAtOnceAndSavesCompactly)
{
    TempDataHome home;
    SoftPreferences prefs;
    QFuture<void> saved;
    // The signal fires inside the setter call, before the write has finished.
    EXPECT_EQ(changesDuring(prefs, [&] { saved = prefs.setTheme(Mode::light); }), 1);
    EXPECT_EQ(prefs.theme(), Mode::light);
    auto second = prefs.setReduceMotion(true);
    saved.waitForFinished();
    second.waitForFinished();
    // The compact file holds both keys, theme first, reflecting both calls.
    EXPECT_EQ(TempDataHome::read("soft-ui.json"), R"({"theme":"light","reduceMotion":true})");

    SoftPreferences again;
    again.load();
    EXPECT_EQ(again.theme(), Mode::light);
    EXPECT_TRUE(again.reduceMotion());
}

TEST(SoftPreferences, AFailedSaveFailsItsFutureAndTheNextIsStillTried)
{
    TempDataHome home;
    QDir().mkpath(AppPaths::data("soft-ui.json.pending/blocker"));
    SoftPreferences prefs;
    auto failed = prefs.setTheme(Mode::system);
    EXPECT_THROW(failed.waitForFinished(), FileSystemError);
    // With the blocker gone, the next save still runs, so one failure does not stop later writes.
    QDir(AppPaths::data("soft-ui.json.pending")).removeRecursively();
    auto next = prefs.setTheme(Mode::light);
    EXPECT_NO_THROW(next.waitForFinished());
    EXPECT_EQ(TempDataHome::read("soft-ui.json"), R"({"theme":"light","reduceMotion":false})");
}
