// Measures the evaluation: nanoseconds per call over a fixed set of positions with warm
// caches, and the cache hit rates while walking the move tree below the perft positions.
// Usage: eval_bench [perft.epd] [repetitions] [fixed set size], from the project folder
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "search/worker.h"

#include "board/tables.h"
#include "eval/cache_keys.h"
#include "eval/caches.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"

namespace {

// Each position is first probed against the evaluation caches and then evaluated, so hits and
// misses reflect what earlier evaluations left behind. A walk to depth 3 below every input
// position gathers these counts and randomly keeps some boards. A spread of those boards is then
// laid out in the worker's own board history, run once to fill the caches, counted again, and
// finally timed in repeated rounds. All phases share one worker, so they must run in this order.
struct Counter {
    long probes = 0, hits = 0;
    void count(bool hit) { probes++, hits += hit; }
    double rate() const { return probes ? 100.0 * hits / probes : 0; }
};

// Holds a full copy of the board, because the walk goes on making and taking back moves on the
// worker's game.
struct Sample {
    Board board;
    ColourBit side;
};

struct CacheCounters {
    Counter pawn, knight, bishop, rook;
};

double thread_ns() {
    timespec t;
    // This clock advances only while the thread runs, so just the difference between two readings
    // means anything.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * t.tv_sec + t.tv_nsec;
}

// Would the evaluation about to run find its entries? Asked before it runs.
void count_hits(SearchWorker* worker, CacheCounters& c) {
    const Board* b           = worker->game.current_board;
    const PawnCache* pawns   = worker->eval.pawn_cache;
    const PawnRecord* record = pawn_cache_slot(pawns, b->pawn_key);
    c.pawn.count(record->key == b->pawn_key);
    int kings[2] = {bit_low(board_pieces(b, WHITE, KING_INDEX)),
                    bit_low(board_pieces(b, BLACK, KING_INDEX))};
    if (b->piece_bb[KNIGHT_INDEX])
        c.knight.count(record->key == b->pawn_key && (record->tables_built & KNIGHT_TABLES));
    if (b->piece_bb[BISHOP_INDEX])
        c.bishop.count(record->key == b->pawn_key && (record->tables_built & BISHOP_TABLES));
    if (b->piece_bb[ROOK_INDEX])
        c.rook.count(table_cache_probe(worker->eval.rook_cache,
                                       rook_table_key(b, kings[WHITE], kings[BLACK])));
}

// Depth first; returns the number of positions evaluated, this one included, leaves too.
long walk(SearchWorker* worker, int depth, CacheCounters& c, std::vector<Sample>& sample,
          std::mt19937& random) {
    count_hits(worker, c);
    evaluate(&worker->eval, worker->game.side_to_move, -FULL_WINDOW, FULL_WINDOW);
    // Keeps about one position in 64, drawn before the depth test so that leaves can be chosen as
    // well.
    if (random() % 64 == 0)
        sample.push_back({*worker->game.current_board, worker->game.side_to_move});
    if (depth == 0) return 1;
    MoveList list;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    long nodes = 1;
    for (int i = 0; i < list.count; i++) {
        // A refused move is skipped without take_back, which must pair only with moves that were
        // made.
        if (!make_legal_move(&worker->game, list.moves[i])) continue;
        nodes += walk(worker, depth - 1, c, sample, random);
        take_back(&worker->game);
    }
    return nodes;
}

// One pass over the fixed set (kept out of line so that profilers can single it out).
__attribute__((noinline)) long run_fixed_set(SearchWorker* worker, const std::vector<Sample>& set) {
    long sum = 0;
    for (size_t i = 0; i < set.size(); i++) {
        // Slot i must already hold the board of set[i]; only the side to move is read from the set
        // here.
        worker->game.current_board = worker->game.board_history + i;
        worker->eval.root_board    = worker->game.current_board;
        worker->game.ply_count     = static_cast<int32_t>(i);
        sum += evaluate(&worker->eval, set[i].side, -FULL_WINDOW, FULL_WINDOW);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    const char* epd_path = argc > 1 ? argv[1] : "tests/data/perft.epd";
    int repetitions      = argc > 2 ? std::atoi(argv[2]) : 200;
    size_t set_size      = argc > 3 ? std::atoi(argv[3]) : 1024;
    init_tables();
    SearchWorker* worker = worker_create(nullptr);

    std::ifstream epd(epd_path);
    std::vector<std::string> fens;
    for (std::string line; std::getline(epd, line);)
        if (!line.empty()) fens.push_back(line);
    if (fens.empty()) {
        std::fprintf(stderr, "no positions in %s\n", epd_path);
        return 1;
    }

    CacheCounters counters;
    std::vector<Sample> sample;
    std::mt19937 random(7);
    long nodes = 0;
    for (const std::string& fen : fens) {
        read_fen(&worker->game, fen.c_str());
        worker->eval.root_board = worker->game.current_board;
        nodes += walk(worker, 3, counters, sample, random);
    }
    std::printf("walk: %ld evaluations below %zu positions (depth 3)\n", nodes, fens.size());
    const struct {
        const char* name;
        const Counter& c;
    } rows[] = {{"pawn", counters.pawn},
                {"knight", counters.knight},
                {"bishop", counters.bishop},
                {"rook", counters.rook}};
    for (const auto& row : rows)
        std::printf("  %-7s cache: %9ld probes, %6.2f%% hits\n", row.name, row.c.probes,
                    row.c.rate());

    // The fixed set: sampled positions spread over the walk, each in its own history slot,
    // evaluated as the root. Small enough that few of them share a cache slot.
    std::vector<Sample> fixed;
    for (size_t i = 0; i < set_size && i < sample.size(); i++)
        fixed.push_back(sample[i * sample.size() / set_size]);
    sample    = fixed;
    int count = static_cast<int>(sample.size());
    for (int i = 0; i < count; i++)
        worker->game.board_history[i] = sample[i].board;
    for (int i = 0; i < count; i++)
        worker->game.halfmove_clock[i] = 0;
    long check = run_fixed_set(worker, sample); // warms the caches
    CacheCounters warm;
    for (int i = 0; i < count; i++) {
        worker->game.current_board = worker->game.board_history + i;
        count_hits(worker, warm);
        check += evaluate(&worker->eval, sample[i].side, -FULL_WINDOW, FULL_WINDOW);
    }
    std::printf("fixed set, warm: bishop %.1f%%, rook %.1f%%, knight %.1f%%, pawn %.1f%% hits\n",
                warm.bishop.rate(), warm.rook.rate(), warm.knight.rate(), warm.pawn.rate());
    // Other processes share the machine: CPU time of this thread, best of several rounds.
    std::vector<double> rounds;
    for (int round = 0; round < 15; round++) {
        double start = thread_ns();
        for (int r = 0; r < repetitions; r++)
            check += run_fixed_set(worker, sample);
        double ns = thread_ns() - start;
        rounds.push_back(ns / (double(count) * repetitions));
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("fixed set: %d positions, %.1f ns per evaluate (best of 15 rounds, median %.1f; "
                "checksum %ld)\n",
                count, rounds.front(), rounds[rounds.size() / 2], check);
    worker_destroy(worker);
    return 0;
}
