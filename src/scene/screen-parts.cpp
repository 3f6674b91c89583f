/*
 * Works out the space a window picture leaves for its title, and builds a black veil and a
 * tappable picture for the screens. Nothing is kept between calls: each builder places its object
 * in the parent it is given and returns it, so the caller can add listeners or change it.
 */
#include "scene/screen-parts.hpp"

namespace screen {

namespace {

// Shares of the window pictures: the title's band or plate, less a margin at its ends.
constexpr float bannerWidthShare = 0.6f, bannerHeightShare = 0.13f;
constexpr float plateWidthShare = 0.55f, plateHeightShare = 0.075f;

} // namespace

// A window of 400 x 300 gives its title 240 x 39.
Room bannerTitleRoom(float windowWidth, float windowHeight) {
    return {windowWidth * bannerWidthShare, windowHeight * bannerHeightShare};
}

Room plateTitleRoom(float windowWidth, float windowHeight) {
    return {windowWidth * plateWidthShare, windowHeight * plateHeightShare};
}

std::shared_ptr<engine::Rect> veil(engine::Group* parent, float alpha, const std::string& name) {
    const engine::VisibleArea area = engine::display().visibleArea();
    auto rect = engine::Rect::create(parent, area.centerX(), area.centerY(), area.width(), area.height());
    rect->setFillColor({0, 0, 0, alpha});
    rect->setMyName(name);
    return rect;
}

std::shared_ptr<engine::Image> imageButton(engine::Group* parent, const std::string& path, float width,
                                           float height, float x, float y, const std::string& name,
                                           std::function<void()> onTap) {
    auto image = engine::Image::create(parent, path, width, height);
    image->setPosition(x, y);
    image->setMyName(name);
    // An empty function gets no listener: calling it at a tap would throw std::bad_function_call.
    if (onTap)
        image->addTapListener([onTap = std::move(onTap)](engine::TapEvent&) {
            onTap();
            return true;
        });
    return image;
}

} // namespace screen
