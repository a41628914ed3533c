/*
 * Checks that generators with equal seeds give equal draws below the bound.
 */
#include <gtest/gtest.h>

#include "search/play_random.h"

TEST(PlayRandom, SameSeedSameSequenceAndBoundedDraws) {
    PlayRandom a, b;
    play_random_seed(&a, 42);
    play_random_seed(&b, 42);
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        uint32_t x = play_random_below(&a, 3);
        ASSERT_EQ(x, play_random_below(&b, 3));
        ASSERT_LT(x, 3u);
        ++counts[x];
    }
    // An even spread is about 1000 each; 800 leaves room for chance.
    for (int c : counts)
        EXPECT_GT(c, 800);
    EXPECT_EQ(play_random_below(&a, 0), 0u);
}
