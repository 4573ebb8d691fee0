#pragma once
#include "../../src/protected_files.hpp"

namespace keln::service::win32 {

// Files created with "D:P(A;;GA;;;SY)(A;;GA;;;BA)": LocalSystem and
// Administrators only, nothing inherited from the folder. An existing file is
// replaced, never reused.
class Win32ProtectedFiles : public ProtectedFiles {
public:
    std::optional<ProtectedWriteError> write(const std::filesystem::path& path, std::string_view bytes) override;
};

} // namespace keln::service::win32
