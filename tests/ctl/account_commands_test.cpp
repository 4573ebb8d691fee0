// The real kelnvpn-ctl: secure check, update-check, the account and billing
// commands against a local HTTPS stand-in of the maker's site and API, with
// the test CA through the deployment.
#include "https_test_server.hpp"
#include "maker_api_stand_in.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include "account/secure_values.hpp"
#include "core/app_paths.hpp"
#include "shell/desktop_links.hpp"
#include "shell/instance_lock.hpp"
#include "await_future.hpp"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace keln;
using namespace keln::testing;

namespace {

// Result of one run of the program: the exit code and both output streams as text.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class CtlAccount : public ::testing::Test {
protected:
    // The static QTemporaryDir lives until the process exits. Every test in the suite, and each
    // program it starts, therefore shares one XDG config folder, so a secure value written in this
    // process can be read by the child.
    static void SetUpTestSuite()
    {
        // The same Linux key for this process and the program it starts.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // The event loop keeps running, so the stand-in in this process answers.
    // `onLine` sees each line of standard output and may answer on input.
    Outcome ctl(const QStringList& args, quint16 sitePort = 9,
                std::function<void(const QByteArray&, QProcess&)> onLine = {})
    {
        QFile file(_dir.filePath("deployment.json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Checkout pages are printed, never fetched: any host will do.
        file.write(QStringLiteral(R"({"siteOrigin":"https://127.0.0.1:%1","apiOrigin":"https://127.0.0.1:%1",)"
                                  R"("chainPaySiteOrigin":"https://chain.pay.test","plategaDomain":"platega.test",)"
                                  R"("caCertificates":["%2"]})")
                       .arg(sitePort)
                       .arg(test_environment::certificates().caFile())
                       .toUtf8());
        file.close();
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        // Only the child's environment gets KELN_DEPLOYMENT; this process's own environment is
        // left unchanged.
        environment.insert("KELN_DEPLOYMENT", file.fileName());
        // Qt's OpenSSL backend leaves a few allocations behind at exit, which
        // would otherwise turn every sanitizer build's exit code into 1.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(environment);
        // The loop quits on finished; until then any output lines are handled inside it, while
        // in-process servers go on answering.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        std::string out;
        if (onLine) {
            // Only complete lines reach onLine. A final line without a newline is picked up by
            // readAllStandardOutput after the loop and lands in out without being seen by the
            // handler.
            QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
                while (process.canReadLine()) {
                    const QByteArray line = process.readLine();
                    out += line.toStdString();
                    onLine(line.trimmed(), process);
                }
            });
        }
        process.start(QStringLiteral(KELN_CTL_BINARY), args);
        // Without a handler, standard input is closed at once, so a command that reads input gets
        // end of file instead of waiting.
        if (!onLine)
            process.closeWriteChannel();
        loop.exec();
        out += process.readAllStandardOutput().toStdString();
        return {process.exitCode(), out, process.readAllStandardError().toStdString()};
    }

    // Signs in through the real program, the link on its standard input.
    void signIn(MakerApiStandIn& api)
    {
        // std::exchange answers only the first line; later lines, such as the account name, pass
        // through untouched.
        bool answered = false;
        const Outcome outcome
            = ctl({"account", "sign-in", "--no-browser"}, api.port(), [&](const QByteArray& line, QProcess& process) {
                  if (std::exchange(answered, true))
                      return;
                  const QString url = QString::fromUtf8(line);
                  const std::string code = api.approve(url);
                  const QString flow = QUrlQuery(QUrl(url)).queryItemValue("flow");
                  process.write(("kelnvpn://auth?flow=" + flow + "&code=" + QString::fromStdString(code) + "\n").toUtf8());
              });
        // An ASSERT in a void helper only leaves signIn; the failure is recorded but the calling
        // test goes on.
        ASSERT_EQ(outcome.code, 0) << outcome.err;
    }

    // home stays alive for the whole test, and _dir holds the deployment file that ctl writes.
    TempDataHome home;
    QTemporaryDir _dir;
};

} // namespace

TEST_F(CtlAccount, SecureCheckNamesTheStateOfEveryValueButNeverItsContent)
{
    // With nothing stored, each of the five names reads missing, in the order the command prints
    // them.
    EXPECT_EQ(ctl({"secure", "check"}).out,
              "account: missing\nauth: missing\ndevice: missing\norder: missing\ncard_order: missing\n");
    SecureValues values;
    awaitFuture(values.write("device", "device-secret-0123456789"));
    // A value with the right prefix whose body cannot be unprotected is reported as unreadable
    // rather than missing.
    TempDataHome::write("secure-auth.json", "dpapi:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const Outcome checked = ctl({"secure", "check"});
    EXPECT_EQ(checked.code, 0);
    EXPECT_EQ(checked.out, "account: missing\nauth: unreadable\ndevice: ok\norder: missing\ncard_order: missing\n");
    // The secret written for device must not appear anywhere in the output.
    EXPECT_EQ(checked.out.find("device-secret"), std::string::npos);
    // An unknown subcommand exits with 2, the usage code.
    EXPECT_EQ(ctl({"secure", "show"}).code, 2);
}

TEST_F(CtlAccount, UpdateCheckPrintsTheManifestOrTheSentence)
{
    quint16 port = 0;
    QByteArray manifest;
    int status = 200;
    // The handler captures status and manifest by reference, so later cases change the reply
    // without a new server.
    auto server = test_environment::trustedServer([&](const TestRequest&) { return testReply(status, manifest); });
    port = server.port();
    const std::string digest(64, 'c');
    manifest = QStringLiteral(R"({"version":"3.2.0","build":436,"url":"https://127.0.0.1:%1/s.exe","sha256":"%2"})")
                   .arg(port)
                   .arg(QString::fromStdString(digest))
                   .toUtf8();
    const Outcome available = ctl({"update-check"}, port);
    EXPECT_EQ(available.code, 0) << available.err;
    // Only stage, version, build and sha256 are printed; the url is not.
    EXPECT_EQ(available.out, "stage: available\nversion: 3.2.0\nbuild: 436\nsha256: " + digest + "\n");

    status = 404;
    const Outcome missing = ctl({"update-check"}, port);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "Ошибка загрузки: сервер ответил 404\n");
    EXPECT_EQ(missing.out, "");

    // --silent prints the idle stage, leaves stderr empty and still exits with 1.
    const Outcome silent = ctl({"update-check", "--silent"}, port);
    EXPECT_EQ(silent.code, 1);
    EXPECT_EQ(silent.out, "stage: idle\n");
    EXPECT_EQ(silent.err, "");

    // An unknown option is a usage error.
    EXPECT_EQ(ctl({"update-check", "--now"}, port).code, 2);
}

TEST_F(CtlAccount, UpdateCheckNeverHangsOnADrippingOrOversizedReply)
{
    // Small enough for the cap, slow enough to outlast the 30 s limit.
    TestResponse dripping = testReply(200, QByteArray(3'000, ' '));
    // 3,000 bytes in 10-byte pieces every 150 ms makes 300 pieces, about 45 s.
    dripping.dripInterval = std::chrono::milliseconds(150);
    dripping.dripBytes = 10;
    // The 70,000-byte reply is refused by its size as a damaged manifest rather than by the time
    // limit.
    for (const auto& [response, sentence] :
         {std::pair{testReply(200, QByteArray(70'000, ' ')), "Ошибка обновления: манифест повреждён\n"},
          std::pair{dripping, "Не удалось проверить обновления: превышено время ожидания\n"}}) {
        // A fresh server for each case; the handler returns a copy of the captured response.
        auto server = test_environment::trustedServer([&](const TestRequest&) { return response; });
        const Outcome outcome = ctl({"update-check"}, server.port());
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.err, sentence);
    }
}

TEST_F(CtlAccount, SignsInWithTheLinkOnStandardInputAndShowsTheStoredAccount)
{
    MakerApiStandIn api;
    bool answered = false;
    const Outcome signedIn = ctl({"account", "sign-in", "--no-browser"}, api.port(), [&](const QByteArray& line, QProcess& process) {
        if (answered)
            return;
        answered = true;
        // The first line is the authorization address alone.
        const QString url = QString::fromUtf8(line);
        EXPECT_TRUE(url.startsWith(QString::fromStdString(api.origin()) + "/signin?flow="));
        const std::string code = api.approve(url);
        const QString flow = QUrlQuery(QUrl(url)).queryItemValue("flow");
        process.write(("kelnvpn://auth?flow=" + flow + "&code=" + QString::fromStdString(code) + "\n").toUtf8());
    });
    EXPECT_EQ(signedIn.code, 0) << signedIn.err;
    EXPECT_TRUE(signedIn.out.ends_with("\nАнна\n")) << signedIn.out;
    const QByteArray stored = TempDataHome::read("secure-account.json");
    EXPECT_TRUE(stored.startsWith("dpapi:"));
    EXPECT_FALSE(stored.contains("-secret"));

    const Outcome status = ctl({"account", "status"}, api.port());
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, "stage: signedIn\nname: Анна\nkelnId: K-42\nstatus: Активна ещё 23 дня\nuntil: —\n"
                          "devices: 2/3\ncatalogue: present\n");
    EXPECT_EQ(status.out.find("-secret"), std::string::npos);
    EXPECT_EQ(status.out.find(MakerApiStandIn::catalogueKey), std::string::npos);

    const Outcome devices = ctl({"account", "devices"}, api.port());
    // One tab-separated line per device; current marks this device.
    EXPECT_EQ(devices.out, "d1\tWindows · this\tcurrent\nd2\tPhone\n");

    EXPECT_EQ(ctl({"account", "sign-out"}, api.port()).code, 0);
    // After sign-out, status prints only the signed-out stage; revoke is not a command and exits
    // with 2.
    EXPECT_EQ(ctl({"account", "status"}, api.port()).out, "stage: signedOut\n");
    EXPECT_EQ(ctl({"account", "revoke"}, api.port()).code, 2);
}

TEST_F(CtlAccount, AccountCommandsWaitForTheWindowToClose)
{
    // The lock file lives in the data folder, which has to exist before claim.
    QDir().mkpath(AppPaths::dataDir());
    // Held by this process for the rest of its life, as the window holds it.
    ASSERT_EQ(InstanceLock::claim(AppPaths::data(DesktopLinks::lockFileName).toStdU16String()).outcome,
              InstanceLock::Outcome::acquired);
    // Both a read-only and a changing account command are refused while the lock is held.
    for (const QStringList& args : {QStringList{"account", "status"}, QStringList{"account", "sign-out"}}) {
        const Outcome refused = ctl(args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.err, "Закройте KELN VPN и повторите команду.\n");
    }
}

TEST_F(CtlAccount, BillingPlansListsBothProvidersWithExactPrices)
{
    MakerApiStandIn api;
    // An added plan of 5 minor units with 2 decimals must print as 0,05 ₽, which tests exact
    // formatting of minor units.
    api.cardCapabilities["plans"].push_back(
        {{"id", "card-kop"}, {"months", 6}, {"amountMinor", 5}, {"currency", "RUB"}, {"decimals", 2}});
    const Outcome plans = ctl({"billing", "plans"}, api.port());
    EXPECT_EQ(plans.code, 0) << plans.err;
    // The expected text fixes the comma as the decimal separator and each provider's status line
    // before its plans; chain prices show six digits after the comma.
    EXPECT_EQ(plans.out, "keln-chain: enabled\n"
                         "keln-chain\tchain-3m\t3\t0,000005 USDT\n"
                         "keln-chain\tchain-1m\t1\t0,000002 USDT\n"
                         "platega: enabled\n"
                         "platega\tcard-1m\t1\t5,00 ₽\n"
                         "platega\tcard-3m\t3\t150 ₽\n"
                         "platega\tcard-kop\t6\t0,05 ₽\n");

    // Turning card payments off and changing the chain capabilities version makes plans fail with
    // the connection sentence and code 1.
    api.cardCapabilities["enabled"] = false;
    api.chainCapabilities["version"] = 2;
    const Outcome refused = ctl({"billing", "plans"}, api.port());
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Нет связи с сервисом. Попробуйте ещё раз.\n");
    // An extra argument and an unknown provider are usage errors.
    EXPECT_EQ(ctl({"billing", "plans", "now"}, api.port()).code, 2);
    EXPECT_EQ(ctl({"billing", "pay", "bitcoin", "x"}, api.port()).code, 2);
}

TEST_F(CtlAccount, ChainPayPressedTwiceReusesTheOrderAndAPaidOrderRefreshesTheAccount)
{
    MakerApiStandIn api;
    signIn(api);
    // Created, listed, created again, then paid at the check.
    api.chainScript = {"pending", "pending", "pending", "paid"};

    // The first press: the checkout address alone on the first line, then
    // the user closes the program.
    QString checkout;
    // kill ends the program right after the checkout address is printed, so the order stays stored
    // as pending.
    ctl({"billing", "pay", "chain", "chain-1m", "--no-browser"}, api.port(),
        [&](const QByteArray& line, QProcess& process) {
            checkout = QString::fromUtf8(line);
            process.kill();
        });
    EXPECT_TRUE(checkout.startsWith(MakerApiStandIn::chainCheckout)) << checkout.toStdString();
    const Outcome orders = ctl({"billing", "orders"}, api.port());
    // The order id is the last path segment of the checkout address; the key is only reported as
    // present.
    EXPECT_EQ(orders.out, "kind: chain\naccount: yes\nid: " + checkout.section('/', -1).toStdString()
                              + "\nstatus: pending\nkey: present\n");
    EXPECT_EQ(orders.out.find(api.chainKeys.at(0)), std::string::npos);

    // The second press opens the same order; the return link makes the check
    // that finds it paid.
    QString again;
    const Outcome paid = ctl({"billing", "pay", "chain", "chain-1m", "--no-browser"}, api.port(),
                             [&](const QByteArray& line, QProcess&) {
                                 again = QString::fromUtf8(line);
                                 // Writing the payment link into the inbox file plays the part of
                                 // returning from the browser, which starts the status check.
                                 TempDataHome::write(DesktopLinks::inboxFileName, "kelnvpn://payment");
                             });
    EXPECT_EQ(paid.code, 0) << paid.err;
    EXPECT_EQ(again, checkout);
    ASSERT_EQ(api.chainKeys.size(), 2u);
    EXPECT_EQ(api.chainKeys[0], api.chainKeys[1]);
    // The account was asked again after the order was seen paid.
    const auto& requests = api.server().requests();
    // Finds the last order status request. Searching from the newest request back to it must meet
    // a /api/vpn/me call, so the account was fetched after the paid status was seen.
    const auto paidCheck = std::find_if(requests.rbegin(), requests.rend(), [](const TestRequest& r) {
        return r.path.startsWith("/api/vpn/billing/orders/");
    });
    EXPECT_TRUE(std::any_of(requests.rbegin(), paidCheck, [](const TestRequest& r) { return r.path == "/api/vpn/me"; }));
    // Once the order is paid, orders prints nothing.
    EXPECT_EQ(ctl({"billing", "orders"}, api.port()).out, "");
}

TEST_F(CtlAccount, ACardPaymentThatFailsEndsWithItsSentence)
{
    MakerApiStandIn api;
    signIn(api);
    // The card order is pending at first and failed at the next check.
    api.cardScript = {"pending", "failed"};
    const Outcome failed = ctl({"billing", "pay", "card", "card-3m", "--no-browser"}, api.port(),
                               [&](const QByteArray& line, QProcess&) {
                                   EXPECT_TRUE(line.startsWith(MakerApiStandIn::cardCheckout));
                                   TempDataHome::write(DesktopLinks::inboxFileName, "kelnvpn://payment");
                               });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, "Платёж не прошёл. Попробуйте ещё раз.\n");
    EXPECT_EQ(failed.out, std::string(MakerApiStandIn::cardCheckout) + "card-order-1\n");
}
