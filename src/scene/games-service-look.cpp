#include "scene/games-service-look.hpp"

#include "engine/utility-kit.hpp"
#include "scene/screen-parts.hpp"

namespace gpgs {

namespace {

constexpr const char* windowImage = "scene/menu/img/window_empty_wide_with_banner.png";
// As wide and as high as the smallest visible area lets the window be.
constexpr float windowWidth = 460, windowHeight = 310;
constexpr const char* scoreFont = "Open_24_Display_St.ttf";

// Shares of the window picture: the banner's middle from the top; the panel's room for the rows (inside
// its frame, below the banner and above its darker foot); the middle of that foot from the top.
constexpr float bannerMiddleShare = 0.09f;
constexpr float rowsLeftShare = 0.09f, rowsRightShare = 0.89f, rowsTopShare = 0.2f, rowsBottomShare = 0.79f;
constexpr float footMiddleShare = 0.8525f;

constexpr engine::Color textDark{0.122f, 0.141f, 0.188f, 1};    // #1F2430
constexpr engine::Color steel{0.373f, 0.42f, 0.471f, 1};        // #5F6B78
constexpr engine::Color successDark{0.137f, 0.533f, 0.247f, 1}; // #23883F, the success green darkened to read
constexpr engine::Color shelfCream{0.886f, 0.827f, 0.737f, 0.7f}; // #E2D3BC

} // namespace

engine::GamesServiceLook screenLook() {
    const screen::Room titleRoom = screen::bannerTitleRoom(windowWidth, windowHeight);
    return {.windowImage = windowImage,
            .windowWidth = windowWidth,
            .windowHeight = windowHeight,
            .font = screen::labelFont,
            .scoreFont = scoreFont,
            .titleY = (bannerMiddleShare - 0.5f) * windowHeight,
            .titleWidth = titleRoom.width,
            .titleHeight = titleRoom.height,
            .rowsX = ((rowsLeftShare + rowsRightShare) / 2 - 0.5f) * windowWidth,
            .rowsY = ((rowsTopShare + rowsBottomShare) / 2 - 0.5f) * windowHeight,
            .rowsWidth = (rowsRightShare - rowsLeftShare) * windowWidth,
            .rowsHeight = (rowsBottomShare - rowsTopShare) * windowHeight,
            .hintY = (footMiddleShare - 0.5f) * windowHeight,
            .titleColor = engine::colors::white,
            .textColor = textDark,
            .mutedColor = steel,
            .unlockedColor = successDark,
            .stripeColor = shelfCream};
}

} // namespace gpgs
