// The support button opens the chat's web entry with this client's start
// parameter; when nothing opens, the notice names the other ways to write.
#include "deployment/deployment.hpp"
#include "soft/soft_help_model.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace keln;

namespace {

// chatAddress sets exactly one start parameter, app_windows_435. It replaces an existing one,
// drops repeats (start=a and start=b both go) and appends it when there is none. Other parameters
// keep their order and their percent-encoding, and the fragment, port and path are kept.
TEST(HelpModel, TheChatAddressCarriesOneStartParameterAndKeepsTheRest)
{
    const struct {
        const char* link;
        const char* address;
    } cases[] = {
        {"https://t.me/kelnvpn_support_bot", "https://t.me/kelnvpn_support_bot?start=app_windows_435"},
        {"https://t.me/bot?start=old", "https://t.me/bot?start=app_windows_435"},
        {"https://t.me/bot?lang=ru&start=a&start=b", "https://t.me/bot?lang=ru&start=app_windows_435"},
        {"https://t.me/bot?text=a%20b%26c", "https://t.me/bot?text=a%20b%26c&start=app_windows_435"},
        {"https://t.me/bot?start=old#top", "https://t.me/bot?start=app_windows_435#top"},
        {"https://web.example:8443/k/bot", "https://web.example:8443/k/bot?start=app_windows_435"},
    };
    // The input link is streamed into the failure message to tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(SoftHelpModel::chatAddress(QString::fromUtf8(c.link)).toStdString(), c.address) << c.link;
}

// The model gets the deployment's support settings and an opener callback. Its return value tells
// the model whether the address opened, and here it is switched by the opens flag.
TEST(HelpModel, OpensTheChatAndOnFailureNamesTheHandleAndTheMail)
{
    Deployment deployment;
    deployment.supportChatUrl = "https://t.me/help_bot";
    deployment.supportHandle = "@help_bot";
    deployment.supportEmail = "help@example.com";
    deployment.supportCodeWord = "moonlight";
    std::vector<QString> opened;
    bool opens = true;
    // The callback records every address it is given, so the test can check what was requested
    // without opening anything.
    SoftHelpModel model(deployment, [&](const QString& address) {
        opened.push_back(address);
        return opens;
    });
    QSignalSpy notices(&model, &SoftHelpModel::notice);
    EXPECT_EQ(model.codeWordLine(), "Кодовое слово: moonlight");

    // When the opener succeeds, the chat address carries the start parameter and no notice is
    // emitted.
    model.openSupport();
    EXPECT_EQ(opened, std::vector<QString>{"https://t.me/help_bot?start=app_windows_435"});
    EXPECT_TRUE(notices.isEmpty());

    // When the opener fails, exactly one notice follows, naming both the handle and the mail
    // address as other ways to write.
    opens = false;
    model.openSupport();
    ASSERT_EQ(notices.size(), 1);
    const QString text = notices.front().front().toString();
    EXPECT_TRUE(text.startsWith("Не удалось открыть Telegram. Напишите ")) << text.toStdString();
    EXPECT_TRUE(text.contains("@help_bot"));
    EXPECT_TRUE(text.contains("help@example.com"));
}

} // namespace
