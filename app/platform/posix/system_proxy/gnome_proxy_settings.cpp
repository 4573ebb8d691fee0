/*
 * Reads and switches the GNOME proxy by running the gsettings program given at construction, one
 * separate run per read or write, each stopped after five seconds. get runs "gsettings get schema
 * key" and passes the printed value through unquote. enabled and server build on get, while
 * setEnabled runs "gsettings set" itself. No state is kept between calls beyond the program path.
 */
#include "gnome_proxy_settings.hpp"

#include "captured_process.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

constexpr std::chrono::milliseconds toolLimit{5000};

} // namespace

GnomeProxySettings::GnomeProxySettings(std::string gsettings)
    : _gsettings(std::move(gsettings))
{
}

std::string GnomeProxySettings::unquote(std::string value)
{
    // The printed value ends with a newline: "'manual'\n" trims to "'manual'" and unquotes to
    // "manual", and "uint32 8080" becomes "8080".
    value = std::string(text::trim(value));
    if (value.starts_with("uint32 "))
        value.erase(0, 7);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        value = value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string> GnomeProxySettings::get(const std::string& schema, const std::string& key)
{
    // A program that would not start or any nonzero exit gives none, so a caller cannot tell a
    // failed tool from a key it refused.
    const auto run = CapturedProcess::run(_gsettings, {"get", schema, key}, toolLimit);
    if (!run || run->exitCode != 0)
        return std::nullopt;
    return unquote(run->output);
}

std::optional<bool> GnomeProxySettings::enabled()
{
    const auto mode = get("org.gnome.system.proxy", "mode");
    if (!mode)
        return std::nullopt;
    // Every mode other than "manual", including "auto", counts as off.
    return *mode == "manual";
}

std::optional<std::string> GnomeProxySettings::server()
{
    // HTTP is tried first and an empty host falls through to SOCKS. Example: an HTTP host of ""
    // and a SOCKS host "h" with port "1080" give "socks=h:1080". A failed host read gives none, a
    // missing port reads as "0", and two empty hosts give the empty string.
    for (const auto& [schema, prefix] : {std::pair{"org.gnome.system.proxy.http", ""},
                                         std::pair{"org.gnome.system.proxy.socks", "socks="}}) {
        const auto host = get(schema, "host");
        if (!host)
            return std::nullopt;
        if (host->empty())
            continue;
        const auto port = get(schema, "port");
        return std::string(prefix) + *host + ":" + port.value_or("0");
    }
    return std::string();
}

bool GnomeProxySettings::setEnabled(bool on)
{
    const auto run = CapturedProcess::run(_gsettings, {"set", "org.gnome.system.proxy", "mode", on ? "manual" : "none"},
                                          toolLimit);
    return run && run->exitCode == 0;
}

} // namespace keln
