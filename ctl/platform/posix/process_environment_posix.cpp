/*
 * POSIX versions of the process helpers. Arguments are taken as given and the program's folder
 * comes from /proc/self/exe. An unset variable gives no value, and the standard streams need no
 * preparation.
 */
#include "../process_environment.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace keln::ctl {

void prepareStandardStreams()
{
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::string executableDir()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the current working directory is returned instead.
    return error ? std::filesystem::current_path(error).string() : self.parent_path().string();
}

std::optional<std::string> environmentVariable(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

} // namespace keln::ctl
