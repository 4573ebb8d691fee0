#pragma once
// A proxy setting kept in a small JSON file ({"enabled": true, "server":
// "127.0.0.1:8080"}): stands in for the system's where tests must not touch it.
#include "proxy_settings.hpp"

#include <filesystem>

namespace keln {

class FileProxySettings final : public ProxySettings {
public:
    explicit FileProxySettings(std::filesystem::path file);

    std::optional<bool> enabled() override;
    std::optional<std::string> server() override;
    bool setEnabled(bool on) override;
    void notifyChanged() override {}

    // Writes a whole setting; for tests that play the user or another program.
    static bool write(const std::filesystem::path& file, bool enabled, const std::string& server);

private:
    std::filesystem::path _file;
};

} // namespace keln
