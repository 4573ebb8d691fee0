/*
 * Opens an address with the system only after strict parsing and a scheme check, using Qt's
 * desktop services in a GUI process and the system handler otherwise.
 */
#include "shell/system_actions.hpp"

#include "shell/system_handler.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace keln {

bool SystemActions::openUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    const bool web = scheme == QLatin1String("https") && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!web && !mail)
        return false;
    // The command-line client has no GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return openWithSystemHandler(url.toString(QUrl::FullyEncoded).toStdString());
    return QDesktopServices::openUrl(url);
}

} // namespace keln
