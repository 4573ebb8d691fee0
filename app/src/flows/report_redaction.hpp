#pragma once
// The diagnostic report as it leaves the program ("Скопировать отчёт",
// `kelnvpn-ctl redact`): no addresses, user identifiers or IP addresses.
#include <QString>

namespace keln {

class ReportRedaction {
public:
    // Replaces, in this order: addresses with a scheme, UUIDs, IPv4 and
    // then IPv6 addresses.
    static QString apply(QString report);
};

} // namespace keln
