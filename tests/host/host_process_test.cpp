// Starts the real kelnvpn off screen: single instance, the link inbox, the
// hidden start and the arguments the entry receives.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One limit, in milliseconds, for starting programs, polling traces and waiting for them to end.
constexpr int timeoutMs = 60000;
// The program's folder under XDG_DATA_HOME, which holds the link inbox and the instance lock.
const QString dataFolder = QStringLiteral("KELN VPN Zizaz Izad");

// Each test gets its own temporary home, so instances from different tests never see each other's
// lock, inbox or traces.
class HostProcessTest : public ::testing::Test {
protected:
    QTemporaryDir home;

    // The environment runs the program off screen and keeps its data, settings and trace inside
    // the temporary home; the service endpoint names a socket the test never creates. EXPECT
    // rather than ASSERT is used because ASSERT cannot return from a function with a value.
    std::unique_ptr<QProcess> start(const QString& traceName, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("KELN_SERVICE_ENDPOINT"), home.filePath(QStringLiteral("no-service.sock")));
        env.insert(QStringLiteral("KELN_HOST_TRACE"), trace(traceName));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process->setProcessEnvironment(env);
        // Standard error goes straight to the test's own output; standard output stays with the
        // process.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(KELNVPN_BINARY), arguments);
        EXPECT_TRUE(process->waitForStarted(timeoutMs));
        return process;
    }

    QString trace(const QString& name) const { return home.filePath(name + QStringLiteral(".trace")); }
    QString inbox() const { return home.filePath(QStringLiteral("data/") + dataFolder + QStringLiteral("/incoming-link.txt")); }

    // Returns an empty list while the trace file does not exist yet; empty parts are skipped so a
    // trailing newline adds no blank line.
    QStringList traceLines(const QString& name) const
    {
        QFile file(trace(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The other program writes its trace as it goes; look until the line is
    // there or the time is up.
    bool waitForTrace(const QString& name, const QString& line) const
    {
        // Polls every 50 ms until the line appears or timeoutMs has passed.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (traceLines(name).contains(line))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The running instance takes the inbox at start and on returning to the
    // foreground, so a posted link is either still waiting or was taken.
    bool linkPosted(const QString& running, const QString& link) const
    {
        // The link is still waiting when the inbox holds exactly its text, letter case included.
        QFile posted(inbox());
        if (posted.open(QIODevice::ReadOnly) && QString::fromUtf8(posted.readAll()) == link)
            return true;
        // Once taken, the trace holds only the link's length, as with "inbox: 35" for the
        // 35-character link of the first test, so this matches any taken link of that length.
        return traceLines(running).contains(QStringLiteral("inbox: %1").arg(link.size()));
    }

    bool waitForLink(const QString& running, const QString& link) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (linkPosted(running, link))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Killing and then waiting keeps a still-running instance from outliving the test.
    static void stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished(timeoutMs);
    }
};

TEST_F(HostProcessTest, TwoStartsAtOnceGiveOneWindowAndTheLinkReachesTheInbox)
{
    // Mixed letter case, so the test can see that the case reaches the inbox unchanged.
    const QString link = QStringLiteral("KELNVPN://Auth/Callback?Code=AbC123");
    // Both start without waiting on each other, so either one may win the single-instance race.
    auto first = start(QStringLiteral("a"), {});
    auto second = start(QStringLiteral("b"), {link});

    // Exactly one of them ends at once, with 0, and never shows a window.
    QProcess* ended = nullptr;
    QProcess* running = nullptr;
    QString endedName, runningName;
    QElapsedTimer clock;
    clock.start();
    // Each pass waits up to 50 ms on each process in turn, and the first one to end decides which
    // role each plays.
    while (!ended && clock.elapsed() < timeoutMs) {
        if (first->waitForFinished(50)) {
            ended = first.get(), running = second.get(), endedName = QStringLiteral("a"), runningName = QStringLiteral("b");
        } else if (second->waitForFinished(50)) {
            ended = second.get(), running = first.get(), endedName = QStringLiteral("b"), runningName = QStringLiteral("a");
        }
    }
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended->exitCode(), 0);
    // The winner must show its window before the link check, so it has taken the lock and is
    // running.
    ASSERT_TRUE(waitForTrace(runningName, QStringLiteral("shown")));
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_FALSE(traceLines(endedName).contains(QStringLiteral("shown")));

    EXPECT_TRUE(waitForLink(runningName, link)); // letter case kept
    stop(*running);
}

TEST_F(HostProcessTest, ASecondStartPassesOnlyLinksUpTo2048Characters)
{
    auto first = start(QStringLiteral("first"), {});
    ASSERT_TRUE(waitForTrace(QStringLiteral("first"), QStringLiteral("shown")));
    // Waiting for "inbox: none" means the first instance has already read its empty inbox, so any
    // link found later came from the second start.
    ASSERT_TRUE(waitForTrace(QStringLiteral("first"), QStringLiteral("inbox: none")));

    const QString prefix = QStringLiteral("kelnvpn://");
    const struct {
        int length;
        bool posted;
    } cases[] = {{2049, false}, {2048, true}};
    for (const auto& c : cases) {
        // The link is exactly c.length characters: for 2048, the 10-character prefix plus 2038
        // x's.
        const QString link = prefix + QString(c.length - prefix.size(), QLatin1Char('x'));
        // White space around the argument does not count.
        auto later = start(QStringLiteral("later"), {QStringLiteral("  ") + link + QStringLiteral("\t")});
        // The later start ends on its own with 0 whether its link was passed on or dropped.
        ASSERT_TRUE(later->waitForFinished(timeoutMs));
        EXPECT_EQ(later->exitCode(), 0);
        if (c.posted)
            EXPECT_TRUE(waitForLink(QStringLiteral("first"), link)) << c.length;
        else
            EXPECT_FALSE(linkPosted(QStringLiteral("first"), link)) << c.length;
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

TEST_F(HostProcessTest, MinimizedStartLoadsButStaysHidden)
{
    auto process = start(QStringLiteral("min"), {QStringLiteral("--minimized")});
    // "ready" is written after the show decision, so a shown window would
    // already be in the trace.
    ASSERT_TRUE(waitForTrace(QStringLiteral("min"), QStringLiteral("ready")));
    EXPECT_FALSE(traceLines(QStringLiteral("min")).contains(QStringLiteral("shown")));
    EXPECT_EQ(process->state(), QProcess::Running);
    stop(*process);
}

// A later start with no arguments must make the hidden instance show its window while never
// showing one itself.
TEST_F(HostProcessTest, ALaterStartBringsAHiddenWindowForward)
{
    auto hidden = start(QStringLiteral("hidden"), {QStringLiteral("--minimized")});
    ASSERT_TRUE(waitForTrace(QStringLiteral("hidden"), QStringLiteral("ready")));
    EXPECT_FALSE(traceLines(QStringLiteral("hidden")).contains(QStringLiteral("shown")));

    auto later = start(QStringLiteral("later"), {});
    ASSERT_TRUE(later->waitForFinished(timeoutMs));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(waitForTrace(QStringLiteral("hidden"), QStringLiteral("shown")));
    EXPECT_FALSE(traceLines(QStringLiteral("later")).contains(QStringLiteral("shown")));
    stop(*hidden);
}

TEST_F(HostProcessTest, EntryReceivesExactlyTheArgumentsAfterTheProgramName)
{
    // The arguments include Cyrillic text with a space and an empty string, and all of them must
    // arrive unchanged and in order.
    const QStringList arguments = {QStringLiteral("--minimized"), QStringLiteral("kelnvpn://pay/done?id=7"),
                                   QStringLiteral("Привет мир"), QString()};
    auto process = start(QStringLiteral("args"), arguments);
    ASSERT_TRUE(waitForTrace(QStringLiteral("args"), QStringLiteral("ready")));
    const QStringList lines = traceLines(QStringLiteral("args"));
    ASSERT_FALSE(lines.isEmpty());
    // The first trace line is "arguments " followed by a JSON array of what the entry received.
    const QString recorded = lines.first();
    ASSERT_TRUE(recorded.startsWith(QStringLiteral("arguments ")));
    // mid(10) skips the ten characters of "arguments ", leaving only the JSON array.
    const QJsonArray received = QJsonDocument::fromJson(recorded.mid(10).toUtf8()).array();
    // A link's query may hold a one-time code: the trace shows its length.
    QStringList expected = arguments;
    // The query "?id=7" has five characters, so the trace shows the path followed by <5>.
    expected[1] = QStringLiteral("kelnvpn://pay/done<5>");
    EXPECT_EQ(received.toVariantList(), QVariant(expected).toList());
    stop(*process);
}

TEST_F(HostProcessTest, UnusableDataFolderIsReportedNotTakenForAnotherInstance)
{
    // A file where the data folder should be: the lock cannot be created.
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    // An empty file takes the place of the data folder.
    QFile blocker(home.filePath(QStringLiteral("data/") + dataFolder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto process = start(QStringLiteral("broken"), {});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(process->waitForFinished(timeoutMs));
    // Exit code 1, unlike the 0 of a second instance that hands over to a running one.
    EXPECT_EQ(process->exitCode(), 1);
    EXPECT_FALSE(traceLines(QStringLiteral("broken")).contains(QStringLiteral("shown")));
}

} // namespace
