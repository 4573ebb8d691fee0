/*
 * Loads the deployment settings. fromEnvironment reads a size-bounded file named by an environment
 * variable; fromJson starts from the built-in defaults and overwrites each key the JSON object
 * names, validating it with a helper for its kind of value; current caches the result for the
 * process. Every problem surfaces as DeploymentError rather than a silent default.
 */
#include "deployment/deployment.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace keln {
namespace {

// One MiB; fromEnvironment reads one byte more so a file of exactly this size is told apart from a
// larger one.
constexpr std::size_t maxFileBytes = 1 << 20;

// A wrong type throws with the key named in the message rather than being skipped.
void readText(const nlohmann::json& value, const std::string& key, std::string& out)
{
    if (!value.is_string())
        throw DeploymentError("deployment key '" + key + "' must be a string");
    out = value.get<std::string>();
}

// Every item must be a string; the result replaces the default whole, so an empty array clears the
// list.
void readList(const nlohmann::json& value, const std::string& key, std::vector<std::string>& out)
{
    if (!value.is_array())
        throw DeploymentError("deployment key '" + key + "' must be a list of strings");
    std::vector<std::string> items;
    for (const auto& item : value) {
        if (!item.is_string())
            throw DeploymentError("deployment key '" + key + "' must be a list of strings");
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
}

// An origin the trust checks compare with: "https://" and a host with an
// optional port, nothing else.
void readOrigin(const nlohmann::json& value, const std::string& key, std::string& out)
{
    std::string text;
    readText(value, key, text);
    constexpr std::string_view scheme = "https://";
    // min() keeps substr from throwing on text shorter than the scheme; the prefix test then
    // rejects it.
    const std::string_view authority = std::string_view(text).substr(std::min(text.size(), scheme.size()));
    if (text.rfind(scheme, 0) != 0 || authority.empty() || authority.front() == ':'
        || authority.find_first_of("/?#@\\ ") != std::string_view::npos)
        throw DeploymentError("deployment key '" + key + "' must be an https origin");
    out = std::move(text);
}

// A whole https address (a path and a query may follow the host); what the
// address may carry beyond that is the opener's business.
void readHttpsAddress(const nlohmann::json& value, const std::string& key, std::string& out)
{
    std::string text;
    readText(value, key, text);
    constexpr std::string_view scheme = "https://";
    const std::string_view rest = std::string_view(text).substr(std::min(text.size(), scheme.size()));
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The byte is read as unsigned, so control bytes, spaces, DEL and every non-ASCII byte fail.
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > ' ' && c < 0x7f; });
    if (text.rfind(scheme, 0) != 0 || authority.empty() || authority.front() == ':'
        || authority.find_first_of("@\\") != std::string_view::npos || !plain)
        throw DeploymentError("deployment key '" + key + "' must be an https address");
    out = std::move(text);
}

void readCodeWord(const nlohmann::json& value, const std::string& key, std::string& out)
{
    std::string text;
    readText(value, key, text);
    // size() counts bytes, and with only a to z allowed each byte is one letter.
    if (text.size() != 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        throw DeploymentError("deployment key '" + key + "' must be one word of nine lower-case Latin letters");
    out = std::move(text);
}

} // namespace

Deployment Deployment::fromJson(std::string_view json)
{
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const auto root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        throw DeploymentError("deployment file is not a JSON object");
    Deployment d;
    // A key the file leaves out keeps its default; any key not listed here throws.
    for (const auto& [key, value] : root.items()) {
        if (key == "apiOrigin") readOrigin(value, key, d.apiOrigin);
        else if (key == "siteOrigin") readOrigin(value, key, d.siteOrigin);
        else if (key == "healthUrls") readList(value, key, d.healthUrls);
        else if (key == "publicIpUrls") readList(value, key, d.publicIpUrls);
        else if (key == "whitelistHosts") readList(value, key, d.whitelistHosts);
        else if (key == "subscriptionUserAgent") readText(value, key, d.subscriptionUserAgent);
        else if (key == "supportChatUrl") readHttpsAddress(value, key, d.supportChatUrl);
        else if (key == "supportHandle") readText(value, key, d.supportHandle);
        else if (key == "supportEmail") readText(value, key, d.supportEmail);
        else if (key == "supportCodeWord") readCodeWord(value, key, d.supportCodeWord);
        else if (key == "chainPaySiteOrigin") readText(value, key, d.chainPaySiteOrigin);
        else if (key == "plategaDomain") readText(value, key, d.plategaDomain);
        else if (key == "caCertificates") readList(value, key, d.caCertificates);
        else throw DeploymentError("unknown deployment key '" + key + "'");
    }
    return d;
}

Deployment Deployment::fromEnvironment()
{
    const char* path = std::getenv("KELN_DEPLOYMENT");
    // An unset or empty variable means the built-in defaults without touching any file.
    if (path == nullptr || *path == '\0')
        return Deployment{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DeploymentError(std::string("cannot read deployment file ") + path);
    std::string text;
    text.resize(maxFileBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    // gcount gives the bytes actually read, so the size test sees more than the limit only for an
    // oversized file.
    text.resize(std::size_t(in.gcount()));
    if (text.size() > maxFileBytes)
        throw DeploymentError(std::string("deployment file is too large: ") + path);
    return fromJson(text);
}

const Deployment& Deployment::current()
{
    // A function-local static is initialised once, thread-safely, on the first call; if
    // fromEnvironment throws, the next call tries again.
    static const Deployment instance = fromEnvironment();
    return instance;
}

} // namespace keln
