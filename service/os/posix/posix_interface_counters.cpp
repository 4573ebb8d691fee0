/*
 * Finds a network interface in a sysfs folder by name and reads its received and sent byte
 * counters. The counter files of the match stay open and are read again with pread from offset 0
 * on each ask. The folder is listed again only when a different name is asked for, the watcher
 * reports a link change, or the previous listing failed.
 */
#include "posix_interface_counters.hpp"

#include <algorithm>
#include <charconv>
#include <fcntl.h>

namespace keln::service::posix {

namespace {

// One small sysfs value, read afresh from the start; 0 when it cannot be read.
std::uint64_t readNumber(const OwnedFd& file)
{
    char text[32];
    const ssize_t n = ::pread(file.get(), text, sizeof text, 0);
    std::uint64_t value = 0;
    // Empty, unreadable or non-numeric files give 0; from_chars stops at the newline that sysfs
    // values end with.
    if (n <= 0 || std::from_chars(text, text + n, value).ec != std::errc{})
        return 0;
    return value;
}

OwnedFd openValue(const std::filesystem::path& file) { return OwnedFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

PosixInterfaceCounters::PosixInterfaceCounters(std::filesystem::path root, std::unique_ptr<LinkChanges> changes)
    : _root(std::move(root)), _changes(std::move(changes))
{
}

bool PosixInterfaceCounters::lookUp(std::string_view name)
{
    // Cleared first, so that neither a failed listing nor a name with no match keeps an old
    // interface.
    _found.reset();
    std::error_code ec;
    std::optional<std::pair<std::uint64_t, std::filesystem::path>> best;
    for (std::filesystem::directory_iterator it(_root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!equalIgnoringCase(it->path().filename().string(), name))
            continue;
        const auto index = readNumber(openValue(it->path() / "ifindex"));
        // Among matches differing only in case, e.g. "wg0" and "WG0", the lowest ifindex wins; an
        // ifindex that cannot be read counts as 0.
        if (!best || index < best->first)
            best.emplace(index, it->path());
    }
    // A listing error leaves _lookedUpName empty, so the next find looks again. A listing with no
    // match returns true, and the miss is kept until something changes.
    if (ec)
        return false;
    if (best)
        _found = Found{openValue(best->second / "statistics" / "rx_bytes"),
                       openValue(best->second / "statistics" / "tx_bytes")};
    return true;
}

std::optional<OctetCounters> PosixInterfaceCounters::find(std::string_view name)
{
    // Asked every time, so that no notice waits to be taken for an older change.
    const bool changed = _changes->changedSinceLastAsked();
    // _lookedUpName is cleared before lookUp, so a failed lookUp forces another lookup on the next
    // call.
    if (changed || _lookedUpName != name) {
        _lookedUpName.reset();
        if (lookUp(name))
            _lookedUpName = std::string(name);
    }
    if (!_found)
        return std::nullopt;
    return OctetCounters{readNumber(_found->received), readNumber(_found->sent)};
}

} // namespace keln::service::posix
