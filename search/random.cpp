/*
 * Draws 32-bit pseudo-random words from a block of 624 that is renewed whole once used up; seeding
 * must come first.
 */
#include "search/random.h"

namespace {
constexpr int MT_N           = 624;
constexpr int MT_M           = 397;
constexpr uint32_t MT_MATRIX = 0x9908B0DFu;
constexpr uint32_t MT_UPPER  = 0x80000000u;
constexpr uint32_t MT_LOWER  = 0x7FFFFFFFu;

uint32_t mt_twist(uint32_t upper_word, uint32_t lower_word, uint32_t far_word) {
    uint32_t y = (upper_word & MT_UPPER) | (lower_word & MT_LOWER);
    return far_word ^ (y >> 1) ^ ((y & 1) ? MT_MATRIX : 0);
}

void mt_refill(Mt19937* g) {
    uint32_t* s = g->worker;
    // Renewed in place, so ascending order matters: from i = 227 the far word, (227 + 397) % 624 =
    // 0, is already a new one.
    for (int i = 0; i < MT_N; ++i)
        s[i] = mt_twist(s[i], s[(i + 1) % MT_N], s[(i + MT_M) % MT_N]);
    g->index = 0;
}
} // namespace

void mt_seed(Mt19937* generator, uint32_t seed) {
    generator->worker[0] = seed;
    for (int i = 1; i < MT_N; ++i)
        generator->worker[i] = 69069u * generator->worker[i - 1];
    // Counts as used up, so the first draw refills before reading.
    generator->index = MT_N;
}

uint32_t mt_next(Mt19937* generator) {
    if (generator->index >= MT_N) mt_refill(generator);
    uint32_t y = generator->worker[generator->index++];
    // Tempers only the copy; the next refill needs the raw word.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
