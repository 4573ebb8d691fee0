#pragma once
// Single running instance and the one-slot inbox through which a later start
// (for example the browser handing back a sign-in link) passes its
// "kelnvpn://" link to the running one.
#include <QString>
#include <QStringList>

#include <optional>

namespace keln {

class DesktopLinks {
public:
    static constexpr int maxLinkLength = 2048;
    static constexpr const char* lockFileName = "instance.lock";
    static constexpr const char* inboxFileName = "incoming-link.txt";

    // True when this process is the running instance. Either way a link among
    // the arguments lands in the inbox. Throws FileSystemError when the data
    // folder or the lock cannot be used for any reason other than another
    // instance holding it.
    static bool claim(const QStringList& arguments);

    // Registers the URL scheme for the current user; never fails.
    static void registerScheme();

    // The link waiting in the inbox, consumed; nothing when there is none or
    // the file cannot be read or removed.
    static std::optional<QString> take();

    // The first argument that is a link, trimmed, letter case kept.
    static std::optional<QString> linkFrom(const QStringList& arguments);

    static void _post(const QString& link);
};

} // namespace keln
