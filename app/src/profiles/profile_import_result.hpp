#pragma once
#include "profiles/tunnel_profile.hpp"

#include <cstddef>
#include <vector>

namespace keln {

// A batch of links turned into profiles, in input order; `skipped` counts the
// lines that did not become one.
struct ProfileImportResult {
    std::vector<TunnelProfile> profiles;
    std::size_t skipped = 0;
};

} // namespace keln
