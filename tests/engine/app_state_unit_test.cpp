// Rules of the engine and the application state that need no service.
#include "data/models/vpn_status.hpp"
#include "engine/diagnostic_log.hpp"
#include "engine/vpn_engine.hpp"
#include "state/app_state.hpp"

#include <gtest/gtest.h>

using namespace keln;
using namespace std::chrono_literals;

// The cases fix the format: hours do not wrap at 24 and grow past two digits, so 100 h reads
// 100:00:00, and the leftover milliseconds are dropped rather than rounded, so 999 ms still reads
// 00:00:00 and 61 s reads 00:01:01.
TEST(SessionLabel, HoursMinutesAndSecondsWithTwoDigitsAtLeast)
{
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {0ms, "00:00:00"},
        {999ms, "00:00:00"},
        {61s, "00:01:01"},
        {std::chrono::hours(25) + 59min + 59s, "25:59:59"},
        {std::chrono::hours(100), "100:00:00"},
    };
    for (const auto& [duration, label] : cases)
        EXPECT_EQ(AppState::sessionLabelFor(duration), QString::fromLatin1(label)) << label;
}

TEST(VpnStatus, AnAutomaticSelectionBetweenCandidatesStillCountsAsConnecting)
{
    // The flag beside each engine state says whether an automatic choice between candidates is
    // under way. Only the failed state with the flag set is expected to show as connecting. The
    // same failed state without it reads disconnected, and connected is checked with the flag set.
    const std::tuple<EngineState, bool, VpnStatus> cases[] = {
        {EngineState::disconnected, false, VpnStatus::disconnected},
        {EngineState::failed, false, VpnStatus::disconnected},
        {EngineState::failed, true, VpnStatus::connecting},
        {EngineState::connecting, false, VpnStatus::connecting},
        {EngineState::connected, true, VpnStatus::connected},
        {EngineState::disconnecting, false, VpnStatus::disconnecting},
    };
    for (const auto& [state, selecting, status] : cases)
        EXPECT_EQ(vpnStatusFor(effectiveEngineState(state, selecting)), status) << toString(state);
    // Both enums print as their type name, a dot and the member name.
    EXPECT_EQ(toString(VpnStatus::connected), "VpnStatus.connected");
    EXPECT_EQ(toString(EngineState::disconnecting), "EngineState.disconnecting");
}

TEST(DiagnosticLog, TheEightyFirstLinePushesOutTheFirst)
{
    DiagnosticLog log;
    // Eighty-one lines share one timestamp. The log keeps eighty, so line "1" is gone and "2" is
    // the oldest kept. Each kept line is the UTC time in ISO form with milliseconds and a trailing
    // Z, a space, and then the message.
    for (int i = 1; i <= 81; ++i)
        log.record(QString::number(i), QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 250), Qt::UTC));
    ASSERT_EQ(log.lines().size(), 80);
    EXPECT_EQ(log.lines().front(), "2024-05-01T12:00:00.250Z 2");
    EXPECT_EQ(log.lines().back(), "2024-05-01T12:00:00.250Z 81");
}

TEST(VpnEngineLadder, AFixedSettingIsTriedAloneAndAutoTriesAllThree)
{
    VpnEngine engine;
    // A fixed setting gives a ladder of one rung. Automatic gives off, packet, record in that
    // order, the order the ladder test against the service checks.
    EXPECT_EQ(engine._ladderFor(TlsFragment::packet), std::vector{TlsFragment::packet});
    EXPECT_EQ(engine._ladderFor(TlsFragment::automatic),
              (std::vector{TlsFragment::off, TlsFragment::packet, TlsFragment::record}));
    engine.dispose();
}
