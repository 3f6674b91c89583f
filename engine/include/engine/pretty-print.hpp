#pragma once

#include "engine/record.hpp"

#include <string>

namespace engine {

// A record as readable log text: JSON, members in their record order, two spaces of indent per level,
// empty objects and lists as {} and [], numbers in the console's shortest form (1, 0.1, 57.5). Objects
// and lists nested deeper than maximumRecordDepth print as {...} and [...].
//   {
//     "soundOn": true,
//     "levels": [
//       1,
//       2
//     ]
//   }
std::string prettyPrint(const Record& record);

} // namespace engine
