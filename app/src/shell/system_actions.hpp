#pragma once
#include <QString>

namespace keln {

// The one way the application opens web pages and mail links.
class SystemActions {
public:
    // Opens an "https" or "mailto" address with the system's handler; any
    // other address is refused with false and nothing is started.
    static bool openUrl(const QString& address);
};

} // namespace keln
