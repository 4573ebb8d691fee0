// The Windows layer's commands and tables, checked under Wine.
#include "service_fixture.hpp"
#include "win32/win32_firewall.hpp"
#include "win32/win32_interface_counters.hpp"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <windows.h>

using namespace keln::service;
using namespace keln::service::win32;

TEST(Win32Firewall, CommandLinesAreExact)
{
    wchar_t system[MAX_PATH];
    const std::wstring netsh = L"\"" + std::wstring(system, ::GetSystemDirectoryW(system, MAX_PATH)) + L"\\netsh.exe\"";
    ServicePaths paths{L"C:\\Program Files\\KELN VPN", L"C:\\ProgramData\\KELN VPN"};
    Win32Firewall firewall(paths);
    const std::vector<std::wstring> engage = {
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine\"",
        netsh + L" advfirewall firewall add rule name=\"KELN VPN Engine\" dir=out action=allow enable=yes "
                L"program=\"C:\\Program Files\\KELN VPN\\sing-box.exe\" profile=any",
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine Xray\"",
        netsh + L" advfirewall firewall add rule name=\"KELN VPN Engine Xray\" dir=out action=allow enable=yes "
                L"program=\"C:\\Program Files\\KELN VPN\\xray.exe\" profile=any",
        netsh + L" advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound",
    };
    const std::vector<std::wstring> lift = {
        netsh + L" advfirewall set allprofiles firewallpolicy blockinbound,allowoutbound",
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Kill Switch\"",
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine\"",
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine Xray\"",
    };
    EXPECT_EQ(firewall.engageCommands(), engage);
    EXPECT_EQ(Win32Firewall::liftCommands(), lift);
}

TEST(Win32InterfaceCounters, ReadsTheInterfaceTable)
{
    Win32InterfaceCounters counters;
    // Wine lists the machine's interfaces; none is called keln-tun.
    EXPECT_FALSE(counters.find("keln-tun"));
    MIB_IF_TABLE2* table = nullptr;
    ASSERT_EQ(::GetIfTable2(&table), DWORD(NO_ERROR));
    if (table->NumEntries > 0) {
        char alias[256] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, table->Table[0].Alias, -1, alias, sizeof alias, nullptr, nullptr);
        std::string upper(alias);
        for (auto& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(counters.find(upper)) << alias;
    }
    ::FreeMibTable(table);
}
