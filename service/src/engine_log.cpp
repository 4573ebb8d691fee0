/*
 * Reads the end of an engine log for error replies and appends the service's own timestamped lines
 * to a log. Reading looks only at the final 16 KiB, so a large log costs a bounded read.
 */
#include "engine_log.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace keln::service {

namespace {
constexpr std::uintmax_t tailWindow = 16384;
constexpr std::size_t lineBuffer = 512;
} // namespace

std::string readLogTail(const std::filesystem::path& log, std::size_t lines)
{
    std::ifstream in(log, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uintmax_t>(std::max<std::streamoff>(in.tellg(), 0));
    // Example: a 20000-byte log starts the window at byte 3616; a 500-byte log is read whole.
    const std::uintmax_t start = size > tailWindow ? size - tailWindow : 0;
    in.seekg(static_cast<std::streamoff>(start));
    std::string window(static_cast<std::size_t>(size - start), '\0');
    in.read(window.data(), static_cast<std::streamsize>(window.size()));
    // Trimmed to the bytes actually read, so a shorter read leaves no trailing zero bytes.
    window.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));

    std::vector<std::string_view> kept;
    std::string_view rest = window;
    while (true) {
        const auto lf = rest.find('\n');
        std::string_view piece = rest.substr(0, lf);
        // Trailing CR and spaces are cut so CRLF endings and blank lines do not count; the
        // window's first line may begin mid-line.
        while (!piece.empty() && (piece.back() == '\r' || piece.back() == ' '))
            piece.remove_suffix(1);
        if (!piece.empty())
            kept.push_back(piece);
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
    const std::size_t first = kept.size() > lines ? kept.size() - lines : 0;
    std::string out;
    for (std::size_t i = first; i < kept.size(); ++i) {
        if (i > first)
            out += '\n';
        out += kept[i];
    }
    return out;
}

void appendLogLine(const std::filesystem::path& log, const LocalTime& when, std::string_view message)
{
    std::ofstream out(log, std::ios::binary | std::ios::app);
    if (!out)
        return;
    char line[lineBuffer];
    // snprintf returns the untruncated length, which can exceed the buffer; hence the clamp to its
    // 511 usable bytes below.
    const int n = std::snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u KELN %.*s\r\n", when.year,
                                when.month, when.day, when.hour, when.minute, when.second,
                                static_cast<int>(message.size()), message.data());
    // A message too long for the line is cut rather than left out.
    if (n > 0)
        out.write(line, std::min<std::streamsize>(n, sizeof line - 1));
}

} // namespace keln::service
