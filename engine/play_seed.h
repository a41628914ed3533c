// The seed of the game-variety generators: the clock, so games differ, unless TERN_SEED in
// the environment fixes it (for tests; GUIs never see it as an option).
#pragma once

#include <cstdint>

uint64_t play_seed();
