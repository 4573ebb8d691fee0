// The import path of the sheet and of `kelnvpn-ctl import` over the real
// application state and stores in a temporary data folder, a local HTTPS
// provider and the clipboard of this process.
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "sample_profiles.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include "flows/import_flow.hpp"
#include "soft/soft_import_model.hpp"
#include "state/app_state.hpp"
#include "profiles/config_parse_exception.hpp"
#include "stores/config_store.hpp"
#include "stores/subscription_store.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace keln;
using namespace keln::testing;

namespace {

// Both links share one id and differ only in host and name, so both count as separate profiles.
const QString link = QStringLiteral(
    "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@de.example.net:443?security=tls&type=ws#DE-1");
const QString secondLink = QStringLiteral(
    "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@nl.example.net:443?security=tls&type=ws#NL-1");
// The generic failure sentence is kept as a std::string so it can be compared directly with
// outcome().
const std::string failed = std::string(ImportFlow::failedSentence);

// Reads the profile names back from the config store, not from the in-memory state, so these
// checks see what was saved.
std::vector<std::string> storedNames()
{
    std::vector<std::string> names;
    for (const auto& profile : ConfigStore::load())
        names.push_back(profile.name());
    return names;
}

// Each test loads the stores before it starts and disposes of the state when it ends.
class ImportSheet : public ::testing::Test {
protected:
    void SetUp() override { awaitFuture(state.loadStores()); }
    void TearDown() override { state.dispose(); }

    // The notice, or the sentence of the failure.
    std::string outcome(const QString& text, const QString& name = QString())
    {
        try {
            return awaitFuture(ImportFlow::run(state, text, name)).toStdString();
        } catch (const ConfigParseException& error) {
            return error.message();
        }
    }

    // home is declared before provider and state, so it is built before them and destroyed after
    // them.
    TempDataHome home;
    HttpsTestServer provider{test_environment::certificates().serverCertificateFile(),
                             test_environment::certificates().serverKeyFile(), [](const TestRequest& request) {
                                 // /empty serves only a trojan line, which the decoder skips, so
                                 // that subscription yields no usable profile. Any other path
                                 // serves both vless links.
                                 if (request.path == "/empty")
                                     return TestResponse{200, {}, "trojan://x@y:1\n"};
                                 return TestResponse{200, {}, (link + "\n" + secondLink + "\n").toUtf8()};
                             }};
    AppState state;
};

// Empty or whitespace-only text asks for input even when a name is given. A mixed list reports how
// many links it added and how many it skipped.
TEST_F(ImportSheet, EachKindOfTextEndsInItsSentence)
{
    const struct {
        QString text;
        QString name;
        const char* outcome;
    } cases[] = {
        {"", "", "Вставьте ссылку или выберите файл"},
        {" \n\t ", "Имя", "Вставьте ссылку или выберите файл"},
        {link + "\n" + secondLink + "\ntrojan://x@y:1\n", "", "Добавлено профилей: 2. Пропущено: 1"},
        {link, "", "Добавлено профилей: 1"},
        // The decoder refuses a list without one supported link; like every
        // failure of the path that gives the generic sentence.
        {"trojan://x@y:1", "", "<generic>"},
        {"[Interface]\nAddress = 10.0.0.2/32\n[Peer]\nEndpoint = vpn.example.com:51820\n", "",
         "<wireguard sentence>"},
    };
    // The placeholders are resolved here. "<generic>" becomes the failed sentence, and the
    // WireGuard case takes whatever message the parser itself throws.
    for (const auto& c : cases) {
        std::string expected = c.outcome;
        if (expected == "<generic>")
            expected = failed;
        if (expected == "<wireguard sentence>") {
            // The parser's own Russian rejection, not the generic one.
            try {
                TunnelProfile::parse(c.text.toStdString());
            } catch (const ConfigParseException& error) {
                expected = error.message();
            }
            // Ensures the WireGuard case really checks a parser-specific message and is not passed
            // by the generic sentence.
            ASSERT_NE(expected, failed);
        }
        EXPECT_EQ(outcome(c.text, c.name), expected) << c.text.toStdString();
    }
}

// Importing the same link twice is not merged. The second profile gets the default name with "
// (2)", and both appear as locations.
TEST_F(ImportSheet, ALinkWithoutANameTakesTheDefaultNameAndThenANumber)
{
    EXPECT_EQ(outcome(link), "Добавлено профилей: 1");
    EXPECT_EQ(outcome(link), "Добавлено профилей: 1");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Моя подписка", "Моя подписка (2)"}));
    EXPECT_EQ(state.locations().size(), 2u);
}

TEST_F(ImportSheet, AWireguardFileBecomesOneProfileUnderItsName)
{
    // The given name is trimmed before it is stored.
    EXPECT_EQ(outcome(QString::fromStdString(wireguardProfile), "  Дом  "), "Добавлено профилей: 1");
    const auto stored = ConfigStore::load();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().name(), "Дом");
    EXPECT_EQ(stored.front().kind(), TunnelKind::wireguard);
}

// The limit includes its end: text of exactly maxTextLength characters is imported, and one more
// character refuses the whole text.
TEST_F(ImportSheet, ATextOverTheLimitIsRefusedWholeNeverCut)
{
    // The link at the start would parse if the text were cut to the limit.
    const QString padded = link + QString(ImportFlow::maxTextLength, QLatin1Char(' '));
    EXPECT_EQ(outcome(padded), failed);
    EXPECT_TRUE(storedNames().empty());
    const QString exact = link + QString(ImportFlow::maxTextLength - link.size(), QLatin1Char(' '));
    EXPECT_EQ(outcome(exact), "Добавлено профилей: 1");
}

// The address is trimmed before it is fetched. A provider with no usable profile fails without
// adding a second subscription, and an unreachable port also gives the generic sentence.
TEST_F(ImportSheet, ASubscriptionAddressWithoutANameBecomesMySubscription)
{
    EXPECT_EQ(outcome("  " + provider.url("/list")), "Добавлено профилей: 2");
    ASSERT_EQ(state.subscriptions().size(), 1u);
    EXPECT_EQ(state.subscriptions().front().name, "Моя подписка");
    EXPECT_EQ(state.subscriptions().front().profileIds.size(), 2u);
    EXPECT_EQ(awaitFuture(SubscriptionStore::load()).size(), 1u);
    EXPECT_EQ(outcome(provider.url("/empty"), "Пустая"), failed);
    EXPECT_EQ(state.subscriptions().size(), 1u);
    // An unreachable provider gets the generic sentence, not the store's.
    EXPECT_EQ(outcome("https://127.0.0.1:1/list"), failed);
}

// readFile takes the file name without its extension as the name and returns the content
// unchanged. A file one byte over the limit, or a missing file, throws ConfigParseException.
TEST_F(ImportSheet, AFileIsReadWholeUpToTheLimitAndNamedWithoutItsExtension)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath("office.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(wireguardProfile));
    file.close();
    const PickedConfig picked = ImportFlow::readFile(conf);
    EXPECT_EQ(picked.name, "office");
    EXPECT_EQ(picked.text.toStdString(), wireguardProfile);

    const QString big = dir.filePath("big.txt");
    QFile large(big);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(ImportFlow::maxTextLength + 1, ' '));
    large.close();
    EXPECT_THROW(ImportFlow::readFile(big), ConfigParseException);
    EXPECT_THROW(ImportFlow::readFile(dir.filePath("missing.conf")), ConfigParseException);
}

// The model is declared after state in the derived fixture, so it is built on a state that already
// exists.
class ImportSheetModel : public ImportSheet {
protected:
    SoftImportModel model{state};
};

// Whitespace-only clipboard text reports an empty clipboard and leaves the field alone.
// Surrounding whitespace is trimmed. Text over the limit sets the failed sentence and keeps the
// previous link in the field.
TEST_F(ImportSheetModel, TheClipboardFillsTheLinkFieldOrSaysItIsEmpty)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("   \n "));
    model.paste();
    EXPECT_EQ(model.error(), "Буфер обмена пуст");
    EXPECT_TRUE(model.text().isEmpty());

    QGuiApplication::clipboard()->setText("\n " + link + " \n");
    model.paste();
    EXPECT_EQ(model.text(), link);
    EXPECT_TRUE(model.error().isEmpty());

    QGuiApplication::clipboard()->setText(link + QString(ImportFlow::maxTextLength, QLatin1Char('x')));
    model.paste();
    EXPECT_EQ(model.error().toStdString(), failed);
    EXPECT_EQ(model.text(), link);
}

// submit turns busy on before it returns. On success, the imported signal carries the notice and
// the state switches to locations with category 2.
TEST_F(ImportSheetModel, ASuccessClosesTheSheetOnTheUsersOwnProfiles)
{
    QSignalSpy imported(&model, &SoftImportModel::imported);
    model.setText(link);
    model.setName("Берлин");
    model.submit();
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(imported.wait(10000));
    EXPECT_EQ(imported.front().front().toString(), "Добавлено профилей: 1");
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(state.section(), AppSection::locations);
    EXPECT_EQ(state.profileCategory(), 2);
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Берлин"});
}

// A failure sets the error, emits no imported signal and leaves the section on home.
TEST_F(ImportSheetModel, AFailureStaysOnTheSheetWithItsSentence)
{
    QSignalSpy imported(&model, &SoftImportModel::imported);
    model.setText("trojan://x@y:1");
    model.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 10000));
    EXPECT_EQ(model.error().toStdString(), failed);
    // A WireGuard file's own rejection is shown as the parser words it.
    const QString broken = QStringLiteral("[Interface]\nAddress = 10.0.0.2/32\n");
    std::string parserSentence;
    try {
        TunnelProfile::parse(broken.toStdString());
    } catch (const ConfigParseException& error) {
        parserSentence = error.message();
    }
    model.setText(broken);
    model.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 10000));
    EXPECT_EQ(model.error().toStdString(), parserSentence);
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_EQ(state.section(), AppSection::home);
}

// reset clears busy at once, but the import keeps running. processEvents lets any queued
// completion arrive before the test checks that no signal was emitted.
TEST_F(ImportSheetModel, ASheetClosedDuringAnImportShowsNothingMore)
{
    QSignalSpy imported(&model, &SoftImportModel::imported);
    model.setText(provider.url("/list"));
    model.submit();
    model.reset();
    EXPECT_FALSE(model.busy());
    // The import itself still completes; only the sheet forgets it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.subscriptions().size() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_EQ(state.section(), AppSection::home);
}

// The file's own name is used only while the name field is empty. Once a name is set, it wins.
TEST_F(ImportSheetModel, APickedFileIsNamedAfterItselfOnlyWhenTheNameIsEmpty)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath("office.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(wireguardProfile));
    file.close();

    QSignalSpy imported(&model, &SoftImportModel::imported);
    model.importFile(QUrl::fromLocalFile(conf));
    ASSERT_TRUE(imported.wait(10000));
    model.setName("Дача");
    model.importFile(QUrl::fromLocalFile(conf));
    ASSERT_TRUE(imported.wait(10000));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"office", "Дача"}));
}

// A dropped file fills both the name and the text. A text-only drop trims the text and clears the
// name.
TEST_F(ImportSheetModel, ADroppedFileOpensTheSheetFilledIn)
{
    QTemporaryDir dir;
    const QString conf = dir.filePath("home.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(wireguardProfile));
    file.close();
    model.fillDropped(QString(), {QUrl::fromLocalFile(conf)});
    EXPECT_EQ(model.name(), "home");
    EXPECT_EQ(model.text().toStdString(), wireguardProfile);
    model.fillDropped(" " + link + "\n", {});
    EXPECT_EQ(model.text(), link);
    EXPECT_TRUE(model.name().isEmpty());
}

} // namespace
