// The KELN ID account from start to end with the real programs: kelnvpn-ctl
// opens the browser stand-in, which approves on the maker's stand-in and starts
// kelnvpn a second time with the return link; that link goes through the real
// inbox. The window then brings the maker's catalogue among the locations.
#include "maker_api_stand_in.hpp"
#include "test_environment.hpp"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString dataFolder = QStringLiteral("data/KELN VPN Zizaz Izad");

struct Outcome {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

class AccountEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(home.path()).mkpath(dataFolder);
        QDir(home.path()).mkpath(QStringLiteral("bin"));
        // The desktop's URL handler is the browser stand-in.
        ASSERT_TRUE(QFile::link(QStringLiteral(KELN_BROWSER_BINARY), home.filePath(QStringLiteral("bin/xdg-open"))));
        QFile deployment(home.filePath(QStringLiteral("deployment.json")));
        ASSERT_TRUE(deployment.open(QIODevice::WriteOnly));
        deployment.write(QStringLiteral(R"({"siteOrigin":"%1","apiOrigin":"%1","caCertificates":["%2"]})")
                             .arg(QString::fromStdString(api.origin()), test_environment::certificates().caFile())
                             .toUtf8());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), home.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value("PATH"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("KELN_DEPLOYMENT"), home.filePath(QStringLiteral("deployment.json")));
        env.insert(QStringLiteral("KELN_SERVICE_ENDPOINT"), home.filePath(QStringLiteral("no-service.sock")));
        env.insert(QStringLiteral("KELN_HOST_TRACE"), home.filePath(QStringLiteral("window.trace")));
        env.insert(QStringLiteral("KELN_BROWSER_LOG"), browserLog());
        env.insert(QStringLiteral("KELN_BROWSER_CA"), test_environment::certificates().caFile());
        env.insert(QStringLiteral("KELN_BROWSER_PROGRAM"), QStringLiteral(KELNVPN_BINARY));
        // Qt's OpenSSL backend leaves a few allocations behind at exit.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    QString browserLog() const { return home.filePath(QStringLiteral("browser.log")); }

    // Runs the command-line client to its end; the event loop keeps the
    // stand-in in this process answering meanwhile.
    Outcome ctl(const QStringList& args)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        process.start(QStringLiteral(KELN_CTL_BINARY), args);
        process.closeWriteChannel();
        loop.exec();
        Outcome outcome{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
        output += outcome.out + outcome.err;
        return outcome;
    }

    // Runs the window until the catalogue record in its data folder says
    // `present`; false when that does not happen in time.
    bool runWindowUntilCatalogue(bool present)
    {
        QProcess window;
        window.setProcessEnvironment(environment());
        window.setProcessChannelMode(QProcess::MergedChannels);
        QFileSystemWatcher watcher({home.filePath(dataFolder)});
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        const auto check = [&] {
            if (catalogueRecorded() == present)
                loop.quit();
        };
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, check);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&window, &QProcess::finished, &loop, &QEventLoop::quit);
        window.start(QStringLiteral(KELNVPN_BINARY), {QStringLiteral("--minimized")});
        limit.start(60s);
        loop.exec();
        const bool reached = catalogueRecorded() == present;
        window.kill();
        window.waitForFinished();
        output += window.readAll();
        return reached;
    }

    bool catalogueRecorded() const
    {
        QFile record(home.filePath(dataFolder + QStringLiteral("/subscriptions.json")));
        return record.open(QIODevice::ReadOnly) && record.readAll().contains("keln-account-u42");
    }

    // Every file under the test's home: data folder, key folder, traces.
    QByteArray everythingOnDisk() const
    {
        QByteArray all;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    QTemporaryDir home;
    MakerApiStandIn api;
    QByteArray output; // everything the programs printed
};

} // namespace

TEST_F(AccountEndToEnd, SignsInThroughTheBrowserAndTheCatalogueFollowsTheSession)
{
    const Outcome signedIn = ctl({"account", "sign-in"});
    ASSERT_EQ(signedIn.code, 0) << signedIn.err.toStdString();
    EXPECT_EQ(signedIn.out, "Анна\n");
    QFile opened(browserLog());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_TRUE(opened.readAll().startsWith(QByteArray::fromStdString(api.origin()) + "/signin?flow="));

    // The window, started signed in, adds the maker's catalogue.
    ASSERT_TRUE(runWindowUntilCatalogue(true));
    const Outcome profiles = ctl({"profiles"});
    EXPECT_EQ(profiles.code, 0) << profiles.err.toStdString();
    EXPECT_TRUE(profiles.out.contains("DE-KELN")) << profiles.out.toStdString();
    const Outcome status = ctl({"account", "status"});
    EXPECT_TRUE(status.out.startsWith("stage: signedIn\nname: Анна\n")) << status.out.toStdString();

    // The server ends the session: the next refresh signs out, and the next
    // start of the window takes the maker's servers away.
    api.expireSessions();
    const Outcome refused = ctl({"account", "status"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Войдите через KELN ID заново\n");
    EXPECT_EQ(ctl({"account", "status"}).out, "stage: signedOut\n");
    ASSERT_TRUE(runWindowUntilCatalogue(false));
    EXPECT_FALSE(ctl({"profiles"}).out.contains("DE-KELN"));

    const QByteArray everything = everythingOnDisk() + output;
    for (const std::string& secret : api.secrets())
        EXPECT_FALSE(everything.contains(QByteArray::fromStdString(secret))) << secret;
}
