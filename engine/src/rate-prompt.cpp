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
constexpr float windowWidth = 300, windowHeight = 170, cornerRadius = 12;
constexpr float buttonWidth = 84, buttonHeight = 32, buttonSpacing = 94;
constexpr Color windowColor{1.0f, 0.973f, 0.906f, 1};
constexpr Color borderColor{0.353f, 0.275f, 0.196f, 1};
constexpr Color textColor{0.227f, 0.18f, 0.145f, 1};
constexpr Color rateColor{0.298f, 0.686f, 0.314f, 1};
constexpr Color laterColor{0.361f, 0.486f, 0.980f, 1};
constexpr Color neverColor{0.62f, 0.62f, 0.62f, 1};

const std::array<std::pair<RateAnswer, const char*>, 4> answerNames{{{RateAnswer::none, "none"},
                                                                     {RateAnswer::later, "later"},
                                                                     {RateAnswer::never, "never"},
                                                                     {RateAnswer::rated, "rated"}}};

// A box with rounded corners, drawn as rectangles whose corners lie on the arcs every 15 degrees.
std::shared_ptr<Group> roundedBox(Group* parent, float x, float y, float width, float height, float radius,
                                  const Color& color) {
    auto box = Group::create(parent);
    box->setPosition(x, y);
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
        const RatePromptSettings& settings = prompt->settings();
        m_font = settings.font;
        const std::string text = event.params.get<std::string>(RatePrompt::textParam).value_or("");
        const VisibleArea area = display().visibleArea();
        const float x = display().contentWidth() / 2, y = display().contentHeight() / 2;

        auto backdrop = Rect::create(view(), area.centerX(), area.centerY(), area.width(), area.height());
        backdrop->setFillColor({0, 0, 0, 0.5f});
        backdrop->addTouchListener([](TouchEvent&) { return true; });
        backdrop->addTapListener([](TapEvent&) { return true; });

        roundedBox(view(), x, y, windowWidth + 4, windowHeight + 4, cornerRadius + 2, borderColor);
        roundedBox(view(), x, y, windowWidth, windowHeight, cornerRadius, windowColor);
        auto message = Text::create(view(), {.text = text,
                                             .x = x,
                                             .y = y - 22,
                                             .width = windowWidth - 40,
                                             .font = settings.font,
                                             .fontSize = 15,
                                             .align = TextAlign::center});
        message->setFillColor(textColor);
        message->setMyName("text");

        addButton("rate", settings.rateLabel, x - buttonSpacing, y + 48, rateColor, &RatePrompt::rate);
        addButton("later", settings.laterLabel, x, y + 48, laterColor, &RatePrompt::later);
        addButton("never", settings.neverLabel, x + buttonSpacing, y + 48, neverColor, &RatePrompt::never);
    }

private:
    void addButton(const std::string& name, const std::string& label, float x, float y, const Color& color,
                   void (RatePrompt::*answer)()) {
        auto button = roundedBox(view(), x, y, buttonWidth, buttonHeight, 8, color);
        button->setMyName(name);
        Text::create(button.get(),
                     {.text = label, .font = m_font, .fontSize = 12, .align = TextAlign::center});
        button->addTapListener([this, answer](TapEvent&) {
            if (m_answered) return true;
            m_answered = true;
            if (auto prompt = m_prompt.lock()) ((*prompt).*answer)();
            scenes().hideOverlay(SceneEffect::fade, closeTime);
            return true;
        });
    }

    std::weak_ptr<RatePrompt> m_prompt;
    std::string m_font;
    bool m_answered = false;
};

} // namespace

std::shared_ptr<RatePrompt> RatePrompt::create(RatePromptSettings settings, RatePromptServices services) {
    std::shared_ptr<RatePrompt> prompt(new RatePrompt(std::move(settings), std::move(services)));
    prompt->load();
    std::weak_ptr<RatePrompt> weak = prompt;
    scenes().registerScene(sceneName, [weak] { return std::make_shared<RatePromptScene>(weak); });
    return prompt;
}

RatePrompt::RatePrompt(RatePromptSettings settings, RatePromptServices services)
    : m_settings(std::move(settings)), m_services(std::move(services)) {}

void RatePrompt::load() {
    m_launches = 0;
    m_nextPrompt = m_settings.launchesUntilPrompt;
    m_answer = RateAnswer::none;
    const auto record = store().read(m_settings.recordName);
    if (!record) return;
    auto whole = [&](const char* key) -> std::optional<int> {
        auto it = record->find(key);
        if (it == record->end() || !it->is_number_integer()) return std::nullopt;
        const auto value = it->get<std::int64_t>();
        if (value < 0 || value > INT_MAX) return std::nullopt;
        return static_cast<int>(value);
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

void RatePrompt::save() const {
    const char* answer = "none";
    for (const auto& [value, name] : answerNames)
        if (value == m_answer) answer = name;
    store().write(m_settings.recordName,
                  Record{{"launches", m_launches}, {"nextPrompt", m_nextPrompt}, {"answer", answer}});
}

void RatePrompt::appLaunched() {
    if (m_launches < INT_MAX) ++m_launches;
    save();
}

bool RatePrompt::shouldPrompt() const {
    return m_automatic && m_answer != RateAnswer::never && m_answer != RateAnswer::rated &&
           m_launches >= m_nextPrompt;
}

void RatePrompt::show(const std::string& text, SceneEffect effect, double time) {
    OverlayOptions options{.isModal = true, .effect = effect, .time = time};
    options.params.set(textParam, text);
    scenes().showOverlay(sceneName, std::move(options));
}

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
