#pragma once
#include "../../src/peer_identity.hpp"

#include <windows.h>

namespace keln::service::win32 {

class Win32PeerIdentity : public PeerIdentity {
public:
    std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) override;
};

// The image file of a process.
std::optional<FileIdentity> processImage(HANDLE process);

} // namespace keln::service::win32
