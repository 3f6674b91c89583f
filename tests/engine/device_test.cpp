#include "engine/device.hpp"

#include "engine/runtime.hpp"

#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Device;
using engine::DeviceProfile;

namespace {

engine::RuntimeOptions options(std::optional<std::string> language = std::nullopt,
                               std::optional<std::int64_t> clockSeconds = std::nullopt) {
    engine::RuntimeOptions result;
    result.language = std::move(language);
    result.clockSeconds = clockSeconds;
    result.appVersion = "2.1";
    return result;
}

// A device of a windowed run, which starts real programs.
engine::RuntimeOptions desktop() {
    engine::RuntimeOptions result = options();
    result.headless = false;
    return result;
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

using TempFolder = testing_support::TempDir;

// Percent-decoding of one part of a mailto address.
std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// URLs a caller might hand over; each must reach the opener as exactly one argument.
const std::vector<std::string> hostileUrls = {
    "https://example.org/privacy policy.html", "https://example.org/?a=1&b=2;echo pwned",
    "https://example.org/$(touch PWNED)",      "https://example.org/`touch PWNED`",
    "https://example.org/'quoted' \"double\"", "https://example.org/line\nbreak",
    "https://example.org/|touch PWNED > x",    "mailto:someone@example.org?subject=a b",
};

} // namespace

TEST(Device, FlagsFollowTheProfile) {
    struct Case {
        DeviceProfile profile;
        bool android, ios, onDevice, iPad, iPadPro;
    };
    const std::vector<Case> cases = {
        {DeviceProfile::host(), false, false, false, false, false},
        {{.platformName = "android", .model = "Pixel 7", .apiLevel = 33}, true, false, true, false, false},
        {{.platformName = "android", .model = "Emulator", .apiLevel = 18, .onDevice = false},
         true,
         false,
         false,
         false,
         false},
        {{.platformName = "ios", .model = "iPhone 14"}, false, true, true, false, false},
        {{.platformName = "ios", .model = "iPad Air"}, false, true, true, true, false},
        {{.platformName = "ios", .model = "iPad Pro (12.9-inch)"}, false, true, true, true, true},
        {{.platformName = "android", .model = "iPad Pro lookalike"}, true, false, true, false, false},
    };
    Device device(options());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile.platformName + " " + c.profile.model);
        device.setProfile(c.profile);
        EXPECT_EQ(device.isAndroid(), c.android);
        EXPECT_EQ(device.isiOS(), c.ios);
        EXPECT_EQ(device.isOnDevice(), c.onDevice);
        EXPECT_EQ(device.isiPad(), c.iPad);
        EXPECT_EQ(device.isiPadPro(), c.iPadPro);
        EXPECT_EQ(device.androidApiLevel(), c.profile.apiLevel);
    }
}

TEST(Device, HostProfileIsALinuxDesktop) {
    Device device(options());
    EXPECT_EQ(device.platformName(), "linux");
    EXPECT_FALSE(device.model().empty());
    EXPECT_FALSE(device.androidApiLevel().has_value());
    EXPECT_EQ(device.appVersion(), "2.1");
    EXPECT_EQ(device.frameRate(), 60);
}

TEST(Device, LanguageOfALocaleName) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"de_DE.UTF-8", "de"},     {"en_US", "en"},         {"fr", "fr"},       {"DE_at", "de"},
        {"pt-BR", "pt"},           {"sr@latin", "sr"},      {"fil_PH", "fi"},   {"C", std::nullopt},
        {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt}, {"d", std::nullopt},
        {"1x_YZ", std::nullopt},   {"_DE", std::nullopt},
    };
    for (const auto& [locale, expected] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(engine::languageFromLocale(locale), expected);
    }
}

TEST(Device, LanguageComesFromTheOverrideElseTheFirstLocaleVariableSet) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::optional<std::string> override;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "de_DE.UTF-8", std::nullopt, "de"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", std::nullopt, "fr"},
        {"es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", std::nullopt, "es"},
        {"", "", "it_IT", std::nullopt, "it"},
        {"C", nullptr, "de_DE.UTF-8", std::nullopt, "en"},
        {nullptr, nullptr, nullptr, std::nullopt, "en"},
        {"es_ES.UTF-8", nullptr, "de_DE.UTF-8", "de", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnvironment environment;
        environment.set("LC_ALL", c.lcAll);
        environment.set("LC_MESSAGES", c.lcMessages);
        environment.set("LANG", c.lang);
        Device device(options(c.override));
        EXPECT_EQ(device.language(), c.expected);
    }
}

TEST(Device, TimeInSecondsAdvancesWithTheVirtualClock) {
    double clock = 0;
    Device device(options(std::nullopt, 1700000000), {.clockMs = [&] { return clock; }});
    EXPECT_EQ(device.currentTimeSeconds(), 1700000000);
    clock = 999;
    EXPECT_EQ(device.currentTimeSeconds(), 1700000000);
    clock = 1000;
    EXPECT_EQ(device.currentTimeSeconds(), 1700000001);
    EXPECT_EQ(device.milliseconds(), 1000);

    clock = 1500;
    device.setCurrentTimeSeconds(42);
    EXPECT_EQ(device.currentTimeSeconds(), 42);
    clock = 2499;
    EXPECT_EQ(device.currentTimeSeconds(), 42);
    clock = 2500;
    EXPECT_EQ(device.currentTimeSeconds(), 43);

    Device wall(options());
    EXPECT_NEAR(static_cast<double>(wall.currentTimeSeconds()), static_cast<double>(std::time(nullptr)), 2);
}

TEST(Device, QuitGoesToTheRuntimeHook) {
    int quits = 0;
    Device device(options(), {.requestQuit = [&] { ++quits; }});
    EXPECT_FALSE(device.quitRequested());
    device.requestQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(device.quitRequested());
}

TEST(Device, MemoryCounters) {
    Device device(options());
    device.addTextureBytes(4096);
    device.addTextureBytes(1000);
    device.addTextureBytes(-4096);
    EXPECT_EQ(device.textureMemoryBytes(), 1000);

    double before = device.heapMemoryKilobytes();
    EXPECT_GT(before, 0);
    std::vector<char> block(16 << 20, 1);
    EXPECT_GE(device.heapMemoryKilobytes() - before, 8 * 1024) << static_cast<int>(block[100]);
}

TEST(Device, UrlReachesTheOpenerAsOneArgument) {
    Device device(options());
    device.recordLaunches();
    for (const std::string& url : hostileUrls) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(device.openURL(url));
        EXPECT_EQ(device.launches().back(), (std::vector<std::string>{"xdg-open", url}));
    }
    EXPECT_EQ(device.launches().size(), hostileUrls.size());

    for (const std::string& refused :
         {std::string(), std::string("--help"), std::string("https://a\0b", 11)}) {
        EXPECT_FALSE(device.openURL(refused));
    }
    EXPECT_EQ(device.launches().size(), hostileUrls.size());
}

TEST(Device, MailOpensAMailtoAddressThatDecodesToTheGivenFields) {
    const engine::MailRequest mail{.to = "feedback@example.org",
                                   .subject = "Feedback App V2.1 & more?",
                                   .body =
                                       "App version: 2.1, Model: Pixel 7\nPlatform: android #1 100% Grüße"};
    Device device(options());
    device.recordLaunches();
    ASSERT_TRUE(device.openMail(mail));
    ASSERT_EQ(device.launches().size(), 1u);
    const std::vector<std::string>& argv = device.launches().front();
    ASSERT_EQ(argv.size(), 2u);
    const std::string& url = argv[1];
    EXPECT_EQ(url, engine::mailtoUrl(mail));

    ASSERT_TRUE(url.starts_with("mailto:feedback@example.org?subject="));
    std::size_t subjectStart = url.find("?subject=") + 9;
    std::size_t bodyMark = url.find("&body=");
    ASSERT_NE(bodyMark, std::string::npos);
    std::string subject = url.substr(subjectStart, bodyMark - subjectStart);
    std::string body = url.substr(bodyMark + 6);
    for (char raw : std::string(" &?#\n=")) {
        EXPECT_EQ(subject.find(raw), std::string::npos) << raw;
        EXPECT_EQ(body.find(raw), std::string::npos) << raw;
    }
    EXPECT_EQ(decode(subject), mail.subject);
    EXPECT_EQ(decode(body), mail.body);
}

TEST(Device, OpenerProgramGetsTheUrlAsOneArgumentWithoutAShell) {
    TempFolder temp;
    fs::path script = temp.path() / "xdg-open";
    fs::path received = temp.path() / "received";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n"
               "printf '%s\\0' \"$#\" \"$@\" > \"$OPENER_OUTPUT.part\"\n"
               "mv \"$OPENER_OUTPUT.part\" \"$OPENER_OUTPUT\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);

    ScopedEnvironment environment;
    std::string path =
        temp.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    environment.set("PATH", path.c_str());
    environment.set("OPENER_OUTPUT", received.c_str());

    Device device(desktop());
    const std::string& url = hostileUrls[2]; // $(touch PWNED)
    std::string combined = url + " ; touch PWNED ; 'x' \"y\"\n`touch PWNED`";
    fs::path oldDirectory = fs::current_path();
    // The opener starts in the temp folder, where a shell would create PWNED.
    fs::current_path(temp.path());
    bool started = device.openURL(combined);
    fs::current_path(oldDirectory);
    ASSERT_TRUE(started);

    for (int i = 0; i < 500 && !fs::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(received));
    std::ifstream in(received, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    EXPECT_EQ(bytes, std::string("1") + '\0' + combined + '\0');
    EXPECT_FALSE(fs::exists(temp.path() / "PWNED"));
}

// A stand-in opener on the PATH: it writes to its output and error streams, leaves a mark and ends
// with the given status.
class FakeOpener {
public:
    explicit FakeOpener(int exitStatus) {
        std::ofstream out(m_temp.path() / "xdg-open");
        out << "#!/bin/sh\n"
               "echo 'xdg-open: no method available for opening' \"$1\"\n"
               "echo 'xdg-open: no browser found' >&2\n"
               "touch \"$OPENER_MARK\"\n"
               "exit "
            << exitStatus << "\n";
        out.close();
        fs::permissions(m_temp.path() / "xdg-open", fs::perms::owner_all);
        const std::string path =
            m_temp.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        m_environment.set("PATH", path.c_str());
        m_environment.set("OPENER_MARK", mark().c_str());
    }
    fs::path mark() const { return m_temp.path() / "ran"; }
    bool waitForMark() const {
        for (int i = 0; i < 500 && !fs::exists(mark()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(mark());
    }

private:
    TempFolder m_temp;
    ScopedEnvironment m_environment;
};

// Sends this process's standard output and error to a file for one scope.
class CapturedStreams {
public:
    CapturedStreams() : m_file(m_temp.path() / "streams") {
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Puts the streams back and gives what was written meanwhile.
    std::string end() {
        if (m_savedOut >= 0) {
            std::fflush(nullptr);
            std::cout.flush();
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::dup2(m_savedErr, STDERR_FILENO);
            ::close(m_savedOut);
            ::close(m_savedErr);
            m_savedOut = m_savedErr = -1;
        }
        return testing_support::readFile(m_file);
    }
    ~CapturedStreams() { end(); }

private:
    TempFolder m_temp;
    fs::path m_file;
    int m_savedOut = -1, m_savedErr = -1;
};

TEST(Device, OpenerOutputGoesNowhereAndAFailureIsOneLineOfTheGame) {
    for (int exitStatus : {3, 0}) {
        SCOPED_TRACE(exitStatus);
        FakeOpener opener(exitStatus);
        std::vector<std::string> lines;
        Device device(desktop(), {.print = [&](const std::string& line) { lines.push_back(line); }});
        CapturedStreams streams;
        const bool started = device.openURL("https://example.org/privacy");
        const bool ran = opener.waitForMark();
        // The failure is told by the frame loop's update, once the opener has ended.
        for (int i = 0; i < (exitStatus != 0 ? 200 : 20) && lines.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device.update();
        }
        const std::string written = streams.end();
        EXPECT_TRUE(started);
        EXPECT_TRUE(ran);
        EXPECT_EQ(written, "") << "the opener's messages reached the console";
        if (exitStatus != 0) {
            EXPECT_EQ(lines, std::vector<std::string>{"Could not open https://example.org/privacy"});
        } else {
            EXPECT_TRUE(lines.empty());
        }
        device.update();
        EXPECT_LE(lines.size(), 1u);
    }
}

TEST(Device, MissingOpenerProgramIsReported) {
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("PATH", temp.path().c_str());
    std::vector<std::string> lines;
    Device device(desktop(), {.print = [&](const std::string& line) { lines.push_back(line); }});
    EXPECT_FALSE(device.openURL("https://example.org/"));
    EXPECT_EQ(lines, std::vector<std::string>{"Could not open https://example.org/"});
}

TEST(Device, HeadlessRunStartsNothingAndPrintsTheRequest) {
    FakeOpener opener(0);
    std::vector<std::string> lines;
    Device device(options(), {.print = [&](const std::string& line) { lines.push_back(line); }});
    const engine::MailRequest mail{.to = "feedback@example.org", .subject = "Hi", .body = "Hello"};
    EXPECT_TRUE(device.openURL("https://example.org/privacy"));
    EXPECT_TRUE(device.openMail(mail));
    EXPECT_EQ(lines, (std::vector<std::string>{"Headless run --> Not opening https://example.org/privacy",
                                               "Headless run --> Not opening " + engine::mailtoUrl(mail)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(opener.mark())) << "an opener was started";
    EXPECT_TRUE(device.launches().empty());
}
