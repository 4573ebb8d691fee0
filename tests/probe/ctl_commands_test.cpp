/*
 * Runs the ctl command line in process with the probe and health commands, checking exit codes and
 * output. For each call, runCtl builds a fresh CommandLine, gives it an empty input stream and
 * captures output and errors in string streams, so calls never share state. The probe test targets
 * a loopback listener and a just-freed port. The health test targets a local HTTPS server named in
 * a deployment file.
 */
#include "health_commands.hpp"
#include "probe_commands.hpp"

#include "local_https_server.hpp"
#include "loopback_listener.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <sstream>

namespace keln {
namespace {

using testing::LocalHttpsServer;
using testing::LoopbackListener;

struct Run {
    int code;
    std::string out;
    std::string err;
};

Run runCtl(const std::vector<std::string>& args)
{
    ctl::CommandLine commandLine;
    ctl::addProbeCommands(commandLine);
    ctl::addHealthCommands(commandLine);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // The context is completed by "." and a lookup that returns no value for any name.
    ctl::CtlIo io{in, out, err, ".", [](const char*) { return std::optional<std::string>(); }};
    const int code = commandLine.run(args, io);
    return {code, out.str(), err.str()};
}

TEST(CtlProbe, PrintsMillisecondsOrTheReasonWithTheOsCode)
{
    LoopbackListener listener;
    const auto ok = runCtl({"probe", "127.0.0.1:" + std::to_string(listener.port())});
    EXPECT_EQ(ok.code, 0);
    EXPECT_FALSE(ok.out.empty());
    // The output must be only digits followed by one final non-digit: for "3\n" the first
    // non-digit is at index 1, which is the size minus one.
    EXPECT_EQ(ok.out.find_first_not_of("0123456789"), ok.out.size() - 1) << ok.out;

    const auto port = std::to_string(LoopbackListener::closedPort());
    const auto refused = runCtl({"probe", "127.0.0.1:" + port});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    // A refused connection exits with 1, prints nothing on standard output and reports the target,
    // the reason and the OS code on standard error.
    EXPECT_EQ(refused.err, "127.0.0.1:" + port + " недоступен: connection refused (код ошибки ОС 111)\n");

    EXPECT_EQ(runCtl({"probe", "[::1]:" + port}).code, 1);
    // Malformed targets exit with 2, apart from the 1 of an unreachable target. They cover a
    // missing port, port 0 or above 65535, a non-numeric port, a missing host and an IPv6 address
    // without brackets.
    for (const char* bad : {"localhost", "host:0", "host:65536", "host:x", ":443", "2001:db8::1:443"})
        EXPECT_EQ(runCtl({"probe", bad}).code, 2) << bad;
}

TEST(CtlHealth, ReportsWhichEndpointAnswered)
{
    LocalHttpsServer server;
    server.answer("/generate_204", 204);
    server.answer("/portal", 302);
    QTemporaryDir dir;
    const auto file = dir.filePath("deployment.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"healthUrls": ["%1", "%2"], "caCertificates": ["%3"]})")
                .arg(server.url("/portal"), server.url("/generate_204"), LocalHttpsServer::caFile())
                .toUtf8());
    f.close();
    // Read once per process, and each test runs in a process of its own.
    ::setenv("KELN_DEPLOYMENT", file.toLocal8Bit().constData(), 1);
    // The portal endpoint answering 302 is listed first, yet the run still reports the 204
    // endpoint and ends healthy.
    const auto run = runCtl({"health"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(server.url("/generate_204").toStdString() + ": HTTP 204\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("healthy\n"), std::string::npos);
}

} // namespace
} // namespace keln
