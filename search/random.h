// MT19937, the 32-bit Mersenne Twister; the root ordering's opening variety comes from it.
#pragma once

#include <cstdint>

struct Mt19937 {
    uint32_t worker[624];
    int32_t index; // next word to temper; 624 means the block must be regenerated
};

// The old seeding rule: word 0 = seed, each further word = 69069 * the previous one.
void mt_seed(Mt19937* generator, uint32_t seed);
uint32_t mt_next(Mt19937* generator);

// The seed of the root ordering's generator: set once when the engine starts and never
// again, so the same commands give the same opening choices in every fresh process.
constexpr uint32_t ROOT_RANDOM_SEED = 4357;
