/*
 * Plays an ad network's start-up without contacting one: init settles the outcome at once and
 * leaves telling the listener to the callable given to m_defer.
 */
#include "engine/ads.hpp"

#include <algorithm>

namespace engine {

bool AdNetwork::validAppKey(const std::string& appKey) {
    return appKey.size() == 48 && std::all_of(appKey.begin(), appKey.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void AdNetwork::failNextInit(std::string response) {
    m_nextFailure = std::move(response);
}

void AdNetwork::init(std::string appKey, bool testMode, AdListener listener) {
    ++m_initCount;
    m_testMode = testMode;
    AdEvent event{.phase = "init", .type = "init", .isError = false, .response = {}};
    // A planned failure goes before the key check and is used up here, so it fails one init only.
    if (m_nextFailure) {
        event = {.phase = "failed", .type = "init", .isError = true, .response = *m_nextFailure};
        m_nextFailure.reset();
    } else if (!validAppKey(appKey)) {
        event = {.phase = "failed", .type = "init", .isError = true, .response = "Invalid app key"};
    }
    // An answer still queued when the network is gone is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_defer([this, alive, event = std::move(event), listener = std::move(listener)] {
        if (!alive.lock()) return;
        // Set before the listener runs, so a listener that asks already finds the network
        // initialised.
        if (!event.isError) m_initialized = true;
        if (listener) listener(event);
    });
}

} // namespace engine
