/*
 * Checks that AppPaths builds the data folder from environment variables on each platform and that
 * data() appends a file name to it. When the variables are missing or empty, it falls back to a
 * product folder under the system temporary path.
 */
#include "core/app_paths.hpp"

#include <QDir>
#include <gtest/gtest.h>

using keln::AppPaths;

namespace {

// Records on construction whether the variable was set and its value, and restores either on
// destruction. This way a test that changes HOME, XDG_DATA_HOME or APPDATA leaves the process
// environment as it found it.
struct EnvGuard {
    explicit EnvGuard(const char* name) : name(name), value(qgetenv(name)), set(qEnvironmentVariableIsSet(name)) {}
    ~EnvGuard() { set ? qputenv(name, value) : qunsetenv(name); }
    const char* name;
    QByteArray value;
    bool set;
};

} // namespace

#ifdef Q_OS_WIN
TEST(AppPaths, FollowsTheRoamingApplicationDataFolder)
{
    EnvGuard appData("APPDATA");
    // The backslashes in the variable come out as forward slashes in the folder.
    qputenv("APPDATA", "C:\\Users\\ann\\AppData\\Roaming");
    EXPECT_EQ(AppPaths::dataDir(), "C:/Users/ann/AppData/Roaming/KELN VPN Zizaz Izad");
    EXPECT_EQ(AppPaths::data("settings.json"), "C:/Users/ann/AppData/Roaming/KELN VPN Zizaz Izad/settings.json");

    qunsetenv("APPDATA");
    EXPECT_EQ(AppPaths::dataDir(), QDir::cleanPath(QDir::tempPath() + "/KELN VPN Zizaz Izad"));
}
#else
TEST(AppPaths, FollowsTheUserDataFolderWithTheProductFolderName)
{
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(AppPaths::dataDir(), "/srv/data/KELN VPN Zizaz Izad");
    EXPECT_EQ(AppPaths::data("settings.json"), "/srv/data/KELN VPN Zizaz Izad/settings.json");

    // An empty XDG_DATA_HOME counts as unset, so HOME/.local/share is used instead.
    qputenv("XDG_DATA_HOME", "");
    qputenv("HOME", "/home/ann");
    EXPECT_EQ(AppPaths::dataDir(), "/home/ann/.local/share/KELN VPN Zizaz Izad");

    qunsetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    EXPECT_EQ(AppPaths::dataDir(), QDir::cleanPath(QDir::tempPath() + "/KELN VPN Zizaz Izad"));
}
#endif
