#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/legality.h"
#include "protocol/engine_process.h"
#include "support/test_worker.h"

namespace fs = std::filesystem;

namespace {

const std::string TABLES = TERN_DATA_DIR "/syzygy";

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

// The lines an engine answers to a setoption of the path, up to its readyok.
std::vector<std::string> set_path(EngineProcess& engine, const std::string& path) {
    engine.send("setoption name SyzygyPath value " + path);
    return engine.sync().value_or(std::vector<std::string>{"no readyok"});
}

// An engine with the test tables loaded; false when this build has no prober.
bool load_tables(EngineProcess& engine) {
    const std::vector<std::string> lines = set_path(engine, TABLES);
    if (has_line(lines, "info string Syzygy tablebases are not in this build")) return false;
    EXPECT_TRUE(has_line(lines, "info string Syzygy tablebases: 35 WDL and 35 DTZ tables of up "
                                "to 4 pieces"))
        << (lines.empty() ? "" : lines[0]);
    return true;
}

std::vector<std::string> info_depth_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> infos;
    for (const std::string& line : lines)
        if (line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos)
            infos.push_back(line);
    return infos;
}

// A missing folder, a folder with truncated and foreign files beside a good one (each bad
// file named once, by the engine), a folder with blanks in its name, the tables released
// and loaded again between games: each answered before readyok, and the engine searches on
// after each.
TEST(SyzygyProtocol, PathsAreLoadedReportedAndReleased) {
    const fs::path root = fs::temp_directory_path() / "tern-syzygy-protocol-paths";
    fs::remove_all(root);
    const fs::path spaced = root / "tables with blanks";
    const fs::path bad    = root / "bad";
    fs::create_directories(spaced);
    fs::create_directories(bad);
    fs::copy_file(fs::path(TABLES) / "KQvK.rtbw", spaced / "KQvK.rtbw");
    fs::copy_file(fs::path(TABLES) / "KQvK.rtbz", spaced / "KQvK.rtbz");
    fs::copy_file(fs::path(TABLES) / "KRvK.rtbw", bad / "KRvK.rtbw");
    fs::copy_file(fs::path(TABLES) / "KBvK.rtbw", bad / "KBvK.rtbw");
    fs::resize_file(bad / "KRvK.rtbw", 1000);
    std::ofstream(bad / "KQvK.rtbz") << "some other file\n";

    EngineProcess engine;
    if (!load_tables(engine)) GTEST_SKIP() << "built without Fathom";
    struct Step {
        std::string path;
        std::vector<std::string> said;
    } steps[] = {
        {"/no/such/folder", {"info string Syzygy tablebases: no tables found in /no/such/folder"}},
        {spaced.string(),
         {"info string Syzygy tablebases: 1 WDL and 1 DTZ tables of up to 3 pieces"}},
        {bad.string(),
         {"info string Syzygy file " + (bad / "KRvK.rtbw").string() +
              " is not a usable table (truncated or foreign)",
          "info string Syzygy file " + (bad / "KQvK.rtbz").string() +
              " is not a usable table (truncated or foreign)",
          "info string Syzygy tablebases: 1 WDL and 0 DTZ tables of up to 3 pieces"}},
        {TABLES, {"info string Syzygy tablebases: 35 WDL and 35 DTZ tables of up to 4 pieces"}},
        {"<empty>", {"info string Syzygy tablebases released"}},
        {"", {}},
    };
    for (const Step& step : steps) {
        engine.send("ucinewgame");
        std::vector<std::string> lines = set_path(engine, step.path);
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> said = step.said;
        std::sort(said.begin(), said.end());
        EXPECT_EQ(lines, said) << step.path;
        engine.send("position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
        engine.send("go depth 4");
        EXPECT_EQ(engine.read_until("bestmove").back().rfind("bestmove ", 0), 0u) << step.path;
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    fs::remove_all(root);
}

// The table win after the capture is shown as centipawns in its own band, with the probes
// counted in every line; without tables there is no tbhits field.
TEST(SyzygyProtocol, TableScoresAndHitsInTheReports) {
    EngineProcess engine;
    engine.send("position fen 3r3k/p7/8/3Q4/8/8/8/K7 w - - 0 1");
    engine.send("go depth 5");
    for (const std::string& line : info_depth_lines(engine.read_until("bestmove")))
        EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;

    if (!load_tables(engine)) GTEST_SKIP() << "built without Fathom";
    engine.send("position fen 3r3k/p7/8/3Q4/8/8/8/K7 w - - 0 1");
    engine.send("go depth 5");
    std::vector<std::string> lines = engine.read_until("bestmove");
    EXPECT_EQ(lines.back().rfind("bestmove d5d8", 0), 0u) << lines.back();
    const std::vector<std::string> infos = info_depth_lines(lines);
    ASSERT_FALSE(infos.empty());
    for (const std::string& line : infos) {
        EXPECT_NE(line.find(" tbhits "), std::string::npos) << line;
        EXPECT_EQ(line.find("score mate"), std::string::npos) << line;
    }
    EXPECT_NE(infos.back().find("score cp 98799 "), std::string::npos) << infos.back();
}

// The game as the engine's own library plays it: the moves, the fifty-move count since the
// last capture or pawn move, and whether the side to move is mated.
struct Referee {
    explicit Referee(const std::string& fen) {
        init_tables();
        worker = test_worker_create(1);
        read_fen(&worker->game, fen.c_str());
    }
    ~Referee() { test_worker_destroy(worker); }
    bool play(const std::string& text) {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        for (int i = 0; i < list.count; ++i) {
            char name[6];
            if (text == move_uci(list.moves[i], name))
                return make_move_if_legal(&worker->game, list.moves[i]);
        }
        return false;
    }
    int fifty() const { return worker->game.halfmove_clock[worker->game.ply_count]; }
    bool mated() {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        for (int i = 0; i < list.count; ++i)
            if (move_is_legal(&worker->game, list.moves[i])) return false;
        return king_attacked(worker->game.current_board, worker->game.side_to_move);
    }
    SearchWorker* worker;
};

// Won endings played out by the engine on both sides to mate, within the fifty-move rule:
// the tables keep the winner on moves that still win in time, whatever its search sees.
TEST(SyzygyProtocol, WonEndingsArePlayedToMate) {
    const char* starts[] = {
        "8/8/8/8/3k4/8/8/KQ6 w - - 0 1",   "k7/8/8/8/8/8/8/5Q1K w - - 0 1",
        "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",  "7R/8/8/8/8/8/3K4/k7 w - - 0 1",
        "7k/8/8/8/8/8/8/KBN5 w - - 0 1",   "8/8/8/3k4/8/8/8/B3KN2 w - - 0 1",
        "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "8/8/1k6/8/8/8/4P3/4K3 b - - 0 1",
    };
    EngineProcess engine;
    if (!load_tables(engine)) GTEST_SKIP() << "built without Fathom";
    for (const char* fen : starts) {
        engine.send("ucinewgame");
        Referee referee(fen);
        std::string moves;
        int plies = 0;
        while (!referee.mated() && plies < 300) {
            engine.send(std::string("position fen ") + fen +
                        (moves.empty() ? "" : " moves" + moves));
            engine.send("go nodes 20000");
            const std::string last = engine.read_until("bestmove", 30000).back();
            ASSERT_EQ(last.rfind("bestmove ", 0), 0u) << fen << " moves" << moves;
            const std::string move = last.substr(9, last.find(' ', 9) - 9);
            ASSERT_TRUE(referee.play(move)) << fen << " moves" << moves << " " << move;
            ASSERT_LT(referee.fifty(), 100) << fen << " moves" << moves << " " << move;
            moves += " " + move;
            ++plies;
        }
        EXPECT_TRUE(referee.mated()) << fen << " moves" << moves;
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

} // namespace
