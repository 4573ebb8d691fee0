// The real kelnvpn-ctl on the user's data folder (a temporary one): import,
// profiles, profiles remove, and the window's lock that keeps them out.
#include "sample_profiles.hpp"
#include "temp_data_home.hpp"

#include "core/app_paths.hpp"
#include "shell/desktop_links.hpp"
#include "shell/instance_lock.hpp"
#include "stores/config_store.hpp"
#include "stores/session_log.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keln;
using namespace keln::testing;

namespace {

// Exit code and UTF-8-decoded standard output and error of one run of the binary; code starts at
// -1 until a run fills it.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built binary as a child process. The input is written and the write channel closed, so
// a command that reads standard input (import with no file, or "-") sees end of input instead of
// waiting. Each run waits up to 60000 ms.
Outcome ctl(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(KELN_CTL_BINARY), args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Two vless links and a trojan line. The first test expects "2 added, 1 skipped" from this text,
// so the trojan line is the skipped one. DE-1 and NL-1, the names after '#', are the names later
// listed.
const QByteArray links = "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@de.example.net:443?security=tls&type=ws#DE-1\n"
                         "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@nl.example.net:443?security=tls&type=ws#NL-1\n"
                         "trojan://x@y:1\n";

// A fresh TempDataHome is built for each test, so each test starts from an empty store. The tests
// that check ConfigStore::load().empty() rely on this.
class CtlStore : public ::testing::Test {
protected:
    TempDataHome home;
};

// Import reports through standard output in the sheet's wording. The listing has one name per line
// in the order the test expects: DE-1, NL-1, office, Дача.
TEST_F(CtlStore, ImportPrintsTheSheetsSentenceAndProfilesListsTheStore)
{
    const Outcome imported = ctl({"import"}, links);
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, "Добавлено профилей: 2. Пропущено: 1\n");

    QTemporaryDir dir;
    const QString conf = dir.filePath("office.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(wireguardProfile));
    file.close();
    // A file import takes its name from the file's base name, so office.conf becomes "office".
    EXPECT_EQ(ctl({"import", conf}).out, "Добавлено профилей: 1\n");
    // "-" reads the profile from standard input, and --name supplies the name that a file would
    // otherwise give.
    EXPECT_EQ(ctl({"import", "--name", "Дача", "-"}, QByteArray::fromStdString(wireguardProfile)).code, 0);

    const Outcome listed = ctl({"profiles"});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "DE-1\nNL-1\noffice\nДача\n");

    EXPECT_EQ(ctl({"profiles", "remove", "NL-1"}).code, 0);
    EXPECT_EQ(ctl({"profiles"}).out, "DE-1\noffice\nДача\n");
    // Removing a name that is already gone exits 1, writes the sentence to standard error and
    // prints nothing on standard output.
    const Outcome missing = ctl({"profiles", "remove", "NL-1"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "Профиль «NL-1» не найден.\n");
    EXPECT_TRUE(missing.out.isEmpty());
}

// Rejected input exits 1 with the sheet's sentence on standard error. Malformed command lines exit
// 2.
TEST_F(CtlStore, RejectionsAreTheSheetsSentencesAndUsageErrorsExitTwo)
{
    const Outcome empty = ctl({"import"}, "  \n");
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.err, "Вставьте ссылку или выберите файл\n");
    const Outcome unsupported = ctl({"import"}, "trojan://x@y:1\n");
    EXPECT_EQ(unsupported.code, 1);
    EXPECT_EQ(unsupported.err, "Не удалось импортировать. Проверьте ссылку, формат и доступ к сети.\n");
    // Valid links padded with 2'097'152 spaces (2 × 1024 × 1024) are still refused, so the size of
    // the input alone decides the rejection.
    const Outcome tooLong = ctl({"import"}, links + QByteArray(2'097'152, ' '));
    EXPECT_EQ(tooLong.code, 1);
    EXPECT_EQ(tooLong.err, "Не удалось импортировать. Проверьте ссылку, формат и доступ к сети.\n");
    // None of the three rejected imports left a profile behind.
    EXPECT_TRUE(ConfigStore::load().empty());

    // A dangling --name, two file arguments, an unknown profiles action and remove without a name
    // each exit 2.
    EXPECT_EQ(ctl({"import", "--name"}).code, 2);
    EXPECT_EQ(ctl({"import", "a", "b"}).code, 2);
    EXPECT_EQ(ctl({"profiles", "delete", "x"}).code, 2);
    EXPECT_EQ(ctl({"profiles", "remove"}).code, 2);
}

TEST_F(CtlStore, WhileTheWindowHoldsTheLockNothingIsWritten)
{
    // The data folder must exist before the lock file can be claimed inside it.
    QDir().mkpath(AppPaths::dataDir());
    // Held by this process for the rest of its life, as the window holds it.
    ASSERT_EQ(InstanceLock::claim(AppPaths::data(DesktopLinks::lockFileName).toStdU16String()).outcome,
              InstanceLock::Outcome::acquired);
    // Both writing commands are refused with exit 1 and the same sentence while the lock is held.
    // The store stays empty, as the next check confirms.
    for (const QStringList& args : {QStringList{"import"}, QStringList{"profiles", "remove", "DE-1"}}) {
        const Outcome refused = ctl(args, links);
        EXPECT_EQ(refused.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(refused.err, "Закройте KELN VPN и повторите команду.\n");
    }
    EXPECT_TRUE(ConfigStore::load().empty());
    // Reading needs no lock.
    EXPECT_EQ(ctl({"profiles"}).code, 0);
}

// Records are appended directly through SessionLog. Durations of 600, 660 and 720 seconds print as
// 10, 11 and 12 мин, and 0.5 prints as 0.500 ГБ. The latest startedAt comes first.
TEST_F(CtlStore, HistoryPrintsThePagesLinesNewestFirst)
{
    for (int i = 0; i < 3; ++i) {
        ConnectionRecord record;
        record.country = QStringLiteral("Страна %1").arg(i);
        record.startedAt = QDateTime(QDate(2024, 5, 1 + i), QTime(10, 0));
        record.duration = 600 + i * 60;
        record.downloadGb = 0.5;
        SessionLog::append(record);
    }
    const Outcome all = ctl({"history"});
    EXPECT_EQ(all.code, 0);
    EXPECT_EQ(all.out, "Страна 2 · 2024-05-03 10:00 · 12 мин · 0.500 ГБ\n"
                       "Страна 1 · 2024-05-02 10:00 · 11 мин · 0.500 ГБ\n"
                       "Страна 0 · 2024-05-01 10:00 · 10 мин · 0.500 ГБ\n");
    EXPECT_EQ(ctl({"history", "--limit", "1"}).out, "Страна 2 · 2024-05-03 10:00 · 12 мин · 0.500 ГБ\n");
    // A limit of 0 is valid and prints nothing. A missing, non-numeric or negative limit, or a
    // bare positional argument, exits 2.
    EXPECT_EQ(ctl({"history", "--limit", "0"}).out, "");
    for (const QStringList& wrong : {QStringList{"history", "--limit"}, QStringList{"history", "--limit", "x"},
                                     QStringList{"history", "--limit", "-1"}, QStringList{"history", "5"}})
        EXPECT_EQ(ctl(wrong).code, 2) << wrong.join(' ').toStdString();
}

// The whole vless link becomes "[адрес скрыт]", and the IPv4 and IPv6 addresses become "[IP
// скрыт]". The 12:00:00 time is left as it is. An unreadable file exits 1 and two arguments exit
// 2.
TEST_F(CtlStore, RedactHidesWhatTheCopiedReportHides)
{
    const Outcome redacted = ctl({"redact"}, "12:00:00 connect vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@h:443 ok\n"
                                         "peer 203.0.113.5 and 2001:db8::1\n");
    EXPECT_EQ(redacted.code, 0);
    EXPECT_EQ(redacted.out, "12:00:00 connect [адрес скрыт] ok\npeer [IP скрыт] and [IP скрыт]\n");
    EXPECT_EQ(ctl({"redact", "/nonexistent/report.txt"}).code, 1);
    EXPECT_EQ(ctl({"redact", "a", "b"}).code, 2);
}

} // namespace

int main(int argc, char** argv)
{
    // The Qt application object is created before Google Test parses its flags and any test runs.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
