#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "node_fixture.h"
#include "search/score.h"
#include "search/skill.h"

namespace {

// Each step up the dial is no weaker: the depth cap never falls (0, no cap, is the deepest),
// at one depth the weakness never grows, every cap allows a searched iteration, and the top
// is full strength. Skill Level spans the same range.
TEST(Skill, LevelsGrowStrongerAlongTheDial) {
    Skill previous = skill_for_elo(SKILL_ELO_MIN - 100, nullptr);
    EXPECT_EQ(previous.weakness, skill_for_elo(SKILL_ELO_MIN, nullptr).weakness);
    for (int elo = SKILL_ELO_MIN; elo < SKILL_ELO_MAX; elo += 10) {
        const Skill skill = skill_for_elo(elo, nullptr);
        ASSERT_GE(skill.lines, 2) << elo;
        if (skill.depth == previous.depth) EXPECT_LE(skill.weakness, previous.weakness) << elo;
        EXPECT_TRUE(skill.depth == 0 || skill.depth >= 2) << elo;
        if (previous.depth == 0)
            EXPECT_EQ(skill.depth, 0) << elo;
        else if (skill.depth != 0)
            EXPECT_GE(skill.depth, previous.depth) << elo;
        previous = skill;
    }
    EXPECT_EQ(skill_for_elo(SKILL_ELO_MAX, nullptr).lines, 0);
    EXPECT_EQ(skill_for_elo(SKILL_ELO_MAX + 500, nullptr).lines, 0);
    EXPECT_EQ(skill_level_elo(0), SKILL_ELO_MIN);
    EXPECT_EQ(skill_level_elo(SKILL_LEVEL_MAX), SKILL_ELO_MAX);
    for (int level = 1; level <= SKILL_LEVEL_MAX; ++level)
        EXPECT_GT(skill_level_elo(level), skill_level_elo(level - 1)) << level;
}

ReportLine line_scoring(int32_t score) {
    ReportLine line = {};
    line.score      = score;
    line.length     = 1;
    return line;
}

// Which lines the weakest level picks over many draws: close lines all get played, a mate or
// a line a piece ahead always wins, and without weakness the best line is played.
TEST(Skill, PickSparesWhatTheSearchSawClearly) {
    struct Case {
        int32_t scores[4];
        int weakness; // -1: the weakest level's
        std::set<int> picked;
    };
    const int weakest  = skill_for_elo(SKILL_ELO_MIN, nullptr).weakness;
    const Case cases[] = {
        {{30, 20, 10, 0}, -1, {0, 1, 2, 3}}, {{MATE_SCORE - 1, 40, 30, 20}, -1, {0}},
        {{350, 20, 10, 0}, -1, {0}},         {{-20, -30, -40, -MATE_SCORE + 2}, -1, {0, 1, 2}},
        {{30, 20, 10, 0}, 0, {0}},
    };
    for (const Case& c : cases) {
        PlayRandom random;
        play_random_seed(&random, 5);
        Skill skill = skill_for_elo(SKILL_ELO_MIN, &random);
        if (c.weakness >= 0) skill.weakness = c.weakness;
        ReportLine lines[4];
        for (int i = 0; i < 4; ++i)
            lines[i] = line_scoring(c.scores[i]);
        std::set<int> picked;
        for (int draw = 0; draw < 2000; ++draw)
            picked.insert(skill_pick(skill, lines, 4));
        EXPECT_EQ(picked, c.picked) << c.scores[0] << " " << c.scores[3] << " " << weakest;
    }
}

struct WeakGame : SearchGame {
    explicit WeakGame(const char* fen) : SearchGame(fen) {
        captured_text().clear();
        worker->main->reporter.uci = capture_uci;
    }
    std::string played() { return uci_text(worker->game.move_history[worker->game.ply_count - 1]); }
};

std::string first_pv_move(const std::string& line) {
    size_t pv = line.find(" pv ");
    if (pv == std::string::npos) return "";
    return line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
}

// The weakest level, seeded, on its own depth cap: it still mates in one, and misses the
// breakthrough that the full search finds at depth 7. The last multipv 1 line it reports is the one
// it plays, and it draws on the root ordering's generator exactly as the full search does.
TEST(Skill, WeakestLevelMatesInOneAndMissesADeepCombination) {
    struct Case {
        const char* fen;
        const char* combination;
        bool weakest_finds;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/q4PPP/3R2K1 w - - 0 1", "d1d8", true},
        {"6k1/5ppp/8/8/3b4/8/r4PPP/1R4K1 w - - 0 1", "b1b8", true},
        {"8/ppp3k1/8/PPP5/8/8/8/6K1 w - - 0 1", "b5b6", false}, // the pawns' breakthrough
    };
    for (const Case& c : cases) {
        WeakGame full(c.fen);
        ASSERT_EQ(search_root(full.worker, 9), 1);
        EXPECT_EQ(full.played(), c.combination) << c.fen;

        for (uint64_t seed : {1, 2, 3}) {
            WeakGame weak(c.fen);
            PlayRandom random;
            play_random_seed(&random, seed);
            RootLimits limits;
            limits.skill = skill_for_elo(SKILL_ELO_MIN, &random);
            ASSERT_EQ(search_root(weak.worker, limits), 1);
            EXPECT_EQ(weak.played() == c.combination, c.weakest_finds) << c.fen << " " << seed;
            std::string last_best;
            for (const std::string& line : captured_lines())
                if (line.find(" multipv 1 ") != std::string::npos) last_best = line;
            EXPECT_EQ(first_pv_move(last_best), weak.played()) << c.fen << " " << seed;

            WeakGame same_depth(c.fen);
            ASSERT_EQ(search_root(same_depth.worker, limits.skill.depth), 1);
            EXPECT_EQ(std::memcmp(&weak.worker->run.root_random,
                                  &same_depth.worker->run.root_random, sizeof(Mt19937)),
                      0)
                << c.fen;
        }
    }
}

} // namespace
