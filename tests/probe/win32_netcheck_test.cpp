/*
 * Checks two Windows-only pieces. The first decodes console output from an OEM code page to UTF-8
 * so the ping parser can read it. The second reads and switches the current user's proxy in the
 * registry. The proxy test points RegistryProxySettings at a private subkey, so the real Internet
 * Settings are never touched.
 */
#include "netcheck/ping_output.hpp"
#include "platform/win32/netcheck/console_text.hpp"
#include "platform/win32/system_proxy/registry_proxy_settings.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace keln {
namespace {

TEST(ConsoleText, RussianPingOutputInCodePage866Parses)
{
    // "Ответ от 8.8.8.8: число байт=32 время=23мс TTL=117" as Russian Windows writes it.
    const std::string recorded =
        "\x8E\xE2\xA2\xA5\xE2 \xAE\xE2 8.8.8.8: \xE7\xA8\xE1\xAB\xAE \xA1\xA0\xA9\xE2=32 "
        "\xA2\xE0\xA5\xAC\xEF=23\xAC\xE1 TTL=117\r\n";
    const auto text = consoleBytesToUtf8(recorded, 866);
    EXPECT_NE(text.find("время=23мс"), std::string::npos) << text;
    EXPECT_EQ(PingOutput::latencyMs(text), 23);
    // A reading with < instead of = is expected to parse as 1 ms, the bound itself.
    const std::string below = "\xA2\xE0\xA5\xAC\xEF<1\xAC\xE1";
    EXPECT_EQ(PingOutput::latencyMs(consoleBytesToUtf8(below, 866)), 1);
    // Read as UTF-8 the same bytes never parse: the decoding matters.
    EXPECT_EQ(PingOutput::latencyMs(recorded), std::nullopt);
}

class RegistryProxySettingsTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* key = L"Software\\KelnVpnTests\\Internet Settings";
    // Deleting the whole test tree after each test is what makes the first reads in the next test
    // come back empty.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KelnVpnTests"); }

    void setValues(DWORD enable, const wchar_t* server)
    {
        HKEY h = nullptr;
        // ASSERT_EQ in a void helper only returns from the helper; the test itself goes on.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr), 0);
        ::RegSetValueExW(h, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
        ::RegSetValueExW(h, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server),
                         DWORD((wcslen(server) + 1) * sizeof(wchar_t)));
        ::RegCloseKey(h);
    }

    // On Windows wchar_t and char16_t are both 16 bits, so the cast only retypes the same key
    // path.
    RegistryProxySettings settings{reinterpret_cast<const char16_t*>(key)};
};

TEST_F(RegistryProxySettingsTest, ReadsAndSwitchesTheCurrentUsersProxy)
{
    EXPECT_EQ(settings.enabled(), std::nullopt);
    EXPECT_EQ(settings.server(), std::nullopt);
    setValues(1, L"http=127.0.0.1:8080;socks=127.0.0.1:1080");
    EXPECT_EQ(settings.enabled(), true);
    EXPECT_EQ(settings.server(), "http=127.0.0.1:8080;socks=127.0.0.1:1080");
    ASSERT_TRUE(settings.setEnabled(false));
    EXPECT_EQ(settings.enabled(), false);
    EXPECT_EQ(settings.server(), "http=127.0.0.1:8080;socks=127.0.0.1:1080") << "the server is never changed";
    settings.notifyChanged();
    ASSERT_TRUE(settings.setEnabled(true));
    EXPECT_EQ(settings.enabled(), true);
}

} // namespace
} // namespace keln
