#pragma once

#include <functional>

namespace engine {

// Runs a function later, on a coming frame. The runtime passes its callLater; tests may queue by hand.
using DeferredCall = std::function<void(std::function<void()>)>;

} // namespace engine
