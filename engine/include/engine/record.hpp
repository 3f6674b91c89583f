#pragma once

#include <nlohmann/json.hpp>

namespace engine {

// A record as the engine's record facilities see it (record store, pretty-printer, stand-ins): a JSON
// value whose object members keep the order in which they were inserted.
using Record = nlohmann::ordered_json;

} // namespace engine
