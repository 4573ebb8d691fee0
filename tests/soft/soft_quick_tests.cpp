#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    // The screens are compiled into the program, under the resource root.
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(soft, Setup)

#include "soft_quick_tests.moc"
