/*
 * Starts an engine runtime without a window for each test, moves its clock, feeds it pointer
 * input, and offers helpers that look into object trees, audio channels and files. SetUp makes the
 * data folder before the runtime that is pointed at it, and TearDown drops them in the opposite
 * order. Stepping, advancing and pointer input work on that one runtime and need SetUp to have
 * run. Pointer events carry the runtime's current time, so time passes between two of them only if
 * the test steps or advances.
 */
#include "support/headless.hpp"

#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/utility-kit.hpp"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    // The process id separates test processes running at once, the counter separates folders
    // within one process, and the random number separates them from folders left behind under a
    // reused id.
    static std::atomic<int> counter{0};
    std::random_device seed;
    m_path =
        std::filesystem::temp_directory_path() / ("quillbery-test-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter++) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // The overload with an error code reports a failed removal without throwing, which in a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void TempDir::write(const std::filesystem::path& relative, const std::string& text) const {
    const auto file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::shared_ptr<engine::DisplayObject> findByName(const engine::Group& group, const std::string& name) {
    for (const auto& child : group.children()) {
        // A child is compared before its own tree is searched, so an outer object wins over one of
        // the same name inside it. The group passed in is not compared itself.
        if (child->myName() == name) return child;
        if (auto inner = std::dynamic_pointer_cast<engine::Group>(child))
            if (auto found = findByName(*inner, name)) return found;
    }
    return nullptr;
}

engine::Point centreOf(const engine::DisplayObject& object) {
    const engine::Bounds bounds = object.contentBounds().value();
    return {(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2};
}

void recordTaps(engine::DisplayObject& object, std::vector<int>& counts) {
    object.addTapListener([&counts](engine::TapEvent& e) {
        counts.push_back(e.numTaps);
        return true;
    });
}

int activeSoundChannels() {
    int active = 0;
    // Channels count from 1, so the last one is channelCount itself.
    for (int channel = 1; channel <= engine::Audio::channelCount; ++channel)
        if (engine::audio().isChannelActive(channel)) ++active;
    return active;
}

bool anySoundChannelActive() {
    for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
        if (engine::audio().isChannelActive(channel)) return true;
    return false;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three copies of 1 give "[1,1,1]"; a count of 0 gives "[]".
std::string jsonList(int count, const std::string& item) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text.append(i == 0 ? "" : ",").append(item);
    return text + "]";
}

std::filesystem::path outputDir() {
    std::filesystem::path dir = QUILLBERY_TEST_OUTPUT;
    std::filesystem::create_directories(dir);
    return dir;
}

void HeadlessTest::SetUp() {
    m_dataDir = std::make_unique<TempDir>();
    engine::RuntimeOptions options;
    options.headless = true;
    options.resourceDir = QUILLBERY_TEST_RESOURCES;
    options.dataDir = m_dataDir->path();
    options.captureConsole = true;
    options.clockSeconds = 1'700'000'000;
    options.language = "en";
    // Called after the defaults are set, so that an override can replace them, and before the
    // options are handed to the runtime.
    adjust(options);
    // The process-wide random generator starts each test as it starts a fresh process, so that what a
    // test draws (a shake's offsets, say) does not depend on the tests run before it.
    engine::seedRandom(std::mt19937::default_seed);
    m_runtime = std::make_unique<engine::Runtime>(options);
}

void HeadlessTest::TearDown() {
    m_runtime.reset();
    m_dataDir.reset();
}

void HeadlessTest::step(int frames) {
    for (int i = 0; i < frames; ++i)
        m_runtime->step();
}

void HeadlessTest::advance(double ms) {
    m_runtime->advance(ms);
}

void HeadlessTest::pointer(engine::TouchPhase phase, float x, float y, int id) {
    m_runtime->input().pointer(phase, x, y, id, m_runtime->now());
}

void HeadlessTest::tap(float x, float y, int count) {
    // No frame runs between the taps, so they all carry the same time.
    for (int i = 0; i < count; ++i) {
        press(x, y);
        release(x, y);
    }
}

void HeadlessTest::drag(float x1, float y1, float x2, float y2, double ms) {
    press(x1, y1);
    const double start = m_runtime->now();
    const double end = start + ms;
    // A drag from x 0 to 100 in 200 ms has t = 0.25 after 50 ms and puts the pointer at 25. The
    // cap at 1 stops the last frame from overshooting the end point. With ms at 0 the loop is
    // skipped, and the division with it.
    while (m_runtime->now() < end) {
        m_runtime->step();
        const float t = static_cast<float>(std::min(1.0, (m_runtime->now() - start) / ms));
        moveTo(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    release(x2, y2);
}

bool HeadlessTest::sawLine(const std::string& line) const {
    return m_runtime->console().contains(line);
}

const std::vector<std::string>& HeadlessTest::consoleLines() {
    return m_runtime->console().lines();
}

} // namespace testing_support
