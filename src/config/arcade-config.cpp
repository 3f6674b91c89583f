/*
 * Hands out one read-only tuning record, built on the first call.
 */
#include "config/arcade-config.hpp"

const ArcadeConfig& arcadeConfig() {
    static const ArcadeConfig config;
    return config;
}
