/*
 * Finds golden documents by name in the embedded data and fills the @RULES@ and @XRAY@
 * placeholders with JSON-escaped values.
 */
#include "golden.hpp"

#include <documents/runtime_paths.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

std::optional<std::string_view> embeddedGoldenFile(std::string_view name);

namespace keln::testing {
namespace {

// Dumps the text as a JSON string and strips the quotes, so quotes or backslashes in a path stay
// valid inside the document.
std::string jsonStringContent(std::string_view text)
{
    const std::string quoted = nlohmann::json(std::string(text)).dump();
    return quoted.substr(1, quoted.size() - 2);
}

void replaceAll(std::string& text, std::string_view token, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains the token is not
    // replaced again.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

} // namespace

std::string golden(std::string_view fileName)
{
    const auto bytes = embeddedGoldenFile(fileName);
    if (!bytes)
        throw std::runtime_error("no golden file " + std::string(fileName));
    return std::string(*bytes);
}

std::string golden(std::string_view fileName, std::string_view rulesDir, std::string_view xrayPath)
{
    std::string text = golden(fileName);
    // The rules directory gets RuntimePaths::separator appended, so file names can follow it
    // directly in the document.
    replaceAll(text, "@RULES@", jsonStringContent(std::string(rulesDir) + RuntimePaths::separator));
    replaceAll(text, "@XRAY@", jsonStringContent(xrayPath));
    return text;
}

} // namespace keln::testing
