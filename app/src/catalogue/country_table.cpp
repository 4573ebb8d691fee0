/*
 * Maps two-letter country codes to the Russian names shown for them, and maps lower-case Russian
 * or English words to those codes. Both are fixed tables searched in order. find returns the value
 * of the first entry whose key equals the lookup exactly, so callers must already have normalised
 * case and trimmed spaces.
 */
#include "catalogue/country_table.hpp"

#include <array>
#include <utility>

namespace keln {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The size in the array type must be raised along with the entries, because more initialisers than
// the size do not compile. Both "GB" and "UK" carry the same shown name, so either code resolves.
constexpr std::array<Entry, 28> countries{{
    {"US", "США"},         {"GB", "Великобритания"}, {"UK", "Великобритания"}, {"DE", "Германия"},
    {"FR", "Франция"},     {"NL", "Нидерланды"},     {"IT", "Италия"},         {"ES", "Испания"},
    {"AT", "Австрия"},     {"PL", "Польша"},         {"UA", "Украина"},        {"CH", "Швейцария"},
    {"SE", "Швеция"},      {"FI", "Финляндия"},      {"NO", "Норвегия"},       {"DK", "Дания"},
    {"IE", "Ирландия"},    {"JP", "Япония"},         {"SG", "Сингапур"},       {"KR", "Южная Корея"},
    {"HK", "Гонконг"},     {"IN", "Индия"},          {"KZ", "Казахстан"},      {"TR", "Турция"},
    {"AE", "ОАЭ"},         {"CA", "Канада"},         {"BR", "Бразилия"},       {"AU", "Австралия"},
}};

// word → code
constexpr std::array<Entry, 71> aliases{{
    {"сша", "US"}, {"америка", "US"}, {"usa", "US"}, {"us", "US"}, {"united states", "US"}, {"america", "US"},
    {"великобритания", "GB"}, {"англия", "GB"}, {"британия", "GB"}, {"uk", "GB"}, {"united kingdom", "GB"},
    {"britain", "GB"}, {"england", "GB"},
    {"германия", "DE"}, {"germany", "DE"}, {"deutschland", "DE"},
    {"франция", "FR"}, {"france", "FR"},
    {"нидерланды", "NL"}, {"голландия", "NL"}, {"netherlands", "NL"}, {"holland", "NL"},
    {"италия", "IT"}, {"italy", "IT"},
    {"испания", "ES"}, {"spain", "ES"},
    {"австрия", "AT"}, {"austria", "AT"},
    {"польша", "PL"}, {"poland", "PL"},
    {"украина", "UA"}, {"ukraine", "UA"},
    {"швейцария", "CH"}, {"switzerland", "CH"},
    {"швеция", "SE"}, {"sweden", "SE"},
    {"финляндия", "FI"}, {"finland", "FI"},
    {"норвегия", "NO"}, {"norway", "NO"},
    {"дания", "DK"}, {"denmark", "DK"},
    {"ирландия", "IE"}, {"ireland", "IE"},
    {"япония", "JP"}, {"japan", "JP"},
    {"сингапур", "SG"}, {"singapore", "SG"},
    {"корея", "KR"}, {"korea", "KR"}, {"south korea", "KR"},
    {"гонконг", "HK"}, {"hong kong", "HK"}, {"hongkong", "HK"},
    {"индия", "IN"}, {"india", "IN"},
    {"казахстан", "KZ"}, {"kazakhstan", "KZ"},
    {"турция", "TR"}, {"turkey", "TR"}, {"turkiye", "TR"},
    {"оаэ", "AE"}, {"эмираты", "AE"}, {"uae", "AE"}, {"dubai", "AE"},
    {"канада", "CA"}, {"canada", "CA"},
    {"бразилия", "BR"}, {"brazil", "BR"},
    {"австралия", "AU"}, {"australia", "AU"},
}};

// A linear search with exact comparison. For example, "germany" finds DE in the alias table, but
// "Germany" finds nothing.
template <std::size_t N>
std::optional<std::string_view> find(const std::array<Entry, N>& table, std::string_view key)
{
    for (const auto& [from, to] : table)
        if (from == key)
            return to;
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> CountryTable::name(std::string_view code)
{
    // Codes are stored in upper case, so "de" finds nothing here. resolve upper-cases the code
    // before calling.
    return find(countries, code);
}

std::optional<std::string_view> CountryTable::codeForAlias(std::string_view lowerWord)
{
    // Every code in the alias table also appears in the country table. resolve in location_name
    // relies on this when it dereferences the name without a check.
    return find(aliases, lowerWord);
}

} // namespace keln
