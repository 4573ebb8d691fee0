/*
 * Maps a path to its file identity, or nothing when that cannot be found.
 */
#pragma once
#include "file_identity.hpp"

#include <filesystem>
#include <optional>

namespace keln::service {

class PeerIdentity {
public:
    virtual ~PeerIdentity() = default;
    virtual std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) = 0;
};

} // namespace keln::service
