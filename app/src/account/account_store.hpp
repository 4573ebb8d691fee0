#pragma once
// The signed-in session (token and account) as the protected value
// "account", with the one-time move of the older clear-text "account.json".
#include "account/account.hpp"
#include "account/secure_values.hpp"

#include <QFuture>
#include <QObject>

#include <optional>
#include <string>

namespace keln {

struct StoredSession {
    Account account;
    std::string token;
};

class AccountStore : public QObject {
public:
    explicit AccountStore(SecureValues& values, QObject* parent = nullptr) : QObject(parent), _values(values) {}

    // Nothing when there is no session, the stored text is not JSON or its
    // token is not a non-empty string. Fails when the session has the wrong
    // shape (FormatException), the migration does not read back identically
    // (FileSystemError) or the protection is unusable; the files stay then.
    QFuture<std::optional<StoredSession>> load();
    QFuture<void> save(std::string token, Account account);
    // Removes the session in both forms.
    QFuture<void> clear();

    static QString legacyPath();

private:
    QFuture<std::string> migrate(QByteArray legacy);

    SecureValues& _values;
};

} // namespace keln
