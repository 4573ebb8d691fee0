/*
 * Tests SettingsStore, which loads settings.json into a JSON object and answers typed getters with
 * a default for each key. A key that is absent or holds the wrong JSON type gets that default. set
 * changes the values in memory at once. save writes the whole object in the background through
 * settings.json.pending and returns a future. A damaged file loads as empty and stays untouched
 * until the next save. A failed write leaves the values in memory and never throws.
 */
#include "core/settings_store.hpp"
#include "temp_data_home.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace keln;
using keln::testing::TempDataHome;
namespace keys = keln::settings_keys;

TEST(SettingsStore, AppliesEveryDefaultToAnEmptyStore)
{
    TempDataHome home;
    const auto store = SettingsStore::load();
    // Each key is absent from the fresh store, so every value here is that key's default.
    const std::pair<QString, bool> bools[] = {
        {keys::killSwitch, false}, {keys::autoConnect, false}, {keys::launchAtStartup, false},
        {keys::minimizeToTray, true}, {keys::notifications, true}, {keys::autoCheckUpdates, true},
        {keys::autoRefreshSubscriptions, true}, {keys::upgradeDismissed, false}, {keys::manageSystemProxy, true},
        {keys::lanAccess, true}, {keys::blockAds, false}, {keys::fragmentTls, false},
    };
    for (const auto& [key, value] : bools)
        EXPECT_EQ(store->getBool(key), value) << key.toStdString();
    EXPECT_EQ(store->getString(keys::routingMode), "ruDirect");
    for (const QString& key : {keys::customDns, keys::tlsFragment, keys::lastLocation})
        EXPECT_EQ(store->getString(key), "") << key.toStdString();
    EXPECT_TRUE(store->getStringList(keys::favorites).isEmpty());
}

TEST(SettingsStore, ReadsValuesOfTheWrongTypeAsDefaults)
{
    TempDataHome home;
    // Each key holds a value of the wrong type or an unusable value, except blockAds and
    // customDns.
    TempDataHome::write("settings.json", R"({"lanAccess":"yes","routingMode":"","blockAds":true,
        "customDns":"1.1.1.1","favorites":["a",5,null,"b"],"notifications":1,"lastLocation":["x"]})");
    const auto store = SettingsStore::load();
    // "yes" is a string, not a boolean, so lanAccess falls back to its default true.
    EXPECT_TRUE(store->getBool(keys::lanAccess));
    EXPECT_TRUE(store->getBool(keys::blockAds));
    // The numeric 1 gives the default true, so this check alone cannot tell the fallback from
    // reading 1 as true.
    EXPECT_TRUE(store->getBool(keys::notifications));
    // An empty string counts as missing, so routingMode keeps "ruDirect".
    EXPECT_EQ(store->getString(keys::routingMode), "ruDirect");
    EXPECT_EQ(store->getString(keys::customDns), "1.1.1.1");
    // An array under a string key yields the fallback the caller passes, not the key's own empty
    // default.
    EXPECT_EQ(store->getString(keys::lastLocation, "none"), "none");
    // Entries that are not strings (5 and null) are dropped, and the order of the rest is kept.
    EXPECT_EQ(store->getStringList(keys::favorites), (QStringList{"a", "b"}));
}

TEST(SettingsStore, LoadsDamagedFilesAsEmptyAndTheNextSaveReplacesThem)
{
    // The cases are a cut literal, an array, a bare string, a cut object, the leading bytes shown,
    // and an empty file.
    for (const QByteArray& damaged : {QByteArray("nul"), QByteArray("[1,2]"), QByteArray("\"text\""),
                                     QByteArray("{\"a\":"), QByteArray("\xFF\xFE{}"), QByteArray()}) {
        // A fresh data folder for each case, so no case sees another's file.
        TempDataHome home;
        TempDataHome::write("settings.json", damaged);
        const auto store = SettingsStore::load();
        EXPECT_TRUE(store->getBool(keys::minimizeToTray)) << damaged.toStdString();
        EXPECT_EQ(TempDataHome::read("settings.json"), damaged) << "left alone until saved";
        store->set(keys::autoConnect, true);
        store->save().waitForFinished();
        // Only keys set explicitly are written, not the defaults; the object is indented by two
        // spaces and has no trailing newline.
        EXPECT_EQ(TempDataHome::read("settings.json"), "{\n  \"autoConnect\": true\n}");
    }
}

TEST(SettingsStore, SavesTheObjectAsItWasAtEachCallInOrder)
{
    TempDataHome home;
    const auto store = SettingsStore::load();
    store->set(keys::routingMode, QStringLiteral("everything"));
    store->set(keys::favorites, QStringList{"Офис", "Дом"});
    // The first save is started before the later changes, and the second after them; the file must
    // end with the second snapshot.
    auto first = store->save();
    store->set(keys::routingMode, QStringLiteral("ruDirect"));
    store->set(keys::lanAccess, false);
    auto second = store->save();
    first.waitForFinished();
    second.waitForFinished();
    // Keys appear in the order they were first set; routingMode shows the second save's value.
    EXPECT_EQ(TempDataHome::read("settings.json"),
              "{\n  \"routingMode\": \"ruDirect\",\n  \"favorites\": [\n    \"Офис\",\n    \"Дом\"\n  ],\n"
              "  \"lanAccess\": false\n}");
    EXPECT_FALSE(QFile::exists(AppPaths::data("settings.json.pending")));

    const auto reloaded = SettingsStore::load();
    EXPECT_FALSE(reloaded->getBool(keys::lanAccess));
    EXPECT_EQ(reloaded->getStringList(keys::favorites), (QStringList{"Офис", "Дом"}));
}

TEST(SettingsStore, SwallowsAFailedWriteAndKeepsTheValues)
{
    TempDataHome home;
    // A folder at the temporary path makes the write impossible.
    QDir().mkpath(AppPaths::data("settings.json.pending/blocker"));
    const auto store = SettingsStore::load();
    store->set(keys::autoConnect, true);
    EXPECT_NO_THROW(store->save().waitForFinished());
    EXPECT_TRUE(store->getBool(keys::autoConnect));
    // No settings.json is created, yet the value set stays readable.
    EXPECT_FALSE(QFile::exists(AppPaths::data("settings.json")));
}

TEST(SettingsStore, KnowsWhichBooleansTheUserMayChange)
{
    for (const QString& key : {keys::autoConnect, keys::minimizeToTray, keys::notifications, keys::autoCheckUpdates})
        EXPECT_TRUE(SettingsStore::isUserBooleanKey(key));
    // Matching is exact, so "autoconnect" in lower case is not a user key.
    for (const QString& key : {keys::killSwitch, keys::lanAccess, keys::launchAtStartup, QString("autoconnect")})
        EXPECT_FALSE(SettingsStore::isUserBooleanKey(key));
}
