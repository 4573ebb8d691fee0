// A writer killed at random moments, many times: every store file is always
// the old or the new content of one whole round, and loads.
#include "core/settings_store.hpp"
#include "core/soft_preferences.hpp"
#include "stores/config_store.hpp"
#include "stores/session_log.hpp"
#include "temp_data_home.hpp"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace keln;
using keln::testing::TempDataHome;

namespace {

// Checks one snapshot after a kill. The favorites count must equal the lastLocation round modulo 7
// (round 23 needs 2), which proves both came from one round. The profile holds one of the two
// hosts. Session lines must each parse, end the file with a newline, carry strictly rising
// serverIds, and number at most maxRecords + 1.
void expectWholeRound()
{
    const auto settings = nlohmann::json::parse(TempDataHome::read("settings.json").toStdString(), nullptr, false);
    ASSERT_TRUE(settings.is_object()) << TempDataHome::read("settings.json").toStdString();
    const long round = std::stol(settings["lastLocation"].get<std::string>());
    EXPECT_EQ(long(settings["favorites"].size()), round % 7);

    const auto profiles = ConfigStore::load();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name(), "Torture");
    EXPECT_TRUE(profiles[0].host() == "a.example.com" || profiles[0].host() == "b.example.com");

    const QList<QByteArray> lines = TempDataHome::read("sessions.jsonl").split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().isEmpty()) << "the history ends with a whole line";
    EXPECT_LE(lines.size() - 1, SessionLog::maxRecords + 1);
    long previous = -1;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto value = nlohmann::json::parse(lines[i].toStdString(), nullptr, false);
        ASSERT_TRUE(value.is_object()) << lines[i].toStdString();
        const long id = std::stol(value["serverId"].get<std::string>());
        EXPECT_GT(id, previous);
        previous = id;
    }

    const auto look = nlohmann::json::parse(TempDataHome::read("soft-ui.json").toStdString(), nullptr, false);
    ASSERT_TRUE(look.is_object());
}

} // namespace

TEST(CrashSafety, EveryFileSurvivesAKillAtAnyMoment)
{
    TempDataHome home;
    // A fixed seed makes the kill timings repeat from run to run.
    QRandomGenerator random(20250301);
    for (int kill = 0; kill < 40; ++kill) {
        QProcess writer;
        // STORE_WRITER is a path supplied when the test is built. The same data folder carries
        // over, so each run writes on top of the files the previous kill left.
        writer.setProgram(QStringLiteral(STORE_WRITER));
        writer.start();
        ASSERT_TRUE(writer.waitForStarted());
        // First round done: from here on every file exists.
        ASSERT_TRUE(writer.waitForReadyRead(30000));
        // The kill lands at a random point of the loop.
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(40000)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        expectWholeRound();
        // The first failing round ends the test.
        if (HasFatalFailure() || HasFailure())
            return;
    }
}
