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
    // GetSystemDirectoryW returns the count of characters it wrote, so the string holds exactly
    // the folder before the quotes and netsh.exe are added.
    const std::wstring netsh = L"\"" + std::wstring(system, ::GetSystemDirectoryW(system, MAX_PATH)) + L"\\netsh.exe\"";
    // The first folder is the install folder that the program rules point into; the second is the
    // data folder.
    ServicePaths paths{L"C:\\Program Files\\KELN VPN", L"C:\\ProgramData\\KELN VPN"};
    Win32Firewall firewall(paths);
    // For each of the two engine programs, a delete by rule name comes before the add, and
    // outbound blocking is set only after both allow rules are in place.
    const std::vector<std::wstring> engage = {
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine\"",
        netsh + L" advfirewall firewall add rule name=\"KELN VPN Engine\" dir=out action=allow enable=yes "
                L"program=\"C:\\Program Files\\KELN VPN\\sing-box.exe\" profile=any",
        netsh + L" advfirewall firewall delete rule name=\"KELN VPN Engine Xray\"",
        netsh + L" advfirewall firewall add rule name=\"KELN VPN Engine Xray\" dir=out action=allow enable=yes "
                L"program=\"C:\\Program Files\\KELN VPN\\xray.exe\" profile=any",
        netsh + L" advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound",
    };
    // Lifting restores allowed outbound first, then deletes the kill switch rule and both engine
    // rules; it is static and needs no folders.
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
        // With a length of -1 the alias is converted together with its terminator, so the buffer
        // holds a terminated UTF-8 string.
        char alias[256] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, table->Table[0].Alias, -1, alias, sizeof alias, nullptr, nullptr);
        // Upper-casing a real alias checks that find compares names without regard to case.
        std::string upper(alias);
        for (auto& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(counters.find(upper)) << alias;
    }
    ::FreeMibTable(table);
}

#include "service_platform.hpp"
#include "win32/win32_paths.hpp"
#include "win32/win32_peer_identity.hpp"
#include "win32/win32_protected_files.hpp"

#include <aclapi.h>
#include <fstream>
#include <sddl.h>

namespace {

// Describes what one path's discretionary ACL grants: whether it is shielded from inherited
// entries, and the SIDs of its access-allowed entries in ACL order.
struct Access {
    bool protectedFromInheritance = false;
    std::vector<std::string> grants; // SID text of each allowing entry
};

Access accessOf(const std::filesystem::path& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    Access access;
    // On failure the empty Access is returned, unprotected and with no grants, so each expectation
    // on it fails instead of crashing.
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor)
        != ERROR_SUCCESS)
        return access;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    access.protectedFromInheritance = control & SE_DACL_PROTECTED;
    // A null DACL is covered by the dacl check, and entries of any type other than access-allowed
    // are skipped.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        LPSTR sid = nullptr;
        ::ConvertSidToStringSidA(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &sid);
        // A SID that cannot be converted is recorded as a question mark, so the number of grants
        // still matches the ACL.
        access.grants.emplace_back(sid ? sid : "?");
        ::LocalFree(sid);
    }
    ::LocalFree(descriptor);
    return access;
}

// The well-known SIDs of the local system account and the built-in Administrators group, in the
// order grants must list them, because the vector comparison depends on order.
const std::vector<std::string> systemAndAdministrators = {"S-1-5-18", "S-1-5-32-544"};

bool createWithEveryoneOnly(const std::filesystem::path& path, bool folder)
{
    PSECURITY_DESCRIPTOR loose = nullptr;
    // The descriptor built from this SDDL text is applied when the object is created, so it is the
    // access the object starts with.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;GA;;;WD)", SDDL_REVISION_1, &loose,
                                                                nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, loose, FALSE};
    bool made = false;
    if (folder) {
        made = ::CreateDirectoryW(path.c_str(), &attributes);
    } else if (HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr);
               h != INVALID_HANDLE_VALUE) {
        DWORD n = 0;
        // The 33 bytes are the text without its terminator. They are longer than the 10-byte
        // document written later, so a write that reused this file without truncating it would
        // leave extra bytes.
        made = ::WriteFile(h, "planted, longer than the document", 33, &n, nullptr);
        ::CloseHandle(h);
    }
    ::LocalFree(loose);
    return made;
}

// Wine keeps no security descriptor on files: it makes one up from the Unix
// mode. The access checks below then have nothing to read back.
bool descriptorsAreKept(const std::filesystem::path& dir)
{
    const auto probe = dir / "descriptor-probe";
    // The probe counts as kept only if it reads back with exactly one allowing entry, for Everyone
    // (S-1-1-0).
    const bool kept = createWithEveryoneOnly(probe, false) && accessOf(probe).grants == std::vector<std::string>{"S-1-1-0"};
    std::filesystem::remove(probe);
    return kept;
}

// Used to tell whether a path still names the same file after a write.
FileIdentity identityOf(const std::filesystem::path& path) { return *Win32PeerIdentity().fileIdentity(path); }

} // namespace

TEST(Win32DataFolder, IsCreatedOrRepairedForTheSystemAndAdministratorsOnly)
{
    const auto root = keln::service::test::makeTempDirectory();
    // Without kept descriptors the expected grants could never be read back, so the test skips.
    if (!descriptorsAreKept(root)) {
        std::filesystem::remove_all(root);
        GTEST_SKIP() << "this file system keeps no security descriptors (Wine)";
    }
    ASSERT_TRUE(createWithEveryoneOnly(root / "planted", true));
    // Both a name that does not exist yet and a folder planted with Everyone-only access must end
    // up protected, with exactly the system and administrators as grants.
    for (const char* name : {"fresh", "planted"}) {
        Win32DataFolder folder({root / name, true});
        ASSERT_TRUE(folder.prepare()) << name;
        const auto access = accessOf(root / name);
        EXPECT_TRUE(access.protectedFromInheritance) << name;
        EXPECT_EQ(access.grants, systemAndAdministrators) << name;
    }
    std::filesystem::remove_all(root);
}

TEST(Win32DataFolder, AFileInTheFoldersPlaceIsRemovedAndTheFallbackIsLeftAlone)
{
    const auto root = keln::service::test::makeTempDirectory();
    std::ofstream(root / "KELN VPN") << "planted";
    Win32DataFolder folder({root / "KELN VPN", true});
    ASSERT_TRUE(folder.prepare());
    EXPECT_TRUE(std::filesystem::is_directory(root / "KELN VPN"));
    // The program folder stands in when there is no common data folder; it is never changed.
    std::filesystem::create_directories(root / "program");
    const auto before = accessOf(root / "program");
    // With false, prepare still succeeds but leaves the folder's grants as they were.
    EXPECT_TRUE(Win32DataFolder({root / "program", false}).prepare());
    EXPECT_EQ(accessOf(root / "program").grants, before.grants);
    std::filesystem::remove_all(root);
}

TEST(Win32ProtectedFiles, APlantedFileIsReplacedNotReused)
{
    const auto root = keln::service::test::makeTempDirectory();
    const auto file = root / "xray.json";
    ASSERT_TRUE(createWithEveryoneOnly(file, false));
    // Taken before the write, so the file afterwards can be shown to be a different one.
    const auto plantedIdentity = identityOf(file);

    Win32ProtectedFiles files;
    ASSERT_EQ(files.write(file, "{\"log\":{}}"), std::nullopt);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"log\":{}}");
    in.close();
    // A new file, not the planted one emptied: it does not keep the planted access.
    EXPECT_NE(identityOf(file), plantedIdentity);
    // No file named xray.json.new may be left beside the written one.
    EXPECT_FALSE(std::filesystem::exists(root / "xray.json.new"));
    if (descriptorsAreKept(root)) {
        const auto access = accessOf(file);
        EXPECT_TRUE(access.protectedFromInheritance);
        EXPECT_EQ(access.grants, systemAndAdministrators);
    }
    std::filesystem::remove_all(root);
}

TEST(Win32OsServices, StayWholeWhenMovedAndTheOriginalIsGone)
{
    const auto root = keln::service::test::makeTempDirectory();
    ::SetEnvironmentVariableW(L"KELN_SERVICE_DATA_DIR", (root / "data").c_str());
    auto original = std::make_unique<OsServices>(platform::makeOsServices(platform::RunMode::console));
    // Read before the move, to compare with the path the moved services put in the rule.
    const auto program = original->paths.programFile("sing-box.exe").wstring();
    OsServices moved = std::move(*original);
    original.reset();
    // The cast throws if the firewall is not the Windows one. Index 1 is the first add rule, which
    // must name the program through the moved paths.
    const auto commands = dynamic_cast<Win32Firewall&>(*moved.firewall).engageCommands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_NE(commands[1].find(L"program=\"" + program + L"\""), std::wstring::npos);
    ::SetEnvironmentVariableW(L"KELN_SERVICE_DATA_DIR", nullptr);
    std::filesystem::remove_all(root);
}
