#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace keln::service {

enum class ProtectedWriteError { descriptor, create, write };

// Files only the system account and administrators may read: the documents
// carry private keys.
class ProtectedFiles {
public:
    virtual ~ProtectedFiles() = default;
    virtual std::optional<ProtectedWriteError> write(const std::filesystem::path& path, std::string_view bytes) = 0;
};

} // namespace keln::service
