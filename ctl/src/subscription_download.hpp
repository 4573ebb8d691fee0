#pragma once
#include <string>

namespace keln::ctl {

// The body at `url`, fetched with every check the application applies;
// `caFile` adds a trusted CA when not empty. Throws ConfigParseException or
// InputError.
std::string downloadSubscription(const std::string& url, const std::string& caFile);

} // namespace keln::ctl
