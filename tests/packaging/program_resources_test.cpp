// What Windows reads from the built programs: the product version in every
// program, and the icon and manifest of the desktop program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const wchar_t* path;
    bool desktop;
};

// Every test runs once per program; the desktop program is included only when its path is defined
// for this build.
const Program programs[] = {
    {KELN_SERVICE_EXE, false},
    {KELN_CTL_EXE, false},
#ifdef KELN_DESKTOP_EXE
    {KELN_DESKTOP_EXE, true},
#endif
};

class ProgramResources : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        DWORD ignored = 0;
        // A size of zero means the file carries no version block, so the test stops before reading
        // it.
        const DWORD size = GetFileVersionInfoSizeW(GetParam().path, &ignored);
        ASSERT_GT(size, 0u) << "no version resource";
        _version.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(GetParam().path, 0, size, _version.data()));
    }

    std::wstring text(const std::wstring& key)
    {
        void* value = nullptr;
        UINT length = 0;
        // Every string is looked up under this one fixed block of the string table.
        const std::wstring path = L"\\StringFileInfo\\040904B0\\" + key;
        if (!VerQueryValueW(_version.data(), path.c_str(), &value, &length) || length == 0)
            return L"(missing)";
        return std::wstring(static_cast<const wchar_t*>(value));
    }

    std::vector<char> _version;
};

std::string manifestOf(HMODULE module)
{
    // Looks up the resource with id 1 and type 24; an empty string tells the caller none was
    // found.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    // Copied into a std::string, so the text stays usable after the caller frees the module.
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

} // namespace

TEST_P(ProgramResources, CarryTheProductVersion)
{
    EXPECT_EQ(text(L"FileVersion"), L"3.1.4-soft.11+435");
    EXPECT_EQ(text(L"ProductVersion"), L"3.1.4-soft.11+435");
    EXPECT_EQ(text(L"ProductName"), L"KELN VPN");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(_version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The fixed fields hold two 16-bit parts per 32-bit word: 3.1.4 with build 435 packs as
    // (3<<16)|1 = 196609 and (4<<16)|435 = 262579. The soft.11 part of the string has no place in
    // these fields.
    EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileVersionLS, (4u << 16) | 435u);
    EXPECT_EQ(fixed->dwProductVersionMS, (3u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionLS, (4u << 16) | 435u);
}

TEST_P(ProgramResources, DesktopProgramHasItsIconAndManifest)
{
    // Loaded only as data and image resource, so none of the program's code runs while its
    // resources are read.
    HMODULE module = LoadLibraryExW(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const bool icon = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)) != nullptr; // RT_GROUP_ICON
    const std::string manifest = manifestOf(module);
    // Freed before any expectation, so the early return below cannot leave the module loaded.
    FreeLibrary(module);
    if (!GetParam().desktop) {
        // Programs other than the desktop one must carry no icon with id 101.
        EXPECT_FALSE(icon);
        return;
    }
    EXPECT_TRUE(icon) << "icon resource 101";
    // The manifest must ask to run at the caller's level and must declare per-monitor v2 DPI
    // awareness.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos) << manifest;
    // The Windows 10 compatibility identifier.
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << manifest;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, ::testing::ValuesIn(programs));
