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

std::vector<PerftLine> read_suite(const char* name = "perft.epd") {
    std::vector<PerftLine> lines;
    std::ifstream file(std::string(TERN_DATA_DIR "/") + name);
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

// The deepest listed count of each position below `limit` leaves.
std::pair<int, uint64_t> deepest_below(const PerftLine& line, uint64_t limit) {
    std::pair<int, uint64_t> chosen{0, 1};
    for (auto count : line.counts)
        if (count.second < limit && count.first > chosen.first) chosen = count;
    return chosen;
}

constexpr bool SANITIZED =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
    __has_feature(address_sanitizer);
#else
    false;
#endif

// The deepest count below `limit` leaves, counted both ways: the last ply from the move
// list, and every leaf made as the searches make it.
void expect_counts_both_ways(const PerftLine& line, uint64_t limit) {
    std::pair<int, uint64_t> chosen = deepest_below(line, limit);
    ASSERT_GT(chosen.first, 0) << line.fen;
    TestGame game;
    game.set_fen_marking_check(line.fen.c_str());
    EXPECT_EQ(perft(game.state, chosen.first), chosen.second)
        << line.fen << " depth " << chosen.first;
    EXPECT_EQ(perft_make(game.state, chosen.first), chosen.second)
        << line.fen << " depth " << chosen.first << " making every leaf";
    EXPECT_EQ(game.state->ply_count, 0);
}

} // namespace

// Every suite position at the deepest depth that keeps the unit suite quick, counted both
// ways: the last ply from the move list, and every leaf made as the searches make it.
TEST(Perft, SuiteAtModestDepthBothWays) {
    std::vector<PerftLine> suite = read_suite();
    ASSERT_GE(suite.size(), 10u);
    for (const PerftLine& line : suite) {
        expect_counts_both_ways(line, 200000);
    }
}

// Deep enough for the rare cases (pins on every line, en passant discovering a check,
// castling through attacks) to turn up; too slow for the sanitizer build.
TEST(Perft, SuiteDeep) {
    if (SANITIZED) GTEST_SKIP() << "release builds only";
    for (const PerftLine& line : read_suite()) {
        std::pair<int, uint64_t> chosen = deepest_below(line, 5000000);
        TestGame game;
        game.set_fen_marking_check(line.fen.c_str());
        EXPECT_EQ(perft(game.state, chosen.first), chosen.second)
            << line.fen << " depth " << chosen.first;
    }
}

// Chess960: both castling forms, and castles with the king or rook on its target, king and
// rook exchanging squares, out of, through and into check, a rook shielding an attacker and
// blocked targets, each beside its colour-flipped mirror. Counted both ways at every depth.
TEST(Perft, Chess960Suite) {
    std::vector<PerftLine> suite = read_suite("perft960.epd");
    ASSERT_GE(suite.size(), 30u);
    for (const PerftLine& line : suite) {
        expect_counts_both_ways(line, SANITIZED ? 200000 : 5000000);
    }
}
