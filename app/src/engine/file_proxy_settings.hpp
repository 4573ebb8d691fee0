#pragma once
// A proxy setting kept in a small JSON file ({"enabled": true, "server":
// "127.0.0.1:8080"}): stands in for the system's where tests must not touch it.
#include "system_proxy/proxy_settings.hpp"

#include <QString>

#include <memory>

namespace keln {

class FileProxySettings final : public ProxySettings {
public:
    explicit FileProxySettings(QString file);

    std::optional<bool> enabled() override;
    std::optional<std::string> server() override;
    bool setEnabled(bool on) override;
    void notifyChanged() override {}

    // Writes a whole setting; for tests that play the user or another program.
    static bool write(const QString& file, bool enabled, const std::string& server);

private:
    QString _file;
};

// The file named by KELN_PROXY_SETTINGS_FILE when set, else
// ProxySettings::forThisSystem().
std::unique_ptr<ProxySettings> proxySettingsForThisProcess();

} // namespace keln
