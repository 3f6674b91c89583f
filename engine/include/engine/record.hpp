#pragma once

#include <nlohmann/json.hpp>

namespace engine {

// A record as the engine's record facilities see it (record store, pretty-printer, stand-ins): a JSON
// value whose object members keep the order in which they were inserted.
using Record = nlohmann::ordered_json;

// Objects and lists nested deeper than this are refused when a file is read (readRecordFile) and cut
// short when a record is printed (prettyPrint): no record of ours comes near it, and everything that
// walks a record (copies, comparisons, printing, writing) recurses once per level.
inline constexpr int maximumRecordDepth = 64;

} // namespace engine
