/*
 * Installs itself as an application-wide native event filter and emits changed for each appearance
 * message. dark and reducesMotion ask the system again on every call.
 */
#include "system_appearance.hpp"

#include "platform/system_appearance.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace keln::host {

SystemAppearance::SystemAppearance(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

SystemAppearance::~SystemAppearance()
{
    // The application object may already be gone at this point; the check avoids calling through a
    // null instance.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool SystemAppearance::dark() const
{
    if (const std::optional<bool> apps = appsUseDarkTheme())
        return *apps;
    // Qt of this generation reports no colour scheme.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool SystemAppearance::reducesMotion() const
{
    // True only when the setting was read and is off; an unknown setting keeps motion.
    return systemShowsAnimations() == false;
}

bool SystemAppearance::nativeEventFilter(const QByteArray&, void* message, qintptr*)
{
    if (isAppearanceChangeMessage(message))
        emit changed();
    return false;
}

} // namespace keln::host
