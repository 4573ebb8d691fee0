#pragma once
// How the stores touch their files: bounded reads, whole-file replacement
// through a sibling temporary file, and durable appends.
#include <QByteArray>
#include <QString>

#include <optional>

namespace keln {

class StoreFile {
public:
    // Larger files are not ours: they read as damaged.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    // Nothing when the file is missing, unreadable or too large.
    static std::optional<QByteArray> read(const QString& path);

    // Writes `target` + `suffix`, flushes it to the disk and renames it over
    // `target`, so a reader sees the old or the new content, never a mix. On
    // failure the temporary file is removed and FileSystemError thrown.
    static void replace(const QString& target, const QByteArray& content, const QString& suffix);

    // Appends and flushes to the disk; throws FileSystemError.
    static void append(const QString& path, const QByteArray& content);

    // Creates the folder and its parents; throws FileSystemError.
    static void ensureDir(const QString& dir);
};

} // namespace keln
