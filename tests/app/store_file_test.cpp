/*
 * Tests StoreFile. replace writes through a temporary file named target plus the given suffix and
 * creates missing parent folders. When the write fails, replace throws FileSystemError and the old
 * content stays. read gives nothing for an absent file or one over maxBytes. append adds to the
 * end of a file.
 */
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using keln::StoreFile;

namespace {

// An open failure is not checked, so a missing file reads as empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(StoreFile, ReplacesAnExistingFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    // The nested folder does not exist yet, and the name is not ASCII.
    const QString target = dir.filePath("nested/Москва.conf");
    StoreFile::replace(target, "old", ".update");
    StoreFile::replace(target, "new", ".update");
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_FALSE(QFile::exists(target + ".update"));
    // After two replaces only the target remains in the folder.
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files), QStringList{"Москва.conf"});
}

TEST(StoreFile, AFailedReplaceKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("settings.json");
    StoreFile::replace(target, "old", ".pending");
    // The temporary name is taken by a folder, so the write cannot happen.
    QDir().mkpath(target + ".pending/x");
    EXPECT_THROW(StoreFile::replace(target, "new", ".pending"), keln::FileSystemError);
    EXPECT_EQ(contentOf(target), "old");
}

TEST(StoreFile, ReadsNothingForMissingOrOversizedFiles)
{
    QTemporaryDir dir;
    EXPECT_FALSE(StoreFile::read(dir.filePath("absent")).has_value());
    const QString big = dir.filePath("big");
    QFile file(big);
    file.open(QIODevice::WriteOnly);
    // One byte over the limit is enough for read to refuse the file.
    file.resize(StoreFile::maxBytes + 1);
    file.close();
    EXPECT_FALSE(StoreFile::read(big).has_value());
    StoreFile::append(dir.filePath("log"), "a\n");
    StoreFile::append(dir.filePath("log"), "b\n");
    // The first append creates the file and the second extends it.
    EXPECT_EQ(StoreFile::read(dir.filePath("log")), QByteArray("a\nb\n"));
}
