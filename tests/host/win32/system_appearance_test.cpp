// The user's app mode and animation setting as Windows stores them, and the
// window messages that announce their changes.
#include "platform/system_appearance.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace keln::host {
namespace {

// The tests write the value under this key in HKEY_CURRENT_USER and expect appsUseDarkTheme to
// follow it.
constexpr const wchar_t* personalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* lightValue = L"AppsUseLightTheme";

// The user's own setting is put back whatever the test did.
class AppModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RRF_RT_REG_DWORD makes the read succeed only for a DWORD value, so _had is true only
        // when a DWORD was stored; a value of another type counts as absent and is deleted in
        // TearDown.
        DWORD size = sizeof _saved;
        _had = ::RegGetValueW(HKEY_CURRENT_USER, personalize, lightValue, RRF_RT_REG_DWORD, nullptr, &_saved, &size)
            == ERROR_SUCCESS;
    }
    void TearDown() override
    {
        // Deleting instead of writing a default keeps a value that was absent before the test
        // absent afterwards.
        if (_had)
            write(REG_DWORD, &_saved, sizeof _saved);
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, lightValue);
    }

    static void write(DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        // Creates the key when it is missing; a failed ASSERT here returns only from write, not
        // from the calling test.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, personalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExW(key, lightValue, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

private:
    bool _had = false;
    DWORD _saved = 0;
};

TEST_F(AppModeTest, DarkExactlyWhenAppsDoNotUseTheLightTheme)
{
    const struct {
        DWORD value;
        bool dark;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        write(REG_DWORD, &c.value, sizeof c.value);
        EXPECT_EQ(appsUseDarkTheme(), std::optional<bool>(c.dark)) << c.value;
    }
}

TEST_F(AppModeTest, MissingOrForeignSettingLeavesTheSystemDefault)
{
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, lightValue);
    // With no value stored, the result is empty rather than a guess of light or dark.
    EXPECT_EQ(appsUseDarkTheme(), std::nullopt);

    const wchar_t text[] = L"0";
    // A string value is not taken as the setting, even one reading "0"; sizeof text includes the
    // terminating null.
    write(REG_SZ, text, sizeof text);
    EXPECT_EQ(appsUseDarkTheme(), std::nullopt);
}

// The setting is put back whatever the test did.
class AnimationSettingTest : public ::testing::Test {
protected:
    // SPI_GETCLIENTAREAANIMATION writes the current setting into _saved; if the call fails, SetUp
    // stops and the test body is skipped.
    void SetUp() override { ASSERT_TRUE(::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &_saved, 0)); }
    void TearDown() override { set(_saved); }

    static void set(BOOL shows)
    {
        // The new value travels in the pointer argument itself, and the last argument 0 applies it
        // without writing the user profile or broadcasting a change.
        ASSERT_TRUE(::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(INT_PTR(shows)), 0));
    }

private:
    BOOL _saved = TRUE;
};

TEST_F(AnimationSettingTest, FollowsTheShowAnimationsSetting)
{
    set(FALSE);
    EXPECT_EQ(systemShowsAnimations(), std::optional<bool>(false));
    set(TRUE);
    EXPECT_EQ(systemShowsAnimations(), std::optional<bool>(true));
}

TEST(AppearanceChangeMessage, OnlyColourAndAnimationChangesCount)
{
    // The lParam of a WM_SETTINGCHANGE case points at one of these names; only ImmersiveColorSet
    // is expected to count.
    wchar_t immersive[] = L"ImmersiveColorSet";
    wchar_t otherSetting[] = L"intl";
    const struct {
        UINT message;
        LPARAM lParam;
        bool change;
        // Defaulted to 0, so cases written with three values carry no wParam.
        WPARAM wParam = 0;
    } cases[] = {
        {WM_DWMCOLORIZATIONCOLORCHANGED, 0, true},
        {WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(immersive), true},
        {WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(otherSetting), false},
        {WM_SETTINGCHANGE, 0, false},
        {WM_SETTINGCHANGE, 0, true, SPI_SETCLIENTAREAANIMATION},
        {WM_SETTINGCHANGE, 0, false, SPI_SETDESKWALLPAPER},
        {WM_SIZE, reinterpret_cast<LPARAM>(immersive), false},
    };
    // A WM_SETTINGCHANGE counts when its lParam names ImmersiveColorSet or its wParam is
    // SPI_SETCLIENTAREAANIMATION. The same lParam on WM_SIZE does not count, so the message type
    // matters too.
    for (const auto& c : cases) {
        MSG message{};
        message.message = c.message;
        message.lParam = c.lParam;
        message.wParam = c.wParam;
        EXPECT_EQ(isAppearanceChangeMessage(&message), c.change) << c.message << " " << c.wParam;
    }
}

} // namespace
} // namespace keln::host
