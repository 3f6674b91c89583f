/*
 * Builds buttons and switches out of pictures and tap handlers. The wide menu button comes back as
 * a group of its own; the others go straight into the caller's group. A tap on a switch runs
 * through sound, storage and picture swap, and the swap finds its pictures in a record shared by
 * the whole runtime, which each build overwrites. The leaderboard button keeps its pair in its own
 * handler instead.
 */
#include "scene/button-factory.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/module-state.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"

#include <stdexcept>

namespace buttonFactory {

namespace {

constexpr const char* imageFolder = "scene/menu/img/";

// The pictures of one switch: "on" above "off", exactly one of them visible.
struct SwitchPictures {
    // Weak, because the display group owns the pictures: once they are destroyed, lock gives null
    // and show skips them.
    std::weak_ptr<engine::Image> on, off;

    void show(bool onShown) const {
        if (auto picture = on.lock()) picture->setVisible(onShown);
        if (auto picture = off.lock()) picture->setVisible(!onShown);
    }
};

// The latest switch of each kind built in the runtime; every tap of a switch of that kind acts on it.
struct LatestSwitches {
    SwitchPictures music, audio;
};

SwitchPictures& latestMusicSwitch() {
    return engine::moduleState<LatestSwitches>().music;
}

SwitchPictures& latestAudioSwitch() {
    return engine::moduleState<LatestSwitches>().audio;
}

// Run before the first picture is made, so a refused call leaves nothing half built.
void requireGroup(const engine::Group* displayGroup) {
    if (!displayGroup) throw std::invalid_argument("No display group available");
}

std::shared_ptr<engine::Image> picture(engine::Group* parent, const char* file, float posX, float posY,
                                       float side, const char* name) {
    auto image = engine::Image::create(parent, std::string(imageFolder) + file, side, side);
    image->setPosition(posX, posY);
    image->setMyName(name);
    // Hidden until the builder's show call picks one of the pair, after both exist.
    image->setVisible(false);
    return image;
}

void onTap(const std::shared_ptr<engine::Image>& image, std::function<void()> action, bool consumed = true) {
    // The result tells the engine whether the tap stops at this picture or travels on.
    image->addTapListener([action = std::move(action), consumed](engine::TapEvent&) {
        action();
        return consumed;
    });
}

void playButtonSound() {
    sfx::playSound(sfx::soundTable().playButtonSound);
}

void incrementAchievement(const char* name) {
    gpgs::incrementAchievement({.achievementId = gpgs::getAchievementId(name), .steps = 1});
}

} // namespace

std::shared_ptr<engine::Group> createMenuButton(const std::optional<MenuButtonParams>& params) {
    if (!params) throw std::invalid_argument("No button params available");
    // A width or height given alone is ignored: a width of 200 without a height still gives 120 x
    // 40.
    const bool sized = params->width && params->height;
    const float width = sized ? *params->width : defaultMenuButtonWidth;
    const float height = sized ? *params->height : defaultMenuButtonHeight;

    auto group = engine::Group::create();
    auto image = engine::Image::create(group.get(), menuButtonImage, width, height);
    image->setPosition(params->x, params->y);
    image->setMyName(menuButtonImageName);

    if (params->text) {
        // The label's limits follow the picture: at 120 x 40 the text gets 96 x 28.
        auto label = engine::Text::create(group.get(), {.text = *params->text,
                                                        .x = params->x,
                                                        .y = params->y,
                                                        .font = labelFont,
                                                        .fontSize = labelFontSize,
                                                        .align = engine::TextAlign::center,
                                                        .maxWidth = width * labelWidthShare,
                                                        .maxHeight = height * labelHeightShare});
        label->setMyName(menuButtonLabelName);
    }
    return group;
}

std::shared_ptr<engine::Group> createMenuButton(const MenuButtonParams& params) {
    // The explicit optional selects the other overload; passing params as they are would call this
    // function again without end.
    return createMenuButton(std::optional<MenuButtonParams>(params));
}

void createMusicButton(const MusicButtonParams& params) {
    requireGroup(params.displayGroup);
    // Creation order sets the stacking: the picture made second lies above the first.
    auto off = picture(params.displayGroup, "music_off.png", params.posX, params.posY, params.buttonWidth,
                       musicOffName);
    auto on = picture(params.displayGroup, "music_on.png", params.posX, params.posY, params.buttonWidth,
                      musicOnName);
    latestMusicSwitch() = {on, off};
    // An unset value compares unequal to true, so it shows "off".
    latestMusicSwitch().show(settingFlag("musicOn") == true);

    const MusicCallback& callback = params.callback;
    // Captured by value: the handler outlives params, so it needs a callback of its own.
    onTap(on, [callback] {
        engine::print("Toggle music off");
        if (gpgs::isConnected()) incrementAchievement("Stop that noise!");
        playButtonSound();
        storage::saveMusicOn(false);
        if (callback) callback(true);
        // Looked up at tap time, not captured, so the swap goes to the pair of the latest build.
        latestMusicSwitch().show(false);
    });
    onTap(off, [callback] {
        engine::print("Toggle music on");
        playButtonSound();
        storage::saveMusicOn(true);
        if (callback) callback(false);
        latestMusicSwitch().show(true);
    });
}

void createAudioButton(const AudioButtonParams& params) {
    requireGroup(params.displayGroup);
    auto off = picture(params.displayGroup, "audio_off.png", params.posX, params.posY, params.buttonWidth,
                       audioOffName);
    auto on = picture(params.displayGroup, "audio_on.png", params.posX, params.posY, params.buttonWidth,
                      audioOnName);
    latestAudioSwitch() = {on, off};
    latestAudioSwitch().show(settingFlag("soundOn") == true);

    onTap(on, [] {
        engine::print("Toggle sound off");
        playButtonSound();
        storage::saveSoundOn(false);
        latestAudioSwitch().show(false);
    });
    onTap(off, [] {
        engine::print("Toggle sound on");
        // Sound is still off here: the service refuses the click and says so.
        playButtonSound();
        storage::saveSoundOn(true);
        latestAudioSwitch().show(true);
    });
}

void createLeaderboardsButton(const LeaderboardsButtonParams& params) {
    requireGroup(params.displayGroup);
    auto enabled = picture(params.displayGroup, "button_leaderboard.png", params.posX, params.posY,
                           params.buttonWidth, leaderboardName);
    auto disabled = picture(params.displayGroup, "button_leaderboard_disabled.png", params.posX, params.posY,
                            params.buttonWidth, leaderboardDisabledName);
    // A copy of this pair goes into the handler, so unlike the switches several of these buttons
    // can exist side by side.
    const SwitchPictures pictures{enabled, disabled};
    // The sign-in state is read once, at build time; after that only the answer to the sign-in
    // below changes the pictures.
    pictures.show(gpgs::isConnected());

    onTap(enabled, [] {
        playButtonSound();
        gpgs::showLeaderboard(gameConfig().leaderboardId);
        if (gpgs::isConnected()) incrementAchievement("Competitor");
    });
    // The sign-in's answer shows the enabled picture whatever it was; this tap goes on to what lies beneath.
    onTap(
        disabled,
        [pictures] {
            playButtonSound();
            // The answer may arrive after the pictures are gone; the weak pointers then leave show
            // with nothing to do.
            gpgs::login([pictures](bool) { pictures.show(true); });
        },
        false);
}

} // namespace buttonFactory
