#pragma once
// A throw-away install folder with a rules folder holding a chosen set of
// rule-set files, removed again when the test ends.
#include <documents/runtime_paths.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace keln::testing {

class RulesFolder {
public:
    explicit RulesFolder(std::initializer_list<const char*> presentFiles = {});
    ~RulesFolder();
    RulesFolder(const RulesFolder&) = delete;
    RulesFolder& operator=(const RulesFolder&) = delete;

    // Paths with the rules folder given as KELN_RULES_DIR would give it.
    RuntimePaths paths() const;
    std::string installDir() const;
    std::string rulesDir() const;

private:
    std::filesystem::path _root;
};

} // namespace keln::testing
