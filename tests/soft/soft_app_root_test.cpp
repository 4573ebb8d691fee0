// The root stores the theme mode the reveal asks for and reports the write
// to the caller: done(true) once written, done(false) for a failed write or a
// mode that does not exist.
#include "temp_data_home.hpp"

#include "core/soft_preferences.hpp"
#include "soft/soft_app_root.hpp"

#include <QDir>
#include <QJSEngine>
#include <QTest>

#include <gtest/gtest.h>

using namespace keln;
using namespace keln::testing;

namespace {

class RootTheme : public ::testing::Test {
protected:
    RootTheme()
    {
        engine.globalObject().setProperty(QStringLiteral("results"), engine.newArray());
        done = engine.evaluate(QStringLiteral("(function(ok) { results.push(ok) })"));
    }

    int reported() { return engine.evaluate(QStringLiteral("results.length")).toInt(); }
    bool result(int i) { return engine.evaluate(QStringLiteral("results[%1]").arg(i)).toBool(); }
    bool awaitReports(int n) { return QTest::qWaitFor([&] { return reported() == n; }, 5000); }

    TempDataHome home;
    SoftAppRoot root;
    QJSEngine engine;
    QJSValue done;
};

TEST_F(RootTheme, TheScreensChangeAtOnceAndTheWriteIsReported)
{
    root.saveTheme(QStringLiteral("light"), done);
    EXPECT_EQ(root.themeMode(), "light");
    EXPECT_FALSE(root.dark());
    ASSERT_TRUE(awaitReports(1));
    EXPECT_TRUE(result(0));
    SoftPreferences reread;
    reread.load();
    EXPECT_EQ(reread.theme(), SoftPreferences::ThemeMode::light);

    root.saveTheme(QStringLiteral("system"), done);
    EXPECT_EQ(root.dark(), root.systemDark());
    ASSERT_TRUE(awaitReports(2));
    EXPECT_TRUE(result(1));
}

TEST_F(RootTheme, AnUnknownModeIsNotStoredAndFails)
{
    root.saveTheme(QStringLiteral("Light"), done);
    ASSERT_TRUE(awaitReports(1));
    EXPECT_FALSE(result(0));
    EXPECT_EQ(root.themeMode(), "dark");
}

TEST_F(RootTheme, AFailedWriteIsReportedAsAFailure)
{
    // A folder where the file belongs: the file cannot replace it.
    ASSERT_TRUE(QDir().mkpath(AppPaths::data(QString::fromUtf8(SoftPreferences::fileName))));
    root.saveTheme(QStringLiteral("light"), done);
    ASSERT_TRUE(awaitReports(1));
    EXPECT_FALSE(result(0));
}

} // namespace
