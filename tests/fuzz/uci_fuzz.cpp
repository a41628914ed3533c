// Random UCI driver: starts the engine again and again, feeds it mixes of valid and broken
// protocol lines, and checks that it never crashes, never trips a sanitizer, still answers
// every isready and exits with status 0. A failing session is written out for replay.
//
//   uci_fuzz <engine> <seconds> [seed]      run random sessions for that long
//   uci_fuzz <engine> --replay <file>       feed one saved session
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "protocol/engine_process.h"
#include "search/worker.h"
#include "support/test_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

// Entry 0 has to stay the start position, because position_line plays its random moves from it
// after writing "startpos". The entries are also read by random_moves in this process, so read_fen
// has to cope with each of them, including the boards without kings or with two each.
const char* const kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/8/8/8/8/8/6k1/4K2R w K - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",   // stalemate
    "6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", // checkmated
    "k7/8/8/8/8/8/8/7K w - - 99 80",
    "QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/K6k w - - 0 1",
    "8/8/8/8/8/8/8/8 w - - 0 1",       // no kings
    "K7/K7/8/8/8/8/k7/k7 b - - 0 1",   // two kings each
    "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", // side not to move in check
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
};

// These strings go only to the engine. position_line leaves its fen pointer null for them, so
// random_moves never tries to play from one.
const char* const kBrokenFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRRRRR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8/8/8 w KQkq - 0 1",
    "99999999/8/8/8 w",
    "rnbqkbnr/pppppppp",
    "",
    " ",
    "x y z",
    "8/8/8/8/8/8/8/8 b KQkq z9 0 1",
    "4k3/8/8/8/8/8/8/4K3 w KQkq h 0 1",
    "pppppppp/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w KQkq e9 0 1",
    "4k3/8/8/8/8/8/8/R3K2R w KQkq a3 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -5 -999999999999",
};

// The values sit around the limits of a 32-bit int: 2147483647 is the largest, 2147483648 is one
// too many, and the twenty nines do not fit in 64 bits either. The empty entry leaves a keyword
// with no value after it.
const char* const kNumbers[] = {"0",          "1",           "-1",
                                "3",          "17",          "100",
                                "4095",       "4096",        "2147483647",
                                "2147483648", "-2147483648", "99999999999999999999",
                                "1e9",        "abc",         ""};

// Lines are stored without their final newline; run_session and save add it, and load strips it
// again.
struct Session {
    std::vector<std::string> lines;
};

// Builds sessions from a single random stream. Each choice draws from rng_, so adding, removing or
// reordering a draw changes what a given seed produces from that point on.
class Generator {
  public:
    explicit Generator(uint64_t seed) : rng_(seed) {}

    // Each add_line call appends one to three lines, so a session holds at most 40 * 3 + 1 = 121.
    // The closing "stop" ends a search that might still run when run_session adds its last
    // isready.
    Session make() {
        Session s;
        int count = pick(1, 40);
        for (int i = 0; i < count; ++i)
            add_line(s);
        s.lines.push_back("stop");
        return s;
    }

  private:
    std::mt19937_64 rng_;

    // Both ends are included, and lo must not exceed hi. Callers that index a container therefore
    // pass size - 1 and rule out the empty case first.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // pick gives 1 to 100, so chance(5) holds for 1 to 5, which is five cases in a hundred.
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <size_t N> const char* any(const char* const (&list)[N]) {
        return list[pick(0, int(N) - 1)];
    }

    // A random legal game from a position, in UCI move text.
    std::string random_moves(const char* fen, int plies) {
        Game game;
        Game* g = &game;
        game_init(g);
        read_fen(g, fen);
        std::string out;
        // plies is only an upper limit: the game also ends at 200 recorded plies or when no legal
        // move is left.
        for (int i = 0; i < plies && g->ply_count < 200; ++i) {
            MoveList list;
            generate_all(&list, g->current_board, g->side_to_move);
            std::vector<Move> legal;
            // The generator also yields moves that leave the own king attacked, so each one is
            // tested before it may be chosen.
            for (int k = 0; k < list.count; ++k)
                if (move_is_legal(g, list.moves[k])) legal.push_back(list.moves[k]);
            // Mate and stalemate end the game here. This also keeps the pick below from getting an
            // upper bound of -1.
            if (legal.empty()) break;
            Move m = legal[pick(0, int(legal.size()) - 1)];
            // The longest UCI move has five characters, as in e7e8q, so eight bytes leave room for
            // the terminator.
            char text[8];
            out += ' ';
            out += move_uci(m, text);
            make_move(g, m);
        }
        game_destroy(g);
        return out;
    }

    // About 40% of the lines use startpos, 45% (75% of the remaining 60) a FEN from kFens and 15%
    // a broken one.
    std::string position_line() {
        std::string line = "position ";
        const char* fen  = nullptr;
        if (chance(40)) {
            line += "startpos";
            fen = kFens[0];
        } else if (chance(75)) {
            fen = any(kFens);
            line += std::string("fen ") + fen;
        } else {
            line += std::string("fen ") + any(kBrokenFens);
        }
        if (chance(70)) {
            line += " moves";
            // Without a known position there are no legal moves to play, so a broken FEN gets a
            // bare "moves", at times followed by one of the fixed odd moves below.
            if (fen) line += random_moves(fen, pick(0, 30));
            if (chance(20))
                line += any({" e2e4", " e7e8q", " a1a1", " e2", " z9z9", " e7e8x", "  e2e4  ",
                             " 0000", " e1g1", " e8c8"});
        }
        return line;
    }

    std::string go_line() {
        std::string line = "go";
        switch (pick(0, 9)) {
        case 0:
            line += " depth " + std::to_string(pick(1, 4));
            break;
        case 1:
            line += " movetime " + std::to_string(pick(1, 60));
            break;
        case 2:
            line += " nodes " + std::to_string(pick(1, 4000));
            break;
        case 3:
            line += " wtime " + std::to_string(pick(1, 3000)) + " btime " +
                    std::to_string(pick(1, 3000)) + " winc " + std::to_string(pick(0, 50)) +
                    " binc " + std::to_string(pick(0, 50));
            if (chance(30)) line += " movestogo " + std::to_string(pick(1, 40));
            break;
        case 4:
            // This search has no limit of its own and relies on the "stop" that add_line puts
            // after it.
            line += " infinite";
            break;
        case 5:
            line += " mate " + std::to_string(pick(1, 3));
            break;
        case 6:
            line += " ponder wtime 500 btime 500";
            break;
        case 7:
            line += std::string(" depth ") + any(kNumbers);
            break;
        case 8:
            line += std::string(" wtime ") + any(kNumbers) + " btime " + any(kNumbers);
            break;
        // Only 9 arrives here, so three of the ten cases take their values from kNumbers.
        default:
            line += std::string(" movetime ") + any(kNumbers);
            break;
        }
        return line;
    }

    std::string valid_line() {
        switch (pick(0, 11)) {
        case 0:
            return "uci";
        case 1:
            return "isready";
        case 2:
            return "ucinewgame";
        case 3:
            // The command is well formed but the value may not be: zero, negative, non-numeric,
            // empty and oversized values are mixed with usable ones.
            return std::string("setoption name Hash value ") +
                   any({"1", "2", "16", "0", "-3", "x", "", "99999999999999999999", "4096"});
        case 4:
            return "setoption name Ponder value true";
        case 5:
            return "ponderhit";
        case 6:
            return "stop";
        case 7:
            return "debug on";
        case 8:
        // Sharing the next body gives position lines two chances in twelve. The default does the
        // same for go lines with 10 and 11.
        case 9:
            return position_line();
        default:
            return go_line();
        }
    }

    std::string mutate(std::string s) {
        int edits = pick(1, 4);
        for (int i = 0; i < edits; ++i) {
            int op    = pick(0, 3);
            // The index always lies inside the string, or is 0 when it is empty. An insertion thus
            // lands before an existing character, and a cut removes at least one: "isready" cut at
            // 2 becomes "is".
            size_t at = s.empty() ? 0 : size_t(pick(0, int(s.size()) - 1));
            // An empty string cannot be erased from or overwritten, so both of those edits then
            // fall through to the harmless cut at 0.
            if (op == 0 && !s.empty())
                s.erase(at, size_t(pick(1, 8)));
            else if (op == 1)
                s.insert(at, 1, char(pick(1, 255)));
            else if (op == 2 && !s.empty())
                s[at] = char(pick(0, 255));
            else
                s = s.substr(0, at);
        }
        return s;
    }

    std::string random_bytes(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            // A newline would split the text into two protocol lines, so it becomes a space. NUL
            // bytes are kept.
            char c = char(pick(0, 255));
            s += (c == '\n') ? ' ' : c;
        }
        return s;
    }

    void add_line(Session& s) {
        // The shares are 55% valid lines, 25% mutated, 10% random bytes, 5% one very long run of a
        // single character, and 5% two valid lines joined by a NUL.
        int kind = pick(0, 99);
        std::string line;
        if (kind < 55)
            line = valid_line();
        else if (kind < 80)
            line = mutate(valid_line());
        else if (kind < 90)
            line = random_bytes(pick(0, 200));
        else if (kind < 95)
            line = std::string(size_t(pick(60000, 140000)), char(pick(32, 126)));
        else
            line = valid_line() + std::string(1, '\0') + valid_line();
        if (chance(5)) line += '\r';
        // Anything that may start a search is followed by a stop, so no search runs forever.
        bool starts_search = line.find("go") != std::string::npos;
        s.lines.push_back(line);
        // A "ponderhit" lets a pondering search go on as a normal one before the final "stop". In
        // the other case the second "stop" follows directly on the first.
        if (starts_search) s.lines.push_back(chance(80) ? "stop" : "ponderhit");
        if (starts_search) s.lines.push_back("stop");
    }
};

// The line as the engine sees it: up to the first NUL.
std::string visible(const std::string& line) { return line.substr(0, line.find('\0')); }

struct Outcome {
    bool ok = true;
    std::string reason;
};

// Reads stdout until `expected` lines "readyok" have come; false on timeout or end of output.
bool answered_every_isready(EngineProcess& engine, int expected, int timeout_ms) {
    // One deadline covers all the answers. Each read gets only the time still left, so a steady
    // flow of other output cannot extend the wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (int seen = 0; seen < expected;) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) return false;
        std::optional<std::string> line = engine.read_line(left);
        if (!line) return false;
        if (*line == "readyok") ++seen;
    }
    return true;
}

// Sends the whole session in one go, waits for the answers, ends the engine and then judges its
// exit status and stderr. The first failing step sets the reason and skips the shutdown, but
// stderr is examined in either case.
Outcome run_session(const char* engine_path, const Session& s, bool use_quit) {
    EngineProcess engine(engine_path);
    std::string script;
    int isready = 0;
    for (const std::string& line : s.lines) {
        std::string v = visible(line);
        if (v == "isready") ++isready;
        // The engine exits at "quit", so nothing after it could be answered. The line is dropped
        // and the session ends in the way use_quit selects.
        if (v == "quit") break;
        script += line + '\n';
    }
    // This gives even a session without any isready one answer to wait for, and it comes after all
    // the other input.
    script += "isready\n";
    ++isready;
    Outcome o;
    if (!engine.started())
        o = {false, "engine did not start"};
    else if (!engine.send_raw(script, 120000))
        o = {false, "engine stopped reading input"};
    else if (!answered_every_isready(engine, isready, 120000))
        o = {false, "isready not answered"};
    if (o.ok) {
        // Both ways of ending, the command and the end of input, have to lead to exit status 0.
        if (use_quit)
            engine.send("quit", 10000);
        else
            engine.close_input();
        int status = engine.wait_exit(30000);
        if (status != 0) o = {false, "exit status " + std::to_string(status)};
    }
    // Taken after the wait, because leak reports are written only as the process exits.
    const std::string err = engine.take_stderr();
    // A sanitizer report replaces an earlier reason such as a bad exit status, since it says more
    // about the cause.
    for (const char* marker : {"AddressSanitizer", "runtime error", "LeakSanitizer"})
        if (err.find(marker) != std::string::npos) o = {false, std::string("sanitizer: ") + marker};
    // Only the last 4000 bytes are shown: of 10000, printing starts at offset 6000.
    if (!o.ok && !err.empty())
        std::fprintf(stderr, "%s\n", err.substr(err.size() > 4000 ? err.size() - 4000 : 0).c_str());
    return o;
}

// Binary mode keeps carriage returns and other control bytes as they were sent, so that load can
// restore them.
void save(const Session& s, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : s.lines)
        out << line << '\n';
}

Session load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    Session s;
    std::string line;
    while (std::getline(in, line))
        s.lines.push_back(line);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: uci_fuzz <engine> <seconds> [seed] | <engine> --replay <file>\n");
        return 2;
    }
    // The generator plays its random games in this process, so the tables are needed here as well
    // as in the engine.
    init_tables();
    // The engine runs in a scratch directory, so its path must not be relative.
    char engine_path[4096];
    if (!realpath(argv[1], engine_path)) {
        std::perror(argv[1]);
        return 2;
    }
    const char* engine = engine_path;
    if (!std::strcmp(argv[2], "--replay") && argc > 3) {
        Outcome o = run_session(engine, load(argv[3]), true);
        std::printf("%s\n", o.ok ? "ok" : o.reason.c_str());
        return o.ok ? 0 : 1;
    }
    double seconds = std::atof(argv[2]);
    // A seed taken from the clock is printed below, so the same run can be started again by
    // passing it.
    uint64_t seed  = argc > 3 ? std::strtoull(argv[3], nullptr, 10)
                              : uint64_t(Clock::now().time_since_epoch().count());
    std::printf("uci_fuzz: seed %llu, %.0f s\n", static_cast<unsigned long long>(seed), seconds);
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    Generator gen(seed);
    int sessions = 0;
    // The time is checked only between sessions, so the last one may run past the end.
    while (Clock::now() < end) {
        Session s    = gen.make();
        auto started = Clock::now();
        // Even-numbered sessions end with "quit" and odd ones by closing the input, starting with
        // "quit" at 0.
        Outcome o    = run_session(engine, s, sessions % 2 == 0);
        ++sessions;
        if (std::getenv("UCI_FUZZ_VERBOSE"))
            std::printf("session %d: %zu lines, %.2f s\n", sessions, s.lines.size(),
                        std::chrono::duration<double>(Clock::now() - started).count());
        if (!o.ok) {
            std::string path = "uci_fuzz_failure_" + std::to_string(seed) + ".txt";
            save(s, path);
            std::printf("FAIL after %d sessions: %s (session saved to %s)\n", sessions,
                        o.reason.c_str(), path.c_str());
            return 1;
        }
    }
    std::printf("uci_fuzz: %d sessions clean\n", sessions);
    return 0;
}
