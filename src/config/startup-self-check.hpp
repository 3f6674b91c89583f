#pragma once

#include "engine/assertion-runner.hpp"

// The self-check of the configuration defaults that start-up hands to the assertion runner before the
// stored settings are loaded: five checks, 19 assertions. The checks read gameConfig() when they run,
// not when the suite is made. A failure is only reported; nothing is changed.
engine::CheckSuite startupSelfCheck();
