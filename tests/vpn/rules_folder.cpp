/*
 * Builds a temporary root with install and rules subfolders and fills the rules folder with the
 * named files. It hands out paths that point rules at that folder through the override, and
 * removes everything on destruction.
 */
#include "rules_folder.hpp"

#include <fstream>
#include <random>

namespace keln::testing {
namespace {

std::string utf8(const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

RulesFolder::RulesFolder(std::initializer_list<const char*> presentFiles)
{
    std::random_device random;
    // Two random draws make the folder name unlikely to collide with another test's.
    _root = std::filesystem::temp_directory_path() / ("keln-rules-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(_root / "install");
    std::filesystem::create_directories(_root / "rules");
    for (const char* file : presentFiles)
        std::ofstream(_root / "rules" / file) << "rule set";
}

RulesFolder::~RulesFolder()
{
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

RuntimePaths RulesFolder::paths() const
{
    return RuntimePaths(installDir(), rulesDir());
}

std::string RulesFolder::installDir() const
{
    return utf8(_root / "install");
}

std::string RulesFolder::rulesDir() const
{
    return utf8(_root / "rules");
}

} // namespace keln::testing
