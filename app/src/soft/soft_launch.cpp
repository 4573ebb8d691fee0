#include "soft/soft_launch.hpp"

#include "soft/soft_app_root.hpp"
#include "window_manager.hpp"

#include <QDebug>
#include <QQmlEngine>
#include <QQuickView>

namespace keln {

SoftAppRoot* launchSoftApp(host::WindowManager& window, AccountState::Parts account)
{
    auto* view = qobject_cast<QQuickView*>(window.window());
    if (!view)
        return nullptr;
    // The screens are compiled into the program under this resource root,
    // which this Qt does not search by itself.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Owned by the window manager, which outlives the scene that binds to it.
    auto* root = new SoftAppRoot(std::move(account), &window);
    view->setInitialProperties({{QStringLiteral("root"), QVariant::fromValue<QObject*>(root)}});
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Keln/Soft/SoftApp.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            qCritical().noquote() << error.toString();
        delete root;
        return nullptr;
    }
    window.markContentReady();
    root->load();
    return root;
}

} // namespace keln
