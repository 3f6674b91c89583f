#pragma once

#include "engine/runtime.hpp"

namespace config {

// What the platform reads before any game code runs: the landscape content area, letter-box
// scaling, the frame rate, the high-resolution suffix and the build metadata.
constexpr float contentWidth = 480;
constexpr float contentHeight = 320;
constexpr int fps = 60;
constexpr const char* imageSuffix = "@3x";
constexpr float imageSuffixScale = 3;
constexpr const char* appVersion = QUILLBERY_VERSION;
constexpr const char* buildMode = "release";

// Runtime options with the game's application settings; the resource folder is the build's tree.
engine::RuntimeOptions runtimeOptions();

} // namespace config
