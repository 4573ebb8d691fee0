#pragma once
#include <optional>
#include <string_view>

namespace keln {

// The countries a location can be recognised as: two-letter codes with the
// Russian names shown, and the words people write for them.
class CountryTable {
public:
    // "DE" → "Германия"; "UK" is a code of its own (shown as Великобритания).
    static std::optional<std::string_view> name(std::string_view code);
    // A whole lower-case word or phrase ("germany", "south korea", "оаэ").
    static std::optional<std::string_view> codeForAlias(std::string_view lowerWord);
};

} // namespace keln
