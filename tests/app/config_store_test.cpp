/*
 * Tests the store that keeps tunnel profiles as files in the application's data folder.
 * profileSlug turns a display name into a file stem. Save picks a free stem and an extension from
 * the profile's kind, while load reads profiles back and names them by file. Seeding writes a
 * marker, and route upgrades rewrite link files in place. Each test opens a TempDataHome before
 * touching the store.
 */
#include "core/app_paths.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_file_name.hpp"
#include "stores/config_store.hpp"
#include "temp_data_home.hpp"

#include <QDir>
#include <gtest/gtest.h>

using namespace keln;
using keln::testing::TempDataHome;

namespace {

// A parseable .conf source, used as the default content of profile().
const std::string wireguard = "[Interface]\n"
                              "PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
                              "Address = 10.0.0.2/32\n"
                              "[Peer]\n"
                              "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                              "Endpoint = vpn.example.com:51820\n"
                              "AllowedIPs = 0.0.0.0/0\n";

// Builds a link whose host, port, query and UUID vary by test, always ending in the fragment
// "#link".
std::string vless(const std::string& host = "example.com", int port = 443, const std::string& query = "type=tcp&security=tls",
                  const std::string& uuid = "0b6c0a9e-1f2d-4c3b-9a8e-7d6c5b4a3f21")
{
    return "vless://" + uuid + "@" + host + ":" + std::to_string(port) + "?" + query + "#link";
}

TunnelProfile profile(const std::string& name, const std::string& source = wireguard)
{
    return TunnelProfile::parse(source, name);
}

QStringList configFiles()
{
    // Lists plain and hidden files sorted by name, so list comparisons are order-stable. Folders
    // are left out.
    return QDir(ConfigStore::folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

std::vector<std::string> names(const std::vector<TunnelProfile>& profiles)
{
    std::vector<std::string> out;
    for (const auto& p : profiles)
        out.push_back(p.name());
    return out;
}

// Writes raw bytes straight into the store folder, bypassing save, to set up files that save would
// not make.
void writeConfig(const QString& name, const std::string& content)
{
    QDir().mkpath(ConfigStore::folder());
    QFile file(ConfigStore::folder() + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write(content.data(), qint64(content.size()));
}

} // namespace

TEST(ProfileFileName, MakesEveryNameASafeFileStem)
{
    // Unsafe characters become '_', and a blank name becomes "tunnel". Surrounding spaces and a
    // leading byte-order mark are stripped. Reserved device names get a leading '_', whatever
    // their case and even with an extension, while COM10 and console stay. Every dot or space in a
    // trailing run becomes '_', so "end. .." gives "end____".
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c", "a_b_c"},
        {"   ", "tunnel"},
        {"", "tunnel"},
        {"<>:\"/\\|?*", "_________"},
        {"tab\there", "tab_here"},
        {"  Москва  ", "Москва"},
        {"\xEF\xBB\xBFOffice", "Office"},
        {"NUL", "_NUL"},
        {"nul.txt", "_nul.txt"},
        {"Com1", "_Com1"},
        {"LPT9.tar.gz", "_LPT9.tar.gz"},
        {"CON .x", "_CON .x"},
        {"COM10", "COM10"},
        {"console", "console"},
        {"end.", "end_"},
        {"end. ..", "end____"},
        {"..", "__"},
        {"Офис 2", "Офис 2"},
    };
    for (const auto& [name, slug] : cases)
        EXPECT_EQ(profileSlug(name), slug) << name;

    // A cut slug leaves room for the largest number a taken stem gets.
    const std::string longName(400, 'x');
    // Worked example: " (999)" is 6 bytes, so the 400-x slug is cut to maxProfileStemBytes − 6.
    EXPECT_EQ(profileSlug(longName).size() + std::string(" (999)").size(), maxProfileStemBytes);
    std::string cyrillic;
    // Each "ж" is two bytes in UTF-8, so 150 of them make 300 bytes. An even cut length shows the
    // slug stops on a letter boundary.
    for (int i = 0; i < 150; ++i)
        cyrillic += "ж";
    const std::string cut = profileSlug(cyrillic);
    EXPECT_LE(cut.size(), maxProfileStemBytes);
    EXPECT_EQ(cut.size() % 2, 0u) << "never cuts a letter in half";
}

TEST(ConfigStore, SavesUnderSafeUniqueNames)
{
    TempDataHome home;
    // "Office" gets "(3)" because taken stems are compared ignoring case and across both
    // extensions.
    EXPECT_EQ(ConfigStore::save(profile("a/b:c")).name(), "a_b_c");
    EXPECT_EQ(ConfigStore::save(profile("NUL")).name(), "_NUL");
    EXPECT_EQ(ConfigStore::save(profile("Office")).name(), "Office");
    EXPECT_EQ(ConfigStore::save(profile("Office")).name(), "Office (2)");
    // A link under a name a WireGuard profile already has, in other case.
    EXPECT_EQ(ConfigStore::save(profile("office", vless())).name(), "office (3)");
    // The extension follows the kind: .conf for the parsed config and .vless for the link.
    EXPECT_EQ(configFiles(), (QStringList{"Office (2).conf", "Office.conf", "_NUL.conf", "a_b_c.conf", "office (3).vless"}));
    QFile file(ConfigStore::folder() + "/Office.conf");
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll().toStdString(), profile("x").source());
}

TEST(ConfigStore, OverwriteReplacesTheProfileOfThatName)
{
    TempDataHome home;
    ConfigStore::save(profile("Office"));
    // Overwriting the name with a profile of another kind leaves only the new .vless file, so the
    // old .conf is removed.
    const auto stored = ConfigStore::save(profile("Office", vless("new.example.com")), true);
    EXPECT_EQ(stored.name(), "Office");
    EXPECT_EQ(configFiles(), QStringList{"Office.vless"});
    const auto loaded = ConfigStore::load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].host(), "new.example.com");
}

TEST(ConfigStore, RefusesWhenEveryNumberedNameIsTaken)
{
    TempDataHome home;
    writeConfig("Busy.conf", wireguard);
    // Busy plus numbers 2 to 999 make 999 taken stems. Save throws instead of going further and
    // writes nothing, as the file count shows.
    for (int n = 2; n <= 999; ++n)
        writeConfig(QString("Busy (%1).conf").arg(n), wireguard);
    try {
        ConfigStore::save(profile("Busy"));
        FAIL() << "saved over an existing profile";
    } catch (const ConfigParseException& e) {
        EXPECT_EQ(e.message(), "Слишком много профилей с именем «Busy». Удалите лишние и повторите.");
    }
    EXPECT_EQ(configFiles().size(), 999);
}

TEST(ConfigStore, LoadsProfilesByFileNameAndSkipsTheRest)
{
    TempDataHome home;
    writeConfig("b.conf", wireguard);
    writeConfig("A.vless", vless());
    writeConfig("Office.CONF", wireguard);
    writeConfig("notes.txt", wireguard);
    writeConfig("broken.conf", "[Interface]\nPrivateKey = nope\n");
    writeConfig("bytes.conf", "\xFF\xFE");
    writeConfig("link-in.conf", vless("in.example.com"));
    QDir().mkpath(ConfigStore::folder() + "/folder.conf");
    // Only the .conf and .vless extensions load, in any case. Unparseable text, invalid UTF-8,
    // other extensions and a folder named like a profile are skipped. Names sort ignoring case, so
    // the result is A, b, link-in, Office.
    const auto loaded = ConfigStore::load();
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"A", "b", "link-in", "Office"}));
    EXPECT_EQ(loaded[2].kind(), TunnelKind::vless) << "the content decides the kind";
}

TEST(ConfigStore, RemovesOnlyExistingFiles)
{
    TempDataHome home;
    const auto stored = ConfigStore::save(profile("a/b"));
    EXPECT_NO_THROW(ConfigStore::remove(profile("never saved")));
    ConfigStore::remove(stored);
    EXPECT_TRUE(configFiles().isEmpty());
    EXPECT_TRUE(ConfigStore::load().empty());
}

TEST(ConfigStore, SeedsOnceAndWritesTheMarkerWithoutAFolder)
{
    TempDataHome home;
    // The marker is written even though no folder is created. On the second call, the existing
    // marker, whatever its content, stops a repeat seed and is left untouched.
    ConfigStore::seedIfNeeded();
    const QString marker = AppPaths::data("configs.seeded");
    EXPECT_EQ(TempDataHome::read("configs.seeded"),
              "Конфигурации из поставки разложены. Удалите файл, чтобы разложить их заново.\n");
    EXPECT_FALSE(QFileInfo::exists(ConfigStore::folder()));
    TempDataHome::write("configs.seeded", "kept");
    ConfigStore::seedIfNeeded();
    EXPECT_EQ(TempDataHome::read("configs.seeded"), "kept");
}

TEST(ConfigStore, UpgradesRetiredRoutes)
{
    TempDataHome home;
    // With default tables and an empty folder, nothing is upgraded.
    EXPECT_EQ(ConfigStore::upgradeBundledRoutes(), 0);
    const std::string uuid = "0b6c0a9e-1f2d-4c3b-9a8e-7d6c5b4a3f21";
    const std::string retired = vless("old.example.net", 26445, "type=ws&security=tls&path=%2Fkeln-multi-ws-20261006%2F", uuid);
    const std::string current = vless("new.example.net", 443, "type=xhttp&security=tls&path=%2Fx", uuid);
    const std::string replacedOld = vless("gone.example.net");
    const std::string replacedNew = vless("here.example.net");
    writeConfig("Retired.vless", retired);
    writeConfig("Listed.vless", replacedOld.substr(0, replacedOld.find('#')) + "#Мой");
    writeConfig("Other.vless", vless("other.example.net", 26445, "type=ws&security=tls&path=%2Fother%2F", uuid));
    writeConfig("Upper.VLESS", retired);
    writeConfig("Broken.vless", "vless://broken");

    RouteUpgradeTables tables;
    tables.replacements = {{replacedOld, replacedNew}};
    tables.currentLinks = {current};
    tables.retiredAddresses = {"old.example.net"};
    // Two files change. Retired, whose host is in retiredAddresses, gets the current link. Listed
    // matches its replacement although its fragment differs, and takes the new link whole,
    // fragment included. Upper.VLESS is skipped for its extension case, and the broken link is
    // left as it was.
    EXPECT_EQ(ConfigStore::upgradeBundledRoutes(tables), 2);
    const auto content = [](const char* name) {
        QFile file(ConfigStore::folder() + "/" + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    };
    EXPECT_EQ(content("Retired.vless"), current);
    EXPECT_EQ(content("Listed.vless"), replacedNew);
    EXPECT_EQ(content("Upper.VLESS"), retired) << "only the exact extension";
    EXPECT_EQ(content("Broken.vless"), "vless://broken");
}
