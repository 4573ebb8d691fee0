// Names from providers, users and the network reach every text component of
// the screens: they show as the characters they are, and markup in them
// (an image from an address) never makes the program fetch anything.
#include "https_test_server.hpp"
#include "test_environment.hpp"

#include "../probe/event_wait.hpp"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSslConfiguration>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

namespace {

using keln::testing::waitUntil;

// The screens' engine fetches over HTTPS with the default configuration:
// trusting the test CA lets a fetch, if one is made, reach the server.
void trustTestCa()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(test_environment::certificates().caFile());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

int requestsFor(const HttpsTestServer& server, const QByteArray& path)
{
    int count = 0;
    for (const auto& request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

TEST(UntrustedText, MarkupInANameShowsLiterallyAndFetchesNothing)
{
    trustTestCa();
    HttpsTestServer server(test_environment::certificates().serverCertificateFile(),
                           test_environment::certificates().serverKeyFile(),
                           [](const TestRequest&) { return TestResponse{404, {}, {}}; });
    const QString hostile = QStringLiteral("<b>x</b><img src=\"%1\">").arg(server.url("/x.png"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("hostile"), hostile);
    engine.rootContext()->setContextProperty(QStringLiteral("control"),
                                             QStringLiteral("<img src=\"%1\">").arg(server.url("/control.png")));
    // Every component that shows a given text, each with the hostile one; a
    // styled text last, which does fetch its image.
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Keln.Soft
        Column {
            width: 4000
            SoftText { text: hostile; wrapMode: Text.NoWrap }
            SoftHeading { title: hostile; subtitle: hostile }
            SoftMetric { width: 4000; label: hostile; value: hostile }
            SoftFilledButton { text: hostile }
            SoftTextButton { text: hostile }
            SoftChip { text: hostile }
            SoftSwitchRow { width: 4000; label: hostile; subtitle: hostile }
            Text { objectName: "control"; textFormat: Text.StyledText; text: control }
        }
    )", QUrl(QStringLiteral("qrc:/untrusted.qml")));
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(4000, 1200);
    auto* scene = qobject_cast<QQuickItem*>(created.get());
    scene->setParentItem(window.contentItem());
    window.show();

    // The styled control's fetch shows that images in text are requested.
    ASSERT_TRUE(waitUntil([&] { return requestsFor(server, "/control.png") > 0; }));
    EXPECT_EQ(requestsFor(server, "/x.png"), 0);

    int shown = 0;
    for (QQuickItem* item : scene->findChildren<QQuickItem*>()) {
        if (item->objectName() == QStringLiteral("control") || !item->inherits("QQuickText")
            || item->property("text").toString() != hostile)
            continue;
        ++shown;
        // Laid out as plain characters: as wide as the whole string in its font.
        const QFontMetricsF metrics(item->property("font").value<QFont>());
        EXPECT_GE(item->implicitWidth(), metrics.horizontalAdvance(hostile) - 1.0);
    }
    EXPECT_EQ(shown, 10);
}

} // namespace
