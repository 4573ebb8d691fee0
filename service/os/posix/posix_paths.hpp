#pragma once
#include "../../src/data_folder.hpp"

#include <filesystem>

namespace keln::service::posix {

// The folder of the running executable.
std::filesystem::path programDirectory();
// The data folder: /var/lib/kelnvpn, or in console mode KELN_SERVICE_DATA_DIR when set.
std::filesystem::path dataDirectory(bool console);

// Created owner-only (0700) when missing; a symbolic link in its place is
// not a folder to write into.
class PosixDataFolder : public DataFolder {
public:
    explicit PosixDataFolder(std::filesystem::path dir) : _dir(std::move(dir)) {}
    bool prepare() override;

private:
    std::filesystem::path _dir;
};

inline constexpr const char* defaultEndpoint = "/run/kelnvpn/KelnVpnService.sock";

} // namespace keln::service::posix
