// The client's side of the protocol over a scripted transport: how replies are
// gathered and classified, and which sentence each failure becomes.
#include "keln/base64.hpp"
#include "service_client/pipe_transport.hpp"
#include "service_client/service_exchange.hpp"
#include "service_client/service_messages.hpp"
#include "service_client/service_reply.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

using namespace keln;

namespace {

// State shared by reference between the test and the scripted channel and transport, so it must
// outlive them. The test reads what was written, how many reads happened and whether the channel
// was destroyed.
struct Script {
    std::optional<PipeFailure> openFailure;
    std::deque<std::string> chunks;
    std::size_t writeLimit = SIZE_MAX; // bytes accepted before writes fail
    std::string written;
    std::size_t reads = 0;
    // Set by the channel's destructor, which shows the exchange released the channel.
    bool closed = false;
};

class ScriptedChannel : public PipeChannel {
public:
    explicit ScriptedChannel(Script& s) : _s(s) {}
    ~ScriptedChannel() override { _s.closed = true; }
    // Free room is the limit minus what was written, clamped at zero, and each call takes at most
    // 5 bytes. With writeLimit 2, the first call takes 2 bytes and later calls return 0.
    std::size_t writeSome(std::string_view bytes) override
    {
        // Accepts a few bytes at a time so that partial writes are exercised.
        const std::size_t room = _s.writeLimit - std::min(_s.writeLimit, _s.written.size());
        const std::size_t n = std::min({bytes.size(), room, std::size_t(5)});
        _s.written.append(bytes.substr(0, n));
        return n;
    }
    // Each call returns exactly one scripted chunk; once the chunks run out, it returns 0, the end
    // of the stream.
    std::size_t readSome(char* buffer, std::size_t capacity) override
    {
        ++_s.reads;
        if (_s.chunks.empty())
            return 0;
        std::string chunk = std::move(_s.chunks.front());
        _s.chunks.pop_front();
        // Fails the test if the client's buffer is smaller than a scripted chunk, so the 8192-byte
        // chunks below need a buffer at least that large.
        EXPECT_LE(chunk.size(), capacity);
        std::copy(chunk.begin(), chunk.end(), buffer);
        return chunk.size();
    }

private:
    Script& _s;
};

class ScriptedTransport : public PipeTransport {
public:
    explicit ScriptedTransport(Script& s) : _s(s) {}
    // Throws the scripted failure before any channel exists, so nothing is written or read.
    std::unique_ptr<PipeChannel> open() override
    {
        if (_s.openFailure)
            throw PipeError(*_s.openFailure, "scripted");
        return std::make_unique<ScriptedChannel>(_s);
    }

private:
    Script& _s;
};

// Runs the whole client path: exchange, then classification.
std::string send(Script& script, std::string_view line)
{
    ScriptedTransport transport(script);
    return decodeServiceReply(exchangeServiceLine(transport, line));
}

// Returns the message of the client's VpnServiceException; when none is thrown, it records a test
// failure and returns an empty string.
std::string failureOf(Script& script)
{
    try {
        send(script, "PING");
    } catch (const VpnServiceException& e) {
        return e.message();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// Cuts s into pieces of size bytes; the last piece holds the remainder and may be shorter.
std::vector<std::string> split(const std::string& s, std::size_t size)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); i += size)
        out.push_back(s.substr(i, size));
    return out;
}

} // namespace

TEST(ServiceReply, ClassifiesReplies)
{
    const std::string unexpected = service_messages::unexpectedReplyPrefix;
    struct Case {
        std::deque<std::string> chunks;
        std::optional<std::string> body; // expected result
        std::string error;               // or the expected message
    };
    // A 10,000-byte body encodes to a reply longer than one 8192-byte chunk, so decoding must join
    // several reads.
    const std::string longText(10000, 'x');
    const std::string longReply = "OK " + base64::encode(longText) + "\n";
    std::deque<std::string> longChunks;
    for (auto& c : split(longReply, 8192))
        longChunks.push_back(c);
    const Case cases[] = {
        {{"OK\n"}, "", {}},
        {{"OK     \n"}, "", {}},
        {{"OK \n"}, "", {}},
        {{"  OK\r\n"}, "", {}},
        {{"OK " + base64::encode("статус: up") + "\n"}, "статус: up", {}},
        {{"O", "K ", base64::encode("abcdef").substr(0, 3), base64::encode("abcdef").substr(3) + "\n"}, "abcdef", {}},
        {longChunks, longText, {}},
        {{"OK !!!\n"}, {}, service_messages::corruptReply},
        {{"OK QUJD\n"}, "ABC", {}},
        {{"OK QUJ\n"}, {}, service_messages::corruptReply},
        {{"OK " + base64::encode("\xFF\xFE") + "\n"}, {}, service_messages::corruptReply},
        {{"ERR неизвестная команда\n"}, {}, "неизвестная команда"},
        {{"ERR sing-box не запустился:\nстрока 1\nстрока 2\n"}, {}, "sing-box не запустился:\nстрока 1\nстрока 2"},
        {{"ERR \n"}, {}, unexpected + "ERR"},
        {{"ok\n"}, {}, unexpected + "ok"},
        {{"OKAY\n"}, {}, unexpected + "OKAY"},
        {{}, {}, unexpected},
        {{"OK\nSTATUS\n"}, {}, unexpected + "OK\nSTATUS"},
        {{"\xFF\n"}, {}, unexpected + "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        Script script;
        script.chunks = c.chunks;
        // Labels each case by its first chunk, or by <closed> when the peer sends nothing.
        const std::string shown = c.chunks.empty() ? "<closed>" : c.chunks.front();
        if (c.body) {
            EXPECT_EQ(send(script, "STATUS"), *c.body) << shown;
        } else {
            EXPECT_EQ(failureOf(script), c.error) << shown;
        }
        // Checked for results and failures alike: the channel is released in every case of the
        // table.
        EXPECT_TRUE(script.closed) << shown;
    }
}

TEST(ServiceReply, StopsReadingAtTheChunkHoldingALineFeed)
{
    Script script;
    // The second chunk holds the line feed, so the third is never read and the count stays at 2.
    script.chunks = {"O", "K\n", "never read"};
    EXPECT_EQ(send(script, "PING"), "");
    EXPECT_EQ(script.reads, 2u);
}

TEST(ServiceReply, WritesTheWholeLineWithOneLineFeed)
{
    Script script;
    script.chunks = {"OK\n"};
    // The payload is base64-encoded, so the line is pure ASCII. Writes of at most 5 bytes check
    // that the whole line still goes out with one line feed.
    const std::string line = serviceRequestLine("CONNECT sb", std::string("{\"tag\":\"прокси\"}"));
    send(script, line);
    EXPECT_EQ(script.written, line + "\n");
    EXPECT_EQ(line, "CONNECT sb " + base64::encode("{\"tag\":\"прокси\"}"));
    for (char c : line)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    EXPECT_EQ(serviceRequestLine("KILLSWITCH on", std::nullopt), "KILLSWITCH on");
}

TEST(ServiceReply, TurnsEveryTransportFailureIntoItsSentence)
{
    const std::pair<PipeFailure, const char*> cases[] = {
        {PipeFailure::notRunning, service_messages::notRunning},
        {PipeFailure::notResponding, service_messages::notResponding},
        {PipeFailure::busy, service_messages::busy},
    };
    for (const auto& [failure, message] : cases) {
        Script script;
        script.openFailure = failure;
        EXPECT_EQ(failureOf(script), message);
    }
    Script broken;
    // Writes stop after 2 bytes, so the line cannot be sent: the failure is sendFailed, the
    // channel is still closed and no read is attempted.
    broken.writeLimit = 2;
    broken.chunks = {"OK\n"};
    EXPECT_EQ(failureOf(broken), service_messages::sendFailed);
    EXPECT_TRUE(broken.closed);
    EXPECT_EQ(broken.reads, 0u);
}

TEST(ServiceReply, CutsOffAPeerThatNeverEndsItsLine)
{
    Script script;
    const std::string chunk(8192, 'A');
    // Queues 8192-byte chunks without a line feed until their total exceeds maxServiceReplyBytes
    // by at most one chunk; the client must give up with corruptReply instead of reading forever.
    for (std::size_t sent = 0; sent <= maxServiceReplyBytes; sent += chunk.size())
        script.chunks.push_back(chunk);
    EXPECT_EQ(failureOf(script), service_messages::corruptReply);
    EXPECT_TRUE(script.closed);
}
