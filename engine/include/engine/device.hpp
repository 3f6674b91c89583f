#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RuntimeOptions;

// What kind of device the app believes it runs on. The host's profile describes this desktop; tests
// replace it to act as a phone or tablet.
struct DeviceProfile {
    std::string platformName = "linux"; // "android", "ios", "linux", ...
    std::string model{};                // "Pixel 7", "iPad Pro (12.9-inch)", "Linux x86_64"
    std::optional<int> apiLevel{};      // Android API level; none elsewhere
    std::optional<bool> onDevice{};     // unset: true exactly for "android" and "ios"

    // This machine: "linux", the kernel name and machine type as model, no API level, not a device.
    static DeviceProfile host();
};

enum class SystemBarMode { standard, lowProfile, immersive, immersiveSticky };

struct MailRequest {
    std::string to{};
    std::string subject{};
    std::string body{};
};

// The language of a locale name ("de_DE.UTF-8" -> "de"): its first two letters in lower case, or nothing
// for "C", "POSIX" and names that do not start with two letters.
std::optional<std::string> languageFromLocale(std::string_view locale);

// "mailto:" address with the subject and body percent-encoded.
std::string mailtoUrl(const MailRequest& mail);

// What the runtime lends the device.
struct DeviceHooks {
    std::function<double()> clockMs{};   // the virtual clock in ms; without it the clock stands at 0
    std::function<void()> requestQuit{}; // asks the frame loop to end
    // Prints one console line; without it lines go to standard output.
    std::function<void(const std::string& line)> print{};
};

// Device and system services. Owned by the runtime; reach it through engine::device().
class Device {
public:
    // Takes the app version, frame rate, language override, start time and whether the run is headless
    // from the options. Without a
    // language override the language comes from LC_ALL, LC_MESSAGES or LANG (the first that is set),
    // "en" when none names one.
    explicit Device(const RuntimeOptions& options, DeviceHooks hooks = {});

    const DeviceProfile& profile() const { return m_profile; }
    void setProfile(DeviceProfile profile) { m_profile = std::move(profile); }

    const std::string& platformName() const { return m_profile.platformName; }
    const std::string& model() const { return m_profile.model; }
    std::optional<int> androidApiLevel() const { return m_profile.apiLevel; }
    const std::string& appVersion() const { return m_appVersion; }

    bool isAndroid() const { return m_profile.platformName == "android"; }
    bool isiOS() const { return m_profile.platformName == "ios"; }
    bool isOnDevice() const { return m_profile.onDevice.value_or(isAndroid() || isiOS()); }
    // An iOS device whose model names an iPad; a Pro when the model also says "Pro".
    bool isiPad() const;
    bool isiPadPro() const;

    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    bool statusBarHidden() const { return m_statusBarHidden; }
    // Recorded only: a desktop has no system bars.
    void setSystemBarMode(SystemBarMode mode) { m_systemBarMode = mode; }
    SystemBarMode systemBarMode() const { return m_systemBarMode; }

    // Hand the URL to `xdg-open` as one argument (no shell), its input and output on /dev/null. When
    // the opener cannot be started (false) or ends with an error (told at a later update()), the
    // line "Could not open " + url is printed. A headless device starts nothing and prints
    // "Headless run --> Not opening " + url instead. False for an empty URL, one starting with '-' or
    // holding a NUL, or when the program could not be started.
    bool openURL(const std::string& url);
    bool openMail(const MailRequest& mail);
    // Once a frame: prints the failures of openers that have ended since the last call.
    void update();
    // Tests: from now on keep the argument vectors instead of starting programs.
    void recordLaunches() { m_recordLaunches = true; }
    const std::vector<std::vector<std::string>>& launches() const { return m_launches; }

    void requestQuit();
    bool quitRequested() const { return m_quitRequested; }

    // Virtual milliseconds since the runtime started.
    double milliseconds() const { return m_hooks.clockMs ? m_hooks.clockMs() : 0.0; }
    // Whole seconds since the epoch: the start time, advancing with the virtual clock.
    std::int64_t currentTimeSeconds() const;
    void setCurrentTimeSeconds(std::int64_t seconds);

    int frameRate() const { return m_frameRate; }

    // Bytes of texture memory; the renderer adds what it creates and subtracts what it frees.
    void addTextureBytes(long long delta) { m_textureBytes += delta; }
    long long textureMemoryBytes() const { return m_textureBytes; }
    // Heap memory in use by the process, in kilobytes.
    double heapMemoryKilobytes() const;

    // Two-letter lower-case code.
    const std::string& language() const { return m_language; }
    void setLanguage(std::string code) { m_language = std::move(code); }

private:
    // Openers that ended with an error, filled by the threads that wait for them.
    struct FailedOpens;

    bool launch(std::vector<std::string> argv);
    void print(const std::string& line) const;

    DeviceHooks m_hooks;
    bool m_headless = false;
    std::shared_ptr<FailedOpens> m_failedOpens;
    DeviceProfile m_profile;
    std::string m_appVersion;
    int m_frameRate = 60;
    std::string m_language;
    std::int64_t m_startSeconds = 0; // device time at m_startClockMs
    double m_startClockMs = 0;
    bool m_statusBarHidden = false;
    SystemBarMode m_systemBarMode = SystemBarMode::standard;
    bool m_recordLaunches = false;
    std::vector<std::vector<std::string>> m_launches;
    bool m_quitRequested = false;
    long long m_textureBytes = 0;
};

Device& device();

} // namespace engine
