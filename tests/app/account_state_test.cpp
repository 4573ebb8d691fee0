// The account session against a local HTTPS stand-in of the maker's API, with
// a browser stand-in that approves the sign-in and posts the return link to
// an inbox, a test clock and short timer periods.
#include "account_state_fixture.hpp"

using namespace keln;
using namespace keln::testing;
using namespace account_test;
using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST_F(AccountStateTest, SignsInThroughTheBrowserAndComesBackSignedIn)
{
    auto state = signedInState();
    EXPECT_EQ(state->account()->displayName(), "Анна");
    EXPECT_EQ(state->subscription().statusLabel(), "Активна ещё 23 дня");
    EXPECT_EQ(state->balanceUnits(), "1500");
    EXPECT_EQ(state->devices().size(), 2u);
    EXPECT_FALSE(state->busy());
    EXPECT_FALSE(state->signInPending());
    // A signed-out start clears any catalogue left from an earlier session.
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"none", api.catalogueUrl() + " u42"}));
    // Only the sign-in page was opened, and only once.
    ASSERT_EQ(opened.size(), 1u);

    // The start request carried the challenge, the device and its name.
    const Json start = Json::parse(api.server().requests().front().body.toStdString());
    // The fixture's host name follows a fixed prefix; NamesTheDeviceAfterTheHost covers how other
    // host names turn into this text.
    EXPECT_EQ(start["deviceName"], "Windows · desk-1");
    // 43 characters is the length of 32 bytes in unpadded base64url, the size a SHA-256 challenge
    // takes.
    EXPECT_EQ(start["challenge"].get<std::string>().size(), 43u);
    EXPECT_TRUE(MobileSession::isDeviceId(start["deviceId"].get<std::string>()));

    // The session is stored only in protected form, and the pending-flow value is gone once the
    // sign-in has ended.
    const QByteArray stored = TempDataHome::read("secure-account.json");
    EXPECT_TRUE(stored.startsWith("dpapi:"));
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("auth")));
    // Both the data folder and the XDG_CONFIG_HOME folder are read as raw bytes, so the three
    // checks below cover every file, protected or not.
    const QByteArray files = everything(home.root()) + everything(qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_FALSE(files.contains("-secret"));
    EXPECT_FALSE(files.contains(MakerApiStandIn::catalogueKey));
    EXPECT_FALSE(files.contains("poll"));

    // A restart reads the protected session.
    state.reset();
    // The restarted state is signed in right after restore, but its status comes later, so the
    // test waits on changed().
    auto restarted = makeState();
    awaitFuture(restarted->restore());
    EXPECT_TRUE(restarted->signedIn());
    EXPECT_TRUE(waitUntil(*restarted, [&] { return restarted->statusKnown(); }));

    // The same device identifier after signing out.
    awaitFuture(restarted->signOut());
    EXPECT_EQ(restarted->stage(), AccountStage::signedOut);
    // Signing out deletes the stored session and clears the catalogue, while the device identifier
    // survives, as the check on the second start request shows.
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("account")));
    EXPECT_EQ(catalogue.calls.back(), "none");
    awaitFuture(restarted->beginSignIn());
    EXPECT_TRUE(waitUntil(*restarted, [&] { return restarted->signedIn() && restarted->statusKnown(); }));
    std::vector<Json> starts;
    // Only the start requests are picked from everything the server recorded: the first from the
    // sign-in above, the second from this one.
    for (const auto& request : api.server().requests())
        if (request.path == "/api/mobile/auth/start")
            starts.push_back(Json::parse(request.body.toStdString()));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts.back()["deviceId"], start["deviceId"]);
}

// The server holds the start reply until release(), and the cancel lands in between. The late
// reply with flow "late" must therefore be dropped: no browser, no message and no pending-flow
// value.
TEST_F(AccountStateTest, ACancelWhileTheStartRequestRunsLeavesNoFlow)
{
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path != "/api/mobile/auth/start")
            return std::nullopt;
        TestResponse held;
        held.status = 200;
        held.body = R"({"authorizeUrl":"https://127.0.0.1:1/x","flowId":"late","pollToken":"p"})";
        held.held = true;
        return held;
    });
    auto state = makeState();
    awaitFuture(state->restore());
    auto begun = state->beginSignIn();
    // Waiting for the request to reach the server ensures the cancel comes after the request
    // exists, not before it is sent.
    ASSERT_TRUE(api.server().awaitRequests(1));
    awaitFuture(state->cancelSignIn());
    api.server().release();
    // begun is awaited only after the release, because the start request cannot end while it is
    // held.
    awaitFuture(begun);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(state->busy());
    EXPECT_FALSE(state->signInPending());
    EXPECT_FALSE(state->message().has_value());
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("auth")));
}

// Each address differs from the trusted origin in one part: the scheme, the host name for the same
// address, the port or the user info, or it does not parse at all.
TEST_F(AccountStateTest, AnUntrustedAuthorizationAddressCancelsTheSignIn)
{
    const std::string origin = api.origin();
    const std::string port = std::to_string(api.port());
    for (const std::string& bad : std::vector<std::string>{"http://127.0.0.1:" + port + "/signin", "https://localhost:" + port + "/signin",
                                  "https://127.0.0.1:8443/signin", "https://u@127.0.0.1:" + port + "/signin",
                                  std::string("not a url")}) {
        // The override captures bad by reference and is replaced on every turn, so each new state
        // meets only its own address.
        api.setOverride([&](const TestRequest& request) -> std::optional<TestResponse> {
            if (request.path != "/api/mobile/auth/start")
                return std::nullopt;
            TestResponse reply;
            reply.body = QByteArray::fromStdString(Json{{"authorizeUrl", bad}, {"flowId", "f"}, {"pollToken", "p"}}.dump());
            return reply;
        });
        auto state = makeState();
        awaitFuture(state->restore());
        awaitFuture(state->beginSignIn());
        // All five cases give the same message; the << bad names the failing case.
        EXPECT_EQ(state->message(), "Нет связи с сервисом. Попробуйте ещё раз.") << bad;
        EXPECT_FALSE(state->busy());
        EXPECT_FALSE(QFile::exists(SecureValues::pathOf("auth")));
    }
    // Checked after the loop: no address from any case reached the browser.
    EXPECT_TRUE(opened.empty());
}

TEST_F(AccountStateTest, ReturnLinksThatDoNotFitThePendingFlowAreIgnored)
{
    browserApproves = false;
    auto state = makeState();
    awaitFuture(state->restore());
    awaitFuture(state->beginSignIn());
    ASSERT_EQ(opened.size(), 1u);
    const QString flow = QUrlQuery(QUrl(opened.front())).queryItemValue("flow");
    // The test approves the opened page itself to get a real code for this flow.
    const QString code = QString::fromStdString(api.approve(opened.front()));
    // Each link breaks one rule: another flow, the code cut to 31 characters, one extra character,
    // another scheme, user info, another host, or a 2048-character padding field. The flow must
    // stay pending after each.
    for (const QString& link : {"kelnvpn://auth?flow=other&code=" + code, "kelnvpn://auth?flow=" + flow + "&code=" + code.left(31),
                                "kelnvpn://auth?flow=" + flow + "&code=" + code + "!", "https://auth?flow=" + flow + "&code=" + code,
                                "kelnvpn://u@auth?flow=" + flow + "&code=" + code, "kelnvpn://other?flow=" + flow + "&code=" + code,
                                "kelnvpn://auth?flow=" + flow + "&code=" + code + "&pad=" + QString(2048, 'x')}) {
        awaitFuture(state->handleReturn(link));
        EXPECT_TRUE(state->signInPending()) << link.toStdString();
        EXPECT_FALSE(state->signedIn());
    }
    // After "expires" (the test clock) even the right link is ignored.
    now += 300'001;
    awaitFuture(state->handleReturn("kelnvpn://auth?flow=" + flow + "&code=" + code));
    EXPECT_FALSE(state->signedIn());
    // Moving the clock back shows the expired link did not consume the flow: the same link now
    // signs in.
    now -= 300'001;
    awaitFuture(state->handleReturn("kelnvpn://auth?flow=" + flow + "&code=" + code));
    EXPECT_TRUE(state->signedIn());
}

TEST_F(AccountStateTest, A401SignsOutButOnlyForTheCurrentSession)
{
    auto state = signedInState();
    // The status request of this session is held; meanwhile the user signs
    // out and in again, and the old request ends in 401.
    bool hold = true;
    api.setOverride([&](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path != "/api/vpn/me" || !hold)
            return std::nullopt;
        hold = false;
        TestResponse held;
        held.status = 401;
        held.body = R"({"error":"unauthorized"})";
        held.held = true;
        return held;
    });
    const qsizetype before = api.server().requests().size();
    auto stale = state->refresh();
    // Waiting for one request more than before ensures the stale request sits at the server before
    // the sign-out starts.
    ASSERT_TRUE(api.server().awaitRequests(before + 1));
    awaitFuture(state->signOut());
    signIn(*state);
    api.server().release();
    awaitFuture(stale);
    // The old session's 401 is released only after the new sign-in, and it leaves the new session
    // and its message untouched.
    EXPECT_TRUE(state->signedIn());
    EXPECT_FALSE(state->message().has_value());

    // A 401 of the current session signs out.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        // This override answers every status request with 401 at once; the only session now is the
        // current one.
        if (request.path != "/api/vpn/me")
            return std::nullopt;
        TestResponse reply;
        reply.status = 401;
        reply.body = "{}";
        return reply;
    });
    awaitFuture(state->refresh());
    EXPECT_EQ(state->stage(), AccountStage::signedOut);
    EXPECT_EQ(state->message(), "Войдите через KELN ID заново");
    EXPECT_FALSE(QFile::exists(SecureValues::pathOf("account")));
    EXPECT_EQ(catalogue.calls.back(), "none");
}

TEST_F(AccountStateTest, ABadStatusReplyKeepsTheLastKnownState)
{
    auto state = signedInState();
    const std::string base = api.origin() + "/api/vpn/subscriptions/";
    struct Case {
        Json status;
        std::string message;
    };
    // The first three addresses each differ from a valid one in one part: a 47-character tail
    // where the others use 48, another port, and plain http. The last two cases give devices as
    // numbers and the subscription as null.
    const Case cases[] = {
        {{{"subscriptionUrl", base + std::string(47, 'a')}}, "Нет связи с сервисом. Попробуйте ещё раз."},
        {{{"subscriptionUrl", "https://127.0.0.1:8443/api/vpn/subscriptions/" + std::string(48, 'a')}},
         "Нет связи с сервисом. Попробуйте ещё раз."},
        {{{"subscriptionUrl", "http://127.0.0.1:" + std::to_string(api.port()) + "/api/vpn/subscriptions/" + std::string(48, 'a')}},
         "Нет связи с сервисом. Попробуйте ещё раз."},
        {{{"devices", {1, 2}}}, "Нет связи с сервисом. Попробуйте ещё раз."},
        {{{"subscription", nullptr}}, "Нет связи с сервисом. Попробуйте ещё раз."},
    };
    for (const auto& c : cases) {
        api.status = c.status;
        awaitFuture(state->refresh());
        EXPECT_EQ(state->message(), c.message) << c.status.dump();
        EXPECT_TRUE(state->statusKnown());
        // After each bad reply a message is set, but the earlier status stays known and the
        // subscription address stays the one from the sign-in.
        EXPECT_EQ(state->subscriptionUrl(), api.catalogueUrl());
    }
    api.status = Json::object();
    // A 201 with an empty account gives a message that differs from the bad replies above, and the
    // session survives it.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path != "/api/vpn/me")
            return std::nullopt;
        TestResponse created;
        created.status = 201;
        created.body = R"({"account":{}})";
        return created;
    });
    awaitFuture(state->refresh());
    EXPECT_EQ(state->message(), "Сервис временно недоступен");
    EXPECT_TRUE(state->signedIn());
}

TEST_F(AccountStateTest, RevokingTheCurrentDeviceSignsOut)
{
    auto state = signedInState();
    awaitFuture(state->revokeDevice("d2"));
    EXPECT_TRUE(state->signedIn());
    EXPECT_EQ(state->message(), "Доступ в кабинете закрыт. Серверы завершат отзыв после восстановления связи.");
    awaitFuture(state->revokeDevice("d1"));
    EXPECT_EQ(state->stage(), AccountStage::signedOut);
    EXPECT_FALSE(state->busy());
}

// An account given as an array makes the stored session unreadable. Restore signs out with a
// message and leaves the protected file byte for byte as it was.
TEST_F(AccountStateTest, AStoredSessionThatCannotBeReadSignsOutAndStays)
{
    SecureValues values;
    awaitFuture(values.write("account", R"({"token":"t","account":[]})"));
    const QByteArray before = TempDataHome::read("secure-account.json");
    auto state = makeState();
    awaitFuture(state->restore());
    EXPECT_EQ(state->stage(), AccountStage::signedOut);
    EXPECT_EQ(state->message(), "Не удалось открыть защищённую сессию. Сторонние подписки доступны.");
    EXPECT_EQ(TempDataHome::read("secure-account.json"), before);
}

TEST(MobileSession, MakesRandomTextsChallengesAndDeviceNames)
{
    // 43 characters for the default and 64 for 48 fit unpadded base64url, where 48 bytes give 64
    // characters. The loop checks that only the base64url alphabet appears.
    EXPECT_EQ(MobileSession::random().size(), 43u);
    EXPECT_EQ(MobileSession::random(48).size(), 64u);
    EXPECT_NE(MobileSession::random(), MobileSession::random());
    for (const char c : MobileSession::random(48))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    // The example of the PKCE specification.
    EXPECT_EQ(MobileSession::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // 16 letters are accepted, while 15 or 81 are refused. 15 letters plus '+' are also 16
    // characters, so '+' is outside the allowed set.
    EXPECT_FALSE(MobileSession::isDeviceId(std::string(15, 'a')));
    EXPECT_FALSE(MobileSession::isDeviceId(std::string(15, 'a') + "+"));
    EXPECT_TRUE(MobileSession::isDeviceId(std::string(16, 'a')));
    EXPECT_FALSE(MobileSession::isDeviceId(std::string(81, 'a')));
}

TEST_F(AccountStateTest, NamesTheDeviceAfterTheHost)
{
    auto state = makeState();
    const std::pair<QString, QString> cases[] = {
        {"my pc (home)", "Windows · mypchome"},
        {"a.b-c_d", "Windows · a.b-c_d"},
        {"", "Windows"},
        {"()", "Windows"},
    };
    // Spaces and parentheses are dropped, while dots, hyphens and underscores stay. A host with
    // nothing left gives the bare prefix with no separator.
    for (const auto& [host, name] : cases) {
        hostName = host;
        EXPECT_EQ(state->deviceName(), name);
    }
    // The whole name, prefix included, comes out at 80 characters for a 200-character host.
    hostName = QString(200, 'h');
    EXPECT_EQ(state->deviceName().size(), 80);
}

TEST_F(AccountStateTest, ABalanceBeyondSixtyFourBitsKeepsItsDigits)
{
    auto state = signedInState();
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path != "/api/vpn/me")
            return std::nullopt;
        // 25000000000000000000 exceeds 18446744073709551615, the largest unsigned 64-bit value, so
        // only keeping the digits as text preserves it.
        return testReply(200, R"({"account":{"userId":"u42","name":"Анна"},"devices":[],)"
                              R"("subscription":{"active":true,"daysLeft":3,"balanceUnits":25000000000000000000}})");
    });
    awaitFuture(state->refresh());
    EXPECT_EQ(state->balanceUnits(), "25000000000000000000");
    EXPECT_EQ(state->subscription().daysLeft, 3);
}
