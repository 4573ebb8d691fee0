#pragma once
// What every document built from fuzzed input must be: well-formed JSON
// whose top level is an object. Anything else aborts the run.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace keln::fuzzing {

inline void requireJsonObject(const std::string& document)
{
    const auto parsed = nlohmann::json::parse(document, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        std::abort();
}

} // namespace keln::fuzzing
