/*
 * Builds runtime file paths by joining text with the platform separator. Rule paths sit in the
 * override folder when one is given, otherwise in exeDir/runtime/rules; ruleExists checks such a
 * path on disk.
 */
#include "documents/runtime_paths.hpp"

#include <filesystem>
#include <system_error>

namespace keln {
namespace {

std::string join(std::string_view folder, std::string_view name)
{
    // One separator is added with no normalising: "/opt/app" and "runtime" give "/opt/app/runtime"
    // on a non-Windows build.
    std::string out(folder);
    out += RuntimePaths::separator;
    out += name;
    return out;
}

} // namespace

RuntimePaths::RuntimePaths(std::string exeDir, std::optional<std::string> rulesDirOverride)
    : _exeDir(std::move(exeDir))
    , _rulesDirOverride(std::move(rulesDirOverride))
{
}

std::string RuntimePaths::runtimeDir() const
{
    return join(_exeDir, "runtime");
}

std::string RuntimePaths::rulesDir() const
{
    // The override is used as given, not joined with runtimeDir.
    return _rulesDirOverride ? *_rulesDirOverride : join(runtimeDir(), "rules");
}

std::string RuntimePaths::rule(std::string_view fileName) const
{
    return join(rulesDir(), fileName);
}

bool RuntimePaths::ruleExists(std::string_view fileName) const
{
    const std::string path = rule(fileName);
    std::error_code error;
    // Passing the bytes as a u8string makes the filesystem read them as UTF-8 rather than the
    // native narrow encoding; the error_code overload turns any failure into false.
    return std::filesystem::is_regular_file(
        std::filesystem::path(std::u8string(path.begin(), path.end())), error);
}

std::string RuntimePaths::xrayEngine() const
{
    return join(_exeDir, xrayProgram);
}

} // namespace keln
