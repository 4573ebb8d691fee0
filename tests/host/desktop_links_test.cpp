/*
 * Tests the link handling of DesktopLinks with XDG_DATA_HOME and XDG_CONFIG_HOME pointed into a
 * fresh temporary folder, which SetUp sets and TearDown clears again. linkFrom is checked as a
 * pure function over argument lists, while take, _post and claim share one inbox file that take
 * empties on reading. registerScheme is checked by reading back the desktop entry it writes under
 * the temporary data folder.
 */
#include "core/app_paths.hpp"
#include "gui_app.hpp"
#include "shell/desktop_links.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keln {
namespace {

class DesktopLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called for its side effect: the application object must exist before paths that depend
        // on it, such as applicationFilePath in the registration test, are read.
        guiApp();
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QTemporaryDir home;
};

TEST_F(DesktopLinksTest, LinkFromPicksTheFirstLinkTrimmedWithItsCase)
{
    const QString longLink = QStringLiteral("kelnvpn://") + QString(2039, QLatin1Char('a'));
    // Each row holds the arguments and the link expected from them, or nullopt where none
    // qualifies.
    const struct {
        QStringList arguments;
        std::optional<QString> link;
    } cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("--minimized")}, std::nullopt},
        {{QStringLiteral("--minimized"), QStringLiteral("KelnVPN://Auth?T=Ab")}, QStringLiteral("KelnVPN://Auth?T=Ab")},
        {{QStringLiteral("\uFEFF kelnvpn://x \n")}, QStringLiteral("kelnvpn://x")},
        {{QStringLiteral("https://example.org"), QStringLiteral("kelnvpn://b"), QStringLiteral("kelnvpn://c")},
         QStringLiteral("kelnvpn://b")},
        {{QStringLiteral("kelnvpn:/missing-slash")}, std::nullopt},
        {{longLink}, std::nullopt},
        {{longLink, QStringLiteral("kelnvpn://short")}, QStringLiteral("kelnvpn://short")},
        {{longLink.chopped(1)}, longLink.chopped(1)},
    };
    // The message keeps only the first 40 characters, so the 2049-character case stays readable
    // when it fails.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopLinks::linkFrom(c.arguments), c.link) << c.arguments.join(QLatin1Char(' ')).left(40).toStdString();
}

// Two posts in a row leave only the later link, and a take after that finds the inbox empty.
TEST_F(DesktopLinksTest, TakeConsumesTheInboxOnce)
{
    EXPECT_EQ(DesktopLinks::take(), std::nullopt);
    DesktopLinks::_post(QStringLiteral("kelnvpn://first"));
    DesktopLinks::_post(QStringLiteral("kelnvpn://Second"));
    // No partial file may remain once _post has returned.
    EXPECT_FALSE(QFile::exists(AppPaths::data(QStringLiteral("incoming-link.txt.part"))));
    EXPECT_EQ(DesktopLinks::take(), QStringLiteral("kelnvpn://Second"));
    EXPECT_EQ(DesktopLinks::take(), std::nullopt);
}

TEST_F(DesktopLinksTest, TakeDropsTextThatIsNoLink)
{
    // The inbox is written by hand here, so its folder may not exist yet.
    QDir().mkpath(AppPaths::dataDir());
    QFile inbox(AppPaths::data(QStringLiteral("incoming-link.txt")));
    ASSERT_TRUE(inbox.open(QIODevice::WriteOnly));
    inbox.write("  http://elsewhere\n");
    inbox.close();
    EXPECT_EQ(DesktopLinks::take(), std::nullopt);
    // exists() checks the disk again: take removes the file even when its text is not a link.
    EXPECT_FALSE(inbox.exists());
}

TEST_F(DesktopLinksTest, ClaimPostsTheLinkOfTheRunningInstanceToo)
{
    // The link given to claim still lands in the inbox, where take picks it up.
    ASSERT_TRUE(DesktopLinks::claim({QStringLiteral("kelnvpn://own")}));
    EXPECT_EQ(DesktopLinks::take(), QStringLiteral("kelnvpn://own"));
}

TEST_F(DesktopLinksTest, RegistrationWritesTheSchemeHandler)
{
    DesktopLinks::registerScheme();
    QFile entry(home.filePath(QStringLiteral("data/applications/kelnvpn.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("MimeType=x-scheme-handler/kelnvpn;")));
    // The program path is quoted, and %u is the desktop entry field code that passes the opened
    // link as one argument.
    EXPECT_TRUE(content.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                                 + QStringLiteral("\" %u")));
}

} // namespace
} // namespace keln
