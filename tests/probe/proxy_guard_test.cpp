/*
 * Tests ProxyGuard, which turns off an enabled system proxy, keeps a backup in the data folder and
 * switches the proxy back on later. A FileProxySettings JSON file in a per-test temporary folder
 * plays the system setting. LoopbackListener supplies a live or a closed local port. The tests
 * cover which proxies get suspended, when restore declines, damaged or unwritable files, and a
 * crash between suspend and restore.
 */
#include "engine/proxy_guard.hpp"

#include "engine/file_proxy_settings.hpp"
#include "loopback_listener.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keln {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackListener;

class ProxyGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and a random number keep separate runs out of each other's folders.
        // TearDown removes the whole folder.
        _root = fs::temp_directory_path() / ("keln-proxy-guard-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(_root);
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path dataDir() const { return _root / "data"; }
    fs::path settingsFile() const { return _root / "system-proxy.json"; }
    fs::path backupFile() const { return dataDir() / ProxyGuard::backupFileName; }

    static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
    void systemProxy(bool enabled, const std::string& server) { ASSERT_TRUE(FileProxySettings::write(q(settingsFile()), enabled, server)); }
    std::optional<bool> systemEnabled() { return FileProxySettings(q(settingsFile())).enabled(); }
    // Every call builds a new guard over the same files, so a second guard stands for the next
    // start of the application.
    ProxyGuard guard() { return ProxyGuard(q(dataDir()), std::make_unique<FileProxySettings>(q(settingsFile()))); }

    fs::path _root;
};

TEST_F(ProxyGuardTest, DisabledProxyIsNotTouched)
{
    systemProxy(false, "127.0.0.1:8080");
    auto g = guard();
    EXPECT_FALSE(g.current());
    EXPECT_FALSE(g.inspect().server);
    EXPECT_TRUE(g.inspect().alive);
    EXPECT_FALSE(g.suspend());
    EXPECT_FALSE(fs::exists(backupFile()));
    EXPECT_EQ(systemEnabled(), false);
}

// Suspend returns the address it turned off. The backup holds that server and an "at" entry, and
// no file with the ".update" suffix is left beside it.
TEST_F(ProxyGuardTest, LiveLocalProxyIsSuspendedAndRestored)
{
    LoopbackListener proxy;
    const auto address = "127.0.0.1:" + std::to_string(proxy.port());
    systemProxy(true, address);
    auto g = guard();
    EXPECT_TRUE(g.inspect().alive);
    EXPECT_EQ(g.suspend(), address);
    EXPECT_EQ(systemEnabled(), false);
    ASSERT_TRUE(g.hasPendingRestore());
    std::ifstream backup(backupFile());
    std::string text((std::istreambuf_iterator<char>(backup)), {});
    EXPECT_NE(text.find("\"server\": \"" + address + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"at\": \""), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(backupFile().string() + ".update"));

    EXPECT_EQ(g.restore(), address);
    EXPECT_EQ(systemEnabled(), true);
    EXPECT_FALSE(g.hasPendingRestore());
    EXPECT_FALSE(g.restore()) << "a second restore finds nothing to do";
}

// The port is closed, so inspect reports the proxy as not alive. Suspend still switches it off,
// but restore returns nothing, leaves it off and drops the backup.
TEST_F(ProxyGuardTest, DeadLocalProxyStaysOffAndBackupIsDropped)
{
    const auto address = "http=localhost:" + std::to_string(LoopbackListener::closedPort());
    systemProxy(true, address);
    auto g = guard();
    const auto state = g.inspect();
    EXPECT_EQ(state.server, address);
    EXPECT_FALSE(state.alive);
    EXPECT_EQ(g.suspend(), address);
    EXPECT_FALSE(g.restore());
    EXPECT_EQ(systemEnabled(), false);
    EXPECT_FALSE(g.hasPendingRestore());
}

// The setting changes after suspend, so restore leaves it to its new owner and still drops the
// backup.
TEST_F(ProxyGuardTest, ProxyChangedMeanwhileIsLeftToItsOwner)
{
    LoopbackListener proxy;
    systemProxy(true, "127.0.0.1:" + std::to_string(proxy.port()));
    auto g = guard();
    ASSERT_TRUE(g.suspend());
    systemProxy(false, "10.0.0.1:3128");
    EXPECT_FALSE(g.restore());
    EXPECT_EQ(systemEnabled(), false);
    EXPECT_FALSE(g.hasPendingRestore());
}

TEST_F(ProxyGuardTest, RemoteProxyCountsAsAliveWithoutAConnection)
{
    systemProxy(true, "proxy.corp.example:3128");
    auto g = guard();
    EXPECT_TRUE(g.inspect().alive);
    EXPECT_EQ(g.suspend(), "proxy.corp.example:3128");
    EXPECT_EQ(g.restore(), "proxy.corp.example:3128");
    EXPECT_EQ(systemEnabled(), true);
}

TEST_F(ProxyGuardTest, BackupThatCannotBeWrittenLeavesTheProxyOn)
{
    systemProxy(true, "proxy.corp.example:3128");
    // A file where the data folder should be makes every write fail.
    std::ofstream(dataDir()) << "not a folder";
    auto g = guard();
    EXPECT_FALSE(g.suspend());
    EXPECT_EQ(systemEnabled(), true);
}

TEST_F(ProxyGuardTest, FailedSwitchOnKeepsTheBackupForTheNextStart)
{
    systemProxy(true, "proxy.corp.example:3128");
    auto g = guard();
    ASSERT_TRUE(g.suspend());
    // The setting becomes unwritable (its store is damaged).
    std::ofstream(settingsFile(), std::ios::trunc) << "{";
    // A failed restore keeps the backup. Once the setting file is readable again with the proxy
    // off, the same guard restores from the backup.
    EXPECT_FALSE(g.restore());
    EXPECT_TRUE(g.hasPendingRestore());
    systemProxy(false, "proxy.corp.example:3128");
    EXPECT_EQ(g.restore(), "proxy.corp.example:3128");
    EXPECT_EQ(systemEnabled(), true);
}

TEST_F(ProxyGuardTest, DamagedBackupIsTreatedAsAbsent)
{
    fs::create_directories(dataDir());
    // A backup whose server is a number rather than a string counts as no backup at all.
    std::ofstream(backupFile()) << "{\"server\": 5}";
    systemProxy(false, "127.0.0.1:1");
    auto g = guard();
    EXPECT_FALSE(g.hasPendingRestore());
    EXPECT_FALSE(g.restore());
    EXPECT_EQ(systemEnabled(), false);
}

// Loopback matching ignores case, looks inside brackets and checks every entry of a
// "scheme=host:port;..." list. _localPort takes the port of the loopback entry (1080 in the mixed
// list) and trims spaces around it. It rejects a missing port, trailing junk and 70000, which
// exceeds 65535.
TEST_F(ProxyGuardTest, LocalAddressesAndPorts)
{
    EXPECT_TRUE(ProxyGuard::_isLoopback("LOCALHOST:8080"));
    EXPECT_TRUE(ProxyGuard::_isLoopback("http=[::1]:3128"));
    EXPECT_TRUE(ProxyGuard::_isLoopback("http=proxy:80;socks=127.0.0.1:1080"));
    EXPECT_FALSE(ProxyGuard::_isLoopback("10.1.1.1:8080"));
    EXPECT_EQ(ProxyGuard::_localPort("localhost:8080"), 8080);
    EXPECT_EQ(ProxyGuard::_localPort("http=proxy:80;socks=127.0.0.1:1080"), 1080);
    EXPECT_EQ(ProxyGuard::_localPort("127.0.0.1: 9090 "), 9090);
    EXPECT_FALSE(ProxyGuard::_localPort("127.0.0.1"));
    EXPECT_FALSE(ProxyGuard::_localPort("127.0.0.1:80x"));
    EXPECT_FALSE(ProxyGuard::_localPort("127.0.0.1:70000"));
}

TEST_F(ProxyGuardTest, CrashBetweenSuspendAndRestoreIsRepairedAtNextStart)
{
    LoopbackListener proxy;
    const auto address = "127.0.0.1:" + std::to_string(proxy.port());
    systemProxy(true, address);

    // The child's standard output is the pipe's write end. Once the parent closes its own copy,
    // the read loop ends at the child's first newline or at its exit.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = KELN_PROXY_GUARD_CHILD;
    const std::string data = dataDir().string();
    const std::string settings = settingsFile().string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(data.c_str()),
                    const_cast<char*>(settings.c_str()), nullptr};
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The child reports once it has suspended the proxy, then waits forever.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    ASSERT_EQ(line, "suspended " + address);
    // SIGKILL gives the guard no chance to restore, so the proxy stays off and only the backup on
    // disk remains.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(systemEnabled(), false);

    // A new guard over the same folders finds the backup and restores the address the child had
    // suspended.
    auto restarted = guard();
    ASSERT_TRUE(restarted.hasPendingRestore());
    EXPECT_EQ(restarted.restore(), address);
    EXPECT_EQ(systemEnabled(), true);
    EXPECT_FALSE(restarted.hasPendingRestore());
}

} // namespace
} // namespace keln
