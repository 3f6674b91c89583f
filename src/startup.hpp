#pragma once

#include "engine/device.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace startup {

// Runs the start-up sequence once, in the current runtime: configuration and self-check, utility kit,
// random seed, system bars, rate prompt, translations, stored settings, analytics, ads, game services,
// the off-device debug tools, and last the request to show the menu (carried out on the next frame).
// `device` replaces the runtime device's profile before the first step, so a run can act as an
// Android or iOS device; without it the device keeps its own profile.
void run(std::optional<engine::DeviceProfile> device = std::nullopt);

// Why `folder` cannot be the game's resource folder, worded to follow its name ("does not exist"), or
// nothing when it can. A resource folder holds at least the menu's own folder, so that an empty or a
// wrong folder is told apart from a real one with a damaged file in it (which the game survives).
std::optional<std::string> resourceFolderProblem(const std::filesystem::path& folder);

} // namespace startup
