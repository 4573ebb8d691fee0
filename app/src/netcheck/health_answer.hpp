#pragma once
// What one connectivity-check answer says. Only the status of the response
// head counts: a captive portal answers 200 or 302 with a page of its own.
#include <optional>
#include <string>

namespace keln {

class HealthAnswer {
public:
    static constexpr int provingStatus = 204;

    // "HTTP " and the status, or "unavailable" when no head arrived.
    static std::string outcome(std::optional<int> status);

    static bool proves(std::optional<int> status) { return status == provingStatus; }
};

} // namespace keln
