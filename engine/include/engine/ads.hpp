#pragma once

#include "engine/deferred-call.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct AdEvent {
    std::string phase{}; // "init" when ready, "failed" when initialisation failed
    std::string type{};  // "init" for both
    bool isError = false;
    std::string response{}; // why it failed; empty otherwise
};

using AdListener = std::function<void(const AdEvent&)>;

// Stand-in for the ad network: nothing is fetched or drawn, only the state a screen can ask about.
class AdNetwork {
public:
    explicit AdNetwork(DeferredCall defer) : m_defer(std::move(defer)) {}

    // An app key is 48 lower-case hexadecimal digits; any other key fails. The listener hears the result
    // on a later frame, never during this call.
    void init(std::string appKey, bool testMode, AdListener listener);
    bool isInitialized() const { return m_initialized; }
    bool testMode() const { return m_testMode; }
    int initCount() const { return m_initCount; }
    // Tests: the next init fails with this response whatever its key.
    void failNextInit(std::string response = "Simulated failure");

    // A banner along the bottom of the screen. Asked for before initialisation has succeeded, it
    // appears once it has.
    void showBanner() { m_bannerRequested = true; }
    void hideBanner() { m_bannerRequested = false; }
    bool isBannerShown() const { return m_initialized && m_bannerRequested; }

    static bool validAppKey(const std::string& appKey);

private:
    DeferredCall m_defer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_initialized = false;
    bool m_testMode = false;
    bool m_bannerRequested = false;
    int m_initCount = 0;
    std::optional<std::string> m_nextFailure;
};

AdNetwork& adNetwork();

} // namespace engine
