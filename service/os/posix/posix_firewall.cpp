/*
 * Builds the kill switch with nft. engage writes a script to the data folder that replaces the
 * table with one whose output chain drops by default, then applies it, and lift deletes the table.
 */
#include "posix_firewall.hpp"

#include "posix_captured_run.hpp"

#include <cstdlib>
#include <grp.h>
#include <string>

namespace keln::service::posix {

namespace {
constexpr const char* nft = "/usr/sbin/nft";
constexpr const char* table = "kelnvpn";
} // namespace

std::optional<gid_t> engineGroup(bool console)
{
    // The variable counts only in console mode and only when it is a whole decimal number. For
    // example, "1001" is taken, while "10x" falls through to the group lookup.
    if (const char* forced = console ? std::getenv("KELN_ENGINE_GID") : nullptr; forced && *forced) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(forced, &end, 10);
        if (end && *end == '\0')
            return gid_t(value);
    }
    if (const group* g = ::getgrnam("kelnvpn-engine"))
        return g->gr_gid;
    return std::nullopt;
}

PosixFirewall::PosixFirewall(ServicePaths paths, std::optional<gid_t> engineGroup)
    : _paths(std::move(paths)), _engineGroup(engineGroup)
{
}

std::string PosixFirewall::blockScript(std::optional<gid_t> group)
{
    // Declaring the table first makes the delete that follows succeed even on the first engage,
    // when no table exists yet.
    std::string script = "table inet " + std::string(table) + "\n"
                       + "delete table inet " + table + "\n"
                       + "table inet " + table + " {\n"
                       + "  chain output {\n"
                       + "    type filter hook output priority 0; policy drop;\n"
                       + "    oifname \"lo\" accept\n";
    // Without an engine group, only loopback traffic may leave.
    if (group)
        script += "    meta skgid " + std::to_string(*group) + " accept\n";
    script += "  }\n}\n";
    return script;
}

bool PosixFirewall::engage()
{
    // Applied as one transaction: the old table goes and the new one comes together.
    const auto script = _paths.dataFile("firewall.nft");
    const auto text = blockScript(_engineGroup);
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f)
        return false;
    // A short write or a failed close reports failure before nft is run.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written)
        return false;
    const auto run = runCaptured({nft, "-f", script.string()});
    // Success needs both that nft started and that it exited with 0.
    return run.started && run.exitCode == 0;
}

// The result is ignored, so lifting when no table exists has no effect beyond nft's failure.
void PosixFirewall::lift() { runCaptured({nft, "delete", "table", "inet", table}); }

} // namespace keln::service::posix
