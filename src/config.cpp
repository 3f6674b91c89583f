/*
 * Gathers the compile-time settings into one options record; fields not set here keep the defaults
 * of RuntimeOptions, and the version and resource folder come from build macros.
 */
#include "config.hpp"

namespace config {

engine::RuntimeOptions runtimeOptions() {
    engine::RuntimeOptions options;
    options.contentWidth = contentWidth;
    options.contentHeight = contentHeight;
    options.framesPerSecond = fps;
    options.imageSuffix = imageSuffix;
    options.imageSuffixScale = imageSuffixScale;
    options.appVersion = appVersion;
    options.resourceDir = QUILLBERY_DEFAULT_RESOURCES;
    options.windowTitle = "Quillbery";
    options.dataFolderName = "quillbery";
    return options;
}

} // namespace config
