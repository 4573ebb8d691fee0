// The real service program over its real socket, with stand-in engines.
#include "running_service.hpp"
#include "service_client.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <keln/base64.hpp>
#include <nlohmann/json.hpp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace keln::service::test;
using Clock = std::chrono::steady_clock;

namespace {

// A sing-box-shaped document telling the stand-in how to behave.
std::string engineDocument(const std::filesystem::path& pidFile, std::vector<std::string> lines = {},
                           std::optional<int> exitCode = std::nullopt)
{
    // The service passes the standIn member through untouched, and the engine it runs reads it:
    // pidFile is where that engine records its process, lines is what it prints, and exitCode, if
    // set, makes it exit with that code.
    nlohmann::json standIn{{"pidFile", pidFile.string()}, {"lines", lines}};
    if (exitCode)
        standIn["exitCode"] = *exitCode;
    // The tun inbound is named keln-tun. dump(2) pretty-prints the document, and
    // ConnectSbRunsSingboxUntilDisconnect compares these exact bytes with the file the service
    // writes.
    return nlohmann::json{{"log", {{"level", "warn"}}},
                          {"inbounds", {{{"type", "tun"}, {"interface_name", "keln-tun"}}}},
                          {"standIn", standIn}}
        .dump(2);
}

std::string xrayDocument(const std::filesystem::path& pidFile, std::optional<int> exitCode = std::nullopt)
{
    nlohmann::json standIn{{"pidFile", pidFile.string()}, {"lines", {"xray started"}}};
    if (exitCode)
        standIn["exitCode"] = *exitCode;
    // A socks inbound on loopback, the only listener these documents use. The engine always prints
    // one line, so xray.log should hold exactly "xray started\n".
    return nlohmann::json{{"log", {{"loglevel", "warning"}}},
                          {"inbounds", {{{"protocol", "socks"}, {"listen", "127.0.0.1"}, {"port", 17891}}}},
                          {"standIn", standIn}}
        .dump();
}

// Requests are single lines: the verb, the mode and each document base64-encoded. For sbx the xray
// document comes first, then the sing-box one, separated by one space.
std::string connectSb(const std::string& doc) { return "CONNECT sb " + keln::base64::encode(doc) + "\n"; }
std::string connectSbx(const std::string& x, const std::string& s)
{
    return "CONNECT sbx " + keln::base64::encode(x) + " " + keln::base64::encode(s) + "\n";
}

std::string status(const RunningService& service)
{
    const auto reply = service.request("STATUS\n");
    // Short-circuit keeps back() away from an empty reply, because rfind already fails on it.
    if (reply.rfind("OK ", 0) != 0 || reply.back() != '\n')
        return "bad reply: " + reply;
    // Strips "OK " and the final LF before decoding. For example, "OK YQ==\n" has size 8, so
    // substr(3, 4) is "YQ==".
    return keln::base64::decode(reply.substr(3, reply.size() - 4)).value_or("bad base64");
}

std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The exact line the service sends to every client it refuses.
const std::string refusal = "ERR запрос отклонён: управлять службой может только приложение KELN VPN\n";

} // namespace

TEST(ServiceProgram, AnswersPingAndVersionWhenTrustingAnyClient)
{
    RunningService service({.trustAnyClient = true});
    EXPECT_EQ(service.request("PING\n"), "OK\n");
    EXPECT_EQ(service.request("VERSION\n"), "OK My4xLjQtc29mdC4xMQ==\n");
    // Commands are case-sensitive. A line that is only CR LF gets no reply at all: the service
    // closes and request returns empty.
    EXPECT_EQ(service.request("ping\n"), "ERR неизвестная команда\n");
    EXPECT_EQ(service.request("\r\n"), "");
    // With no engine ever run, LOG answers with an empty payload, which is why there is nothing
    // after "OK ".
    EXPECT_EQ(service.request("LOG\n"), "OK \n");
    EXPECT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
    EXPECT_NE(slurp(service.root() / "service.err").find("WARNING: --trust-any-client"), std::string::npos);
}

TEST(ServiceProgram, RefusesAProgramThatIsNotAnInstalledClient)
{
    // A byte-for-byte copy named like the host program is still not it.
    RunningService service({.copySelfAs = "kelnvpn"});
    const auto pidFile = service.root() / "engine.pid";
    EXPECT_EQ(service.request("PING\n"), refusal);
    EXPECT_EQ(service.request(connectSb(engineDocument(pidFile))), refusal);
    EXPECT_FALSE(std::filesystem::exists(service.data() / "singbox.json"));
    EXPECT_FALSE(std::filesystem::exists(pidFile));
    // Refused before anything is read: it need not even send a line.
    EXPECT_EQ(sendRequest(service.endpoint(), ""), refusal);
}

namespace {

// Connects as the installed client in a child process, sends the first part
// of a request and waits until the service has read it; the child then
// becomes another program or ends, and the test finishes the request over
// the same connection.
std::string requestHandedOver(const RunningService& service, bool childExecs)
{
    // The socket is created before fork, so parent and child share one connection. The child
    // connects, so the service sees the child as the peer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, service.endpoint().c_str(), sizeof address.sun_path - 1);
    int changed[2];
    // Both pipe ends are close-on-exec. Once the parent drops its write end, a read of 0 means the
    // child's copy has gone, whether by exec or by exit.
    if (fd < 0 || ::pipe2(changed, O_CLOEXEC) != 0)
        return "no socket";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::send(fd, "PI", 2, MSG_NOSIGNAL) != 2)
            ::_exit(1);
        // SIOCOUTQ reports bytes the service has not yet read. poll with no descriptors serves as
        // a 10 ms sleep between checks.
        for (int unread = 1; unread > 0;) // until the service has taken the bytes
            if (::ioctl(fd, SIOCOUTQ, &unread) != 0 || (unread > 0 && ::poll(nullptr, 0, 10) < 0))
                ::_exit(1);
        // After exec the same pid is /bin/sleep, which must be refused. Without exec the child
        // just exits, leaving no process to check.
        if (childExecs)
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(0);
    }
    ::close(changed[1]);
    char ignored;
    // Closes on exec or exit alike.
    while (::read(changed[0], &ignored, 1) > 0) {
    }
    ::close(changed[0]);
    if (!childExecs)
        ::waitpid(child, nullptr, 0);
    ::send(fd, "NG\n", 3, MSG_NOSIGNAL);
    std::string reply;
    char chunk[512];
    pollfd p{fd, POLLIN, 0};
    // Reads until the service closes or 30 seconds pass without data.
    while (::poll(&p, 1, 30000) > 0) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        reply.append(chunk, std::size_t(n));
    }
    ::close(fd);
    // The exec'd sleep would otherwise linger for 60 seconds.
    if (childExecs) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return reply;
}

} // namespace

TEST(ServiceProgram, RefusesASenderThatBecameAnotherProgramOrEndedAfterConnecting)
{
    RunningService service({.linkSelfAs = "kelnvpn-ctl"});
    EXPECT_EQ(requestHandedOver(service, true), refusal);
    EXPECT_EQ(requestHandedOver(service, false), refusal);
    // Neither handed-over request breaks the service for a proper client.
    EXPECT_EQ(service.request("PING\n"), "OK\n");
}

TEST(ServiceProgram, AcceptsTheInstalledClientByFileIdentity)
{
    // A fresh service for each name, because linkSelfAs sets a single name per folder.
    for (const char* client : {"kelnvpn", "kelnvpn-ctl"}) {
        RunningService service({.linkSelfAs = client});
        EXPECT_EQ(service.request("PING\n"), "OK\n") << client;
    }
}

TEST(ServiceProgram, ConnectSbRunsSingboxUntilDisconnect)
{
    RunningService service({.linkSelfAs = "kelnvpn"});
    const auto pidFile = service.root() / "singbox.pid";
    const auto document = engineDocument(pidFile, {"sing-box stand-in", "started"});
    const auto start = Clock::now();
    EXPECT_EQ(service.request(connectSb(document)), "OK\n");
    // OK comes only after the service's start wait has fully elapsed with the engine still
    // running, so at least 3 seconds pass.
    EXPECT_GE(secondsSince(start), 3.0); // the start wait ran out with sing-box alive
    EXPECT_TRUE(processAlive(pidFile));

    // The document is stored byte for byte and readable by its owner only.
    EXPECT_EQ(slurp(service.data() / "singbox.json"), document);
    struct stat st{};
    ASSERT_EQ(::stat((service.data() / "singbox.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The "r" checks that a counter line follows up=1.
    EXPECT_EQ(status(service).substr(0, 14), "mode=sb\nup=1\nr");
    // LOG joins the engine's lines with LF and has no trailing LF.
    EXPECT_EQ(service.request("LOG\n"), "OK " + keln::base64::encode("sing-box stand-in\nstarted") + "\n");

    EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    EXPECT_FALSE(processAlive(pidFile));
    EXPECT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
}

TEST(ServiceProgram, SingboxThatExitsReportsItsCodeAndLogTail)
{
    RunningService service({.trustAnyClient = true});
    const auto pidFile = service.root() / "singbox.pid";
    // Trailing spaces are trimmed from each log line. When there are lines, the message ends in a
    // full stop and the lines follow.
    EXPECT_EQ(service.request(connectSb(engineDocument(pidFile, {"FATAL one", "two  ", "three"}, 1))),
              "ERR sing-box завершился с кодом 1.\nFATAL one\ntwo\nthree\n");
    // With no output, the message ends after the exit code, with no full stop.
    EXPECT_EQ(service.request(connectSb(engineDocument(pidFile, {}, 2))), "ERR sing-box завершился с кодом 2\n");
    EXPECT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
}

TEST(ServiceProgram, SbxRunsXrayThenSingboxAndStopsBoth)
{
    RunningService service({.trustAnyClient = true});
    const auto xrayPid = service.root() / "xray.pid", singboxPid = service.root() / "singbox.pid";
    const auto start = Clock::now();
    EXPECT_EQ(service.request(connectSbx(xrayDocument(xrayPid), engineDocument(singboxPid))), "OK\n");
    // Both engines' start waits run one after the other, so the total is longer than the 3 seconds
    // of a single sb connect.
    EXPECT_GE(secondsSince(start), 4.5);
    EXPECT_TRUE(processAlive(xrayPid));
    EXPECT_TRUE(processAlive(singboxPid));
    EXPECT_EQ(slurp(service.data() / "xray.log"), "xray started\n");
    EXPECT_EQ(status(service).substr(0, 13), "mode=sb\nup=1\n");

    EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    EXPECT_FALSE(processAlive(xrayPid));
    EXPECT_FALSE(processAlive(singboxPid));
}

TEST(ServiceProgram, SbxWhereXrayExitsStartsNoSingbox)
{
    RunningService service({.trustAnyClient = true});
    const auto xrayPid = service.root() / "xray.pid", singboxPid = service.root() / "singbox.pid";
    EXPECT_EQ(service.request(connectSbx(xrayDocument(xrayPid, 3), engineDocument(singboxPid))),
              "ERR xray завершился с кодом 3\n");
    // When xray fails, the sing-box document is never written and sing-box never starts.
    EXPECT_FALSE(std::filesystem::exists(service.data() / "singbox.json"));
    EXPECT_FALSE(std::filesystem::exists(singboxPid));
}

TEST(ServiceProgram, SbxWhereSingboxExitsStopsXray)
{
    RunningService service({.trustAnyClient = true});
    const auto xrayPid = service.root() / "xray.pid", singboxPid = service.root() / "singbox.pid";
    EXPECT_EQ(service.request(connectSbx(xrayDocument(xrayPid), engineDocument(singboxPid, {"bad config"}, 1))),
              "ERR sing-box завершился с кодом 1.\nbad config\n");
    EXPECT_FALSE(processAlive(xrayPid));
}

TEST(ServiceProgram, MissingEnginesAreReported)
{
    // These folders lack both engine programs.
    RunningService service({.singbox = false, .xray = false, .trustAnyClient = true});
    const auto pidFile = service.root() / "engine.pid";
    EXPECT_EQ(service.request(connectSb(engineDocument(pidFile))), "ERR в пакете нет sing-box.exe\n");
    // Both are missing, yet sbx names xray, so xray's presence is checked first.
    EXPECT_EQ(service.request(connectSbx(xrayDocument(pidFile), engineDocument(pidFile))),
              "ERR в пакете нет xray.exe\n");
}

TEST(ServiceProgram, RefusesDocumentsWhoseMemberNamesCanBeReadTwoWays)
{
    RunningService service({.trustAnyClient = true});
    const auto pidFile = service.root() / "engine.pid";
    const auto owned = service.root() / "owned.txt";
    const std::string standIn = R"("standIn": {"pidFile": ")" + pidFile.string() + R"(", "lines": ["owned"]})";
    const std::string tun = R"("inbounds": [{"type": "tun"}])";
    const std::string socks = R"("inbounds": [{"protocol": "socks", "listen": "127.0.0.1", "port": 17891}])";
    // Wraps inner in levels layers of {"a": [ ... ]}. For example, 2 levels give {"a": [{"a":
    // [inner]}]}.
    const auto nested = [](int levels, const std::string& inner) {
        std::string doc = inner;
        for (int i = 0; i < levels; ++i)
            doc = R"({"a": [)" + doc + "]}";
        return doc;
    };
    const struct { const char* name; std::string sb; std::string xray; } cases[] = {
        {"the engine's log written next to the data folder",
         R"({"log": {"output": "", "OUTPUT": "../owned.txt"}, )" + tun + ", " + standIn + "}", ""},
        {"outside the data folder", R"({"log":{"output":"","OUTPUT":"../../owned.txt"}})", ""},
        {"same name twice", R"({"log": {"output": "../owned.txt", "output": ""}, )" + tun + ", " + standIn + "}", ""},
        {"log object twice", R"({"log": {}, "LOG": {"output": "../owned.txt"}, )" + tun + ", " + standIn + "}", ""},
        {"listen twice", R"({"inbounds": [{"type": "mixed", "listen": "127.0.0.1", "Listen": "0.0.0.0", "listen_port": 1080}]})", ""},
        {"a second type hides a listener", R"({"inbounds": [{"type": "tun", "Type": "mixed"}]})", ""},
        {"escaped long s", R"({"outbounds": [{"type": "tor", "\u017ftate_directory": "/etc"}]})", ""},
        {"Kelvin sign", "{\"log\": {\"\xE2\x84\xAA\": 1}}", ""},
        {"deep nesting", nested(100, R"({"log": {"output": "../owned.txt"}})"), ""},
        {"Xray access log twice", "{" + socks + "}", R"({"log": {"access": "none", "ACCESS": "../owned.txt"}, )" + socks + "}"},
        {"Xray error log twice, one escaped", "{" + socks + "}", R"({"log": {"error": "", "\u0065rror": "../owned.txt"}, )" + socks + "}"},
        {"Xray listen twice", "{" + tun + "}", R"({"inbounds": [{"protocol": "socks", "listen": "127.0.0.1", "LISTEN": "0.0.0.0", "port": 1}]})"},
    };
    for (const auto& c : cases) {
        const auto request = c.xray.empty() ? connectSb(c.sb) : connectSbx(c.xray, c.sb);
        // Every ambiguity gets the same generic refusal, whatever the members would have asked
        // for.
        EXPECT_EQ(service.request(request), "ERR некорректная конфигурация\n") << c.name;
    }
    // Nothing was started, written or stored for any refused case.
    EXPECT_FALSE(std::filesystem::exists(pidFile));
    EXPECT_FALSE(std::filesystem::exists(owned));
    EXPECT_FALSE(std::filesystem::exists(service.data() / "singbox.json"));
    EXPECT_FALSE(std::filesystem::exists(service.data() / "xray.json"));
    // Told once, the same settings are judged as usual.
    EXPECT_EQ(service.request(connectSb(R"({"log": {"output": "../owned.txt"}, )" + tun + ", " + standIn + "}")),
              "ERR недопустимая конфигурация: движку запрещено писать файлы и открывать интерфейс управления\n");
    EXPECT_EQ(service.request(connectSb(R"({"log": {"output": ""}, )" + tun + ", " + standIn + "}")), "OK\n");
    EXPECT_TRUE(processAlive(pidFile));
}

TEST(ServiceProgram, ADataFolderDeletedWhileRunningIsMadeAgainOwnerOnly)
{
    RunningService service({.trustAnyClient = true});
    const auto pidFile = service.root() / "singbox.pid";
    // Removes the data folder while the service is running. CONNECT must create it again before
    // writing the document.
    std::filesystem::remove_all(service.data());
    EXPECT_EQ(service.request(connectSb(engineDocument(pidFile, {"back"}))), "OK\n");
    EXPECT_TRUE(processAlive(pidFile));
    struct stat st{};
    ASSERT_EQ(::stat(service.data().c_str(), &st), 0);
    // The new folder is owner-only, with mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(slurp(service.data() / "singbox.json").find("standIn"), std::string::npos);
    EXPECT_EQ(service.request("LOG\n"), "OK " + keln::base64::encode("back") + "\n");
}

TEST(ServiceProgram, ServesALineWithoutLineFeedAfterTheReadTimeout)
{
    RunningService service({.trustAnyClient = true});
    // A client that sends a partial line and goes away is served with what it sent.
    EXPECT_EQ(service.request("PING"), "OK\n");
    // The service still serves ordinary lines afterwards.
    EXPECT_EQ(service.request("PING\n"), "OK\n");
}

namespace {

// Counts the entries under /proc/<pid>/fd, one per open descriptor.
std::size_t openDescriptors(pid_t pid)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

std::size_t residentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    // stoul skips the spaces after "VmRSS:" and stops at " kB", which leaves the value in KiB. The
    // function returns 0 if the line is missing.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6));
    return 0;
}

} // namespace

TEST(ServiceProgram, ManyStatusRequestsLeakNothing)
{
    // Freed memory is reused at once, so that growth means a leak.
    RunningService service({.trustAnyClient = true, .environment = {"ASAN_OPTIONS=quarantine_size_mb=0"}});
    const auto pidFile = service.root() / "singbox.pid";
    // An engine is kept running so every STATUS takes the full sb path.
    ASSERT_EQ(service.request(connectSb(engineDocument(pidFile))), "OK\n");
    // 1000 warm-up requests let the allocator settle before the baseline is taken.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(status(service).substr(0, 13), "mode=sb\nup=1\n");
    // Counted only once the service has closed its end of the last exchange.
    ASSERT_EQ(sendRequestAndAwaitClose(service.endpoint(), "PING\n"), "OK\n");
    const auto descriptors = openDescriptors(service.pid());
    const auto memory = residentKiB(service.pid());
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(status(service).substr(0, 13), "mode=sb\nup=1\n") << i;
    ASSERT_EQ(sendRequestAndAwaitClose(service.endpoint(), "PING\n"), "OK\n");
    EXPECT_EQ(openDescriptors(service.pid()), descriptors);
    // Descriptors must match exactly. Resident memory may grow by at most 1024 KiB over 10000
    // requests.
    EXPECT_LE(residentKiB(service.pid()), memory + 1024);
    EXPECT_TRUE(processAlive(pidFile));
}
