/*
 * Tests the protected value store, the account store built on it and the JSON reading of accounts
 * and subscriptions. Each fixture test gets a fresh temporary data home, a SecureValues and an
 * AccountStore that works through those values, so saved sessions land in files such as
 * secure-account.json, which the tests read back raw. The suite points XDG_CONFIG_HOME at a
 * temporary folder once and pulls in the shared test environment before any test runs. The Account
 * and Subscription tests touch no files and check field fallbacks, number clamping and status
 * labels.
 */
#include "await_future.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include <account/account.hpp>
#include <account/account_store.hpp>
#include <account/secure_values.hpp>
#include <account/subscription.hpp>
#include <core/file_system_error.hpp>
#include <core/format_exception.hpp>

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace keln;
using keln::testing::TempDataHome;
using Json = nlohmann::ordered_json;

namespace {

// Members are built in declaration order: the data home first, then values, then store, which is
// built from values and so must come after it.
class AccountStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The Linux key of the secure store, outside the data folder.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Links the process-wide test environment, whose application runs
        // the stores' event loop.
        test_environment::certificates();
    }

    // Only the last segment of pathOf is kept, because TempDataHome::read is given names inside
    // the data folder.
    static QByteArray fileOf(std::string_view name) { return TempDataHome::read(SecureValues::pathOf(name).section('/', -1)); }

    TempDataHome home;
    SecureValues values;
    AccountStore store{values};
};

// Compared byte for byte with what save writes, so the key order and the null email are part of
// the stored format.
const char* const session = R"({"token":"tok-123","account":{"userId":"7","kelnId":"K-7","email":null,"name":"Аня"}})";

} // namespace

TEST_F(AccountStoreTest, SecureValuesAreProtectedFilesWrittenInCallOrder)
{
    awaitFuture(values.write("device", "dev_0123456789abcdef"));
    const QByteArray file = fileOf("device");
    EXPECT_TRUE(file.startsWith("dpapi:"));
    EXPECT_FALSE(file.contains("dev_0123456789abcdef"));
    // No .update file remains once the write's future ends.
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("device") + ".update"));
    EXPECT_EQ(awaitFuture(values.read("device")), "dev_0123456789abcdef");

    // A delete issued while the write still runs wins, as it came later.
    values.write("account", session);
    values.remove("account");
    EXPECT_EQ(awaitFuture(values.read("account")), std::nullopt);
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("account")));
    // Removing a value that is already absent completes without throwing.
    awaitFuture(values.remove("account"));

    // A name containing a path part is refused, so a value cannot point outside the secure store's
    // folder.
    EXPECT_THROW(SecureValues::pathOf("../settings"), std::invalid_argument);
}

TEST_F(AccountStoreTest, ValuesThatCannotBeUnprotectedReadAsAbsentAndStay)
{
    // The three contents are: no prefix; a prefix followed by text that is not base64; a prefix
    // followed by bytes that decode but cannot be unprotected.
    for (const QByteArray& content : {QByteArray("plain"), QByteArray("dpapi:%%%"), QByteArray("dpapi:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")}) {
        TempDataHome::write("secure-auth.json", content);
        EXPECT_EQ(awaitFuture(values.read("auth")), std::nullopt) << content.toStdString();
        // The file keeps its exact bytes, so a read that fails never deletes the value.
        EXPECT_EQ(fileOf("auth"), content);
    }
}

TEST_F(AccountStoreTest, SavesLoadsAndClears)
{
    const Account account{"7", "K-7", std::nullopt, "Аня"};
    awaitFuture(store.save("tok-123", account));
    const auto loaded = awaitFuture(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "tok-123");
    EXPECT_EQ(loaded->account, account);
    // The raw value equals session exactly, yet the protected file does not hold the token in
    // clear.
    EXPECT_EQ(awaitFuture(values.read("account")), session);
    EXPECT_FALSE(fileOf("account").contains("tok-123"));
    awaitFuture(store.clear());
    EXPECT_EQ(awaitFuture(store.load()), std::nullopt);
}

TEST_F(AccountStoreTest, ReadsStoredTextsAsTheSessionOrNone)
{
    struct Case {
        const char* text;
        bool session;
    };
    // An empty, non-string or missing token, or text that is not JSON, loads as no session rather
    // than as an error. An unknown extra field is accepted.
    const Case cases[] = {
        {session, true},
        {R"({"token":"","account":{}})", false},
        {R"({"token":5,"account":{}})", false},
        {R"({"account":{}})", false},
        {"not json", false},
        {R"({"token":"t","account":{"userId":"1"},"other":1})", true},
    };
    for (const auto& c : cases) {
        awaitFuture(values.write("account", c.text));
        EXPECT_EQ(awaitFuture(store.load()).has_value(), c.session) << c.text;
    }
}

// Unlike those cases, JSON that is not an object, or an account field of the wrong type, throws
// FormatException. The stored value stays as it was written.
TEST_F(AccountStoreTest, ASessionOfTheWrongShapeFailsAndStaysAsItIs)
{
    for (const char* text : {"[1]", R"({"token":"t","account":[]})", R"({"token":"t","account":{"email":5}})"}) {
        awaitFuture(values.write("account", text));
        EXPECT_THROW(awaitFuture(store.load()), FormatException) << text;
        EXPECT_EQ(awaitFuture(values.read("account")), text);
    }
}

// A clear-text account.json with no protected value is moved into one: the token is loaded from
// it, the protected file now exists and the old file is gone.
TEST_F(AccountStoreTest, MovesTheClearTextSessionIntoTheProtectedValueOnce)
{
    TempDataHome::write("account.json", session);
    const auto loaded = awaitFuture(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "tok-123");
    EXPECT_TRUE(fileOf("account").startsWith("dpapi:"));
    EXPECT_FALSE(QFile::exists(AccountStore::legacyPath()));
    EXPECT_EQ(awaitFuture(values.read("account")), session);
}

TEST_F(AccountStoreTest, AMigrationThatDoesNotReadBackLeavesTheOldFile)
{
    // Not UTF-8: the protected value cannot read it back identically.
    const QByteArray legacy = "{\"token\":\"t\xff\",\"account\":{}}";
    TempDataHome::write("account.json", legacy);
    try {
        awaitFuture(store.load());
        FAIL() << "loaded";
    } catch (const FileSystemError& e) {
        // The failure surfaces as a FileSystemError with this text, and the old file keeps its
        // bytes, so nothing is lost.
        EXPECT_STREQ(e.what(), "Secure session migration failed");
    }
    EXPECT_EQ(TempDataHome::read("account.json"), legacy);
}

// When a protected session already exists, the clear-text copy is not migrated. The protected
// token tok-new wins and the copy is deleted.
TEST_F(AccountStoreTest, AClearTextCopyBesideAProtectedSessionIsRemoved)
{
    awaitFuture(store.save("tok-new", Account{"7", {}, {}, {}}));
    TempDataHome::write("account.json", session);
    const auto loaded = awaitFuture(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "tok-new");
    EXPECT_FALSE(QFile::exists(AccountStore::legacyPath()));
}

TEST(Account, ReadsTheServersFieldsAndNamesTheAccount)
{
    struct Case {
        const char* json;
        const char* userId;
        const char* displayName;
    };
    // A numeric id becomes the text "7", and a null userId falls back to id. The display name
    // takes name before firstName and email before kelnId, and it skips a blank name or email. It
    // trims name and email but keeps kelnId's spaces, and falls back to userId, or to "" for an
    // empty object.
    const Case cases[] = {
        {R"({"id":7,"firstName":"Олег"})", "7", "Олег"},
        {R"({"userId":"u1"})", "u1", "u1"},
        {R"({"userId":"u1","email":"   "})", "u1", "u1"},
        {R"({"userId":"u1","email":" a@b.c ","kelnId":"K"})", "u1", "a@b.c"},
        {R"({"userId":"u1","name":" ","kelnId":" K "})", "u1", " K "},
        {R"({"userId":null,"id":"x","name":" Имя ","firstName":"Другое"})", "x", "Имя"},
        {R"({})", "", ""},
    };
    for (const auto& c : cases) {
        const Account account = Account::fromJson(Json::parse(c.json));
        EXPECT_EQ(account.userId, c.userId) << c.json;
        EXPECT_EQ(account.displayName(), c.displayName) << c.json;
        // toJson followed by fromJson gives an equal account in every case.
        EXPECT_EQ(Account::fromJson(account.toJson()), account) << c.json;
    }
    // toJson writes all four keys in this order, with absent ones as null.
    EXPECT_EQ((Account{"7", {}, {}, {}}).toJson().dump(), R"({"userId":"7","kelnId":null,"email":null,"name":null})");
    // A field of the wrong type, or a top-level array, throws FormatException.
    for (const char* bad : {R"({"kelnId":1})", R"({"email":true})", R"({"firstName":[]})", "[]"})
        EXPECT_THROW(Account::fromJson(Json::parse(bad)), FormatException) << bad;
}

TEST(Subscription, ReadsDefaultsAndSaturatesNumbers)
{
    // An empty object and a null plan or deviceLimit both give the default Subscription.
    EXPECT_EQ(Subscription::fromJson(Json::object()), Subscription{});
    EXPECT_EQ(Subscription::fromJson(Json::parse(R"({"plan":null,"deviceLimit":null})")), Subscription{});
    const auto s = Subscription::fromJson(Json::parse(R"({"active":true,"lifetime":"true","deviceLimit":3.9,
        "daysLeft":1e300,"expiringSoon":1,"paidUntil":"2026-03-05T10:00:00Z","balanceUsd":2.5,
        "plan":{"pricePerMonth":3,"monthOptions":[1,-1e300,6.7,18446744073709551615],"features":["a",2]}})"));
    // lifetime as the string "true" and expiringSoon as 1 both read as false. Fractions are cut
    // toward zero (3.9 to 3, 6.7 to 6), and values beyond int, 1e300 included, clamp to its
    // minimum or maximum. A non-string feature is turned into text.
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.lifetime);
    EXPECT_EQ(s.deviceLimit, 3);
    EXPECT_EQ(s.daysLeft, std::numeric_limits<int>::max());
    EXPECT_FALSE(s.expiringSoon);
    ASSERT_TRUE(s.paidUntil);
    EXPECT_EQ(s.balanceUsd, 2.5);
    EXPECT_EQ(s.pricePerMonth, 3);
    EXPECT_EQ(s.monthOptions, (std::vector<int>{1, std::numeric_limits<int>::min(), 6, std::numeric_limits<int>::max()}));
    EXPECT_EQ(s.features, (std::vector<std::string>{"a", "2"}));
    // An unparsable paidUntil is left empty rather than raising an error. A string daysLeft, an
    // array plan, a boolean month option or a non-object all throw.
    EXPECT_FALSE(Subscription::fromJson(Json::parse(R"({"paidUntil":"soon"})")).paidUntil);
    for (const char* bad : {R"({"daysLeft":"5"})", R"({"plan":[]})", R"({"plan":{"monthOptions":[true]}})", "1"})
        EXPECT_THROW(Subscription::fromJson(Json::parse(bad)), FormatException) << bad;
}

TEST(Subscription, LabelsItsStatusAndEnd)
{
    struct Case {
        bool active;
        bool lifetime;
        int daysLeft;
        const char* label;
    };
    // lifetime wins over active, and any daysLeft of 1 or less gives the same ends-today label.
    // The counts select the three Russian plural forms: 21 takes one form, 2, 22 and 23 another,
    // and 5, 12 and 111 the third, since numbers ending in 11 to 14 take the same form as 5.
    const Case cases[] = {
        {true, true, 0, "Бессрочный доступ"},   {false, true, 5, "Бессрочный доступ"},
        {false, false, 30, "Подписка не активна"}, {true, false, 1, "Заканчивается сегодня"},
        {true, false, 0, "Заканчивается сегодня"}, {true, false, -3, "Заканчивается сегодня"},
        {true, false, 2, "Активна ещё 2 дня"},     {true, false, 5, "Активна ещё 5 дней"},
        {true, false, 12, "Активна ещё 12 дней"},  {true, false, 21, "Активна ещё 21 день"},
        {true, false, 22, "Активна ещё 22 дня"},   {true, false, 23, "Активна ещё 23 дня"},
        {true, false, 111, "Активна ещё 111 дней"},
    };
    for (const auto& c : cases) {
        Subscription s;
        s.active = c.active;
        s.lifetime = c.lifetime;
        s.daysLeft = c.daysLeft;
        EXPECT_EQ(s.statusLabel(), c.label) << c.daysLeft;
    }
    Subscription s;
    // With no paidUntil the label is a dash; a date shows as day, month and year with a two-digit
    // day and month.
    EXPECT_EQ(s.untilLabel(), "—");
    s.paidUntil = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(s.untilLabel(), "05.03.2026");
}
