/*
 * Decides from a stored count of launches when to ask for a rating, shows the question as a modal
 * overlay and stores the answer. RatePrompt::create loads the record and registers the scene;
 * after that a launch is counted with appLaunched, shouldPrompt tells whether to ask, and show
 * opens the overlay. The overlay's buttons call rate, later or never, which change the state and
 * save it at once. The scene and its factory hold the prompt weakly, so the caller of create must
 * keep the pointer.
 */
#include "engine/rate-prompt.hpp"

#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/record-store.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

namespace {

constexpr double closeTime = 200; // ms of the fade that closes the prompt
// The plain look, where no pictures are given.
constexpr float cornerRadius = 12, buttonCornerRadius = 8, borderWidth = 2;
constexpr Color windowColor{1.0f, 0.973f, 0.906f, 1};
constexpr Color borderColor{0.353f, 0.275f, 0.196f, 1};
constexpr Color rateColor{0.298f, 0.686f, 0.314f, 1};
constexpr Color laterColor{0.361f, 0.486f, 0.980f, 1};
constexpr Color neverColor{0.62f, 0.62f, 0.62f, 1};

// The words stored for the answers: save writes them and load looks them up, so a word changed
// here makes an answer already stored read as none.
const std::array<std::pair<RateAnswer, const char*>, 4> answerNames{{{RateAnswer::none, "none"},
                                                                     {RateAnswer::later, "later"},
                                                                     {RateAnswer::never, "never"},
                                                                     {RateAnswer::rated, "rated"}}};

// A box with rounded corners, drawn as rectangles whose corners lie on the arcs every 15 degrees.
std::shared_ptr<Group> roundedBox(Group* parent, float x, float y, float width, float height, float radius,
                                  const Color& color) {
    auto box = Group::create(parent);
    box->setPosition(x, y);
    // Seven rectangles share one centre. Step 0 keeps the full width and takes twice the radius
    // off the height, step 6 the reverse; at step 3 a radius of 12 draws each side in by 12 * (1 -
    // 0.707), about 3.5. They overlap, which goes unseen because the colours passed in are opaque.
    constexpr int steps = 6;
    for (int step = 0; step <= steps; ++step) {
        const double angle = std::numbers::pi / 2 * step / steps;
        const auto insetX = static_cast<float>(radius * (1 - std::cos(angle)));
        const auto insetY = static_cast<float>(radius * (1 - std::sin(angle)));
        Rect::create(box.get(), 0, 0, width - 2 * insetX, height - 2 * insetY)->setFillColor(color);
    }
    return box;
}

class RatePromptScene : public Scene {
public:
    explicit RatePromptScene(std::weak_ptr<RatePrompt> prompt) : m_prompt(std::move(prompt)) {}

    void create(SceneEvent& event) override {
        auto prompt = m_prompt.lock();
        if (!prompt) return;
        m_look = prompt->settings().look;
        const RatePromptLook& look = m_look;
        const RatePromptTexts texts =
            event.params.get<RatePromptTexts>(RatePrompt::textsParam).value_or(RatePromptTexts{});
        const VisibleArea area = display().visibleArea();
        const float x = display().contentWidth() / 2, y = display().contentHeight() / 2;

        // The prompt holds still once shown: drawn from one composed picture.
        view()->setCached(true);
        auto backdrop = Rect::create(view(), area.centerX(), area.centerY(), area.width(), area.height());
        backdrop->setFillColor({0, 0, 0, 0.5f});
        backdrop->addTouchListener([](TouchEvent&) { return true; });
        backdrop->addTapListener([](TapEvent&) { return true; });

        if (!look.windowImage.empty()) {
            auto window = Image::create(view(), look.windowImage, look.windowWidth, look.windowHeight);
            window->setPosition(x, y);
            window->setMyName("window");
        } else {
            // The border is a larger box laid down first, with the window over it. Its radius
            // grows by the border's width too, 12 + 2 = 14, so that both arcs share a centre and
            // the rim stays equally wide round the corners.
            roundedBox(view(), x, y, look.windowWidth + 2 * borderWidth, look.windowHeight + 2 * borderWidth,
                       cornerRadius + borderWidth, borderColor);
            roundedBox(view(), x, y, look.windowWidth, look.windowHeight, cornerRadius, windowColor)
                ->setMyName("window");
        }
        // An empty title makes no object. The 0 leaves a title unwrapped, while the message below
        // wraps to its width.
        if (!texts.title.empty())
            addText("title", texts.title, x, y + look.titleY, 0, look.titleSize, look.titleColor,
                    look.titleWidth, look.titleHeight);
        addText("text", texts.message, x, y + look.messageY, look.messageWidth, look.messageSize,
                look.messageColor, look.messageWidth, look.messageHeight);

        // The middle button stands on the window's centre line and the others one spacing to
        // either side, so the spacing must exceed the button's width to keep them apart.
        const float row = y + look.buttonsY;
        addButton("rate", texts.rate, x - look.buttonSpacing, row, rateColor, &RatePrompt::rate);
        addButton("later", texts.later, x, row, laterColor, &RatePrompt::later);
        addButton("never", texts.never, x + look.buttonSpacing, row, neverColor, &RatePrompt::never);
    }

private:
    // A centred text, wrapped to `width` unless it is 0, shrunk to its room.
    void addText(const std::string& name, const std::string& text, float x, float y, float width, float size,
                 const Color& color, float roomWidth, float roomHeight) {
        auto shown = Text::create(view(), {.text = text,
                                           .x = x,
                                           .y = y,
                                           .width = width,
                                           .font = m_look.font,
                                           .fontSize = size,
                                           .align = TextAlign::center,
                                           .maxWidth = roomWidth,
                                           .maxHeight = roomHeight});
        shown->setFillColor(color);
        shown->setMyName(name);
    }

    void addButton(const std::string& name, const std::string& label, float x, float y, const Color& color,
                   void (RatePrompt::*answer)()) {
        const RatePromptLook& look = m_look;
        // A group at the button's centre holding its picture (or box) and its label.
        std::shared_ptr<Group> button;
        if (!look.buttonImage.empty()) {
            button = Group::create(view());
            button->setPosition(x, y);
            Image::create(button.get(), look.buttonImage, look.buttonWidth, look.buttonHeight);
        } else {
            button = roundedBox(view(), x, y, look.buttonWidth, look.buttonHeight, buttonCornerRadius, color);
        }
        button->setMyName(name);
        // The label's room is a share of the button: at 0.8 a button 100 wide leaves it 80.
        auto text = Text::create(button.get(), {.text = label,
                                                .font = look.font,
                                                .fontSize = look.labelSize,
                                                .align = TextAlign::center,
                                                .maxWidth = look.buttonWidth * look.labelWidthShare,
                                                .maxHeight = look.buttonHeight * look.labelHeightShare});
        text->setFillColor(look.labelColor);
        text->setMyName("label");
        button->addTapListener([this, answer](TapEvent&) {
            // The button can still be tapped while the overlay fades, so a second tap in those 200
            // ms would answer twice; it is swallowed instead.
            if (m_answered) return true;
            m_answered = true;
            // The answer is stored before the closing starts. If the prompt is gone by now,
            // nothing is stored but the overlay still closes.
            if (auto prompt = m_prompt.lock()) ((*prompt).*answer)();
            scenes().hideOverlay(SceneEffect::fade, closeTime);
            return true;
        });
    }

    std::weak_ptr<RatePrompt> m_prompt;
    RatePromptLook m_look;
    bool m_answered = false;
};

} // namespace

std::shared_ptr<RatePrompt> RatePrompt::create(RatePromptSettings settings, RatePromptServices services) {
    std::shared_ptr<RatePrompt> prompt(new RatePrompt(std::move(settings), std::move(services)));
    // Loading comes before the pointer is handed out, since a save made first would overwrite the
    // stored counts with the starting ones.
    prompt->load();
    std::weak_ptr<RatePrompt> weak = prompt;
    scenes().registerScene(sceneName, [weak] { return std::make_shared<RatePromptScene>(weak); });
    return prompt;
}

RatePrompt::RatePrompt(RatePromptSettings settings, RatePromptServices services)
    : m_settings(std::move(settings)), m_services(std::move(services)) {}

// Sets the starting values, then takes over each stored member on its own, so one bad member costs
// only itself. A stored nextPrompt wins over launchesUntilPrompt: changing that setting has no
// effect where one has already been saved.
void RatePrompt::load() {
    m_launches = 0;
    m_nextPrompt = m_settings.launchesUntilPrompt;
    m_answer = RateAnswer::none;
    const auto record = store().read(m_settings.recordName);
    if (!record) return;
    auto whole = [&](const char* key) -> std::optional<int> {
        auto it = record->find(key);
        if (it == record->end()) return std::nullopt;
        const auto value = wholeNumber(*it, 0, INT_MAX);
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    if (auto launches = whole("launches")) m_launches = *launches;
    if (auto next = whole("nextPrompt")) m_nextPrompt = *next;
    if (auto it = record->find("answer"); it != record->end() && it->is_string())
        for (const auto& [answer, name] : answerNames)
            if (*it == name) m_answer = answer;
}

const RecordStore& RatePrompt::store() const {
    return m_services.store ? *m_services.store : recordStore();
}

// Writes all three members each time, since the new record replaces the stored one whole. If the
// write fails, the state still holds in memory.
void RatePrompt::save() const {
    const char* answer = "none";
    for (const auto& [value, name] : answerNames)
        if (value == m_answer) answer = name;
    store().write(m_settings.recordName,
                  Record{{"launches", m_launches}, {"nextPrompt", m_nextPrompt}, {"answer", answer}});
}

// Meant to be called once a launch, before shouldPrompt compares the count. Adding to the largest
// int would overflow, so the count stays there.
void RatePrompt::appLaunched() {
    if (m_launches < INT_MAX) ++m_launches;
    save();
}

// An answer of later does not bar the prompt, it only moves m_nextPrompt. With m_automatic set and
// m_nextPrompt at 5, the prompt falls due at launch 5 and stays due until a button is tapped, as
// showing it changes nothing stored.
bool RatePrompt::shouldPrompt() const {
    return m_automatic && m_answer != RateAnswer::never && m_answer != RateAnswer::rated &&
           m_launches >= m_nextPrompt;
}

void RatePrompt::show(const RatePromptTexts& texts, SceneEffect effect, double time) {
    OverlayOptions options{.isModal = true, .effect = effect, .time = time};
    options.params.set(textsParam, texts);
    scenes().showOverlay(sceneName, std::move(options));
}

// Saves before opening the store, because the program may be stopped while the store is in front.
// The answer tells that the store was asked for, not that a rating was given.
void RatePrompt::rate() {
    m_answer = RateAnswer::rated;
    save();
    if (m_services.openURL)
        m_services.openURL(storeUrl());
    else
        device().openURL(storeUrl());
}

void RatePrompt::later() {
    m_answer = RateAnswer::later;
    // Counts stop at the largest int: a prompt that far off is never due again.
    const int wait = std::max(1, m_settings.launchesAfterLater);
    // At 7 launches and a wait of 3 the next prompt falls due at 10. A setting of 0 or less counts
    // as 1, or the prompt would be due again at once. The comparison subtracts because the sum
    // itself could overflow.
    m_nextPrompt = m_launches > INT_MAX - wait ? INT_MAX : m_launches + wait;
    save();
}

void RatePrompt::never() {
    m_answer = RateAnswer::never;
    save();
}

std::string RatePrompt::storeUrl() const {
    if (device().isiOS()) return "itms-apps://itunes.apple.com/app/id" + m_settings.iOSAppId;
    if (device().isAndroid()) return "market://details?id=" + m_settings.androidPackage;
    return "https://play.google.com/store/apps/details?id=" + m_settings.androidPackage;
}

} // namespace engine
