/*
 * Tests WireguardConfig::parse on INI-style text: the message and check order for each rejected
 * file, the spellings of sections, keys and values it accepts, how numbers are read, how Endpoint
 * splits into host and port, and how the name is chosen. The helpers build the text: file joins an
 * [Interface] and a [Peer] block, valid fills every required key and lets a test append lines to
 * either block, and rejection maps a thrown ConfigParseException to its message.
 */
#include <profiles/config_parse_exception.hpp>
#include <profiles/wireguard_config.hpp>

#include <gtest/gtest.h>

using namespace keln;

namespace {

// Both keys are 44 base64 characters ending in one "="; the format rows derive bad keys from them
// by cutting, extending or swapping a character.
const std::string privateKey = "yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=";
const std::string publicKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

// Nothing is inserted between the blocks, so interfaceLines must end with a newline or the [Peer]
// header joins its last line.
std::string file(std::string_view interfaceLines, std::string_view peerLines)
{
    return "[Interface]\n" + std::string(interfaceLines) + "[Peer]\n" + std::string(peerLines);
}

// A file with everything required, for tests that vary one thing.
std::string valid(std::string_view extraInterface = "", std::string_view extraPeer = "")
{
    return file("PrivateKey = " + privateKey + "\nAddress = 10.0.0.2/32\n" + std::string(extraInterface),
                "PublicKey = " + publicKey + "\nEndpoint = 203.0.113.7:51820\n" + std::string(extraPeer));
}

// Returns the thrown message or "(accepted)", a text no expected message equals.
std::string rejection(std::string_view text)
{
    try {
        WireguardConfig::parse(text);
    } catch (const ConfigParseException& e) {
        return e.message();
    }
    return "(accepted)";
}

} // namespace

TEST(WireguardConfig, RejectsWithEveryMessageInTheOrderOfChecks)
{
    const std::string pk = "PrivateKey = " + privateKey + "\n";
    const std::string pub = "PublicKey = " + publicKey + "\n";
    const std::string ep = "Endpoint = 203.0.113.7:51820\n";
    const std::string addr = "Address = 10.0.0.2/32\n";
    // The order is PrivateKey present, PrivateKey format, PublicKey present, PublicKey format,
    // Endpoint, Address. An empty value, a key before any section or in the wrong section, and a
    // "[ Peer ]" header with spaces count as absent; a PublicKey under a second [Peer] is not seen
    // because the first, empty one counts. A value that is only a comment, or an Address of only
    // separators, is absent too.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "В секции [Interface] нет PrivateKey"},
        {file(addr, pub + ep), "В секции [Interface] нет PrivateKey"},
        {file("PrivateKey =\n" + addr, pub + ep), "В секции [Interface] нет PrivateKey"},
        {"PrivateKey = " + privateKey + "\n" + file(addr, pub + ep), "В секции [Interface] нет PrivateKey"},
        {file(addr, pk + pub + ep), "В секции [Interface] нет PrivateKey"},
        // Checked before anything of the peer.
        {file("PrivateKey = short=\n", ""), "PrivateKey имеет неверный формат"},
        {file("PrivateKey = " + privateKey.substr(0, 43) + "A\n" + addr, pub + ep), "PrivateKey имеет неверный формат"},
        {file("PrivateKey = " + privateKey + "=\n" + addr, pub + ep), "PrivateKey имеет неверный формат"},
        {file("PrivateKey = -" + privateKey.substr(1) + "\n" + addr, pub + ep), "PrivateKey имеет неверный формат"},
        {file(pk + addr, ep), "В секции [Peer] нет PublicKey"},
        {file(pk + addr, "") + "\n[Peer]\n" + pub + ep, "В секции [Peer] нет PublicKey"},
        {"[Interface]\n" + pk + addr + "[ Peer ]\n" + pub + ep, "В секции [Peer] нет PublicKey"},
        {file(pk + addr, "PublicKey = " + publicKey.substr(0, 40) + "\n" + ep), "PublicKey имеет неверный формат"},
        {file(pk + addr, pub), "В секции [Peer] нет Endpoint"},
        {file(pk + addr, pub + "Endpoint = # none\n"), "В секции [Peer] нет Endpoint"},
        {file(pk, pub + ep), "В секции [Interface] нет Address"},
        {file(pk + "Address = ,\n", pub + ep), "В секции [Interface] нет Address"},
        {file(pk + "Address = , ;\n", pub + ep), "В секции [Interface] нет Address"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rejection(c.text), c.message) << c.text;
}

TEST(WireguardConfig, ReadsTheKeysAFileMayWriteInManyWays)
{
    // The text opens with a byte-order mark, ends lines with CRLF, writes section and key names in
    // any case, with or without spaces around "=", puts comments after "#" or ";", and pads
    // Address with blank items that are dropped.
    const std::string text = "\xEF\xBB\xBF# office tunnel\r\n"
                             "[interface]\r\n"
                             "privatekey=" + privateKey + "\r\n"
                             "ADDRESS = , 10.0.0.2/32 , fd00::2/128,\r\n"
                             "MTU = 0x500 ; hex\r\n"
                             "[PEER]\r\n"
                             "PUBLICKEY = " + publicKey + "\r\n"
                             "Endpoint = 203.0.113.7:51820 # office\r\n"
                             "PresharedKey = " + publicKey + "\r\n"
                             "PersistentKeepalive = +25\r\n"
                             "[Peer]\r\n"
                             "Endpoint = 198.51.100.1:1\r\n"
                             "PersistentKeepalive = 99\r\n"
                             "[Interface]\r\n"
                             "MTU = 1280\r\n";
    const WireguardConfig c = WireguardConfig::parse(text);
    EXPECT_EQ(c.privateKey, privateKey);
    EXPECT_EQ(c.addresses, (std::vector<std::string>{"10.0.0.2/32", "fd00::2/128"}));
    EXPECT_EQ(c.publicKey, publicKey);
    EXPECT_EQ(c.presharedKey, publicKey);
    // Only the first peer counts; a later [Interface] still does.
    EXPECT_EQ(c.endpoint, "203.0.113.7:51820");
    // "+25" reads as 25, and the hex MTU 0x500 is replaced by the later 1280.
    EXPECT_EQ(c.persistentKeepalive, 25);
    EXPECT_EQ(c.mtu, 1280);
    // With no given name, the name is the endpoint host.
    EXPECT_EQ(c.name, "203.0.113.7");
    // The source starts at the comment, after the byte-order mark.
    EXPECT_EQ(c.source.substr(0, 15), "# office tunnel");
}

TEST(WireguardConfig, LeavesNumbersThatAreNoIntegersAbsent)
{
    // Letters, a decimal point and a value past the integer range each leave the field
    // std::nullopt instead of raising an error.
    EXPECT_EQ(WireguardConfig::parse(valid("MTU = abc\n")).mtu, std::nullopt);
    EXPECT_EQ(WireguardConfig::parse(valid("MTU = 1420.5\n")).mtu, std::nullopt);
    EXPECT_EQ(WireguardConfig::parse(valid("MTU = 99999999999999999999\n")).mtu, std::nullopt);
    EXPECT_EQ(WireguardConfig::parse(valid()).mtu, std::nullopt);
    EXPECT_EQ(WireguardConfig::parse(valid("", "PersistentKeepalive = off\n")).persistentKeepalive, std::nullopt);
    // Sign and hex prefix combine, so -0x10 reads as -16 and is kept although negative.
    EXPECT_EQ(WireguardConfig::parse(valid("", "PersistentKeepalive = -0x10\n")).persistentKeepalive, -16);
    EXPECT_EQ(WireguardConfig::parse(valid()).presharedKey, std::nullopt);
}

TEST(WireguardConfig, SplitsTheEndpointAndDerivesTheName)
{
    // The host loses IPv6 brackets but the name keeps them; a missing or non-numeric port means
    // 51820, 0x1bb reads as 443, 70000 is kept as written, and an empty host makes the name the
    // whole endpoint.
    const struct {
        const char* endpoint;
        const char* host;
        std::int64_t port;
        const char* name;
    } cases[] = {
        {"vpn.example.net:443", "vpn.example.net", 443, "vpn.example.net"},
        {"[2001:db8::1]:443", "2001:db8::1", 443, "[2001:db8::1]"},
        {"203.0.113.7", "203.0.113.7", 51820, "203.0.113.7"},
        // A bracketed address without a port is a whole host, not a broken one.
        {"[2001:db8::1]", "2001:db8::1", 51820, "[2001:db8::1]"},
        {"vpn.example.net:http", "vpn.example.net", 51820, "vpn.example.net"},
        {"vpn.example.net:0x1bb", "vpn.example.net", 443, "vpn.example.net"},
        {"vpn.example.net:70000", "vpn.example.net", 70000, "vpn.example.net"},
        {":51820", "", 51820, ":51820"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        const WireguardConfig config = WireguardConfig::parse(
            file("PrivateKey = " + privateKey + "\nAddress = 10.0.0.2/32\n",
                 "PublicKey = " + publicKey + "\nEndpoint = " + c.endpoint + "\n"));
        EXPECT_EQ(config.endpointHost(), c.host);
        EXPECT_EQ(config.endpointPort(), c.port);
        EXPECT_EQ(config.name, c.name);
    }
}

TEST(WireguardConfig, AGivenNameWinsUnlessBlank)
{
    EXPECT_EQ(WireguardConfig::parse(valid(), " Office ").name, "Office");
    // A blank or empty given name falls back to the endpoint host.
    EXPECT_EQ(WireguardConfig::parse(valid(), "   ").name, "203.0.113.7");
    EXPECT_EQ(WireguardConfig::parse(valid(), "").name, "203.0.113.7");
}
