#pragma once
// How the history page writes a finished connection; `kelnvpn-ctl history`
// prints the same lines.
#include "data/models/connection_record.hpp"

#include <QString>

namespace keln {

class HistoryLine {
public:
    // The page lists this many; the file keeps more.
    static constexpr int shown = 25;

    // The record's country, shown in bold.
    static QString title(const ConnectionRecord& record);
    // "2024-05-01 14:05 · 12 мин · 0.001 ГБ": start in local time, whole
    // minutes (a negative duration counts as 0), download plus upload.
    static QString detail(const ConnectionRecord& record);
    // Both, joined by " · ".
    static QString line(const ConnectionRecord& record);
};

} // namespace keln
