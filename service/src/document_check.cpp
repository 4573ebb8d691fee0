#include "document_check.hpp"

#include "service_texts.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace keln::service {

namespace {

using nlohmann::json;

// The engines read their JSON with Go's decoder, which matches member names
// without regard to letter case, so every name is compared that way here.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

const json* member(const json& object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lower(it.key()) == name && !it.value().is_null())
            found = &it.value(); // the engines keep the last of repeated names
    return found;
}

bool isLoopbackAddress(std::string_view host)
{
    if (host == "::1" || lower(host) == "localhost")
        return true;
    // 127.0.0.0/8 in dotted decimal.
    int parts = 0;
    std::size_t i = 0;
    int firstValue = -1;
    while (i <= host.size()) {
        const std::size_t end = std::min(host.find('.', i), host.size());
        const std::string_view part = host.substr(i, end - i);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int value = std::stoi(std::string(part));
        if (value > 255)
            return false;
        if (parts == 0)
            firstValue = value;
        ++parts;
        i = end + 1;
    }
    return parts == 4 && firstValue == 127;
}

// A listen value is an address, possibly with a port ("127.0.0.1:17890",
// "[::1]:80").
bool isLoopbackListen(const json& value)
{
    if (!value.is_string())
        return false;
    std::string_view text = value.get_ref<const std::string&>();
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        return isLoopbackAddress(text.substr(1, close - 1));
    }
    if (std::count(text.begin(), text.end(), ':') == 1)
        text = text.substr(0, text.find(':'));
    return isLoopbackAddress(text);
}

constexpr int maxDepth = 64;

// Settings anywhere in a document that make an engine keep files or serve them.
bool hasFileKeepingMember(const json& node, int depth)
{
    if (depth > maxDepth)
        return true;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const auto name = lower(it.key());
            if (!it.value().is_null()
                && (name == "data_directory" || name == "state_directory" || name == "cache_file"
                    || name == "cache_path" || name == "acme"))
                return true;
            if (hasFileKeepingMember(it.value(), depth + 1))
                return true;
        }
    } else if (node.is_array()) {
        for (const auto& item : node)
            if (hasFileKeepingMember(item, depth + 1))
                return true;
    }
    return false;
}

// Every "listen" anywhere must be a loopback address, and so must the
// address beside every "listen_port".
bool listensOutside(const json& node, int depth)
{
    if (depth > maxDepth)
        return true;
    if (node.is_object()) {
        const json* listen = member(node, "listen");
        if (listen && !isLoopbackListen(*listen))
            return true;
        if (member(node, "listen_port") && !listen)
            return true;
        for (const auto& item : node)
            if (listensOutside(item, depth + 1))
                return true;
    } else if (node.is_array()) {
        for (const auto& item : node)
            if (listensOutside(item, depth + 1))
                return true;
    }
    return false;
}

// Listening entries (inbounds, services) need an explicit loopback address:
// without one the engines listen on every address. A TUN inbound listens on
// no socket.
bool entriesListenOutside(const json& root, std::string_view list, std::string_view typeMember)
{
    const json* entries = member(root, list);
    if (!entries)
        return false;
    if (!entries->is_array())
        return true;
    for (const auto& entry : *entries) {
        const json* type = member(entry, typeMember);
        if (type && type->is_string() && lower(type->get_ref<const std::string&>()) == "tun")
            continue;
        const json* listen = member(entry, "listen");
        if (!listen || !isLoopbackListen(*listen))
            return true;
    }
    return false;
}

bool isEmptyOrNone(const json& value)
{
    return value.is_string() && (value.get_ref<const std::string&>().empty() || lower(value.get_ref<const std::string&>()) == "none");
}

std::optional<std::string> singboxProblem(const json& root)
{
    const json* log = member(root, "log");
    if (log) {
        const json* output = member(*log, "output");
        if (output && !(output->is_string() && output->get_ref<const std::string&>().empty()))
            return std::string(texts::documentWritesFiles);
    }
    if (member(root, "experimental") || hasFileKeepingMember(root, 0))
        return std::string(texts::documentWritesFiles);
    if (entriesListenOutside(root, "inbounds", "type") || entriesListenOutside(root, "services", "type")
        || listensOutside(root, 0))
        return std::string(texts::documentListensOutside);
    return std::nullopt;
}

std::optional<std::string> xrayProblem(const json& root)
{
    if (const json* log = member(root, "log")) {
        for (const char* file : {"access", "error"}) {
            const json* target = member(*log, file);
            if (target && !isEmptyOrNone(*target))
                return std::string(texts::documentWritesFiles);
        }
    }
    if (member(root, "api") || hasFileKeepingMember(root, 0))
        return std::string(texts::documentWritesFiles);
    if (entriesListenOutside(root, "inbounds", "protocol") || listensOutside(root, 0))
        return std::string(texts::documentListensOutside);
    return std::nullopt;
}

std::optional<std::string> wireguardProblem(std::string_view text)
{
    while (!text.empty()) {
        const auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        line = line.substr(0, line.find('#'));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, eq);
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
        while (!key.empty() && isSpace(key.front()))
            key.remove_prefix(1);
        while (!key.empty() && isSpace(key.back()))
            key.remove_suffix(1);
        const auto name = lower(key);
        if (name == "preup" || name == "postup" || name == "predown" || name == "postdown")
            return std::string(texts::documentRunsScripts);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> documentProblem(DocumentKind kind, std::string_view document)
{
    if (kind == DocumentKind::wireguard)
        return wireguardProblem(document);
    const json root = json::parse(document, nullptr, false, true);
    if (root.is_discarded() || !root.is_object())
        return std::string(texts::badConfiguration);
    return kind == DocumentKind::singbox ? singboxProblem(root) : xrayProblem(root);
}

} // namespace keln::service
