/*
 * Helps with freedesktop.org entry files: it finds the user's XDG folders from the environment,
 * quotes the program path for an Exec line, and writes an entry file so that readers see either
 * the old content or the whole new content.
 */
#include "desktop_entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace keln::desktop_entry {

std::optional<std::filesystem::path> userFolder(const char* variable, const char* homeFallback)
{
    const char* value = std::getenv(variable);
    // Only absolute values count; a relative one falls through to HOME.
    if (value && value[0] == '/')
        return std::filesystem::path(value);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / homeFallback;
    return std::nullopt;
}

std::string execProgram(const std::filesystem::path& program)
{
    // Inside quotes the Exec rules escape " ` $ \ with a backslash; the value
    // rules then escape every backslash once more.
    std::string out = "\"";
    for (char c : program.string()) {
        switch (c) {
        // Example: /opt/a$b is written "/opt/a\\$b", the Exec escape \$ with its backslash doubled
        // by the value rules.
        case '"': case '`': case '$': out += "\\\\"; out += c; break;
        case '\\': out += "\\\\\\\\"; break;
        case '%': out += "%%"; break;
        // A line break would end the entry's line, so it becomes a space.
        case '\n': case '\r': out += ' '; break;
        default: out += c;
        }
    }
    return out + "\"";
}

bool write(const std::filesystem::path& file, const std::string& content)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    const std::filesystem::path temporary = file.string() + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        done += std::size_t(n);
    }
    // Synced before the rename so a crash cannot leave the final name holding partly written data.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace keln::desktop_entry
