#pragma once
// Where the program's runtime files live: the rule sets beside the program
// and the engine programs in the install folder. Paths are UTF-8 text joined
// with the platform's separator; nothing here touches the environment, the
// caller hands in the value of KELN_RULES_DIR.
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class RuntimePaths {
public:
    static constexpr const char* rulesDirVariable = "KELN_RULES_DIR";

#ifdef _WIN32
    static constexpr char separator = '\\';
    static constexpr const char* xrayProgram = "xray.exe";
#else
    static constexpr char separator = '/';
    static constexpr const char* xrayProgram = "xray";
#endif

    // `exeDir` is the folder of the running program, which is also the
    // install folder of the engines; `rulesDirOverride` is the value of
    // KELN_RULES_DIR when that variable exists, used unchanged.
    RuntimePaths(std::string exeDir, std::optional<std::string> rulesDirOverride);

    const std::string& exeDir() const { return _exeDir; }
    std::string runtimeDir() const;
    std::string rulesDir() const;
    std::string rule(std::string_view fileName) const;
    bool ruleExists(std::string_view fileName) const;
    // The full path of the Xray engine, so that rules can name exactly that
    // program rather than any program of the same name.
    std::string xrayEngine() const;

private:
    std::string _exeDir;
    std::optional<std::string> _rulesDirOverride;
};

} // namespace keln
