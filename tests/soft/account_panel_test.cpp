// The "Подписка и оплата" page over the real account session and the
// maker's API stand-in: what the model says and what the page shows in each
// state, and which buttons a busy session leaves usable.
#include "account_state_fixture.hpp"

#include "../probe/event_wait.hpp"

#include "soft/soft_account_model.hpp"
#include "state/account_state.hpp"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Links in the statically built QML plugin, so the inline component's import Keln.Soft resolves.
Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

namespace {

using namespace account_test;
using keln::testing::waitUntil;

// The deployment's site, under which the legal links are expected.
constexpr char site[] = "https://site.example";

class AccountPanel : public AccountStateTest {
protected:
    // The page goes first, while the model and session it reads still exist, and only then is the
    // session disposed.
    void TearDown() override
    {
        page.reset();
        if (state)
            state->dispose();
    }

    // The session as the root creates it, before it looked at a stored one.
    void make()
    {
        state = makeState();
        // The callback records each legal address the model opens and reports it as opened.
        model = std::make_unique<SoftAccountModel>(*state, QString::fromLatin1(site), [this](const QString& address) {
            legalOpened.push_back(address);
            return true;
        });
    }

    void start()
    {
        make();
        // Waits for restore, so tests start from a session that has already looked for a stored
        // sign-in.
        awaitFuture(state->restore());
    }

    void signIn()
    {
        start();
        AccountStateTest::signIn(*state);
    }

    // The page as the shell shows it, in a window of its own.
    void show()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The base URL places the inline text among the module's resources.
        component.setData("import Keln.Soft\nSoftAccount { width: 720; height: 2400 }",
                          QUrl(QStringLiteral("qrc:/account_page.qml")));
        // The model is passed as an initial property, so it is set before the component completes.
        // The unique_ptr owns the page, which is only visually parented to the window.
        page.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}})));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        window.resize(720, 2400);
        page->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every item the window shows or could show, the dialogs' layer included.
    std::vector<QQuickItem*> items() const
    {
        // Walks the items breadth-first. The loop runs by index because push_back can move the
        // vector's storage, which would break a range loop while children are appended.
        std::vector<QQuickItem*> all{window.contentItem()};
        for (std::size_t i = 0; i < all.size(); ++i)
            for (QQuickItem* child : all[i]->childItems())
                all.push_back(child);
        return all;
    }
    // The item of that name, a shown one before a hidden one.
    QQuickItem* item(const QString& name) const
    {
        // The first visible match wins; failing that, the first hidden one, or null when no item
        // has that name.
        QQuickItem* hidden = nullptr;
        for (QQuickItem* candidate : items()) {
            if (candidate->objectName() != name)
                continue;
            if (candidate->isVisible())
                return candidate;
            hidden = hidden != nullptr ? hidden : candidate;
        }
        return hidden;
    }
    bool shown(const QString& name) const
    {
        const QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    QString text(const QString& name) const
    {
        const QQuickItem* found = item(name);
        // An absent item reads as "(missing)", so a failed comparison shows the cause.
        return found != nullptr ? found->property("text").toString() : QStringLiteral("(missing)");
    }
    bool enabled(const QString& name) const
    {
        const QQuickItem* found = item(name);
        return found != nullptr && found->isEnabled();
    }
    // A press of the mouse where the user would press.
    static void press(QQuickItem* target)
    {
        ASSERT_TRUE(target);
        // Takes the centre in scene coordinates, then sends the window a press and a release with
        // no button held, as a user's click would.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QWindow* window = target->window();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, window->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
    }
    void click(const QString& name) { press(item(name)); }

    // The visible buttons that act on the account.
    std::vector<QQuickItem*> actionButtons() const
    {
        std::vector<QQuickItem*> buttons;
        for (QQuickItem* candidate : items()) {
            const QString name = candidate->objectName();
            // Keeps only named, visible buttons and leaves out the legal links, whose names start
            // with legal:.
            if (candidate->isVisible() && candidate->inherits("QQuickAbstractButton") && !name.startsWith("legal:")
                && !name.isEmpty())
                buttons.push_back(candidate);
        }
        return buttons;
    }

    int requestsTo(const QByteArray& path)
    {
        // Counts the requests the test server recorded for that path, to show that a cancelled
        // dialog sent nothing.
        int count = 0;
        for (const auto& request : api.server().requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    std::unique_ptr<AccountState> state;
    std::unique_ptr<SoftAccountModel> model;
    std::vector<QString> legalOpened;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last, so it would be destroyed before the window and engine even without TearDown.
    std::unique_ptr<QQuickItem> page;
};

TEST_F(AccountPanel, SignedOutOffersSignInAndTheChainMonthAtTwoDollars)
{
    start();
    show();
    EXPECT_EQ(model->title(), "KELN ID");
    EXPECT_EQ(text("accountTitle"), "KELN ID");
    EXPECT_EQ(text("signInButton"), "Войти через KELN ID");
    EXPECT_TRUE(enabled("signInButton"));
    EXPECT_EQ(text("chainPrice"), "$2 / месяц");
    EXPECT_TRUE(shown("chainOffer"));
    // Everything that needs a session or a running request stays hidden while signed out.
    for (const char* hidden : {"statusLine", "untilLine", "kelnId", "refreshButton", "cancelSignInButton", "balanceLine",
                               "payChainButton", "cardPayment", "devicesCard", "signOutButton", "messageCard",
                               "accountLoading"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(model->balanceLine().isEmpty());
    EXPECT_TRUE(model->devices().isEmpty());

    // The legal links lie under the deployment's site.
    click("legal:Тарифы");
    // The tariffs link resolves to the site plus /legal/tariffs.html and is passed to the callback
    // exactly once.
    EXPECT_EQ(legalOpened, std::vector<QString>{QStringLiteral("https://site.example/legal/tariffs.html")});
}

TEST_F(AccountPanel, AProgressRingShowsOnlyWhileTheSessionLoads)
{
    make();
    show();
    // Shown before restore finishes, since make does not wait for it.
    EXPECT_TRUE(shown("accountLoading"));
    awaitFuture(state->restore());
    EXPECT_FALSE(shown("accountLoading"));
    EXPECT_TRUE(shown("signInButton"));
}

TEST_F(AccountPanel, APendingSignInWaitsForTheBrowserAndOnlyCancelActs)
{
    // The browser never approves, so the sign-in stays pending until it is cancelled.
    browserApproves = false;
    start();
    show();
    awaitFuture(state->beginSignIn());
    ASSERT_TRUE(state->signInPending());
    EXPECT_EQ(text("signInButton"), "Ждём вход в браузере…");
    ASSERT_TRUE(shown("cancelSignInButton"));
    // While the sign-in is pending, cancel is the only action button left enabled.
    for (QQuickItem* button : actionButtons())
        EXPECT_EQ(button->isEnabled(), button->objectName() == "cancelSignInButton") << button->objectName().toStdString();

    click("cancelSignInButton");
    // The button's text reverting shows the cancel took effect.
    ASSERT_TRUE(waitUntil([&] { return text("signInButton") == "Войти через KELN ID"; }));
    EXPECT_FALSE(state->busy());
    EXPECT_TRUE(enabled("signInButton"));
    EXPECT_FALSE(shown("cancelSignInButton"));
}

TEST_F(AccountPanel, SignedInBeforeTheFirstRefreshSaysItIsChecking)
{
    // The status request is never answered while the test looks.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        // Only /api/vpn/me is held; every other path gets its usual answer.
        if (request.path != "/api/vpn/me")
            return std::nullopt;
        TestResponse held;
        held.held = true;
        return held;
    });
    start();
    show();
    awaitFuture(state->beginSignIn());
    // While the held request is outstanding, the status line says it is checking; refresh is
    // offered, but the until line and the id are not shown.
    ASSERT_TRUE(waitUntil([&] { return text("statusLine") == "Проверяем срок подписки…"; }));
    EXPECT_EQ(text("accountTitle"), "Анна");
    EXPECT_FALSE(shown("untilLine"));
    EXPECT_FALSE(shown("kelnId"));
    EXPECT_TRUE(shown("refreshButton"));
    EXPECT_FALSE(shown("signInButton"));
}

TEST_F(AccountPanel, SignedInShowsStatusBalanceDevicesAndSignOut)
{
    // Plan prices are in minor units with two decimals, so 30000 shows as 300,00 ₽ and 80000 as
    // 800,00 ₽. At 800 for 3 months against 300 a month, about 266.67 against 300, the plan is
    // about 11% off.
    api.cardCapabilities["plans"] = {
        {{"id", "card-1"}, {"months", 1}, {"amountMinor", 30000}, {"currency", "RUB"}, {"decimals", 2}},
        {{"id", "card-3"}, {"months", 3}, {"amountMinor", 80000}, {"currency", "RUB"}, {"decimals", 2}}};
    // balanceUnits 1500000000000000000 shows as 1.5, which is 18 decimals. A numeric id and name
    // come out as text, and the string "true" for current does not count as this device.
    api.status = {{"subscription", {{"active", true}, {"daysLeft", 23}, {"deviceLimit", 3},
                                            {"paidUntil", "2030-01-31T00:00:00Z"},
                                            {"balanceUnits", "1500000000000000000"}}},
                          {"devices", {{{"id", 7}, {"name", "<b>Ноутбук</b>"}, {"current", true}},
                                       {{"id", "d2"}, {"name", 42}, {"current", "true"}}}}};
    signIn();
    show();
    EXPECT_EQ(text("statusLine"), "Подписка · Активна ещё 23 дня");
    EXPECT_EQ(text("untilLine"), "До " + QString::fromStdString(state->subscription().untilLabel()));
    EXPECT_EQ(text("kelnId"), "K-42");
    EXPECT_EQ(text("balanceLine"), "Баланс VPN: 1.5 USDT");
    // Two devices are listed against a limit of 3.
    EXPECT_EQ(text("devicesTitle"), "Устройства · 2/3");
    EXPECT_EQ(text("payChainButton"), "Оплатить месяц");
    EXPECT_FALSE(shown("chainWaiting"));
    EXPECT_TRUE(shown("signOutButton"));
    // The price of the plan "Оплатить месяц" buys, not of the first plan.
    EXPECT_EQ(text("chainPrice"), "0,000002 USDT / месяц");
    EXPECT_TRUE(shown("cardPayment"));
    EXPECT_EQ(text("cardPlan:card-1"), "1 месяц · 300,00 ₽");
    EXPECT_EQ(text("cardPlan:card-3"), "3 месяца · 800,00 ₽ · −11%");

    // Names and ids in their text form; only a true "current" is this device.
    const QVariantList devices = model->devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].toMap()["id"], "7");
    EXPECT_EQ(devices[0].toMap()["name"], "<b>Ноутбук</b>");
    EXPECT_EQ(devices[0].toMap()["detail"], "Это устройство");
    EXPECT_EQ(devices[1].toMap()["name"], "42");
    EXPECT_EQ(devices[1].toMap()["detail"], "KELN VPN");
    bool nameShownPlain = false;
    // The last text item whose text is the markup decides; it must show that text as plain text,
    // not rendered.
    for (QQuickItem* candidate : items())
        if (candidate->inherits("QQuickText") && candidate->property("text") == "<b>Ноутбук</b>")
            nameShownPlain = candidate->property("textFormat").toInt() == Qt::PlainText;
    EXPECT_TRUE(nameShownPlain);
}

TEST_F(AccountPanel, ALifetimeSubscriptionHidesBothOffers)
{
    api.status = {{"subscription", {{"active", true}, {"lifetime", true}, {"deviceLimit", 5}}}};
    signIn();
    show();
    EXPECT_EQ(text("statusLine"), "Бессрочный доступ");
    EXPECT_EQ(text("untilLine"), "Без ограничения срока");
    EXPECT_FALSE(shown("chainOffer"));
    EXPECT_FALSE(shown("cardPayment"));
    // The model, not only the page, reports the card section hidden.
    EXPECT_FALSE(model->cardVisible());
    EXPECT_EQ(text("devicesTitle"), "Устройства · 2/5");
}

TEST_F(AccountPanel, BusyDisablesEveryActionAndTheRevokeDialogAsksFirst)
{
    signIn();
    show();
    // Once signed in with nothing running, every action button is enabled.
    ASSERT_FALSE(actionButtons().empty());
    for (QQuickItem* button : actionButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // "Отмена" closes the dialog and sends nothing.
    click("revokeButton:d2");
    auto* dialog = page->findChild<QObject*>(QStringLiteral("revokeDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // For another device, the text warns that the device will lose access to the servers.
    EXPECT_EQ(text("revokeText"),
              "Устройство потеряет доступ к серверам KELN VPN.");
    click("cancelRevoke");
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(requestsTo("/api/vpn/devices/revoke"), 0);

    click("revokeButton:d1");
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // For d1, the text says the user signs out on this device instead.
    EXPECT_EQ(text("revokeText"),
              "Вы выйдете из аккаунта на этом устройстве.");
    click("cancelRevoke");
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));

    // "Отозвать" sends the id; while the request runs nothing else acts.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path != "/api/vpn/devices/revoke")
            return std::nullopt;
        // The reply reports the revocation as pending and is held until release, which keeps the
        // session busy.
        TestResponse held = testReply(200, R"({"pending":true})");
        held.held = true;
        return held;
    });
    click("revokeButton:d2");
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    click("confirmRevoke");
    ASSERT_TRUE(api.server().awaitRequests(api.server().requests().size() + 1));
    ASSERT_TRUE(state->busy());
    const Json sent = Json::parse(api.server().requests().back().body.toStdString());
    // The request body carries the id of the device being revoked.
    EXPECT_EQ(sent["id"], "d2");
    for (QQuickItem* button : actionButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // The pending revocation's message shows in its own card.
    api.server().release();
    ASSERT_TRUE(waitUntil([&] { return !state->busy(); }));
    EXPECT_TRUE(shown("messageCard"));
    EXPECT_EQ(model->message(), "Доступ в кабинете закрыт. Серверы завершат отзыв после восстановления связи.");
}

TEST_F(AccountPanel, AWaitedPaymentShowsItsLineUnderItsOwnOffer)
{
    signIn();
    show();
    click("payChainButton");
    // Starting the chain payment shows its waiting line and turns the button into a way back to
    // the open payment.
    ASSERT_TRUE(waitUntil([&] { return shown("chainWaiting"); }));
    EXPECT_EQ(text("payChainButton"), "Открыть оплату");
    EXPECT_EQ(text("chainWaiting"), "Ожидаем подтверждение оплаты. Статус обновится автоматически.");
    EXPECT_FALSE(shown("cardWaiting"));
    // The last opened address is the chain checkout.
    EXPECT_TRUE(opened.back().startsWith(MakerApiStandIn::chainCheckout));

    // A card payment takes the wait over: its line moves under the card.
    click("cardPlan:card-3m");
    ASSERT_TRUE(waitUntil([&] { return shown("cardWaiting"); }));
    EXPECT_FALSE(shown("chainWaiting"));
    EXPECT_EQ(text("payChainButton"), "Оплатить месяц");
    // The card checkout address ends with the order id from the card payment.
    EXPECT_EQ(opened.back().toStdString(), std::string(MakerApiStandIn::cardCheckout) + "card-order-1");

    // Signing out ends the wait and keeps the plans already read.
    click("signOutButton");
    ASSERT_TRUE(waitUntil([&] { return shown("signInButton"); }));
    EXPECT_FALSE(shown("cardPayment"));
    EXPECT_EQ(text("chainPrice"), "0,000002 USDT / месяц");
}

} // namespace
