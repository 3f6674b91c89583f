/*
 * Tells the engine about its host (system name, language, clock, heap use) and hands URLs and
 * mails to the desktop's opener. A mail becomes a mailto URL and takes the same path as any other,
 * ending in launch(), which starts a child process and a detached thread that waits for it. That
 * thread only notes a failure in a locked list; update(), called from the frame loop, prints what
 * was noted. The clock is a start value plus the time passed on milliseconds() since it was set.
 */
#include "engine/device.hpp"

#include "engine/runtime.hpp"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <mutex>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace engine {

DeviceProfile DeviceProfile::host() {
    DeviceProfile profile;
    utsname name{};
    if (uname(&name) == 0) {
        profile.model = std::string(name.sysname) + " " + name.machine;
    } else {
        profile.model = "desktop";
    }
    return profile;
}

// The first two letters decide, in lower case: "de_DE.UTF-8" gives "de". The C and POSIX locales
// name no language and give nothing, as does text that does not begin with two letters.
std::optional<std::string> languageFromLocale(std::string_view locale) {
    if (locale.size() < 2) return std::nullopt;
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (!letter(locale[0]) || !letter(locale[1])) return std::nullopt;
    if (locale == "C" || locale.starts_with("C.") || locale == "POSIX") return std::nullopt;
    std::string code;
    for (char c : locale.substr(0, 2))
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

namespace {

// RFC 3986 unreserved characters stay; everything else becomes %XX. `keep` adds characters that may stand
// as they are in this part of the URL.
std::string percentEncode(std::string_view text, std::string_view keep = {}) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too.
        // The UTF-8 bytes C3 A9 become "%C3%A9".
        auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' ||
            keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::string languageFromEnvironment() {
    // An empty variable counts as unset, so LC_ALL="" with LANG=fr_FR gives "fr". LC_ALL=C ends
    // the search and gives "en", whatever LANG says.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        // The first variable that is set decides, as it does for the C library.
        return languageFromLocale(value).value_or("en");
    }
    return "en";
}

} // namespace

std::string mailtoUrl(const MailRequest& mail) {
    // Since '&' and '=' in the subject or body turn into %26 and %3D, the text cannot begin
    // another field of the URL.
    return "mailto:" + percentEncode(mail.to, "@") + "?subject=" + percentEncode(mail.subject) +
           "&body=" + percentEncode(mail.body);
}

// Shared between the device and its waiting threads, each holding a reference, so a thread that
// outlives the device still has somewhere to write. The flag lets update() skip the lock in frames
// where nothing failed.
struct Device::FailedOpens {
    std::mutex mutex;
    std::vector<std::string> urls;
    std::atomic<bool> any{false};
};

Device::Device(const RuntimeOptions& options, DeviceHooks hooks)
    : m_hooks(std::move(hooks)), m_headless(options.headless), m_failedOpens(std::make_shared<FailedOpens>()),
      m_profile(DeviceProfile::host()), m_appVersion(options.appVersion),
      m_frameRate(options.framesPerSecond),
      m_language(options.language ? *options.language : languageFromEnvironment()) {
    setCurrentTimeSeconds(options.clockSeconds ? *options.clockSeconds
                                               : static_cast<std::int64_t>(std::time(nullptr)));
}

bool Device::isiPad() const {
    return isiOS() && m_profile.model.starts_with("iPad");
}

bool Device::isiPadPro() const {
    return isiPad() && m_profile.model.find("Pro") != std::string::npos;
}

bool Device::openURL(const std::string& url) {
    // The opener would read a leading '-' as an option, and a null character would cut the
    // argument short, because arguments are passed as C strings.
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string::npos) return false;
    // Recording goes before headless: a recorded run goes on to launch(), which stores the call
    // and starts nothing.
    if (m_headless && !m_recordLaunches) {
        print("Headless run --> Not opening " + url);
        return true;
    }
    if (launch({"xdg-open", url})) return true;
    print("Could not open " + url);
    return false;
}

bool Device::openMail(const MailRequest& mail) {
    return openURL(mailtoUrl(mail));
}

bool Device::launch(std::vector<std::string> argv) {
    if (m_recordLaunches) {
        m_launches.push_back(std::move(argv));
        return true;
    }
    // These point into the strings of argv, which must stay unchanged until the spawn call is
    // done. The list has to end with a null pointer.
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // The opener's own messages (a desktop without a browser has many) stay out of the game's console.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order matters: standard error is made a copy of standard output, so output must already
    // lead to /dev/null by then.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], &files, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // A true result further down means only that the opener was started; whether it managed to
    // open the URL is known later.
    if (spawned != 0) return false;
    // The opener may live as long as the browser it starts; reap it without holding up the frame loop.
    // Its failure is told on the frame loop's thread, by update().
    std::thread([pid, url = argv.back(), failed = m_failedOpens] {
        int status = 0;
        // Only a normal exit with status 0 is a success. An opener ended by a signal, or a failed
        // wait, is noted as a failure.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        std::lock_guard lock(failed->mutex);
        failed->urls.push_back(url);
        failed->any = true;
    }).detach();
    return true;
}

void Device::update() {
    // The flag is cleared before the list is taken, so a failure noted after the swap raises it
    // again and is printed by the next call. One noted in between is taken now, and the next call
    // just finds an empty list.
    if (!m_failedOpens->any.exchange(false)) return;
    std::vector<std::string> urls;
    {
        // The list is swapped out so that the lock is not held while the print hook runs.
        std::lock_guard lock(m_failedOpens->mutex);
        urls.swap(m_failedOpens->urls);
    }
    for (const std::string& url : urls)
        print("Could not open " + url);
}

void Device::print(const std::string& line) const {
    if (m_hooks.print) {
        m_hooks.print(line);
        return;
    }
    std::cout << line << '\n';
}

void Device::requestQuit() {
    m_quitRequested = true;
    if (m_hooks.requestQuit) m_hooks.requestQuit();
}

std::int64_t Device::currentTimeSeconds() const {
    // Rounded down to whole seconds: with a start of 100 and 1999 ms passed, the result is 101.
    return m_startSeconds + static_cast<std::int64_t>(std::floor((milliseconds() - m_startClockMs) / 1000.0));
}

void Device::setCurrentTimeSeconds(std::int64_t seconds) {
    m_startSeconds = seconds;
    m_startClockMs = milliseconds();
}

double Device::heapMemoryKilobytes() const {
    struct mallinfo2 info = mallinfo2();
    std::size_t bytes = info.uordblks + info.hblkhd;
    if (bytes == 0) {
        // Allocators that replace malloc (sanitisers) report nothing there: take the data segment.
        std::ifstream statm("/proc/self/statm");
        long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
        // The file counts in pages, hence the page size below. The data size is its sixth field,
        // so the five before it are read to reach it.
        if (statm >> size >> resident >> shared >> text >> library >> data) {
            bytes = static_cast<std::size_t>(data) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        }
    }
    return static_cast<double>(bytes) / 1024.0;
}

} // namespace engine
