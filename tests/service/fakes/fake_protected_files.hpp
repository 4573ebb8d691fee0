#pragma once
#include "protected_files.hpp"

#include <map>
#include <string>

namespace keln::service::test {

// Protected files kept in memory, with a failure to hand out on demand.
class FakeProtectedFiles : public ProtectedFiles {
public:
    std::optional<ProtectedWriteError> write(const std::filesystem::path& path, std::string_view bytes) override
    {
        if (failure)
            return failure;
        files[path.filename().string()] = std::string(bytes);
        return std::nullopt;
    }

    std::optional<ProtectedWriteError> failure;
    std::map<std::string, std::string> files;
};

} // namespace keln::service::test
