#pragma once
// What the account session hands the maker's server catalogue to: the
// catalogue address of the signed-in account, or none for both when the user
// signed out or the account has no catalogue.
#include <QFuture>
#include <QString>

#include <optional>

namespace keln {

class KelnCatalogueReceiver {
public:
    virtual ~KelnCatalogueReceiver() = default;
    virtual QFuture<void> setKelnAccount(std::optional<QString> catalogueUrl, std::optional<QString> accountId) = 0;
};

} // namespace keln
