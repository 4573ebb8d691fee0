#pragma once
#include "../../src/protected_files.hpp"

namespace keln::service::posix {

// Owner-only (0600) files; a file that exists already is brought back to 0600.
class PosixProtectedFiles : public ProtectedFiles {
public:
    std::optional<ProtectedWriteError> write(const std::filesystem::path& path, std::string_view bytes) override;
};

} // namespace keln::service::posix
