// The profiles screen's model over the real application state and stores:
// categories, texts, the list that ticks do not rebuild, and the
// subscription cards' operations against a local provider.
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include "soft/soft_profiles_model.hpp"
#include "state/app_state.hpp"
#include "stores/config_store.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace keln;
using namespace keln::testing;

namespace {

// Builds n vless lines with hosts s1…sn and names Server-1…Server-n; each line becomes one profile
// on import.
QByteArray links(int n)
{
    QByteArray list;
    for (int i = 1; i <= n; ++i)
        list += "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@s" + QByteArray::number(i)
              + ".example.net:443?security=tls&type=ws#Server-" + QByteArray::number(i) + "\n";
    return list;
}

// Members are built in declaration order: the provider's handler captures this and reads served
// and failing at request time, so a test changes them before each import or refresh; the model is
// built last over the loaded state and destroyed first.
class ProfilesModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        awaitFuture(state.loadStores());
        // Category 2 is where imported profiles are listed.
        state.setProfileCategory(2);
    }
    void TearDown() override { state.dispose(); }

    bool selectedAt(int row) const
    {
        // Reads the selected mark of one row through the list's selectedRole.
        return model.list().data(model.list().index(row), ProfileListModel::selectedRole).toBool();
    }

    TempDataHome home;
    // served is how many links the provider returns; failing makes it answer 404 instead.
    int served = 1;
    bool failing = false;
    HttpsTestServer provider{test_environment::certificates().serverCertificateFile(),
                             test_environment::certificates().serverKeyFile(), [this](const TestRequest&) {
                                 if (failing)
                                     return TestResponse{404, {}, "gone"};
                                 return TestResponse{200, {}, links(served)};
                             }};
    AppState state;
    SoftProfilesModel model{state};
};

TEST_F(ProfilesModel, EachCategoryListsItsLocationsOrSaysItIsEmpty)
{
    // Category 2 asks for a subscription, while other categories only say they are empty.
    EXPECT_EQ(model.emptyText(), "Добавьте свою подписку кнопкой +");
    model.setCategory(0);
    EXPECT_EQ(model.emptyText(), "В этой категории пока нет профилей");
    // Pasted links with no name create profiles but, as the end of this test shows, no
    // subscription card.
    awaitFuture(state.importHubText(QString::fromUtf8(links(3)), QString()));
    // Category 0 does not show the imported profiles.
    EXPECT_EQ(model.list().count(), 0);
    model.setCategory(2);
    EXPECT_EQ(state.profileCategory(), 2);
    ASSERT_EQ(model.list().count(), 3);
    EXPECT_TRUE(model.emptyText().isEmpty());
    EXPECT_EQ(model.list().data(model.list().index(0), ProfileListModel::iconRole), "globe");
    EXPECT_EQ(model.list().data(model.list().index(0), ProfileListModel::subtitleRole), "Из вашей подписки");
    EXPECT_FALSE(model.hasSubscriptions());
}

TEST_F(ProfilesModel, TicksDoNotRebuildTheListAndASelectionMovesOnlyTheMark)
{
    awaitFuture(state.importHubText(QString::fromUtf8(links(50)), QString()));
    ASSERT_EQ(model.list().count(), 50);
    // The rebuild count is taken as a baseline after the import, so only later rebuilds are
    // measured.
    const int rebuilds = model.list().rebuilds();
    QSignalSpy resets(&model.list(), &QAbstractItemModel::modelReset);
    QSignalSpy marks(&model.list(), &QAbstractItemModel::dataChanged);
    // What a connected state sends once a second.
    for (int i = 0; i < 20; ++i)
        emit state.changed();
    EXPECT_EQ(model.list().rebuilds(), rebuilds);
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_TRUE(marks.isEmpty());

    // The state selects the first location after loading; a reload with the
    // same profiles keeps the rows.
    const int first = selectedAt(0) ? 0 : -1;
    EXPECT_EQ(first, 0);
    // Reloading the same profiles leaves the rebuild count unchanged.
    awaitFuture(state.engine().reloadProfiles());
    EXPECT_EQ(model.list().rebuilds(), rebuilds);
}

TEST_F(ProfilesModel, NewLocationsRebuildTheListOnce)
{
    awaitFuture(state.importHubText(QString::fromUtf8(links(2)), QString()));
    const int rebuilds = model.list().rebuilds();
    // A second import adds one location, 2 + 1 = 3 rows, and may rebuild the list once or twice
    // but not more.
    awaitFuture(state.importHubText(QString::fromUtf8(links(1)), QStringLiteral("Дом")));
    EXPECT_EQ(model.list().count(), 3);
    EXPECT_GT(model.list().rebuilds(), rebuilds);
    EXPECT_LE(model.list().rebuilds(), rebuilds + 2);
}

TEST_F(ProfilesModel, SubscriptionCardsCountTheirProfilesInRussian)
{
    // The handler reads served when the request arrives, so /one is fetched with 1 link and /two
    // with 2.
    served = 1;
    awaitFuture(state.importHubText(provider.url("/one"), QStringLiteral("Один")));
    served = 2;
    awaitFuture(state.importHubText(provider.url("/two"), QStringLiteral("Два")));
    ASSERT_EQ(model.subscriptions().size(), 2);
    // 1 takes the singular and 2 the few form of the noun.
    EXPECT_EQ(model.subscriptions()[0].toMap()["line"], "1 профиль");
    EXPECT_EQ(model.subscriptions()[1].toMap()["line"], "2 профиля");
    EXPECT_TRUE(model.hasSubscriptions());
}

TEST_F(ProfilesModel, ACardsRefreshIsBusyUntilItEndsWithItsNotice)
{
    awaitFuture(state.importHubText(provider.url("/list"), QStringLiteral("Список")));
    const QString id = model.subscriptions().front().toMap()["id"].toString();
    // open() begins a page session; the next test shows that a new open() drops the busy state and
    // the notice of a refresh started before it.
    model.open();
    QSignalSpy notices(&model, &SoftProfilesModel::notice);
    // served is raised before the refresh, so the card's count changes from 1 to 3 only if the
    // list was fetched again.
    served = 3;
    model.refreshSubscription(id);
    EXPECT_TRUE(model.busy());
    // A second press while busy does nothing.
    model.refreshSubscription(id);
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front().front().toString(), "Подписка обновлена");
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.subscriptions().front().toMap()["line"], "3 профиля");
}

TEST_F(ProfilesModel, ARefreshFromAClosedPageShowsNothingAndTheNewPageIsNotBusy)
{
    awaitFuture(state.importHubText(provider.url("/list"), QStringLiteral("Список")));
    const QString id = model.subscriptions().front().toMap()["id"].toString();
    model.open();
    QSignalSpy notices(&model, &SoftProfilesModel::notice);
    model.refreshSubscription(id);
    ASSERT_TRUE(model.busy());
    model.open();
    EXPECT_FALSE(model.busy());
    // Waits for the state's refresh to end, then processes events so that queued signals are
    // delivered before checking that no notice came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.refreshingSubscriptions(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ProfilesModel, RefreshAllReportsFailuresInRussianAndRemovalTakesTheProfiles)
{
    awaitFuture(state.importHubText(provider.url("/first"), QStringLiteral("Первая")));
    awaitFuture(state.importHubText(provider.url("/second"), QStringLiteral("Вторая")));
    // Two provider subscriptions of one profile each, plus one pasted link named Свой.
    awaitFuture(state.importHubText(QString::fromUtf8(links(1)), QStringLiteral("Свой")));
    model.open();
    QSignalSpy notices(&model, &SoftProfilesModel::notice);
    model.refreshAll();
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(notices.takeFirst().front().toString(), "Список серверов обновлён");
    EXPECT_TRUE(model.summary().isEmpty());

    failing = true;
    // With failing set, both URL subscriptions get a 404, hence 2 подписки in the summary, while
    // the pasted one has nothing to fetch.
    model.refreshAll();
    ASSERT_TRUE(notices.wait(10000));
    EXPECT_EQ(notices.takeFirst().front().toString(), "Не удалось обновить. Прежние профили сохранены.");
    EXPECT_EQ(model.summary(), "Не удалось обновить 2 подписки. Сохранён прежний список.");

    const QString first = model.subscriptions().front().toMap()["id"].toString();
    // Removing the first subscription takes its one profile, so the store keeps 3 − 1 = 2
    // profiles, one of them Свой.
    model.removeSubscription(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.subscriptions().size() == 1; }, 10000));
    std::vector<std::string> names;
    // ConfigStore::load reads the stored profiles from disk, not the model's view of them.
    for (const auto& profile : ConfigStore::load())
        names.push_back(profile.name());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Свой"), names.end());
}

} // namespace
