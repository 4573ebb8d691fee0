#pragma once
// Named values protected for the current user, one file each
// ("secure-" + name + ".json" in the data folder, holding the protected text).
// Every operation on one name runs in call order on that name's own queue, so
// a save still running cannot bring a value back after a later delete.
#include "core/write_queue.hpp"
#include "secure_store/dpapi.hpp"

#include <QFuture>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class SecureValues {
public:
    // Every name the system uses.
    static constexpr std::array<std::string_view, 5> names = {"account", "auth", "device", "order", "card_order"};

    explicit SecureValues(Dpapi dpapi = Dpapi()) : _dpapi(dpapi) {}

    // Nothing when the file is missing or its content cannot be unprotected;
    // fails when the file cannot be read (FileSystemError) or the platform's
    // protection is unusable (SecureStoreUnavailable).
    QFuture<std::optional<std::string>> read(std::string_view name);
    QFuture<void> write(std::string_view name, std::string text);
    // No error when there is nothing to remove.
    QFuture<void> remove(std::string_view name);

    static QString pathOf(std::string_view name);

private:
    WriteQueue& queueOf(std::string_view name);

    Dpapi _dpapi;
    std::map<std::string, std::unique_ptr<WriteQueue>, std::less<>> _queues;
};

} // namespace keln
