#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "engine/uci.h"
#include "search/trans_table.h"
#include "search/worker.h"
#include "support/test_worker.h"

namespace {

TEST(Session, TableSizeRoundsDownToPowerOfTwo) {
    struct Case {
        uint64_t requested;
        uint32_t size;
    };
    const Case cases[] = {{1878698, 1048576}, {43690, 32768},   {44520789, 33554432},
                          {480597, 262144},   {0, 1},           {1, 1},
                          {1048576, 1048576}, {1048575, 524288}};
    for (const Case& c : cases) {
        UciSession session    = session_start(nullptr);
        session.table_entries = c.requested;
        session_new_game(&session);
        ASSERT_NE(session.table, nullptr) << c.requested;
        EXPECT_EQ(session.table->size, c.size) << c.requested;
        EXPECT_EQ(session.worker->shared.table, session.table);
        session_end(&session);
    }
}

// Hash between games: the main worker searches on the new table at once; the same size keeps
// the table (and what it holds).
TEST(Session, ResizeReplacesTheTableOnlyForANewSize) {
    UciSession session    = session_start(nullptr);
    session.table_entries = 1000;
    session_worker(&session);
    TransTable* before    = session.table;
    session.table_entries = 1023;
    session_resize_table(&session);
    EXPECT_EQ(session.table, before);
    session.table_entries = 5000;
    session_resize_table(&session);
    EXPECT_EQ(session.table->size, 4096u);
    EXPECT_EQ(session.worker->shared.table, session.table);
    session_end(&session);
}

TEST(SearchWorker, InitGivesAnEmptyGameFromTheStartPosition) {
    SearchWorker* worker = test_worker_create(1000);
    EXPECT_EQ(worker->shared.table->size, 512u);
    EXPECT_EQ(worker->game.history_capacity, HISTORY_CAPACITY);
    EXPECT_EQ(worker->game.ply_count, 0);
    EXPECT_EQ(worker->game.side_to_move, 0);
    EXPECT_EQ(worker->game.current_board, worker->game.board_history);
    Board start;
    setup_start_position(&start);
    EXPECT_EQ(worker->game.board_history[0].hash_key, start.hash_key);
    EXPECT_EQ(worker->game.board_history[0].unmoved, start.unmoved);
    EXPECT_NE(worker->eval.pawn_cache, nullptr);
    EXPECT_NE(worker->eval.rook_cache, nullptr);
    EXPECT_TRUE(move_is_null(worker->main->ponder_move));
    // The far end of every history array is usable.
    worker->game.board_history[HISTORY_CAPACITY - 1].hash_key = 1;
    worker->game.move_history[HISTORY_CAPACITY - 1]           = {1, 1};
    worker->game.halfmove_clock[HISTORY_CAPACITY - 1]         = 1;
    test_worker_destroy(worker);
    test_worker_destroy(nullptr);
}

// A new game per ucinewgame must not leak (the sanitizer run checks the same with LSan).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZED = true;
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif

// The bytes mapped into the process: the table and the caches come from the system's
// page mapping, which the allocator's figures do not see.
size_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// Neither the allocator's blocks nor the mapped pages (the table and the caches) grow over
// many workers made and destroyed; the first few settle the allocator's own mappings.
TEST(SearchWorker, RecreatingDoesNotGrowMemory) {
    auto allocated = [] {
        struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    auto cycle = [] {
        SearchWorker* worker = test_worker_create(43690);
        test_worker_destroy(worker);
    };
    for (int i = 0; i < 3; ++i)
        cycle();
    const size_t allocated_before = allocated(), mapped_before = mapped_bytes();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_LE(allocated(), allocated_before + 4096);
    // AddressSanitizer maps memory of its own for every block it holds back after a free.
    if (!ADDRESS_SANITIZED) {
        EXPECT_LE(mapped_bytes(), mapped_before + 65536);
    }
}

} // namespace
