/*
 * Stores each named value as its own file holding the Dpapi-protected text. read, write and remove
 * each get the path from pathOf, which throws for any name outside the fixed list. Each then
 * enqueues its file work on that name's WriteQueue, which is created on first use. The queued jobs
 * capture the path and a Dpapi of their own rather than referring back to this object.
 */
#include "account/secure_values.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/qstring_view.hpp"
#include "core/store_file.hpp"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace keln {

QString SecureValues::pathOf(std::string_view name)
{
    // Only the fixed names ever become file names.
    if (std::find(names.begin(), names.end(), name) == names.end())
        throw std::invalid_argument("unknown secure value name");
    return AppPaths::data(QStringLiteral("secure-") + toQString(name) + QStringLiteral(".json"));
}

WriteQueue& SecureValues::queueOf(std::string_view name)
{
    // The map's transparent comparator lets a string_view find a key without building a string. A
    // queue is created once per name and reused, so every later operation on that name waits
    // behind the earlier ones.
    auto found = _queues.find(name);
    if (found == _queues.end())
        found = _queues.emplace(std::string(name), std::make_unique<WriteQueue>()).first;
    return *found->second;
}

QFuture<std::optional<std::string>> SecureValues::read(std::string_view name)
{
    const QString path = pathOf(name);
    // The queued job and the continuation share this slot through the shared pointer. It stays
    // nullopt when the file is missing or unprotect rejects the content.
    auto result = std::make_shared<std::optional<std::string>>();
    return queueOf(name)
        .enqueue([path, result, dpapi = _dpapi] {
            if (!QFile::exists(path))
                return;
            const auto content = StoreFile::read(path);
            // A file that exists but cannot be read is an error, not an absent value.
            if (!content)
                throw FileSystemError("cannot read " + path.toStdString());
            try {
                *result = dpapi.unprotect(content->toStdString());
            } catch (const DpapiFormatError&) {
                // Another user's file, a copied profile or damage: absent
                // until the next write or delete replaces it.
            }
        })
        .then([result] { return std::move(*result); });
}

QFuture<void> SecureValues::write(std::string_view name, std::string text)
{
    const QString path = pathOf(name);
    return queueOf(name).enqueue([path, text = std::move(text), dpapi = _dpapi] {
        // Protection runs inside the queued job, so both the protection and the file replacement
        // happen only after earlier operations on the name have finished.
        StoreFile::replace(path, QByteArray::fromStdString(dpapi.protect(text)), QStringLiteral(".update"));
    });
}

QFuture<void> SecureValues::remove(std::string_view name)
{
    const QString path = pathOf(name);
    return queueOf(name).enqueue([path] {
        QFile file(path);
        // A missing file counts as already removed. Only a failed removal of an existing file
        // throws.
        if (file.exists() && !file.remove())
            throw FileSystemError("cannot remove " + path.toStdString());
    });
}

} // namespace keln
