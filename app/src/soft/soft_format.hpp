#pragma once
#include <QString>

namespace keln {

// Text functions the screens share.
class SoftFormat {
public:
    // Byte units as formatted by the statistics, read in Russian.
    static QString softBytes(QString text);
    // The rate label: one decimal and " Мбит/с" once connected and measured,
    // else a dash.
    static QString rate(bool connected, bool measured, double mbps);
};

} // namespace keln
