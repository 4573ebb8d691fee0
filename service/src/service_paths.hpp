#pragma once
#include <filesystem>
#include <string_view>

namespace keln::service {

// The two folders every part of the service works with: the install folder
// (engines and trusted clients live there) and the data folder.
struct ServicePaths {
    std::filesystem::path programDirectory;
    std::filesystem::path dataDirectory;

    std::filesystem::path programFile(std::string_view fileName) const { return programDirectory / fileName; }
    std::filesystem::path dataFile(std::string_view fileName) const { return dataDirectory / fileName; }
    std::filesystem::path engineLogPath() const { return dataFile("engine.log"); }

    // An engine or client program in the install folder, by its base name.
    std::filesystem::path program(std::string_view baseName) const
    {
#ifdef _WIN32
        return programDirectory / (std::string(baseName) + ".exe");
#else
        return programDirectory / baseName;
#endif
    }
};

} // namespace keln::service
