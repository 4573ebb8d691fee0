// The history, protection and settings pages' models over the real
// application state and its files: what the pages list and what their
// switches store.
#include "await_future.hpp"
#include "temp_data_home.hpp"

#include "core/soft_preferences.hpp"
#include "flows/report_redaction.hpp"
#include "soft/soft_history_model.hpp"
#include "soft/soft_security_model.hpp"
#include "soft/soft_settings_model.hpp"
#include "soft/soft_stats_model.hpp"
#include "state/app_state.hpp"
#include "stores/session_log.hpp"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace keln;
using namespace keln::testing;

namespace {

// Builds one newline-terminated session-log line in which only the country, start time and
// duration vary; download 0.5 and upload 0.25 are fixed, so every entry's traffic reads 0.750 ГБ
// in the expected details.
QByteArray sessionLine(const char* country, const char* started, int seconds)
{
    return QByteArray(R"({"serverId":"s","countryCode":"DE","country":")") + country
         + R"(","city":"","startedAt":")" + started + R"(","durationSeconds":)" + QByteArray::number(seconds)
         + R"(,"downloadGb":0.5,"uploadGb":0.25,"protocol":"WireGuard®","interrupted":false})" + "\n";
}

// Reads a file under the data folder as a JSON object; a file that cannot be opened, or content
// that is not a JSON object, yields an empty object, so lookups give an undefined value instead of
// failing.
QJsonObject fileObject(const char* name)
{
    QFile file(AppPaths::data(QString::fromUtf8(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Waits until the file holds the member with that value (saves run in the
// background).
bool awaitStored(const char* file, const char* key, const QJsonValue& value)
{
    // Polls for up to 5000 ms and returns false on timeout; the value is compared as a QJsonValue,
    // so false and the string "false" differ.
    return QTest::qWaitFor([&] { return fileObject(file).value(QLatin1String(key)) == value; }, 5000);
}

// home is declared before state, so it is constructed before the state and destroyed after it.
class PagesOverState : public ::testing::Test {
protected:
    void load() { awaitFuture(state.loadStores()); }
    // The state is disposed here, before the members are destroyed.
    void TearDown() override { state.dispose(); }

    TempDataHome home;
    AppState state;
};

TEST_F(PagesOverState, HistoryListsTheLoggedSessionsNewestFirstAndSkipsBrokenLines)
{
    // The log holds a valid line, a line that is not JSON and a line with a duration of -40
    // seconds; only the two valid sessions are listed.
    TempDataHome::write(QString::fromUtf8(SessionLog::fileName),
                        sessionLine("Германия", "2024-05-01T10:00:00.000", 600) + "not json\n"
                            + sessionLine("Финляндия", "2024-05-02T11:30:00.000", -40));
    load();
    SoftHistoryModel model(state);
    // The spy is made before the ticks, so any rebuild they caused would be counted.
    QSignalSpy updates(&model, &SoftHistoryModel::entriesChanged);
    ASSERT_EQ(model.entries().size(), 2);
    const QVariantMap newest = model.entries()[0].toMap();
    // The second line written (2 May) comes first, so entries are ordered newest first, not in
    // file order.
    EXPECT_EQ(newest["title"].toString(), "Финляндия");
    // A hand-edited negative duration reads as no time at all.
    EXPECT_EQ(newest["detail"].toString(), "2024-05-02 11:30 · 0 мин · 0.750 ГБ");
    // 600 seconds shows as 10 мин, and 0.5 + 0.25 GB shows as 0.750 ГБ.
    EXPECT_EQ(model.entries()[1].toMap()["detail"].toString(), "2024-05-01 10:00 · 10 мин · 0.750 ГБ");

    // The once-a-second ticks leave the cards alone.
    for (int i = 0; i < 5; ++i)
        emit state.changed();
    EXPECT_TRUE(updates.isEmpty());
}

TEST_F(PagesOverState, ProtectionSwitchesAreStoredAndUnknownModesIgnored)
{
    load();
    SoftSecurityModel model(state);
    // On a fresh data folder the defaults are ruDirect with LAN access on.
    ASSERT_EQ(model.modes().size(), 2);
    EXPECT_EQ(model.mode(), "ruDirect");
    EXPECT_TRUE(model.lanAccess());

    model.chooseMode(QStringLiteral("everything"));
    EXPECT_EQ(model.mode(), "everything");
    // The model reports the new mode at once, while the file is written in the background and must
    // be awaited.
    EXPECT_TRUE(awaitStored("settings.json", "routingMode", QStringLiteral("everything")));
    model.setLanAccess(false);
    EXPECT_FALSE(model.lanAccess());
    EXPECT_TRUE(awaitStored("settings.json", "lanAccess", false));
    // The mode chosen before is kept by the second change.
    EXPECT_EQ(fileObject("settings.json").value("routingMode"), QStringLiteral("everything"));

    // An empty name, a name in the wrong case and a hyphenated spelling are all rejected, and the
    // mode stays as it was.
    for (const char* bad : {"", "Everything", "ru-direct"})
        model.chooseMode(QString::fromUtf8(bad));
    EXPECT_EQ(model.mode(), "everything");

    // A new start reads back what the page stored.
    AppState next;
    // A second state over the same data folder reads only the files, which shows both switches
    // were stored.
    awaitFuture(next.loadStores());
    EXPECT_EQ(next.routingModeName(), "everything");
    EXPECT_FALSE(next.lanAccess());
    next.dispose();
}

TEST_F(PagesOverState, SettingsStoreThemeMotionAndAutomaticConnection)
{
    load();
    // Theme and reduced motion live in the preferences file, while automatic connection lives in
    // settings.json, as the two awaits below show.
    SoftPreferences preferences;
    preferences.load();
    SoftSettingsModel model(state, preferences);
    EXPECT_EQ(model.theme(), "dark");

    model.chooseTheme(QStringLiteral("light"));
    EXPECT_EQ(model.theme(), "light");
    // An unknown theme name leaves the current theme unchanged.
    model.chooseTheme(QStringLiteral("sepia"));
    EXPECT_EQ(model.theme(), "light");
    model.setReduceMotion(true);
    EXPECT_TRUE(model.reduceMotion());
    model.setAutoConnect(true);
    EXPECT_TRUE(model.autoConnect());
    EXPECT_TRUE(awaitStored("settings.json", "autoConnect", true));
    EXPECT_TRUE(awaitStored(SoftPreferences::fileName, "reduceMotion", true));

    SoftPreferences reread;
    reread.load();
    EXPECT_EQ(reread.theme(), SoftPreferences::ThemeMode::light);
    EXPECT_TRUE(reread.reduceMotion());
}

TEST_F(PagesOverState, TheCopiedReportIsTheRedactedOne)
{
    load();
    SoftPreferences preferences;
    SoftSettingsModel model(state, preferences);
    QSignalSpy notices(&model, &SoftSettingsModel::notice);
    // The clipboard is cleared first, so any text found afterwards was put there by copyReport.
    QGuiApplication::clipboard()->clear();
    model.copyReport();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("KELN VPN")) << copied.toStdString();
    // The copied text equals the redaction applied to the state's own report.
    EXPECT_EQ(copied, ReportRedaction::apply(state.diagnosticReport()));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "Отчёт скопирован");
}

TEST_F(PagesOverState, StatisticsShowDashesAndNoChartWhileDisconnected)
{
    load();
    SoftStatsModel model(state);
    // With no connection, all six texts show an em dash.
    for (const QString& text : {model.rateText(), model.downloadText(), model.uploadText(), model.receivedText(),
                                model.sentText(), model.timeText()})
        EXPECT_EQ(text, "—");
    EXPECT_FALSE(model.hasChart());
}

} // namespace
