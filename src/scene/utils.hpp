#pragma once

namespace utils {

// Whether screens take their tablet layout: on an iPad or iPad Pro, or anywhere with
// debugSettings.isiPad on. Android tablets take the phone layout.
bool isiPad();

} // namespace utils
