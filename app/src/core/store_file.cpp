/*
 * Reads small store files under a byte cap and writes them durably. replace writes and syncs a
 * temporary sibling, then renames it over the target, so the target is never half-written. append
 * syncs after each write. Write failures throw FileSystemError naming the path, while read returns
 * nothing rather than throwing.
 */
#include "core/store_file.hpp"

#include "core/file_sync.hpp"
#include "core/file_system_error.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace keln {
namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

[[noreturn]] void fail(const char* what, const QString& path)
{
    throw FileSystemError(std::string(what) + ": " + path.toStdString());
}

void writeDurably(QFile& file, const QByteArray& content)
{
    // A short write, a failed flush or a failed sync all count as failure.
    if (file.write(content) != content.size() || !file.flush() || !syncFileToDisk(file.handle()))
        fail("write failed", file.fileName());
}

} // namespace

std::optional<QByteArray> StoreFile::read(const QString& path)
{
    QFile file(path);
    // The size check rejects an oversized file before reading. The loop checks again because the
    // file can grow while it is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    // Piecewise: asking QFile for the whole cap at once would allocate it for
    // every small profile file of a folder.
    QByteArray content;
    char buffer[64 * 1024];
    qint64 got;
    while ((got = file.read(buffer, sizeof buffer)) > 0) {
        content.append(buffer, got);
        if (content.size() > maxBytes)
            return std::nullopt;
    }
    // A negative count means a read error; a partly read file gives nothing rather than truncated
    // content.
    if (got < 0 || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

void StoreFile::replace(const QString& target, const QByteArray& content, const QString& suffix)
{
    ensureDir(QFileInfo(target).absolutePath());
    // The temporary sits next to the target, in the same folder as the rename.
    const QString temporary = target + suffix;
    try {
        {
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail("cannot create", temporary);
            writeDurably(file, content);
        }
        // QFile::rename refuses an existing target; the standard rename
        // replaces it in one step on both systems.
        std::error_code error;
        std::filesystem::rename(fsPath(temporary), fsPath(target), error);
        if (error)
            fail("cannot replace", target);
    } catch (...) {
        // On any failure the temporary is removed, with its own error ignored, and the original
        // exception is rethrown; the target keeps its old content.
        std::error_code ignored;
        std::filesystem::remove(fsPath(temporary), ignored);
        throw;
    }
}

void StoreFile::append(const QString& path, const QByteArray& content)
{
    ensureDir(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail("cannot open", path);
    writeDurably(file, content);
}

void StoreFile::ensureDir(const QString& dir)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        fail("cannot create folder", dir);
}

} // namespace keln
