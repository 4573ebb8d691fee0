// Whatever a client sends, the service answers as the protocol says or closes
// silently; it never crashes or hangs.
#include "service_fixture.hpp"

#include <gtest/gtest.h>
#include <keln/base64.hpp>

using namespace keln::service;
using namespace keln::service::test;
using Steps = std::deque<FakeConnection::Step>;

namespace {

// One scripted client: the steps it sends and the exact bytes expected back.
struct Case {
    const char* name;
    Steps steps;
    std::optional<std::string> reply; // nothing: closed without a reply
};

// Builds a protocol error reply from the ERR prefix, the text and a single LF.
std::string err(const char* text) { return std::string("ERR ") + text + "\n"; }

std::vector<Case> cases()
{
    const std::string unknown = err("неизвестная команда");
    const std::string bad = err("некорректная конфигурация");
    const std::string noType = err("не указан тип туннеля");
    const std::string killSwitch = err("ожидалось on или off");
    // One hundred bytes past 8 MiB, so the line cannot be finished inside the read bound. The
    // expectation shows that the part already read still goes through the CONNECT parser and fails
    // as a bad document.
    const std::string flood(8u * 1024 * 1024 + 100, 'A');
    // The PING cases show that a line is taken when the client stalls or hangs up without an LF,
    // and that a trailing CR is dropped. Empty lines, CR-only lines and silent clients get no
    // reply at all. Case and leading spaces matter. Only one reply is written, even when two lines
    // arrive in one write.
    return {
        {"ping", {"PING\n"}, "OK\n"},
        {"ping without LF after a stall", {"PING", FakeConnection::Stall{}}, "OK\n"},
        {"ping without LF, client hangs up", {"PING", FakeConnection::HangUp{}}, "OK\n"},
        {"ping in pieces", {"P", "IN", "G\n"}, "OK\n"},
        {"lower case", {"ping\n"}, unknown},
        {"leading space", {" PING\n"}, unknown},
        {"argument ignored", {"PING now\n"}, "OK\n"},
        {"CRLF", {"PING\r\n"}, "OK\n"},
        {"only CR", {"PING\r"}, "OK\n"},
        {"empty line", {"\n"}, std::nullopt},
        {"only CRs", {"\r\r\r\n"}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
        {"stall without bytes", {FakeConnection::Stall{}}, std::nullopt},
        {"two lines in one write", {"PING\nSTATUS\n"}, unknown},
        {"invalid UTF-8", {"\xFF\xFE\n"}, unknown},
        {"invalid UTF-8 in a mode", {"CONNECT \xFF QUJD\n"}, err("неизвестный тип туннеля: \xEF\xBF\xBD")},
        {"NUL byte", {std::string("PI\0NG\n", 6)}, unknown},
        {"empty command word", {" \n"}, unknown},
        {"version", {"VERSION\n"}, "OK " + keln::base64::encode("3.1.4-soft.11") + "\n"},
        {"killswitch alone", {"KILLSWITCH\n"}, killSwitch},
        {"killswitch upper case", {"KILLSWITCH ON\n"}, killSwitch},
        {"killswitch trailing space", {"KILLSWITCH on \n"}, killSwitch},
        {"killswitch on", {"KILLSWITCH on\n"}, "OK\n"},
        {"connect alone", {"CONNECT\n"}, noType},
        {"connect without payload", {"CONNECT sb\n"}, noType},
        {"connect bad base64", {"CONNECT sb !!!\n"}, bad},
        {"connect empty payload", {"CONNECT sb \n"}, bad},
        {"connect unpadded base64", {"CONNECT sb QUJ\n"}, bad},
        {"connect unknown mode", {"CONNECT xyz QUJD\n"}, err("неизвестный тип туннеля: xyz")},
        {"connect unknown mode, bad payload", {"CONNECT xyz !!!\n"}, bad},
        {"connect sbx one payload", {"CONNECT sbx QUJD\n"}, bad},
        {"connect sbx empty second", {"CONNECT sbx QUJD \n"}, bad},
        {"connect sbx bad second", {"CONNECT sbx QUJD ***\n"}, bad},
        {"connect sb not JSON", {"CONNECT sb " + keln::base64::encode("not json") + "\n"}, bad},
        {"log without a log", {"LOG\n"}, "OK \n"},
        {"flood without LF", {"CONNECT sb " + flood}, bad},
        {"truncated payload", {"CONNECT sb QUJDRE", FakeConnection::HangUp{}}, bad},
    };
}

} // namespace

TEST(BadInput, RepliesAsTheProtocolSaysOrClosesSilently)
{
    // Each case gets a fresh service and connection, so no state from a previous case can change a
    // reply.
    for (auto& c : cases()) {
        ServiceFixture service;
        FakeConnection client(c.steps);
        service.core.serve(client);
        if (c.reply) {
            EXPECT_EQ(client.written, *c.reply) << c.name;
            // The reply must arrive in a single write, not pieced together.
            EXPECT_EQ(client.writes, 1) << c.name;
        } else {
            EXPECT_EQ(client.writes, 0) << c.name;
        }
        // No input here may start an engine, not even an accepted KILLSWITCH on.
        EXPECT_TRUE(service.fake.processes->started.empty()) << c.name;
    }
}

TEST(BadInput, StopsReadingPastTheSizeBound)
{
    ServiceFixture service;
    // 20 MiB in one chunk, which FakeConnection hands out at most limit bytes per read.
    FakeConnection client({std::string(20u * 1024 * 1024, 'A')});
    service.core.serve(client);
    EXPECT_EQ(client.written, "ERR неизвестная команда\n");
    // 8 MiB over 8192-byte reads is 1024 reads, plus two more allowed. Reading must therefore stop
    // near the 8 MiB bound rather than drain all 20 MiB.
    EXPECT_LE(client.reads, 8 * 1024 * 1024 / 8192 + 2);
}

TEST(BadInput, RefusesAnUntrustedSenderAtOnceWithoutRunningAnything)
{
    ServiceFixture service;
    const std::string document = R"({"log":{"level":"warn"}})";
    // Neither a missing identity nor {1, 2} matches the connection's default {1, 1}, which the
    // other tests accept.
    for (const auto peer : {std::optional<FileIdentity>{}, std::optional(FileIdentity{1, 2})}) {
        FakeConnection client({"CONNECT sb " + keln::base64::encode(document) + "\n"}, peer);
        service.core.serve(client);
        EXPECT_EQ(client.written, "ERR запрос отклонён: управлять службой может только приложение KELN VPN\n");
        EXPECT_EQ(client.reads, 0); // no reading budget for it
    }
    // The request is refused before any read, so nothing is written to the data folder or
    // launched.
    EXPECT_TRUE(service.fake.files->files.empty());
    EXPECT_TRUE(service.fake.processes->started.empty());
}

TEST(BadInput, RefusesASenderThatIsNoLongerTheProgramItWasWhenAccepted)
{
    const std::string connect = "CONNECT sb " + keln::base64::encode(R"({"log":{"level":"warn"}})") + "\n";
    using Become = FakeConnection::Become;
    // The identity changes after the first four bytes are read, so only a check made again at
    // dispatch can notice it.
    const struct { const char* name; Steps steps; } cases[] = {
        {"became another program", {"CONN", Become{FileIdentity{1, 2}}, connect.substr(4)}},
        {"ended", {"CONN", Become{std::nullopt}, connect.substr(4)}},
        {"became the other trusted client", {"CONN", Become{FileIdentity{1, 3}}, connect.substr(4)}},
    };
    for (const auto& c : cases) {
        ServiceFixture service;
        // Registering kelnvpn-ctl as {1, 3} makes the third case a known client, yet it is still
        // refused: the sender must stay the program it was when accepted.
        service.fake.peers->identities[service.fake.os.paths.program("kelnvpn-ctl").filename().string()] = FileIdentity{1, 3};
        FakeConnection client(c.steps);
        service.core.serve(client);
        EXPECT_EQ(client.written, "ERR запрос отклонён: управлять службой может только приложение KELN VPN\n") << c.name;
        EXPECT_TRUE(service.fake.processes->started.empty()) << c.name;
    }
}
