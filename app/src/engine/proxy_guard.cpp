/*
 * Switches the system proxy off while the tunnel is up and back on later, using a JSON backup file
 * as the record of what was switched off. suspend writes the backup before disabling the proxy,
 * and removes it if disabling fails. restoreChecked reads the backup and gives up if the proxy was
 * changed in the meantime or if a loopback proxy no longer accepts a connection; otherwise it
 * re-enables the proxy and clears the backup. Liveness is probed only for loopback addresses; any
 * other proxy counts as alive.
 */
#include "engine/proxy_guard.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"
#include "netcheck/tcp_connector.hpp"

#include <keln/text.hpp>

#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>
#include <QFile>

namespace keln {
namespace {

using namespace std::chrono_literals;

// ASCII-only lowering, so the loopback match ignores case without depending on the locale.
std::string lowerCase(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string localTimeIso8601()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second: a clock reading ending in ...123 ms gives 123.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // Zero-filled so that, if localtime fails, the stamp is just the millisecond part, such as
    // ".123".
    char text[40] = {};
    // Runs on the application's one event loop, so the shared buffer of
    // std::localtime is not raced.
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local);
    char withMillis[48];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, int(millis));
    return withMillis;
}

} // namespace

ProxyGuard::ProxyGuard(QString dataDirectory, std::unique_ptr<ProxySettings> settings)
    : _backupFile(dataDirectory + QLatin1Char('/') + QLatin1String(backupFileName))
    , _settings(std::move(settings))
{
}

ProxyGuard::ProxyGuard()
    : ProxyGuard(AppPaths::dataDir())
{
}

bool ProxyGuard::_isLoopback(std::string_view address)
{
    const auto lower = lowerCase(address);
    return lower.find("127.0.0.1") != std::string::npos || lower.find("localhost") != std::string::npos
        || lower.find("[::1]") != std::string::npos;
}

// rfind makes "[::1]:8080" yield 8080 instead of stopping at the IPv6 colons. "localhost" with no
// colon, "host:abc", "host:80x" (trailing text) and "host:0" all give none.
std::optional<int> ProxyGuard::_localPort(std::string_view address)
{
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto text = text::trim(address.substr(colon + 1));
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<std::string> ProxyGuard::current()
{
    // The comparison with true also treats an unknown state (nullopt) as off.
    if (_settings->enabled() != true)
        return std::nullopt;
    auto server = _settings->server();
    if (!server || server->empty())
        return std::nullopt;
    return server;
}

bool ProxyGuard::_alive(const std::string& address, std::chrono::milliseconds limit)
{
    // Non-loopback proxies are not probed and count as alive.
    if (!_isLoopback(address))
        return true;
    const auto port = _localPort(address);
    // A loopback address without a usable port counts as dead.
    if (!port)
        return false;
    return TcpConnector::connect("127.0.0.1", std::uint16_t(*port), limit).kind == TcpConnectOutcome::Kind::connected;
}

ProxyState ProxyGuard::inspect()
{
    auto address = current();
    if (!address)
        return {};
    const bool alive = _alive(*address, 600ms);
    return {std::move(address), alive};
}

std::optional<std::string> ProxyGuard::suspend()
{
    auto address = current();
    if (!address)
        return std::nullopt;
    // Without a backup on disk a crash would lose the user's setting.
    if (!_saveBackup(*address))
        return std::nullopt;
    // If disabling fails, the backup is removed, so no restore is left pending for a proxy that
    // was never turned off.
    if (!_settings->setEnabled(false)) {
        _clearBackup();
        return std::nullopt;
    }
    _settings->notifyChanged();
    return address;
}

ProxyRestore ProxyGuard::restoreChecked()
{
    auto backup = _readBackup();
    if (!backup)
        return {};
    // An empty or unreadable current server does not count as a change, so the restore goes ahead.
    const auto now = _settings->server();
    if (now && !now->empty() && *now != *backup) {
        // Changed by the user or another program meanwhile: theirs wins.
        _clearBackup();
        return {};
    }
    if (!_alive(*backup, 700ms)) {
        // Switching a dead local proxy back on would leave the browser offline.
        _clearBackup();
        _settings->notifyChanged();
        return {std::nullopt, true};
    }
    // If re-enabling fails, the backup stays on disk, so hasPendingRestore remains true.
    if (!_settings->setEnabled(true))
        return {};
    _clearBackup();
    _settings->notifyChanged();
    return {std::move(backup), false};
}

std::optional<std::string> ProxyGuard::restore() { return restoreChecked().restored; }

bool ProxyGuard::hasPendingRestore()
{
    return _readBackup().has_value();
}

bool ProxyGuard::_saveBackup(const std::string& address)
{
    nlohmann::ordered_json json;
    json["server"] = address;
    json["at"] = localTimeIso8601();
    try {
        // A FileSystemError means there is no backup, which makes suspend leave the proxy
        // untouched.
        StoreFile::replace(_backupFile, QByteArray::fromStdString(json.dump(2) + "\n"), QStringLiteral(".update"));
        return true;
    } catch (const FileSystemError&) {
        return false;
    }
}

std::optional<std::string> ProxyGuard::_readBackup()
{
    const auto text = StoreFile::read(_backupFile);
    if (!text)
        return std::nullopt;
    // Parsed without exceptions: malformed JSON yields a discarded value, so a damaged backup
    // reads as no backup instead of throwing.
    const auto json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("server") || !json["server"].is_string())
        return std::nullopt;
    return json["server"].get<std::string>();
}

void ProxyGuard::_clearBackup()
{
    // A failure to remove the file is ignored; a leftover file would be read as a pending restore
    // next time.
    QFile::remove(_backupFile);
}

} // namespace keln
