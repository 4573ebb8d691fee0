/*
 * Parses API replies through nlohmann's SAX interface into a DOM-builder subclass, which builds
 * the same tree nlohmann's parser would. sax_parse is a template over the handler type, so the
 * non-virtual methods here hide the base ones and receive every event. key raises a flag for
 * "balanceUnits", and every other event lowers it. number_float is the event nlohmann emits for
 * integers that do not fit 64 bits; while the flag is up, it stores the literal's digits as a
 * string.
 */
#include "account/api_reply.hpp"

#include <algorithm>
#include <utility>

namespace keln {
namespace {

using Json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Accepts an optional leading minus followed only by digits. "-123" passes, while "1.5", "1e30"
// and "-" do not, so real floats after "balanceUnits" stay doubles.
bool integerLiteral(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Builds the value as nlohmann does; only the value right after the key
// "balanceUnits" is looked at.
class ReplyBuilder : public DomBuilder {
public:
    // The false turns off exceptions in the builder. A syntax error then shows in sax_parse's
    // result and in is_errored instead of being thrown.
    explicit ReplyBuilder(Json& root) : DomBuilder(root, false) {}

    bool key(Json::string_t& name)
    {
        _balanceNext = name == "balanceUnits";
        return DomBuilder::key(name);
    }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        // exchange reads and clears the flag in one step. For example, {"balanceUnits":
        // 123456789012345678901234} keeps its digits as a string, while the same number under any
        // other key becomes a double.
        if (std::exchange(_balanceNext, false) && integerLiteral(text)) {
            Json::string_t digits = text;
            return DomBuilder::string(digits);
        }
        return DomBuilder::number_float(value, text);
    }
    bool null() { return after(DomBuilder::null()); }
    bool boolean(bool value) { return after(DomBuilder::boolean(value)); }
    bool number_integer(Json::number_integer_t value) { return after(DomBuilder::number_integer(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return after(DomBuilder::number_unsigned(value)); }
    bool string(Json::string_t& value) { return after(DomBuilder::string(value)); }
    bool start_object(std::size_t size) { return after(DomBuilder::start_object(size)); }
    bool end_object() { return after(DomBuilder::end_object()); }
    bool start_array(std::size_t size) { return after(DomBuilder::start_array(size)); }
    bool end_array() { return after(DomBuilder::end_array()); }

private:
    // Lowering the flag on every other event limits it to the very next value. In {"balanceUnits":
    // [99999999999999999999]}, start_array lowers it, so the element stays a double.
    bool after(bool result)
    {
        _balanceNext = false;
        return result;
    }

    bool _balanceNext = false;
};

} // namespace

Json parseApiReply(std::string_view text)
{
    Json root;
    ReplyBuilder builder(root);
    if (!Json::sax_parse(text, &builder) || builder.is_errored())
        return Json(Json::value_t::discarded);
    return root;
}

} // namespace keln
