#pragma once
// Numbers from the network turned into integers: truncated toward zero and
// saturated at the type's range (a double out of range converted to an
// integer is undefined behaviour); NaN reads as 0.
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace keln {

template <typename Int>
Int saturatingTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr auto low = double(std::numeric_limits<Int>::min());
    // The largest value as a double rounds up to a power of two; anything
    // at or above it is out of range.
    constexpr auto high = double(std::numeric_limits<Int>::max()) + 1.0;
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return Int(std::trunc(value));
}

// A JSON number as an integer of type Int; the caller checks is_number().
template <typename Int, typename Json>
Int saturatingInteger(const Json& number)
{
    if (number.is_number_integer()) {
        if (number.is_number_unsigned()) {
            const auto value = number.template get<std::uint64_t>();
            return value > std::uint64_t(std::numeric_limits<Int>::max()) ? std::numeric_limits<Int>::max()
                                                                          : Int(value);
        }
        const auto value = number.template get<std::int64_t>();
        if (value < std::int64_t(std::numeric_limits<Int>::min()))
            return std::numeric_limits<Int>::min();
        if (value > std::int64_t(std::numeric_limits<Int>::max()))
            return std::numeric_limits<Int>::max();
        return Int(value);
    }
    return saturatingTruncate<Int>(number.template get<double>());
}

} // namespace keln
