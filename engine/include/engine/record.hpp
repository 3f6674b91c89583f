#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>

namespace engine {

// A record as the engine's record facilities see it (record store, pretty-printer, stand-ins): a JSON
// value whose object members keep the order in which they were inserted.
using Record = nlohmann::ordered_json;

// Objects and lists nested deeper than this are refused when a file is read (readRecordFile) and cut
// short when a record is printed (prettyPrint): no record of ours comes near it, and everything that
// walks a record (copies, comparisons, printing, writing) recurses once per level.
inline constexpr int maximumRecordDepth = 64;

// A whole number from low to high held as JSON, written as 120 or as 120.0; nothing for anything else
// (texts, flags, fractions, numbers out of range).
inline std::optional<std::int64_t> wholeNumber(const Record& value, std::int64_t low, std::int64_t high) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (high < 0 || number > static_cast<std::uint64_t>(high)) return std::nullopt;
        if (low > 0 && number < static_cast<std::uint64_t>(low)) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < low || number > high) return std::nullopt;
        return number;
    }
    if (!value.is_number_float()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::trunc(number) || number < static_cast<double>(low) ||
        number > static_cast<double>(high))
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

} // namespace engine
