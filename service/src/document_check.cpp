#include "document_check.hpp"

#include "service_texts.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace keln::service {

namespace {

using json = nlohmann::ordered_json;

constexpr int maxDepth = 64;

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

// The engines' decoders match member names without regard to case (folding
// some non-ASCII letters onto ASCII ones too) and let a repeated name
// override the earlier one. Whatever reading they choose, a document that
// could be read two ways is refused before it is judged: every name ASCII,
// no two names in one object equal ignoring case, and a bounded depth.
class UnambiguousNames : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        _objects.emplace_back();
        return enter();
    }
    bool key(string_t& name) override
    {
        if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x80; }))
            return false;
        return _objects.back().insert(lower(name)).second;
    }
    bool end_object() override
    {
        _objects.pop_back();
        --_depth;
        return true;
    }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override
    {
        --_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool enter() { return ++_depth <= maxDepth; }

    std::vector<std::set<std::string>> _objects;
    int _depth = 0;
};

// Names are unique ignoring case (checked first), so at most one matches.
const json* member(const json& object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lower(it.key()) == name && !it.value().is_null())
            return &it.value();
    return nullptr;
}

bool isLoopbackAddress(std::string_view host)
{
    if (host == "::1" || lower(host) == "localhost")
        return true;
    // 127.0.0.0/8 in plain dotted decimal. A part with a leading zero is
    // octal to some readers and invalid to others, so it is not accepted.
    int parts = 0;
    std::size_t i = 0;
    int firstValue = -1;
    while (i <= host.size()) {
        const std::size_t end = std::min(host.find('.', i), host.size());
        const std::string_view part = host.substr(i, end - i);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')
            || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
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

// Settings anywhere in a document that make an engine keep files or serve them.
bool hasFileKeepingMember(const json& node)
{
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const auto name = lower(it.key());
            if (!it.value().is_null()
                && (name == "data_directory" || name == "state_directory" || name == "cache_file"
                    || name == "cache_path" || name == "acme"))
                return true;
            if (hasFileKeepingMember(it.value()))
                return true;
        }
    } else if (node.is_array()) {
        for (const auto& item : node)
            if (hasFileKeepingMember(item))
                return true;
    }
    return false;
}

// Every "listen" anywhere must be a loopback address, and so must the
// address beside every "listen_port".
bool listensOutside(const json& node)
{
    if (node.is_object()) {
        const json* listen = member(node, "listen");
        if (listen && !isLoopbackListen(*listen))
            return true;
        if (member(node, "listen_port") && !listen)
            return true;
        for (const auto& item : node)
            if (listensOutside(item))
                return true;
    } else if (node.is_array()) {
        for (const auto& item : node)
            if (listensOutside(item))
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
    if (member(root, "experimental") || hasFileKeepingMember(root))
        return std::string(texts::documentWritesFiles);
    if (entriesListenOutside(root, "inbounds", "type") || entriesListenOutside(root, "services", "type")
        || listensOutside(root))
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
    if (member(root, "api") || hasFileKeepingMember(root))
        return std::string(texts::documentWritesFiles);
    if (entriesListenOutside(root, "inbounds", "protocol") || listensOutside(root))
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
        // The WireGuard tools also trim Unicode white space (U+00A0, U+2003,
        // U+3000, ...) around a key: every non-ASCII byte at either end is
        // cut too, so that no such space hides a hook.
        const auto isSpace = [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || static_cast<unsigned char>(c) >= 0x80;
        };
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
    UnambiguousNames names;
    if (!json::sax_parse(document, &names, json::input_format_t::json, true, true))
        return std::string(texts::badConfiguration);
    const json root = json::parse(document, nullptr, false, true);
    if (root.is_discarded() || !root.is_object())
        return std::string(texts::badConfiguration);
    return kind == DocumentKind::singbox ? singboxProblem(root) : xrayProblem(root);
}

} // namespace keln::service
