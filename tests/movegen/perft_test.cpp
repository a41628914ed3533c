#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/perft.h"
#include "support/test_game.h"

namespace {

struct PerftLine {
    std::string fen;
    std::vector<std::pair<int, uint64_t>> counts; // (depth, leaves)
};

std::vector<PerftLine> read_suite() {
    std::vector<PerftLine> lines;
    std::ifstream file(TERN_SHARED_DIR "/perft.epd");
    for (std::string text; std::getline(file, text);) {
        size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        PerftLine line{text.substr(0, semi), {}};
        std::istringstream fields(text.substr(semi));
        for (std::string field; std::getline(fields, field, ';');) {
            int depth;
            unsigned long long count;
            if (std::sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2)
                line.counts.push_back({depth, count});
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Every suite position at the deepest depth that keeps the unit suite quick.
TEST(Perft, SuiteAtModestDepth) {
    std::vector<PerftLine> suite = read_suite();
    ASSERT_GE(suite.size(), 10u);
    for (const PerftLine& line : suite) {
        std::pair<int, uint64_t> chosen{0, 1};
        for (auto count : line.counts)
            if (count.second < 200000 && count.first > chosen.first) chosen = count;
        ASSERT_GT(chosen.first, 0) << line.fen;
        TestGame game;
        game.set_fen_marking_check(line.fen.c_str());
        EXPECT_EQ(perft(game.state, chosen.first), chosen.second)
            << line.fen << " depth " << chosen.first;
        EXPECT_EQ(game.state->ply_count, 0);
    }
}
