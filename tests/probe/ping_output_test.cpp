/*
 * Checks the ping-output parser and the host filter against fixed tables. RecordedOutputs passes
 * each recorded console text to PingOutput::latencyMs and compares the latency it returns, naming
 * the case if one fails. The second test runs candidate host strings through
 * PingOutput::isAcceptableHost. Both tests are table-driven, so a new case only needs a new row.
 */
#include "netcheck/ping_output.hpp"

#include <gtest/gtest.h>

#include <string>

namespace keln {
namespace {

// One recorded ping output and the latency the parser must return for it. nullopt means no usable
// reply reading, as for timeouts, unreachable replies, overflowing numbers and empty text.
struct Recorded {
    const char* name;
    const char* output;
    std::optional<int> latency;
};

// Outputs recorded from Windows (English and Russian, after decoding from the
// console code page) and from Linux iputils.
const Recorded recorded[] = {
    {"windows english",
     "\r\nPinging 8.8.8.8 with 32 bytes of data:\r\nReply from 8.8.8.8: bytes=32 time=23ms TTL=117\r\n\r\n"
     "Ping statistics for 8.8.8.8:\r\n    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"
     "Approximate round trip times in milli-seconds:\r\n    Minimum = 23ms, Maximum = 23ms, Average = 23ms\r\n",
     23},
    {"windows english below 1 ms", "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128\r\n", 1},
    {"windows russian",
     "\r\nОбмен пакетами с 8.8.8.8 по с 32 байтами данных:\r\nОтвет от 8.8.8.8: число байт=32 время=23мс TTL=117\r\n\r\n"
     "Статистика Ping для 8.8.8.8:\r\n    Пакетов: отправлено = 1, получено = 1, потеряно = 0\r\n",
     23},
    {"windows russian below 1 ms", "Ответ от 192.168.1.1: число байт=32 время<1мс TTL=64\r\n", 1},
    {"windows russian capitalised", "Время=7мс", 7},
    {"windows upper case", "TIME=5MS", 5},
    {"windows spaces", "time= 41 ms", 41},
    {"windows timeout", "\r\nPinging 10.1.1.1 with 32 bytes of data:\r\nRequest timed out.\r\n", std::nullopt},
    {"windows russian timeout", "Превышен интервал ожидания для запроса.\r\n", std::nullopt},
    {"windows unreachable", "Reply from 192.168.1.1: Destination host unreachable.\r\n", std::nullopt},
    {"linux loopback",
     "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms\n\n"
     "--- 127.0.0.1 ping statistics ---\n1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
     "rtt min/avg/max/mdev = 0.045/0.045/0.045/0.000 ms\n",
     1},
    {"linux remote", "64 bytes from 1.1.1.1: icmp_seq=1 ttl=57 time=23.4 ms\n", 24},
    {"linux whole", "64 bytes from 1.1.1.1: icmp_seq=1 ttl=57 time=112 ms\n", 112},
    {"linux no reply",
     "PING 10.1.1.1 (10.1.1.1) 56(84) bytes of data.\n\n--- 10.1.1.1 ping statistics ---\n"
     "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n",
     std::nullopt},
    {"first usable reading wins", "time=x time=9ms time=12ms", 9},
    {"overflow", "time=99999999999ms", std::nullopt},
    {"empty", "", std::nullopt},
    {"ill-formed bytes", "\xFF\xFEtime=3ms", 3},
};

// The expected values show how readings round. The sub-millisecond 'time<1ms' and Linux
// 'time=0.045 ms' both give 1, and 'time=23.4 ms' gives 24, so fractions round up and no reply
// reports 0. In 'time=x time=9ms time=12ms' the unparsable first field is skipped and 9 wins.
TEST(PingOutput, RecordedOutputs)
{
    for (const auto& r : recorded)
        EXPECT_EQ(PingOutput::latencyMs(r.output), r.latency) << r.name;
}

TEST(PingOutput, OnlyHostNamesAndIpLiteralsAreAccepted)
{
    // Host names and IPv4 and IPv6 literals pass, with or without brackets. Rejected inputs
    // include anything starting with a dash, since it would read as a ping option, and whitespace,
    // newlines, shell characters, empty labels, labels ending in a dash and non-ASCII names.
    // Length limits: 254 characters fail, a 63-character label passes and a 64-character one
    // fails.
    const std::pair<std::string, bool> cases[] = {
        {"example.com", true},
        {"vpn-1.example.com.", true},
        {"203.0.113.7", true},
        {"2001:db8::1", true},
        {"[2001:db8::1]", true},
        {"localhost", true},
        {"", false},
        {"-c", false},
        {"-fexample.com", false},
        {"--help", false},
        {"a b", false},
        {"host;rm -rf /", false},
        {"$(reboot)", false},
        {"host\n-c", false},
        {"bad-.example.com", false},
        {"a..b", false},
        {".", false},
        {"пример.рф", false},
        {std::string(254, 'a'), false},
        {std::string(63, 'a') + ".com", true},
        {std::string(64, 'a') + ".com", false},
    };
    for (const auto& [host, ok] : cases)
        EXPECT_EQ(PingOutput::isAcceptableHost(host), ok) << host;
}

} // namespace
} // namespace keln
