/*
 * Keeps the session as one protected value under the fixed name "account", serialised as an object
 * holding "token" and "account". load reads that value first. When it is missing but the
 * clear-text legacy file exists, migrate writes the file's text into the protected value and reads
 * it back. The file is deleted only when the two texts match, so a failed write never loses the
 * session. A successful protected read and clear also delete the legacy file.
 */
#include "account/account_store.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "core/store_file.hpp"

#include <QFile>

namespace keln {
namespace {

constexpr std::string_view name = "account";

using Json = nlohmann::ordered_json;

void removeLegacy()
{
    QFile file(AccountStore::legacyPath());
    if (file.exists() && !file.remove())
        throw FileSystemError("cannot remove the legacy session file");
}

std::optional<StoredSession> parse(const std::string& text)
{
    // Parses without exceptions. Text that is not JSON yields a discarded value and counts as no
    // session, while JSON of the wrong shape throws.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    if (!json.is_object())
        throw FormatException("stored session is not an object");
    const auto token = json.find("token");
    // A missing, non-string or empty token means there is no usable session, even when an account
    // is stored beside it.
    if (token == json.end() || !token->is_string() || token->get<std::string>().empty())
        return std::nullopt;
    const auto account = json.find("account");
    if (account == json.end())
        throw FormatException("stored session has no account");
    return StoredSession{Account::fromJson(*account), token->get<std::string>()};
}

} // namespace

QString AccountStore::legacyPath()
{
    return AppPaths::data(QStringLiteral("account.json"));
}

QFuture<std::string> AccountStore::migrate(QByteArray legacy)
{
    const std::string text = legacy.toStdString();
    // The write and the read that follows use the same name, which SecureValues runs in call
    // order, so the read sees this write.
    co_await awaitOn(_values.write(name, text), this);
    const auto readBack = co_await awaitOn(_values.read(name), this);
    if (readBack != text)
        throw FileSystemError("Secure session migration failed");
    // The clear-text file goes only after the protected copy is shown to be identical. Any
    // exception above leaves the file in place for a later attempt.
    removeLegacy();
    co_return text;
}

QFuture<std::optional<StoredSession>> AccountStore::load()
{
    std::optional<std::string> text = co_await awaitOn(_values.read(name), this);
    if (text) {
        // A clear-text copy beside a readable protected session only leaks
        // the token.
        removeLegacy();
    } else if (QFile::exists(legacyPath())) {
        const auto legacy = StoreFile::read(legacyPath());
        // An existing legacy file that cannot be read throws, so it is not mistaken for being
        // signed out.
        if (!legacy)
            throw FileSystemError("cannot read the legacy session file");
        text = co_await awaitOn(migrate(*legacy), this);
    }
    if (!text)
        co_return std::nullopt;
    // A migrated legacy text goes through the same checks as a stored one.
    co_return parse(*text);
}

QFuture<void> AccountStore::save(std::string token, Account account)
{
    Json json;
    // The token is stored beside the account so that load can restore both together.
    json["token"] = std::move(token);
    json["account"] = account.toJson();
    return _values.write(name, json.dump());
}

QFuture<void> AccountStore::clear()
{
    co_await awaitOn(_values.remove(name), this);
    removeLegacy();
}

} // namespace keln
