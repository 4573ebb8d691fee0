/*
 * Tests SubscriptionStore::refresh, which fetches a provider's list of links, stores each one as a
 * tunnel profile file in ConfigStore's folder, and returns an updated copy of the source together
 * with what it stored. Most tests inject a fetcher that serves a fixed body; one fetches over a
 * local HTTPS server trusted through the test environment. Each refresh is given the source
 * returned by the previous one, because its profileIds record which files the subscription owns.
 * The tests check that renamed or moved links keep their files, that files the subscription does
 * not own are left alone, and that a failure leaves the folder as it was.
 */
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include <core/format_exception.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/profile_file_name.hpp>
#include <stores/config_store.hpp>
#include <stores/subscription_store.hpp>

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

using keln::ConfigParseException;
using keln::ConfigStore;
using keln::FormatException;
using keln::SubscriptionRefreshResult;
using keln::SubscriptionSource;
using keln::SubscriptionStore;
using keln::testing::TempDataHome;

namespace {

std::string listLink(const std::string& host, const std::string& name, const std::string& query = "type=tcp")
{
    // The fragment after # becomes the display name. The query defaults to type=tcp, and tests
    // change it to alter the route or to add a keln-id.
    return "vless://b831381d-6324-4d53-ad4f-8cda48b30811@" + host + ":443?" + query + "#" + name;
}

SubscriptionSource provider()
{
    // An https source that owns no profile ids yet, so its first refresh matches nothing.
    return SubscriptionStore::source("https://provider.example/sub", "Provider");
}

SubscriptionStore::Fetcher serving(std::string body)
{
    // The body is captured by value, so the fetcher stays valid after the caller's string is gone.
    // The URL argument is ignored.
    return [body](const std::string&) { return QtFuture::makeReadyFuture(body); };
}

SubscriptionRefreshResult refresh(const SubscriptionSource& source, const std::string& body)
{
    return awaitFuture(SubscriptionStore::refresh(source, serving(body)));
}

// File stem → content of every profile file.
std::map<std::string, std::string> storedFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& info : QDir(ConfigStore::folder()).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        // Keys are full file names including the extension, for example "Provider · DE-1.vless".
        files[info.fileName().toStdString()] = file.readAll().toStdString();
    }
    return files;
}

} // namespace

TEST(SubscriptionRefresh, AProviderRenamingAProfileKeepsItsFile)
{
    TempDataHome home;
    // The stored names become the source name, " · ", then the link's fragment.
    std::string body = listLink("de.example", "DE-1") + "\n" + listLink("fr.example", "FR-1") + "\n";
    const auto& certificates = test_environment::certificates();
    HttpsTestServer server(certificates.serverCertificateFile(), certificates.serverKeyFile(),
                           [&](const TestRequest&) {
                               TestResponse response;
                               // The handler reads body by reference, so reassigning body later
                               // changes what the following fetches receive.
                               response.body = QByteArray::fromStdString(body);
                               return response;
                           });
    auto source = SubscriptionStore::source(server.url("/sub").toStdString(), "Provider");
    // Uses the real network fetch against the local server, unlike the fixed bodies served in the
    // other tests.
    auto fetch = [](const std::string& url) { return SubscriptionStore::fetch(url); };

    auto first = awaitFuture(SubscriptionStore::refresh(source, fetch));
    EXPECT_EQ(first.source.profileIds, (std::vector<std::string>{"Provider · DE-1", "Provider · FR-1"}));
    ASSERT_TRUE(first.source.updatedAt);
    EXPECT_EQ(first.stored.profiles.at(0).name(), "Provider · DE-1");
    EXPECT_EQ(first.stored.skipped, 0u);
    EXPECT_EQ(source.profileIds, std::vector<std::string>{}) << "the caller's record is not touched";

    // DE-1 keeps its route but is renamed to "Germany 1", FR-1 disappears, NL-1 is new, and the
    // store skips the trojan line.
    body = listLink("de.example", "Germany%201") + "\n" + listLink("nl.example", "NL-1") + "\ntrojan://x@y:1\n";
    auto second = awaitFuture(SubscriptionStore::refresh(first.source, fetch));
    EXPECT_EQ(second.source.profileIds, (std::vector<std::string>{"Provider · DE-1", "Provider · NL-1"}));
    EXPECT_EQ(second.stored.skipped, 1u);
    // The FR-1 file is deleted because the list no longer has it. The DE-1 file keeps its old name
    // but now holds the renamed link.
    EXPECT_EQ(storedFiles(), (std::map<std::string, std::string>{
                                 {"Provider · DE-1.vless", listLink("de.example", "Germany%201")},
                                 {"Provider · NL-1.vless", listLink("nl.example", "NL-1")},
                             }));

    // The same list again duplicates nothing.
    auto third = awaitFuture(SubscriptionStore::refresh(second.source, fetch));
    EXPECT_EQ(third.source.profileIds, second.source.profileIds);
    EXPECT_EQ(storedFiles().size(), 2u);
}

TEST(SubscriptionRefresh, LeavesUnownedProfilesAloneAndNumbersAroundThem)
{
    TempDataHome home;
    // A user's own profile already holds the name the provider's link would get, and the source
    // does not own it.
    ConfigStore::save(keln::TunnelProfile::parse(listLink("mine.example", "x"), "Provider · DE-1"));
    const auto result = refresh(provider(), listLink("de.example", "DE-1"));
    // The provider's profile takes the next free name instead of overwriting the user's file.
    EXPECT_EQ(result.source.profileIds, std::vector<std::string>{"Provider · DE-1 (2)"});
    EXPECT_EQ(storedFiles().at("Provider · DE-1.vless"), listLink("mine.example", "x"));
}

TEST(SubscriptionRefresh, TheCatalogueMatchesByItsOwnIds)
{
    TempDataHome home;
    auto catalogue = provider();
    // With isKeln set, links are matched by their keln-id value instead of their route, and the
    // names are the bare fragments with no source prefix.
    catalogue.id = "keln-account-1";
    catalogue.isKeln = true;
    const auto first = refresh(catalogue, listLink("a.example", "Frankfurt", "type=tcp&keln-id=de-1") + "\n"
                                              + listLink("b.example", "Paris", "type=tcp&keln-id=fr-1"));
    EXPECT_EQ(first.source.profileIds, (std::vector<std::string>{"Frankfurt", "Paris"}));
    // The maker moved de-1 to another server and renamed it: same file.
    const auto second = refresh(first.source, listLink("c.example", "Berlin", "type=ws&keln-id=de-1"));
    EXPECT_EQ(second.source.profileIds, std::vector<std::string>{"Frankfurt"});
    EXPECT_EQ(storedFiles(), (std::map<std::string, std::string>{
                                 {"Frankfurt.vless", listLink("c.example", "Berlin", "type=ws&keln-id=de-1")}}));

    // Each body must be rejected with FormatException and exactly this message. A catalogue
    // refuses a line it cannot store, whereas a plain subscription skips it, and it also refuses
    // two links that share a keln-id.
    const struct {
        std::string body;
        const char* error;
    } refused[] = {
        {listLink("a.example", "A", "type=tcp&keln-id=de-1") + "\ntrojan://x@y:1", "Incomplete KELN catalogue"},
        {listLink("a.example", "A", "type=tcp&keln-id=de-1") + "\n" + listLink("b.example", "B", "type=tcp&keln-id=de-1"),
         "Duplicate KELN profile ID"},
    };
    for (const auto& c : refused) {
        try {
            refresh(second.source, c.body);
            ADD_FAILURE() << c.error;
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // After every rejected body, the single Frankfurt file is still the only file, so a
        // rejection writes nothing.
        EXPECT_EQ(storedFiles().size(), 1u);
    }
}

TEST(SubscriptionRefresh, FetchAndDecodeFailuresChangeNothing)
{
    TempDataHome home;
    const auto first = refresh(provider(), listLink("de.example", "DE-1"));
    const auto before = storedFiles();
    // A page that contains no links fails to decode.
    EXPECT_THROW(refresh(first.source, "<html>https://provider.example</html>"), ConfigParseException);
    // This fetcher throws when called instead of returning a future; the error must still reach
    // the caller as ConfigParseException.
    SubscriptionStore::Fetcher failing = [](const std::string&) -> QFuture<std::string> {
        throw ConfigParseException("Провайдер вернул HTTP 404.");
    };
    EXPECT_THROW(awaitFuture(SubscriptionStore::refresh(first.source, failing)), ConfigParseException);
    EXPECT_EQ(storedFiles(), before);
}

TEST(SubscriptionRefresh, AFailureWhileStoringTakesBackWhatItWrote)
{
    TempDataHome home;
    // Sets up two owned files: Matched, to be renamed with the same route, and Old, which the next
    // list leaves out.
    const auto first = refresh(provider(), listLink("m.example", "Matched") + "\n" + listLink("old.example", "Old"));
    const auto before = storedFiles();
    // Every name the store could give "Provider · Blocked" is taken, so
    // saving it fails after the earlier profiles were written.
    QDir().mkpath(ConfigStore::folder());
    for (int n = 1; n <= 999; ++n) {
        // n == 1 gives the bare name, and each later n adds " (n)", up to " (999)".
        QFile file(ConfigStore::folder() + "/Provider · Blocked" + (n == 1 ? QString() : QString(" (%1)").arg(n))
                   + ".vless");
        file.open(QIODevice::WriteOnly);
    }
    auto expected = storedFiles();
    // By the time Blocked fails, Matched has been rewritten and New has been created.
    const std::string body = listLink("m.example", "Matched%20renamed") + "\n" + listLink("new.example", "New") + "\n"
        + listLink("blocked.example", "Blocked");
    EXPECT_THROW(refresh(first.source, body), ConfigParseException);
    // Everything the refresh wrote is undone: New's file is gone, Old is still there and Matched
    // has its original content.
    EXPECT_EQ(storedFiles(), expected);
    EXPECT_EQ(storedFiles().count("Provider · Matched.vless"), 1u);
    EXPECT_EQ(before.at("Provider · Matched.vless"), listLink("m.example", "Matched"));
}

TEST(SubscriptionRefresh, LongNamesTwiceKeepTheirOwnFilesThroughRefreshesAndRemovals)
{
    // Stored names of 178 and 200 bytes: "Provider · " is 12 bytes, each letter 2.
    for (const int storedBytes : {178, 200}) {
        TempDataHome home;
        QString letters;
        // The first pass uses (178 - 12) / 2 = 83 letters and the second uses (200 - 12) / 2 = 94.
        for (int i = 0; i < (storedBytes - 12) / 2; ++i)
            letters += QChar(0x0436); // ж
        // Percent-encoded so that the name can sit in the link's fragment.
        const std::string name = QUrl::toPercentEncoding(letters).toStdString();
        const std::string twice = listLink("a.example", name) + "\n" + listLink("b.example", name);

        const auto first = refresh(provider(), twice);
        ASSERT_EQ(first.stored.profiles.size(), 2u) << storedBytes;
        // The two links differ only by host, so the second profile gets " (2)". Even so, every
        // file name must fit within maxProfileStemBytes plus ".vless".
        EXPECT_EQ(first.stored.profiles[1].name(), first.stored.profiles[0].name() + " (2)");
        const auto files = storedFiles();
        ASSERT_EQ(files.size(), 2u) << storedBytes;
        for (const auto& [file, content] : files)
            EXPECT_LE(file.size(), keln::maxProfileStemBytes + std::string(".vless").size()) << file;

        // The same list again must map both links back onto their own files, leaving the file
        // contents and the ids unchanged.
        const auto second = refresh(first.source, twice);
        EXPECT_EQ(storedFiles(), files) << storedBytes;
        EXPECT_EQ(second.source.profileIds, first.source.profileIds) << storedBytes;

        // The provider drops the second link: exactly its file goes.
        refresh(second.source, listLink("a.example", name));
        auto expected = files;
        // fileName() of the second stored profile names exactly the file that must disappear.
        expected.erase(*first.stored.profiles[1].fileName());
        EXPECT_EQ(storedFiles(), expected) << storedBytes;
    }
}
