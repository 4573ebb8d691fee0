// `kelnvpn-ctl up` as a user runs it: the real program, installed beside the
// real service with stand-in engines, checking the tunnel against a local
// health answer.
#include "engine_fixture.hpp"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <filesystem>

using namespace keln;
using namespace keln::testing;

namespace {

// What the finished program left. The code is its exit code, or -1 when it did not exit normally,
// for example when a signal killed it. The two strings are everything it wrote to standard output
// and to standard error.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class CtlUp : public EngineWithService {
protected:
    // The program is copied into the service's bin folder because the service answers only clients
    // installed there. The deployment file points the health and public-address probes at the
    // local HTTPS server and names the test CA file. KELN_DEPLOYMENT and KELN_SERVICE_ENDPOINT
    // pass the file and the service's endpoint to the child process.
    void SetUp() override
    {
        // The service answers only the clients installed beside it.
        const auto installed = service.root() / "bin" / "kelnvpn-ctl";
        std::filesystem::copy_file(KELN_CTL_BINARY, installed);
        ctl.setProgram(QString::fromStdString(installed.string()));

        const QString deployment = home.root() + "/deployment.json";
        QFile file(deployment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"healthUrls": [")" + health.url("/generate_204").toUtf8() + R"("], "publicIpUrls": [")"
                   + health.url("/ip").toUtf8() + R"("], "caCertificates": [")"
                   + test_environment::certificates().caFile().toUtf8() + R"("]})");
        file.close();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KELN_DEPLOYMENT", deployment);
        environment.insert("KELN_SERVICE_ENDPOINT", QString::fromStdString(service.endpoint()));
        ctl.setProcessEnvironment(environment);
        // Output is gathered as it arrives so a test can wait for a line while the program is
        // still running; finish then reads whatever is left.
        QObject::connect(&ctl, &QProcess::readyReadStandardOutput, [this] { out += ctl.readAllStandardOutput(); });

        profileFile = home.root() + "/home.conf";
        QFile profile(profileFile);
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(QByteArray::fromStdString(wireguardProfile));
    }

    void start()
    {
        // Brings up the WireGuard profile written in SetUp with mode "everything", and fails the
        // test at once if the process does not start.
        ctl.setArguments({"up", profileFile, "--mode", "everything"});
        ctl.start();
        ASSERT_TRUE(ctl.waitForStarted());
    }

    Outcome finish()
    {
        // Waits up to 60 s for the process to end. The code becomes -1 unless the process exited
        // normally, so a crash cannot pass as success.
        EXPECT_TRUE(waitUntil([&] { return ctl.state() == QProcess::NotRunning; }, 60000));
        out += ctl.readAllStandardOutput();
        return {ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1, QString::fromUtf8(out),
                QString::fromUtf8(ctl.readAllStandardError())};
    }

    QProcess ctl;
    QString profileFile;
    QByteArray out;
};

TEST_F(CtlUp, ConnectsShowsTheRatesAndDisconnectsCleanlyOnAStopSignal)
{
    // Both stop signals must lead to a clean exit. out is cleared each round because it keeps
    // growing across runs of the same QProcess.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        out.clear();
        start();
        // A line of rates comes once the tunnel has been up for a while.
        ASSERT_TRUE(waitUntil([&] { return out.contains("получено"); }, 60000)) << out.toStdString();
        // While ctl runs, the service's decoded STATUS must report the tunnel up.
        EXPECT_NE(serviceStatus().find("up=1"), std::string::npos);

        ::kill(pid_t(ctl.processId()), signal);
        const Outcome run = finish();

        // After the signal the run must end with code 0 and an empty standard error. The state
        // lines must frame the output, at least one rate line must sit between them, and the
        // service must report the tunnel down again.
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith("state: connecting\nstate: connected\n")) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith("state: disconnecting\nstate: disconnected\n")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QRegularExpression("↓ \\d+\\.\\d\\d Мбит/с  ↑ \\d+\\.\\d\\d Мбит/с  получено ")))
            << run.out.toStdString();
        EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
    }
}

TEST_F(CtlUp, AnEngineThatDiesAtStartEndsWithTheServicesSentenceAndCodeOne)
{
    behaviour.set(R"({"exitCode": 3, "lines": ["FATAL[0000] start service: bad interface"]})");
    start();
    const Outcome run = finish();

    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "state: connecting\nstate: failed\n");
    EXPECT_TRUE(run.err.startsWith("sing-box")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("bad interface")) << run.err.toStdString();
}
