#pragma once

#include "engine/color.hpp"
#include "engine/scene.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class RecordStore;

// How the prompt is drawn: a window with an optional title, the message and a row of three buttons,
// each text shrunk where it would not fit its room. Positions are of centres, from the window's centre,
// in content units. Without pictures the window and the buttons are plain rounded boxes.
struct RatePromptLook {
    std::string windowImage; // stretched to the window's size
    float windowWidth = 300, windowHeight = 170;
    std::string buttonImage; // stretched to each button's size
    float buttonWidth = 84, buttonHeight = 32;
    float buttonSpacing = 94; // from one button's centre to the next
    float buttonsY = 48;
    // The share of a button its label may take.
    float labelWidthShare = 0.85f, labelHeightShare = 0.8f;
    std::string font; // a font file of the resource folder for every text; empty: the system font
    float titleY = -62, titleWidth = 260, titleHeight = 24, titleSize = 14;
    float messageY = -22, messageWidth = 260, messageHeight = 90, messageSize = 15;
    float labelSize = 12;
    Color titleColor{0.227f, 0.18f, 0.145f, 1};
    Color messageColor{0.227f, 0.18f, 0.145f, 1};
    Color labelColor{1, 1, 1, 1};
};

struct RatePromptSettings {
    std::string recordName = "rate-prompt.json"; // the stored state, in the record store
    int launchesUntilPrompt = 3;                 // the first prompt is due from this launch on
    int launchesAfterLater = 5;                  // "later" makes the next prompt due this many launches on
    // Store page: by the iOS App Store id on iOS, by the Android package name everywhere else.
    std::string iOSAppId;
    std::string androidPackage;
    RatePromptLook look;
};

// What the prompt says; the caller gives them in the player's language.
struct RatePromptTexts {
    std::string title; // empty: no title
    std::string message;
    std::string rate = "Rate now", later = "Later", never = "Never";
};

// What the prompt needs from outside; each has a default.
struct RatePromptServices {
    // Where the state lives across runs; null: the runtime's record store.
    const RecordStore* store = nullptr;
    // Opens the store page; empty: the device opens it.
    std::function<bool(const std::string& url)> openURL;
};

enum class RateAnswer { none, later, never, rated };

// Asks the player, now and then, to rate the app. It counts launches in its own stored record
// {"launches", "nextPrompt", "answer"}, created at the first launch; a prompt is due while automatic
// prompting is on, the player has neither rated nor said never, and the launch count has reached the
// next prompt. The prompt is a modal overlay scene (sceneName) with its texts and three buttons.
class RatePrompt : public std::enable_shared_from_this<RatePrompt> {
public:
    static constexpr const char* sceneName = "engine/rate-prompt";
    // The overlay's parameter: its texts (RatePromptTexts).
    static constexpr const char* textsParam = "texts";

    // Registers the overlay scene with the current runtime's scene manager and reads the stored state.
    static std::shared_ptr<RatePrompt> create(RatePromptSettings settings, RatePromptServices services = {});

    // Counts one launch of the app and stores it.
    void appLaunched();
    void setAutomaticPrompting(bool on) { m_automatic = on; }
    bool automaticPrompting() const { return m_automatic; }
    bool shouldPrompt() const;

    // Opens the prompt as a modal overlay. Its objects are named "window", "title", "text" and the
    // buttons "rate", "later" and "never", each a group of its picture and its "label".
    void show(const RatePromptTexts& texts, SceneEffect effect = SceneEffect::fade, double time = 200);

    // The answers the overlay's buttons give (each also closes the overlay when given there).
    // rate opens the store page and stops further prompts, later moves the next prompt on, never stops
    // further prompts.
    void rate();
    void later();
    void never();

    int launches() const { return m_launches; }
    int nextPrompt() const { return m_nextPrompt; }
    RateAnswer answer() const { return m_answer; }
    // The store page for the device's platform.
    std::string storeUrl() const;
    const RatePromptSettings& settings() const { return m_settings; }

private:
    RatePrompt(RatePromptSettings settings, RatePromptServices services);
    void load();
    void save() const;
    const RecordStore& store() const;

    RatePromptSettings m_settings;
    RatePromptServices m_services;
    int m_launches = 0;
    int m_nextPrompt = 0;
    RateAnswer m_answer = RateAnswer::none;
    bool m_automatic = false;
};

} // namespace engine
