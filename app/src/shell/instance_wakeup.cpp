/*
 * A second start asks the running instance to show its window. post writes a timestamp file beside
 * the lock. The running instance watches the folder, and on each change check removes that file,
 * emitting requested only if a file was removed.
 */
#include "shell/instance_wakeup.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileSystemWatcher>

namespace keln {

InstanceWakeup::InstanceWakeup(QObject* parent)
    : QObject(parent)
    , _watcher(new QFileSystemWatcher(this))
{
    // The folder, not the file: the request arrives by a rename over it.
    _watcher->addPath(AppPaths::dataDir());
    connect(_watcher, &QFileSystemWatcher::directoryChanged, this, &InstanceWakeup::check);
}

void InstanceWakeup::post()
{
    try {
        StoreFile::ensureDir(AppPaths::dataDir());
        StoreFile::replace(AppPaths::data(QLatin1String(fileName)),
                           QByteArray::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral(".part"));
    } catch (const FileSystemError&) {
    }
}

void InstanceWakeup::check()
{
    // The removal is both the test and the consumption, so each posted file triggers at most one
    // signal.
    if (QFile::remove(AppPaths::data(QLatin1String(fileName))))
        emit requested();
}

} // namespace keln
