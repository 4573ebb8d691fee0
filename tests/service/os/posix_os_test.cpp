// The POSIX layer's parts that can be checked without touching the network.
#include "posix/posix_firewall.hpp"
#include "posix/posix_interface_counters.hpp"
#include "posix/posix_link_changes.hpp"
#include "required_programs.hpp"
#include "service_fixture.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

using namespace keln::service;
using namespace keln::service::posix;

namespace {

// Changes the test announces by hand, as the kernel's notices would.
class AnnouncedChanges : public LinkChanges {
public:
    // The flag is held by reference, so the test can set it between calls; the bool must outlive
    // the counters that own this object.
    explicit AnnouncedChanges(bool& pending) : _pending(pending) {}
    // A set flag is reported once and then cleared, so a second ask with no new announcement gives
    // false.
    bool changedSinceLastAsked() override { return std::exchange(_pending, false); }

private:
    bool& _pending;
};

// Lays out one interface folder in the shape the counters read: an ifindex file plus
// statistics/rx_bytes and tx_bytes, each one decimal number and a line feed.
void addInterface(const std::filesystem::path& root, const std::string& name, int index, int rx, int tx)
{
    std::filesystem::create_directories(root / name / "statistics");
    std::ofstream(root / name / "ifindex") << index << "\n";
    std::ofstream(root / name / "statistics" / "rx_bytes") << rx << "\n";
    std::ofstream(root / name / "statistics" / "tx_bytes") << tx << "\n";
}

} // namespace

TEST(PosixInterfaceCounters, MatchesTheNameWithoutCaseLowestIndexFirst)
{
    const auto root = keln::service::test::makeTempDirectory();
    addInterface(root, "eth0", 2, 1, 1);
    // Only case separates KELN-TUN from the name asked below, so finding it with 90 and 91 shows
    // that the match ignores case.
    addInterface(root, "KELN-TUN", 9, 90, 91);
    bool changed = false;
    PosixInterfaceCounters counters(root, std::make_unique<AnnouncedChanges>(changed));
    auto found = counters.find("keln-tun");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->received, 90u);
    EXPECT_EQ(found->sent, 91u);
    // The counters are read afresh on every ask, the folder listed again only after a change.
    std::ofstream(root / "KELN-TUN" / "statistics" / "rx_bytes") << 95 << "\n";
    EXPECT_EQ(counters.find("keln-tun")->received, 95u);
    // A second match with the lower index 5 appears. It is seen only once the change is announced,
    // and then it beats index 9, so received drops from 95 to 50.
    addInterface(root, "keln-tun", 5, 50, 51);
    changed = true;
    found = counters.find("keln-tun");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->received, 50u);
    EXPECT_FALSE(counters.find("wg0"));
    // Once the lower-index folder is gone and the change is announced, the index 9 folder is found
    // again, still holding the 95 written earlier.
    std::filesystem::remove_all(root / "keln-tun");
    changed = true;
    EXPECT_EQ(counters.find("keln-tun")->received, 95u);
    // A root folder that does not exist gives an empty result rather than a failure.
    EXPECT_FALSE(PosixInterfaceCounters(root / "missing").find("keln-tun"));
    std::filesystem::remove_all(root);
}

TEST(PosixFirewall, BlockTableLetsLoopbackAndTheEngineGroupOut)
{
    // The script must set a drop policy on the output hook but accept loopback and, when a group
    // id is given, sockets of that group; with no group, no skgid rule appears at all.
    const auto script = PosixFirewall::blockScript(4242);
    EXPECT_NE(script.find("type filter hook output priority 0; policy drop;"), std::string::npos);
    EXPECT_NE(script.find("oifname \"lo\" accept"), std::string::npos);
    EXPECT_NE(script.find("meta skgid 4242 accept"), std::string::npos);
    EXPECT_EQ(PosixFirewall::blockScript(std::nullopt).find("skgid"), std::string::npos);
}

#include "service_platform.hpp"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(PosixOsServices, StayWholeWhenMovedAndTheOriginalIsGone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private network namespace";
    const auto root = keln::service::test::makeTempDirectory();
    // Only the child enters a fresh network namespace, sets the data folder variable and has the
    // drop table applied, so the host's network and environment stay as they were.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The block is really applied, so only inside a network of its own.
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(3);
        ::setenv("KELN_SERVICE_DATA_DIR", (root / "data").c_str(), 1);
        auto original = std::make_unique<OsServices>(platform::makeOsServices(platform::RunMode::console));
        // Moving and then freeing the original means engage and lift run after the original's
        // memory is gone, so any part still pointing into it would show here.
        OsServices moved = std::move(*original);
        original.reset();
        // The child exits 0 only if engage succeeded and left firewall.nft in the data folder;
        // lift runs in either case.
        const bool engaged = moved.firewall->engage();
        moved.firewall->lift();
        ::_exit(engaged && std::filesystem::exists(root / "data" / "firewall.nft") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::remove_all(root);
}

TEST(NetlinkLinkChanges, NoticeInterfacesAddedRenamedAndRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private network namespace";
    REQUIRE_PROGRAMS(keln::testing::programs::ip);
    // Each step runs its command, if any, and then asks once. Asking twice with nothing in between
    // gives false, since each ask consumes what was noticed.
    const struct {
        const char* command; // nothing: only ask again
        bool changed;
    } steps[] = {
        {nullptr, false},
        {"/usr/sbin/ip tuntap add keln-t0 mode tun", true},
        {nullptr, false},
        {"/usr/sbin/ip link set keln-t0 name keln-t1", true},
        {"/usr/sbin/ip tuntap del keln-t1 mode tun", true},
        {nullptr, false},
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(100);
        // It is made after unshare, so it watches the child's own namespace and sees only the
        // changes the steps make.
        NetlinkLinkChanges changes;
        for (int step = 0; step < int(std::size(steps)); ++step) {
            if (steps[step].command && std::system(steps[step].command) != 0)
                ::_exit(100);
            // The exit code names the failing step as its index plus one, from 1 to 6.
            if (changes.changedSinceLastAsked() != steps[step].changed)
                ::_exit(step + 1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 passes, 100 means the set-up failed, else the step that went wrong";
}
