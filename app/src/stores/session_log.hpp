#pragma once
// The history of finished connections ("sessions.jsonl"): one JSON object per
// line, oldest first, capped at the newest records.
#include "data/models/connection_record.hpp"

#include <QList>

namespace keln {

class SessionLog {
public:
    static constexpr const char* fileName = "sessions.jsonl";
    static constexpr int maxRecords = 200;
    // Shorter connections are not worth a line in the history.
    static constexpr qint64 minimumSeconds = 4;

    // Newest first; unreadable lines are skipped, a file error gives nothing.
    static QList<ConnectionRecord> load();
    // Appends the record, then trims the file to the newest records by
    // replacing it whole. Throws FileSystemError.
    static void append(const ConnectionRecord& record);
    // A connection is recorded when it lasted more than four whole seconds.
    static bool isRecordable(qint64 wholeSeconds) { return wholeSeconds > minimumSeconds; }
};

} // namespace keln
