// The service's command line on Linux: the systemd unit goes to a folder of
// the test's and systemctl is a recorder, so nothing touches the machine's
// services; "--uninstall" lifts the firewall block, so it runs in a network
// namespace of its own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode;
    std::string output;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        root = std::filesystem::temp_directory_path() / ("keln-cli-" + std::to_string(random()));
        std::filesystem::create_directories(root / "units");
        std::filesystem::create_directories(root / "bin");
        std::filesystem::copy_file(KELN_SERVICE_BINARY, root / "bin" / "KelnVpnService");
        std::ofstream(root / "systemctl") << "#!/bin/sh\necho \"$@\" >> " << (root / "systemctl.log").string() << "\n";
        std::filesystem::permissions(root / "systemctl", std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A service mode started by mistake would serve for ever: the time limit
    // turns that into a failure.
    Outcome run(const std::string& argument, bool privateNetwork = false,
                const std::string& environment = "-u INVOCATION_ID -u KELN_SERVICE_MODE")
    {
        const std::string command = "timeout 20 env " + environment + " KELN_SYSTEMD_UNIT_DIR='" + (root / "units").string()
            + "' KELN_SYSTEMCTL='" + (root / "systemctl").string() + "' "
            + (privateNetwork ? "unshare --net " : "") + "'" + (root / "bin" / "KelnVpnService").string() + "' "
            + argument + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char chunk[512];
        while (const auto n = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, n);
        const int status = ::pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    std::string systemctlLog()
    {
        std::ifstream in(root / "systemctl.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
};

} // namespace

TEST_F(CommandLine, InstallWritesAndStartsTheUnitEveryTime)
{
    for (int i = 0; i < 2; ++i) {
        const auto r = run("--install");
        EXPECT_EQ(r.output, "Service installed and started\n");
        EXPECT_EQ(r.exitCode, 0);
    }
    std::ifstream in(root / "units" / "KelnVpnService.service");
    const std::string unit{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(unit.find("ExecStart=\"" + (root / "bin" / "KelnVpnService").string() + "\"\n"), std::string::npos);
    // Restarted whatever the way it ended, however often: a service that
    // stays down leaves its block with nobody to lift it.
    EXPECT_NE(unit.find("Restart=always\nRestartSec=5\n"), std::string::npos);
    EXPECT_NE(unit.find("StartLimitIntervalSec=0\n"), std::string::npos);
    EXPECT_EQ(unit.find("StartLimitBurst"), std::string::npos);
    EXPECT_NE(unit.find("Environment=KELN_SERVICE_MODE=systemd\n"), std::string::npos);
    EXPECT_EQ(systemctlLog(), "daemon-reload\nenable KelnVpnService.service\nstart KelnVpnService.service\n"
                              "daemon-reload\nenable KelnVpnService.service\nstart KelnVpnService.service\n");
}

TEST_F(CommandLine, InstallWithoutRightsToTheUnitFolderFails)
{
    std::filesystem::remove_all(root / "units");
    const auto r = run("--install");
    EXPECT_EQ(r.output, "Cannot open service manager (administrator rights required)\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CommandLine, UninstallRemovesTheUnitOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private network namespace";
    ASSERT_EQ(run("--install").exitCode, 0);
    auto r = run("--uninstall", true);
    EXPECT_EQ(r.output, "Service removed\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "units" / "KelnVpnService.service"));
    r = run("--uninstall", true);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CommandLine, AnythingElseExpectsTheServiceManager)
{
    // A shell under a systemd user unit inherits an invocation id, and is
    // still not the service's unit.
    const bool root = ::geteuid() == 0;
    for (const char* environment : {"-u INVOCATION_ID -u KELN_SERVICE_MODE", "-u KELN_SERVICE_MODE INVOCATION_ID=4f0c2d"})
        for (const char* argument : {"", "--INSTALL", "--help"}) {
            const auto r = run(argument, root, environment);
            EXPECT_EQ(r.output, "Run as a service. Use --install.\n") << argument << " " << environment;
            EXPECT_EQ(r.exitCode, 1) << argument << " " << environment;
        }
}
