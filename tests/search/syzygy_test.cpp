#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "movegen/legality.h"
#include "node_fixture.h"
#include "search/score.h"
#include "search/syzygy.h"
#include "search/table_root.h"

namespace fs = std::filesystem;

namespace {

const std::string TABLES = TERN_DATA_DIR "/syzygy";

// The tables hold the process's state: each test loads what it needs and releases it.
class Syzygy : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!syzygy_available()) GTEST_SKIP() << "built without Fathom";
    }
    void TearDown() override { syzygy_release(); }

    // A fresh folder of the test's own under the system's temporary one.
    fs::path scratch(const std::string& name) {
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::path dir =
            fs::temp_directory_path() / ("tern-syzygy-" + std::string(test) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        made.push_back(dir);
        return dir;
    }
    ~Syzygy() override {
        for (const fs::path& dir : made)
            fs::remove_all(dir);
    }
    std::vector<fs::path> made;
};

std::set<std::string> uci_set(const Move* moves, int count) {
    std::set<std::string> texts;
    for (int i = 0; i < count; ++i) {
        char text[8];
        texts.insert(move_uci(moves[i], text));
    }
    return texts;
}

int legal_count(Game* game) {
    MoveList list;
    generate_all(&list, game->current_board, game->side_to_move);
    int legal = 0;
    for (int i = 0; i < list.count; ++i)
        legal += move_is_legal(game, list.moves[i]);
    return legal;
}

std::set<std::string> words(const char* text) {
    std::set<std::string> set;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty()) set.insert(word);
            word.clear();
            if (*p == 0) break;
        } else {
            word += *p;
        }
    }
    return set;
}

constexpr int UNCHECKED = 99;

struct TableCase {
    const char* fen;
    int clock;        // the fifty-move clock at the position
    int wdl;          // the position's value for the side to move (clock 0), or UNCHECKED
    int best_rank;    // the best root rank
    const char* best; // the root moves of that rank
};

// Recorded from Debian's fathom (`fathom --path=tests/data/syzygy "<FEN>"`: its WDL tag and
// the ranks of its DTZ probe), which probes the same files independently.
const TableCase table_cases[] = {
    // KQvK: every queen move but the four that stalemate or hang the queen wins.
    {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", 0, SYZYGY_WIN, 1000,
     "a1a2 b1c1 b1d1 b1e1 b1f1 b1g1 b1h1 b1a2 b1b2 b1e4 b1b5 b1f5 b1b6 b1g6 b1b7 b1h7 b1b8"},
    {"8/8/8/8/8/2k5/8/KQ6 b - - 0 1", 0, SYZYGY_LOSS, -1000, "c3d2 c3c4 c3d4"},
    {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 0, SYZYGY_WIN, 1000,
     "e1d1 e1f1 e1d2 e1e2 e1f2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8"},
    // KBNvK: Bh7 hangs the bishop to the king.
    {"7k/8/8/8/8/8/8/KBN5 w - - 0 1", 0, SYZYGY_WIN, 1000,
     "a1a2 a1b2 b1a2 b1c2 b1d3 b1e4 b1f5 b1g6 c1a2 c1e2 c1b3 c1d3"},
    // The same 80 plies into the fifty: every win is spoilt, Kb2 comes nearest a reset.
    {"7k/8/8/8/8/8/8/KBN5 w - - 80 1", 80, UNCHECKED, 864, "a1b2"},
    // KPvK: the opposition decides.
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 0, SYZYGY_WIN, 1000, "e6d6 e6f6"},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 0, SYZYGY_LOSS, -1000, "e8d8 e8f8"},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 0, SYZYGY_DRAW, 0, "e1d1 e1f1 e1d2 e1f2 e2e3 e2e4"},
    // En passant: only the capture wins; without the right the position is a draw.
    {"k7/8/8/8/2Pp4/8/8/6K1 b - c3 0 1", 0, SYZYGY_WIN, 1000, "d4c3"},
    {"k7/8/8/8/2Pp4/8/8/6K1 b - - 0 1", 0, SYZYGY_DRAW, 0, "a8a7 a8b7 a8b8 d4d3"},
};

TEST_F(Syzygy, LoadsTheTestTables) {
    const SyzygyLoad load = syzygy_load(TABLES);
    EXPECT_EQ(load.wdl_tables, 35);
    EXPECT_EQ(load.dtz_tables, 35);
    EXPECT_EQ(load.largest, 4);
    EXPECT_TRUE(load.rejected.empty());
    EXPECT_EQ(syzygy_largest(), 4);
    syzygy_load("");
    EXPECT_EQ(syzygy_largest(), 0);
}

TEST_F(Syzygy, ProbesAndRanksAsFathom) {
    ASSERT_EQ(syzygy_load(TABLES).largest, 4);
    for (const TableCase& c : table_cases) {
        SearchGame game(c.fen);
        game.worker->game.halfmove_clock[game.worker->game.ply_count] = uint8_t(c.clock);
        const Board* board = game.worker->game.current_board;
        EXPECT_TRUE(syzygy_covers(board, 4)) << c.fen;
        if (c.wdl != UNCHECKED) {
            SyzygyWdl wdl;
            ASSERT_TRUE(syzygy_probe_wdl(board, game.worker->game.side_to_move, &wdl)) << c.fen;
            EXPECT_EQ(wdl, c.wdl) << c.fen;
        }
        SyzygyRootRanks ranks;
        ASSERT_TRUE(syzygy_rank_root(&game.worker->game, true, &ranks)) << c.fen;
        EXPECT_TRUE(ranks.by_dtz) << c.fen;
        EXPECT_EQ(ranks.count, legal_count(&game.worker->game)) << c.fen;
        const int best = *std::max_element(ranks.rank, ranks.rank + ranks.count);
        EXPECT_EQ(best, c.best_rank) << c.fen;

        // The root keeps exactly the best-ranked moves.
        RootLimits limits;
        ASSERT_TRUE(table_root_restrict(&game.worker->game, {4, ONE_PLY, true, true}, &limits));
        EXPECT_EQ(uci_set(limits.searchmoves, limits.searchmove_count), words(c.best)) << c.fen;
        EXPECT_EQ(game.worker->game.ply_count, 0) << "the game is left as it was";
    }
}

// searchmoves given by the GUI: the tables choose among those alone.
TEST_F(Syzygy, RootKeepsTheBestOfTheMovesAsked) {
    ASSERT_EQ(syzygy_load(TABLES).largest, 4);
    SearchGame game("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    RootLimits limits;
    limits.searchmoves[0]   = game.find("b1c2"); // a stalemate
    limits.searchmoves[1]   = game.find("b1b3"); // hangs the queen
    limits.searchmove_count = 2;
    ASSERT_TRUE(table_root_restrict(&game.worker->game, {4, ONE_PLY, true, true}, &limits));
    EXPECT_EQ(uci_set(limits.searchmoves, limits.searchmove_count),
              (std::set<std::string>{"b1c2", "b1b3"}));
}

// Castling rights, too many men, or the probe limit below the position: no ranking, and
// the limits stay as they were.
TEST_F(Syzygy, RootOutsideTheTablesIsLeftAlone) {
    ASSERT_EQ(syzygy_load(TABLES).largest, 4);
    struct Outside {
        const char* fen;
        int men;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 4},
        {"4k3/8/8/8/8/8/8/1K1R4 w D - 0 1", 4}, // a Chess960 right
        {"4k3/8/8/8/8/8/2PP4/R3K3 w - - 0 1", 4},
        {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", 2},
    };
    for (const Outside& c : cases) {
        SearchGame game(c.fen);
        RootLimits limits;
        EXPECT_FALSE(table_root_restrict(&game.worker->game, {c.men, ONE_PLY, true, true}, &limits))
            << c.fen;
        EXPECT_EQ(limits.searchmove_count, 0) << c.fen;
    }
    SearchGame castling("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_FALSE(syzygy_covers(castling.worker->game.current_board, 7));
    SyzygyRootRanks ranks;
    EXPECT_FALSE(syzygy_rank_root(&castling.worker->game, true, &ranks));
}

// Without the DTZ tables Fathom's root probe fails (Debian's fathom itself answers "unable
// to probe" there, so it is no reference for this case): the root is ranked by the
// win/draw/loss tables, which fathom does probe with all the tables at hand.
TEST_F(Syzygy, RootFallsBackOnTheWinDrawLossTables) {
    const fs::path wdl_only = scratch("wdl");
    for (const fs::directory_entry& e : fs::directory_iterator(TABLES))
        if (e.path().extension() == ".rtbw")
            fs::copy_file(e.path(), wdl_only / e.path().filename());
    const SyzygyLoad load = syzygy_load(wdl_only.string());
    EXPECT_EQ(load.wdl_tables, 35);
    EXPECT_EQ(load.dtz_tables, 0);
    SearchGame game("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    SyzygyRootRanks ranks;
    ASSERT_TRUE(syzygy_rank_root(&game.worker->game, true, &ranks));
    EXPECT_FALSE(ranks.by_dtz);
    RootLimits limits;
    ASSERT_TRUE(table_root_restrict(&game.worker->game, {4, ONE_PLY, true, true}, &limits));
    EXPECT_EQ(uci_set(limits.searchmoves, limits.searchmove_count), words(table_cases[0].best));

    // With no table at all for the position, nothing is ranked.
    syzygy_load((scratch("empty")).string());
    EXPECT_FALSE(syzygy_rank_root(&game.worker->game, true, &ranks));
}

// Folders that do not exist, several folders (one missing), a folder whose name has blanks,
// and a folder of truncated and foreign files: only the usable tables are counted, the bad
// files are named, and a position whose table is bad is simply not found.
TEST_F(Syzygy, PathsAndBadFiles) {
    EXPECT_EQ(syzygy_load("/no/such/folder").largest, 0);

    const fs::path spaced = scratch("with blanks in it");
    for (const char* name : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw"})
        fs::copy_file(fs::path(TABLES) / name, spaced / name);
#ifdef _WIN32
    const char separator = ';';
#else
    const char separator = ':';
#endif
    SyzygyLoad load = syzygy_load("/no/such/folder" + std::string(1, separator) + spaced.string());
    EXPECT_EQ(load.wdl_tables, 2);
    EXPECT_EQ(load.dtz_tables, 1);
    EXPECT_EQ(load.largest, 3);

    const fs::path bad      = scratch("bad");
    const std::string whole = (fs::path(TABLES) / "KQvK.rtbw").string();
    fs::copy_file(whole, bad / "KQvK.rtbw");
    fs::resize_file(bad / "KQvK.rtbw", fs::file_size(whole) / 2); // truncated
    std::ofstream(bad / "KRvK.rtbw") << "not a table, but named like one\n";
    std::ofstream(bad / "README.txt") << "ignored\n";
    load = syzygy_load(bad.string());
    EXPECT_EQ(load.wdl_tables, 0);
    EXPECT_EQ(load.largest, 0);
    EXPECT_EQ(load.rejected.size(), 2u);
    SearchGame game("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    SyzygyWdl wdl;
    EXPECT_FALSE(syzygy_probe_wdl(game.worker->game.current_board, WHITE_BIT, &wdl));
}

// In the search: right after the capture of the rook, the tables know the ending is won,
// one ply below the root (of five men, beyond the tables); without tables the same search
// sees an evaluation.
TEST_F(Syzygy, SearchScoresTableWinsBelowMates) {
    const char* fen = "3r3k/p7/8/3Q4/8/8/8/K7 w - - 0 1";
    ASSERT_EQ(syzygy_load(TABLES).largest, 4);
    SearchGame with(fen);
    with.worker->tables = {4, ONE_PLY, true, true};
    const int32_t s     = search(with.worker, 4 * ONE_PLY, 4 * ONE_PLY, -FULL, FULL);
    EXPECT_EQ(s, TABLE_WIN_SCORE - 1);
    EXPECT_FALSE(is_mate_score(s));
    EXPECT_GT(with.worker->table_hits.load(), 0);

    SearchGame without(fen);
    const int32_t plain = search(without.worker, 4 * ONE_PLY, 4 * ONE_PLY, -FULL, FULL);
    EXPECT_LT(plain, TABLE_WIN_BOUND);
    EXPECT_EQ(without.worker->table_hits.load(), 0);

    // A probe limit below the men of the position after the capture: no probe.
    SearchGame limited(fen);
    limited.worker->tables = {2, ONE_PLY, true, true};
    search(limited.worker, 4 * ONE_PLY, 4 * ONE_PLY, -FULL, FULL);
    EXPECT_EQ(limited.worker->table_hits.load(), 0);
}

} // namespace
