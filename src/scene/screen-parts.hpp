#pragma once

#include "engine/display.hpp"

#include <functional>
#include <memory>
#include <string>

// Pieces that the screens around play build alike.
namespace screen {

// The typeface of the wide buttons' labels and of the titles on the games service's screens.
inline constexpr const char* labelFont = "kenvector_future.ttf";

// The room a text has, in content units (see engine::TextParams::maxWidth and maxHeight).
struct Room {
    float width = 0, height = 0;
};

// The room for a title on the banner of "scene/menu/img/window_empty_wide_with_banner.png", and on
// the plate of "scene/menu/img/window_empty.png", when the window is shown windowWidth x windowHeight.
Room bannerTitleRoom(float windowWidth, float windowHeight);
Room plateTitleRoom(float windowWidth, float windowHeight);

// A black veil over the whole visible area, centred on it, at the given alpha.
std::shared_ptr<engine::Rect> veil(engine::Group* parent, float alpha, const std::string& name = "backdrop");

// A picture shown at width x height, centred at (x, y), tagged with `name`. With `onTap`, a tap on it
// runs onTap and is consumed; without, it takes no taps.
std::shared_ptr<engine::Image> imageButton(engine::Group* parent, const std::string& path, float width,
                                           float height, float x, float y, const std::string& name,
                                           std::function<void()> onTap = {});

} // namespace screen
