/*
 * Compares the random generator with a stored list of reference outputs, first on its own and then
 * as the root generator inside a new worker.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "search/random.h"
#include "search/worker.h"

namespace {
std::vector<uint32_t> reference_outputs() {
    // A file that cannot be opened yields an empty list, which the callers' size checks turn into
    // a failure.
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

TEST(Random, EachSearchWorkerStartsTheRootGeneratorAtItsSeed) {
    const std::vector<uint32_t> expected = reference_outputs();
    ASSERT_GE(expected.size(), 2u);
    // Needs no table, as nothing is searched. Matching from the first output on also shows that
    // creation draws no numbers.
    SearchWorker* worker = worker_create(nullptr);
    EXPECT_EQ(mt_next(&worker->run.root_random), expected[0]);
    EXPECT_EQ(mt_next(&worker->run.root_random), expected[1]);
    worker_destroy(worker);
}
