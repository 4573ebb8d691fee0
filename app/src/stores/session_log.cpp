/*
 * Keeps the session history as a JSON-lines file under the data directory. load parses each line
 * on its own and sorts the records newest first. append adds one line, then reads the file back
 * and, once it holds more than maxRecords lines, rewrites it with only the last ones. Counting the
 * lines read back from disk means the trim sees records written earlier by any caller.
 */
#include "stores/session_log.hpp"

#include "core/app_paths.hpp"
#include "core/store_file.hpp"
#include "keln/text.hpp"

#include <QFileInfo>

#include <algorithm>

namespace keln {
namespace {

QString logPath()
{
    return AppPaths::data(QString::fromLatin1(SessionLog::fileName));
}

QList<QByteArray> linesOf(const QByteArray& content)
{
    // Splitting on '\n' leaves one empty element after a final newline, so "a\nb\n" would give
    // three pieces; dropping that last one gives two lines.
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QList<ConnectionRecord> SessionLog::load()
{
    QList<ConnectionRecord> records;
    const auto content = StoreFile::read(logPath());
    if (!content)
        return records;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QByteArray& line : linesOf(*content)) {
        const std::string_view text = keln::text::trim(std::string_view(line.constData(), std::size_t(line.size())));
        if (text.empty())
            continue;
        // Parsing without exceptions turns a broken line into a discarded value instead of
        // throwing, so one bad line does not stop the load.
        const auto value = nlohmann::ordered_json::parse(text, nullptr, false);
        if (auto record = ConnectionRecord::fromJson(value, now))
            records.append(std::move(*record));
    }
    // Stable, so records with the same start time keep their file order.
    std::stable_sort(records.begin(), records.end(),
                     [](const ConnectionRecord& a, const ConnectionRecord& b) { return a.startedAt > b.startedAt; });
    return records;
}

void SessionLog::append(const ConnectionRecord& record)
{
    const QString path = logPath();
    const auto before = StoreFile::read(path);
    QByteArray line = QByteArray::fromStdString(record.toJsonLine()) + '\n';
    // A line cut short by a crash must not swallow the new record.
    if (before && !before->isEmpty() && !before->endsWith('\n'))
        line.prepend('\n');
    StoreFile::append(path, line);

    const auto after = StoreFile::read(path);
    if (!after)
        return;
    const QList<QByteArray> lines = linesOf(*after);
    if (lines.size() <= maxRecords)
        return;
    // With 201 lines, mid(1) keeps the last 200; the appended newline restores the
    // one-record-per-line ending that the next append checks for.
    QByteArray kept = lines.mid(lines.size() - maxRecords).join('\n');
    kept += '\n';
    StoreFile::replace(path, kept, QStringLiteral(".update"));
}

} // namespace keln
