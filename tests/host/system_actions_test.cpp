/*
 * Checks two shell actions against the desktop: which addresses SystemActions::openUrl passes on,
 * and how LaunchAtStartup::apply writes and removes an autostart entry. URL handlers for every
 * scheme in the cases route any opened address into a Catcher instead of a real program. The
 * config directory is pointed at a temporary one. As a result, neither test opens anything or
 * writes into the user's own autostart folder.
 */
#include "gui_app.hpp"
#include "shell/launch_at_startup.hpp"
#include "shell/system_actions.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace keln {
namespace {

// Receives what would go to the browser or the mail program.
class Catcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to a registered handler, in call order; cleared before each case.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(SystemActions, OpensOnlyHttpsAndMailto)
{
    guiApp();
    Catcher catcher;
    // A handler is also registered for the refused schemes, so an address that slips through shows
    // up in opened and not only in the return value.
    for (const char* scheme : {"https", "mailto", "http", "file", "javascript", "kelnvpn"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");

    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://keln.example/pay?id=1", true},
        {"mailto:support@keln.example", true},
        {"http://keln.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"kelnvpn://auth", false},
        {"https://", false},
        {"not a url at all", false},
        {"", false},
    };
    for (const auto& c : cases) {
        catcher.opened.clear();
        EXPECT_EQ(SystemActions::openUrl(QString::fromLatin1(c.address)), c.opened) << c.address;
        // Return value and handler count must agree: a refused address returns false and reaches
        // no handler, an accepted one reaches exactly one.
        EXPECT_EQ(catcher.opened.size(), c.opened ? 1 : 0) << c.address;
    }
    for (const char* scheme : {"https", "mailto", "http", "file", "javascript", "kelnvpn"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(LaunchAtStartup, WritesAndRemovesTheAutostartEntry)
{
    guiApp();
    QTemporaryDir home;
    // Redirects the config directory, so the entry lands at autostart/kelnvpn.desktop under the
    // temporary directory.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString entry = home.filePath(QStringLiteral("autostart/kelnvpn.desktop"));

    ASSERT_TRUE(LaunchAtStartup::apply(true));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The Exec line quotes the path of the running test binary and adds --minimized.
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                              + QStringLiteral("\" --minimized")));
    file.close();

    ASSERT_TRUE(LaunchAtStartup::apply(false));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(LaunchAtStartup::apply(false)); // nothing to remove is fine
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace keln

#include "system_actions_test.moc"
