#pragma once
// Runs a piece of a test inside a private network namespace of a forked
// child, so that interfaces and routes never change on the machine itself.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keln::testing {

// Each command is an argument list for `ip`. Returns what `body` returned,
// or none when no private namespace can be made here (not root, no unshare).
std::optional<std::string> inPrivateNetwork(const std::vector<std::vector<std::string>>& ipCommands,
                                            const std::function<std::string()>& body);

} // namespace keln::testing
