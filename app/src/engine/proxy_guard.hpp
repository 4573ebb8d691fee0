#pragma once
// Keeps the user's system proxy from capturing or breaking traffic while the
// tunnel is up: switches it off (remembering it in "proxy-backup.json") and
// back on afterwards, but only if the proxy still answers and nobody changed
// it in the meantime.
#include "engine/file_proxy_settings.hpp"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// What a restore did: the address switched back on, and whether it stayed
// off because it no longer answers (rather than because the user changed it).
struct ProxyRestore {
    std::optional<std::string> restored;
    bool foundDead = false;
};

struct ProxyState {
    std::optional<std::string> server; // the enabled proxy, none without one
    bool alive = true;
};

class ProxyGuard {
public:
    static constexpr const char* backupFileName = "proxy-backup.json";

    // `dataDirectory` is the application's data folder.
    explicit ProxyGuard(QString dataDirectory, std::unique_ptr<ProxySettings> settings = proxySettingsForThisProcess());
    ProxyGuard();

    std::optional<std::string> current();
    // Blocks for at most 600 ms (a local proxy's port is tried).
    ProxyState inspect();
    // The address switched off, or none when nothing changed. The backup is
    // written first: when it cannot be, the proxy is left alone.
    std::optional<std::string> suspend();
    // The address switched back on, or none. A failed switch keeps the backup
    // so that the next start tries again.
    std::optional<std::string> restore();
    ProxyRestore restoreChecked();
    bool hasPendingRestore();

    // "127.0.0.1", "localhost" or "[::1]" anywhere in the address.
    static bool _isLoopback(std::string_view address);
    // The text after the last ":", trimmed, as a port.
    static std::optional<int> _localPort(std::string_view address);

private:
    bool _alive(const std::string& address, std::chrono::milliseconds limit);
    bool _saveBackup(const std::string& address);
    std::optional<std::string> _readBackup();
    void _clearBackup();

    QString _backupFile;
    std::unique_ptr<ProxySettings> _settings;
};

} // namespace keln
