#pragma once

#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    // Writes a file below the folder, making its folders.
    void write(const std::filesystem::path& relative, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// The first object of that name (myName) in the group's tree, depth first; nullptr when there is none.
std::shared_ptr<engine::DisplayObject> findByName(const engine::Group& group, const std::string& name);

// The centre of an object's content bounds (the object must not be removed).
engine::Point centreOf(const engine::DisplayObject& object);
// Makes the object take every tap and note its numTaps in counts (which must outlive the listener).
void recordTaps(engine::DisplayObject& object, std::vector<int>& counts);
// How many audio channels are playing or paused.
int activeSoundChannels();
// Whether any channel a sound effect can take (4 to 32, past the three reserved ones) is active.
bool anySoundChannelActive();

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// JSON text of a list holding `count` copies of `item`: "[item,item,...]".
std::string jsonList(int count, const std::string& item);

// A stand-in for the frame loop of a service under test: calls deferred now run at the next step();
// calls deferred during a step wait for the one after.
struct ManualFrames {
    std::vector<std::function<void()>> queued;
    std::function<void(std::function<void()>)> defer() {
        return [this](std::function<void()> fn) { queued.push_back(std::move(fn)); };
    }
    void step() {
        auto now = std::move(queued);
        queued.clear();
        for (auto& fn : now)
            fn();
    }
};

// Where a test keeps files for a person to look at (screenshots): under the build tree.
std::filesystem::path outputDir();

// A fresh headless runtime per test: virtual clock, a temporary writable folder, the build's
// resource tree and a captured console.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Override to change the window shape or other options before the runtime starts.
    virtual void adjust(engine::RuntimeOptions&) {}

    engine::Runtime& rt() { return *m_runtime; }
    void step(int frames = 1);
    void advance(double ms);
    // Input as the window feeds the mouse: everything goes through the pointer, so a press that moved
    // past the slop is no tap and taps in a row at one place count up as a double tap.
    // One pointer phase now; press, moveTo and release name the usual three.
    void pointer(engine::TouchPhase phase, float x, float y, int id = 0);
    void press(float x, float y, int id = 0) { pointer(engine::TouchPhase::began, x, y, id); }
    void moveTo(float x, float y, int id = 0) { pointer(engine::TouchPhase::moved, x, y, id); }
    void release(float x, float y, int id = 0) { pointer(engine::TouchPhase::ended, x, y, id); }
    // count clicks in a row at one point, at this instant: the listener sees numTaps 1, 2, ... count.
    void tap(float x, float y, int count = 1);
    // Press, a move every frame for ms, release.
    void drag(float x1, float y1, float x2, float y2, double ms);
    const std::vector<std::string>& consoleLines();
    const std::filesystem::path& dataDir() const { return m_dataDir->path(); }
    // Whether that exact console line was printed.
    bool sawLine(const std::string& line) const;

private:
    std::unique_ptr<TempDir> m_dataDir;
    std::unique_ptr<engine::Runtime> m_runtime;
};

// `Base` started at each window shape of the test's parameter table: any case with the window's
// `width` and `height` in pixels.
template <typename Base, typename Case>
class PerWindowShape : public Base, public ::testing::WithParamInterface<Case> {
protected:
    void adjust(engine::RuntimeOptions& options) override {
        Base::adjust(options);
        options.windowWidth = this->GetParam().width;
        options.windowHeight = this->GetParam().height;
    }
};

// "1440x960": a window-shape case's width and height, for test and screenshot names.
template <typename Case> std::string windowShapeName(const Case& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height);
}
// The same as the name generator of a test suite instantiated over window shapes.
struct WindowShapeName {
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return windowShapeName(info.param);
    }
};

// `Base` started at one window shape, in pixels.
template <typename Base, int width, int height> class AtWindowShape : public Base {
protected:
    void adjust(engine::RuntimeOptions& options) override {
        Base::adjust(options);
        options.windowWidth = width;
        options.windowHeight = height;
    }
};

} // namespace testing_support
