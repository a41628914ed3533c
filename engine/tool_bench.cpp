// `tern bench [depth] [threads]`: fixed positions searched to a fixed depth. On one thread
// (the default) the node count is the engine's signature: any change to the search or
// evaluation that alters the tree shows. With more threads it is a speed figure only: the
// helpers' share of the nodes depends on timing.
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/tables.h"
#include "engine/dev_tools.h"
#include "engine/pool.h"
#include "engine/time_control.h"
#include "search/search.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {

constexpr uint32_t BENCH_TABLE_ENTRIES = 1048576;

constexpr int DEFAULT_BENCH_DEPTH = 9;

// Openings, middlegames, endgames and tactical positions.
const char* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 3 6",
    "rnbqk1nr/ppp2ppp/4p3/3p4/1b1PP3/2N5/PPP2PPP/R1BQKBNR w KQkq - 2 4",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 3 7",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11",
    "r1bqr1k1/pp1n1pbp/2pp1np1/4p3/2PPP3/2N1BN1P/PP2BPP1/R2QK2R w KQ - 0 9",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "r2r1n2/pp2bk2/2p1p2p/3q4/3PN1QP/2P3R1/P4PP1/5RK1 w - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
    "6k1/6p1/6Pp/ppp5/3pn2Q/3n2N1/PP6/6K1 w - - 0 1",
    "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - - 0 23",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "8/8/8/5N2/8/p7/8/2NK3k w - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "8/7k/8/8/3Q4/8/5q2/K7 w - - 0 1",
    "8/1P4k1/8/8/8/8/5Kp1/8 w - - 0 1",
    "8/3k4/8/8/8/4K3/8/2R5 w - - 0 1",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
};

// Each position starts from a fresh game and table with every hook silent and no time
// limit, so the count depends on nothing but the code. As in a session of games, the root
// generator and the table-line allowance run on from one position to the next.
// Adds the position's nodes and search time (setting up the tables is not counted).
void bench_position(const char* fen, int depth, SearchPool* pool, RunState* run, int64_t* nodes,
                    int64_t* search_us) {
    TransTable* table    = tt_create(BENCH_TABLE_ENTRIES);
    SearchWorker* worker = worker_create(table);
    worker->run          = *run;
    read_fen(&worker->game, fen);
    RootLimits limits;
    limits.depth        = depth;
    const int64_t start = clock_us();
    pool_start(pool, worker, limits, NO_NODE_LIMIT);
    search_root(worker, limits);
    *nodes += total_nodes(worker); // the helpers' up to the main worker's end
    pool_finish(pool, worker);
    *search_us += clock_us() - start;
    *run = worker->run;
    worker_destroy(worker);
    tt_destroy(table);
}

} // namespace

int tool_bench(int argc, char** argv) {
    const int depth   = argc >= 1 ? std::atoi(argv[0]) : DEFAULT_BENCH_DEPTH;
    const int threads = argc >= 2 ? std::atoi(argv[1]) : 1;
    if (depth < 1 || threads < 1 || threads > THREADS_MAX || argc > 2) {
        std::fprintf(stderr, "usage: tern bench [depth] [threads 1..%d]\n", THREADS_MAX);
        return 2;
    }
    init_tables();
    int64_t nodes = 0, elapsed = 0;
    RunState run = run_state_start();
    SearchPool pool;
    pool_resize(&pool, threads);
    for (const char* fen : bench_positions)
        bench_position(fen, depth, &pool, &run, &nodes, &elapsed);
    pool_destroy(&pool);
    std::printf("Nodes searched: %lld\n", static_cast<long long>(nodes));
    std::printf("Nodes/second: %lld\n",
                static_cast<long long>(elapsed > 0 ? nodes * 1000000 / elapsed : 0));
    return 0;
}
