// The service's document check against the engines' own reading. Whatever it
// accepts must hold no member that sing-box or Xray (Go decoders: names
// matched ignoring case, with Unicode folds onto ASCII letters, every
// occurrence of a repeated name read) or a WireGuard tool (keys trimmed of
// Unicode white space) would take for a refused one.
#include "document_checks.hpp"

#include <keln/text.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using keln::service::DocumentKind;
using json = nlohmann::json;

// The letters Go's case folding maps onto ASCII ones besides the ASCII
// capitals: U+017F (long s) and U+212A (Kelvin sign); U+0130 lowers to i.
std::string engineFold(std::string_view name)
{
    // Each code point is decoded in turn. A byte that does not decode is copied unchanged and
    // skipped alone. ASCII capitals become lower case, and the three listed letters map to s, k
    // and i. Every other code point keeps its original bytes, so "Liſten" folds to "listen".
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t at = i;
        const auto cp = keln::text::decodeUtf8(name, i);
        if (!cp) {
            out += name[i++];
            continue;
        }
        if (*cp >= U'A' && *cp <= U'Z')
            out += char(*cp + 0x20);
        else if (*cp == 0x017F)
            out += 's';
        else if (*cp == 0x212A)
            out += 'k';
        else if (*cp == 0x0130)
            out += 'i';
        else
            out.append(name.substr(at, i - at));
    }
    return out;
}

bool isLoopbackHost(std::string host)
{
    // The host is taken by copy, so removing brackets here ("[::1]" becomes "::1") leaves the
    // caller's value alone.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (engineFold(host) == "localhost")
        return true;
    in_addr v4{};
    // Any IPv4 address whose top octet is 127 counts as loopback, for example 127.1.2.3.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// An address alone, or an address with a port.
bool isLoopbackListen(const std::string& value)
{
    // The whole value is tried first, so a bare "::1" matches before its colons are taken for a
    // port separator.
    if (isLoopbackHost(value))
        return true;
    const auto colon = value.rfind(':');
    return colon != std::string::npos && isLoopbackHost(value.substr(0, colon));
}

// One member or list item as the engines see it: its folded path from the
// root ("" for list items) and its value, containers as empty ones.
struct Occurrence {
    // For example, {"Inbounds":[{"Listen":1}]} gives the member the path inbounds, "", listen.
    std::vector<std::string> path;
    // Scalars are kept as read; an object or array is stored as an empty one, and its contents are
    // recorded as occurrences of their own.
    json value;
};

// Every occurrence of every member, in document order; nothing is collapsed,
// so each reading an engine may choose among repeated names is covered.
class EngineReading : public nlohmann::json_sax<json> {
public:
    std::vector<Occurrence> occurrences;
    // Per object: its path and its members, folded.
    struct Object {
        std::vector<std::string> path;
        std::vector<std::pair<std::string, json>> members;
    };
    // Objects are appended when they close, so nested objects come before the objects that contain
    // them.
    std::vector<Object> objects;

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(v); }
    // Binary values are recorded the same way as containers, as an empty object.
    bool binary(binary_t&) override { return add(json::object()); }
    bool start_object(std::size_t) override
    {
        // The object is recorded under its own path before its frame is pushed, so currentPath
        // still sees the parent at this point.
        add(json::object());
        _open.push_back({currentPath(), {}});
        _inObject.push_back(true);
        return true;
    }
    bool key(string_t& name) override
    {
        // Keys are folded on arrival, so every later comparison in the checks uses folded names.
        _key = engineFold(name);
        return true;
    }
    bool end_object() override
    {
        objects.push_back(std::move(_open.back()));
        _open.pop_back();
        _inObject.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        add(json::array());
        // Items of this array get the array's path plus an empty segment.
        _arrays.push_back(currentPath());
        _inObject.push_back(false);
        return true;
    }
    bool end_array() override
    {
        _arrays.pop_back();
        _inObject.pop_back();
        return true;
    }
    // Returning false stops the parse, so sax_parse reports failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::vector<std::string> currentPath() const
    {
        // The root value has an empty path, which requireSafeJson skips.
        if (_inObject.empty())
            return {};
        if (_inObject.back()) {
            auto path = _open.back().path;
            path.push_back(_key);
            return path;
        }
        auto path = _arrays.back();
        path.emplace_back();
        return path;
    }

    bool add(json value)
    {
        // Inside an object, the value is also stored under the current key, and repeated keys are
        // all kept, so the per-object checks see every copy.
        if (!_inObject.empty() && _inObject.back())
            _open.back().members.emplace_back(_key, value);
        occurrences.push_back({currentPath(), std::move(value)});
        return true;
    }

    // Stack of open objects. Each frame is moved into objects when its end_object arrives.
    std::vector<Object> _open;
    std::vector<std::vector<std::string>> _arrays;
    // Parallel stack of container kinds: true for an object, false for an array. Its top tells
    // currentPath and add where a value sits.
    std::vector<bool> _inObject;
    std::string _key;
};

bool isFileKeeping(const std::string& name)
{
    return name == "data_directory" || name == "state_directory" || name == "cache_file" || name == "cache_path"
        || name == "acme";
}

bool isPath(const std::vector<std::string>& path, std::initializer_list<std::string_view> names)
{
    // Lengths must match as well, so the path log, output does not match {"log"}.
    return std::equal(path.begin(), path.end(), names.begin(), names.end());
}

bool isEmptyOrNone(const json& value)
{
    // Null, an empty string or any case-folded form of "none" counts as no log file. A number or
    // an object does not.
    return value.is_null() || (value.is_string() && (value.get_ref<const std::string&>().empty()
                                                     || engineFold(value.get_ref<const std::string&>()) == "none"));
}

void requireSafeJson(DocumentKind kind, std::string_view document)
{
    EngineReading reading;
    // The parse is strict, and comments are skipped because of the last argument. Text that does
    // not parse even then is a failure, since the service already accepted it.
    if (!json::sax_parse(document, &reading, json::input_format_t::json, true, true))
        keln::fuzzing::fail("the service accepts text that is not JSON", document);
    const bool singbox = kind == DocumentKind::singbox;
    for (const auto& [path, value] : reading.occurrences) {
        // The root value and null values are not judged.
        if (path.empty() || value.is_null())
            continue;
        const std::string& name = path.back();
        if (isFileKeeping(name))
            keln::fuzzing::fail("accepted: a file-keeping member", document);
        if (singbox && isPath(path, {"experimental"}))
            keln::fuzzing::fail("accepted: experimental", document);
        if (!singbox && isPath(path, {"api"}))
            keln::fuzzing::fail("accepted: the Xray API", document);
        // Compared against "", any value other than an empty string fails, including numbers and
        // objects.
        if (singbox && isPath(path, {"log", "output"}) && value != "")
            keln::fuzzing::fail("accepted: a sing-box log file", document);
        if (!singbox && (isPath(path, {"log", "access"}) || isPath(path, {"log", "error"})) && !isEmptyOrNone(value))
            keln::fuzzing::fail("accepted: an Xray log file", document);
        // A listen member passes only when it is a string naming a loopback host, either alone or
        // with a port.
        if (name == "listen" && !(value.is_string() && isLoopbackListen(value.get_ref<const std::string&>())))
            keln::fuzzing::fail("accepted: a listener outside the machine", document);
    }
    for (const auto& object : reading.objects) {
        bool listens = false;
        bool hasPort = false;
        bool tun = false;
        // The flags gather every copy of a repeated member, so one null listen beside a real
        // listen_port still fails.
        for (const auto& [name, value] : object.members) {
            listens = listens || (name == "listen" && !value.is_null());
            hasPort = hasPort || (name == "listen_port" && !value.is_null());
            tun = tun || (name == (singbox ? "type" : "protocol") && value.is_string()
                          && engineFold(value.get_ref<const std::string&>()) == "tun");
        }
        if (hasPort && !listens)
            keln::fuzzing::fail("accepted: a port on every address", document);
        // Entries are objects directly inside the inbounds list, and in sing-box also inside the
        // services list. Each one must listen, or must be a tun entry, which has no listener.
        const bool entry = isPath(object.path, {"inbounds", ""}) || (singbox && isPath(object.path, {"services", ""}));
        if (entry && !listens && !tun)
            keln::fuzzing::fail("accepted: an inbound on every address", document);
    }
}

// White space as Go's unicode.IsSpace and glibc's iswspace know it.
bool isUnicodeSpace(char32_t c)
{
    // The range from tab to carriage return covers tab, line feed, vertical tab, form feed and
    // carriage return.
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trimUnicodeSpace(std::string_view text)
{
    // Byte offset and code point for each character. A byte that does not decode becomes a single
    // U+FFFD, which is not space, so trimming stops there.
    std::vector<std::pair<std::size_t, char32_t>> points;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const auto cp = keln::text::decodeUtf8(text, i);
        if (!cp)
            ++i;
        points.emplace_back(at, cp.value_or(0xFFFD));
    }
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && isUnicodeSpace(points[first].second))
        ++first;
    while (last > first && isUnicodeSpace(points[last - 1].second))
        --last;
    if (first == last)
        return {};
    const std::size_t end = last == points.size() ? text.size() : points[last].first;
    return std::string(text.substr(points[first].first, end - points[first].first));
}

void requireNoHooks(std::string_view document)
{
    std::string_view rest = document;
    while (!rest.empty()) {
        const auto lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        // Everything from '#' on is dropped, and lines without '=', such as section headers, are
        // skipped.
        line = line.substr(0, line.find('#'));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Folding after trimming catches forms such as " POSTUP " or "Poſtup"; both give postup.
        const std::string key = engineFold(trimUnicodeSpace(line.substr(0, eq)));
        if (key == "preup" || key == "postup" || key == "predown" || key == "postdown")
            keln::fuzzing::fail("accepted: a WireGuard script hook", document);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the document kind and the rest is the document. Documents the service
    // refuses end the run early, because only accepted ones are judged.
    const DocumentKind kind = DocumentKind(data[0] % 3);
    const std::string_view document(reinterpret_cast<const char*>(data + 1), size - 1);
    if (keln::service::documentProblem(kind, document))
        return 0;
    if (kind == DocumentKind::wireguard)
        requireNoHooks(document);
    else
        requireSafeJson(kind, document);
    return 0;
}
