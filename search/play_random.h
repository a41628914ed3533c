// The generator of the choices a game may vary by (a book move, a weakened level's pick).
// It is apart from the root ordering's generator, whose sequence must stay fixed.
#pragma once

#include <cstdint>

struct PlayRandom {
    uint64_t state;
};

void play_random_seed(PlayRandom* generator, uint64_t seed);
uint64_t play_random_next(PlayRandom* generator);
// Uniform in [0, bound); 0 when bound is 0.
uint32_t play_random_below(PlayRandom* generator, uint32_t bound);
