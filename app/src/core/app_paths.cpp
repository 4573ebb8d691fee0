/*
 * Computes the per-user data folder from the environment on each call. Windows uses APPDATA.
 * Elsewhere XDG_DATA_HOME comes first, then HOME plus "/.local/share". The temporary folder is the
 * last resort.
 */
#include "core/app_paths.hpp"

#include <QDir>

namespace keln {
namespace {

const QString folderName = QStringLiteral("KELN VPN Zizaz Izad");

QString userDataRoot()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
#endif
}

} // namespace

QString AppPaths::dataDir()
{
    QString root = userDataRoot();
    // The fallback keeps the result from becoming a path relative to the working directory.
    if (root.isEmpty())
        root = QDir::tempPath();
    // cleanPath removes doubled separators, for instance when XDG_DATA_HOME ends in "/".
    return QDir::cleanPath(root + QLatin1Char('/') + folderName);
}

QString AppPaths::data(const QString& name)
{
    return dataDir() + QLatin1Char('/') + name;
}

} // namespace keln
