#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "search/random.h"

namespace {
std::vector<uint32_t> reference_outputs() {
    std::ifstream in(TERN_DATA_DIR "/reference/mt19937_seed4357.txt");
    std::vector<uint32_t> values;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') values.push_back(uint32_t(std::stoul(line)));
    return values;
}
} // namespace

TEST(Random, MatchesTheReferenceSequenceAcrossRefills) {
    const std::vector<uint32_t> expected = reference_outputs();
    ASSERT_EQ(expected.size(), 1000u); // crosses the 624-word refill
    Mt19937 generator;
    mt_seed(&generator, 4357);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(mt_next(&generator), expected[i]) << "output " << i + 1;
}

TEST(Random, ProcessGeneratorContinuesOneSequence) {
    // Another test may have drawn from it already: it must go on from where it stands,
    // a run of the seeded sequence, never a reseed.
    const std::vector<uint32_t> expected = reference_outputs();
    const uint32_t first                 = random_u32();
    size_t at                            = 0;
    while (at < expected.size() && expected[at] != first)
        ++at;
    ASSERT_LT(at + 3, expected.size());
    EXPECT_EQ(random_u32(), expected[at + 1]);
    EXPECT_EQ(random_u32(), expected[at + 2]);
}
