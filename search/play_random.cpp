/*
 * Steps a caller-owned 64-bit counter and scrambles a copy of it, so equal seeds replay equal
 * draws.
 */
#include "search/play_random.h"

void play_random_seed(PlayRandom* generator, uint64_t seed) { generator->state = seed; }

// SplitMix64: every seed, 0 included, gives a full-period sequence.
uint64_t play_random_next(PlayRandom* generator) {
    uint64_t z = (generator->state += 0x9E3779B97F4A7C15ull);
    z          = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z          = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t play_random_below(PlayRandom* generator, uint32_t bound) {
    // Scales the upper 32 bits to the bound: 0x80000000 with bound 10 gives 5; the 64-bit product
    // cannot overflow.
    return uint32_t(((play_random_next(generator) >> 32) * bound) >> 32);
}
