/*
 * Turns an optional HTTP status into the log's outcome text.
 */
#include "netcheck/health_answer.hpp"

namespace keln {

std::string HealthAnswer::outcome(std::optional<int> status)
{
    return status ? "HTTP " + std::to_string(*status) : std::string("unavailable");
}

} // namespace keln
