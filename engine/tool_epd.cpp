// `tern epd FILE [MOVETIME_MS] [THREADS]`: a test suite. Each EPD line's position is searched
// afresh (a cleared table) for the movetime; one line per position says what the engine
// played and whether that solves it, then the total.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "board/game.h"
#include "board/tables.h"
#include "engine/dev_tools.h"
#include "engine/epd.h"
#include "engine/pool.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "movegen/legality.h"
#include "search/search.h"
#include "search/search_clock.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {

constexpr int32_t DEFAULT_MOVE_TIME_MS = 1000;

// The mate in moves of the last principal line the search reported, 0 when it was no mate
// for the side to move. The reporter hook takes no context, and the tool searches one
// position at a time.
int last_mate_found = 0;

void record_report(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (std::strncmp(line, "info depth", 10) || !std::strstr(line, " multipv 1 ")) return;
    const char* mate = std::strstr(line, " score mate ");
    last_mate_found  = mate ? std::atoi(mate + 12) : 0;
    if (last_mate_found < 0) last_mate_found = 0;
}

int usage(const char* reason) {
    std::fprintf(stderr, "tern epd: %s\nusage: tern epd FILE [MOVETIME_MS] [THREADS 1..%d]\n",
                 reason, THREADS_MAX);
    return 2;
}

// Searches the game's position on a fresh table; returns the move played (the null move
// when there is none) and sets the mate found.
Move search_position(SearchWorker* worker, SearchPool* pool, int32_t move_time) {
    TimeControl time = time_control_start();
    time_control_attach(&time, worker);
    time.move_overhead_ms = 0; // no GUI and no pipe between the clock and the move
    set_fixed_move_time(worker, move_time);
    RootLimits limits;
    limits.instant_single_reply = false;
    last_mate_found             = 0;
    const int32_t before        = worker->game.ply_count;
    pool_start(pool, worker, limits, NO_NODE_LIMIT);
    const bool played = search_root(worker, limits) && worker->game.ply_count == before + 1;
    pool_finish(pool, worker);
    const Move move = played ? move_generated(worker->game.move_history[before]) : NULL_MOVE;
    while (worker->game.ply_count > before)
        take_back(&worker->game);
    return move;
}

std::string san_text(Game* game, Move move) {
    if (move_is_null(move)) return "(none)";
    MoveList legal;
    generate_legal(&legal, game);
    char text[16];
    return move_san(move.word0, move.word1, &legal, text);
}

// The position's line: its id, the move in SAN, the verdict and what the suite asks.
void print_result(Game* game, const EpdRecord& record, const std::string& line, Move move,
                  bool solved) {
    std::string wanted;
    for (Move m : record.best)
        wanted += (wanted.empty() ? "bm " : " ") + san_text(game, m);
    for (size_t i = 0; i < record.avoid.size(); ++i)
        wanted += std::string(i                ? " "
                              : wanted.empty() ? "am "
                                               : "; am ") +
                  san_text(game, record.avoid[i]);
    if (record.mate_moves)
        wanted +=
            (wanted.empty() ? "dm " : "; dm ") + std::to_string(record.mate_moves) + ", found " +
            (last_mate_found ? "mate " + std::to_string(last_mate_found) : std::string("no mate"));
    std::printf("%s: %s %s (%s)\n", line.c_str(), san_text(game, move).c_str(),
                solved ? "solved" : "not solved", wanted.c_str());
}

} // namespace

int tool_epd(int argc, char** argv) {
    if (argc < 1 || argc > 3) return usage("expected a file");
    const int32_t move_time = argc >= 2 ? std::atoi(argv[1]) : DEFAULT_MOVE_TIME_MS;
    const int threads       = argc >= 3 ? std::atoi(argv[2]) : 1;
    if (move_time < 1) return usage("the movetime must be a positive number of milliseconds");
    if (threads < 1 || threads > THREADS_MAX) return usage("threads out of range");
    std::ifstream in(argv[0]);
    if (!in) return usage("the file cannot be opened");
    init_tables();
    SearchPool pool;
    pool_resize(&pool, threads);
    int solved = 0, searched = 0, line_number = 0;
    const int64_t start = clock_us();
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        TransTable* table      = tt_create(DEFAULT_TABLE_ENTRIES);
        SearchWorker* worker   = worker_create(table);
        worker->main->reporter = {nullptr, record_report, nullptr};
        EpdRecord record;
        if (std::string error = epd_read(line, &worker->game, &record); !error.empty()) {
            std::printf("line %d skipped: %s\n", line_number, error.c_str());
        } else {
            const Move move  = search_position(worker, &pool, move_time);
            const bool solve = epd_solved(record, move, last_mate_found);
            const std::string name =
                record.id.empty() ? "line " + std::to_string(line_number) : record.id;
            print_result(&worker->game, record, name, move, solve);
            solved += solve;
            ++searched;
        }
        worker_destroy(worker);
        tt_destroy(table);
    }
    pool_destroy(&pool);
    std::printf("solved %d of %d in %" PRId64 " ms\n", solved, searched,
                (clock_us() - start) / 1000);
    return 0;
}
