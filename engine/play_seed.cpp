/*
 * Takes the seed from the environment if set there, else mixes two clocks.
 */
#include "engine/play_seed.h"

#include <chrono>
#include <cstdlib>

uint64_t play_seed() {
    // An empty TERN_SEED counts as unset; text without a leading number gives 0.
    if (const char* fixed = std::getenv("TERN_SEED"); fixed && *fixed)
        return std::strtoull(fixed, nullptr, 10);
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}
