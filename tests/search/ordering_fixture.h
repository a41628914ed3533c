// A game worker set up from a FEN text, with its generated moves at hand.
#pragma once

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/movegen.h"
#include "search/trans_table.h"
#include "search/worker.h"

inline int square_at(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

struct GameFixture : ::testing::Test {
    TransTable* table    = tt_create(1024);
    SearchWorker* worker = nullptr;
    MoveList list{};

    GameFixture() {
        init_tables();
        reset();
    }
    ~GameFixture() override {
        worker_destroy(worker);
        tt_destroy(table);
    }

    // A new game with a small table and every search table zero, printing nothing.
    void reset() {
        worker_destroy(worker);
        worker = worker_create(table);
    }

    const Board* load(const char* fen) {
        read_fen(&worker->game, fen);
        list.count = 0;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        return worker->game.current_board;
    }
    // The first generated move between the squares (a queen for promotions).
    Move move(const char* from, const char* to) {
        int index = find_move(&list, square_at(from), square_at(to));
        EXPECT_GE(index, 0) << from << to;
        return index >= 0 ? list.moves[index] : NULL_MOVE;
    }
    int index_of(Move m) {
        for (int i = 0; i < list.count; ++i)
            if (list.moves[i] == m) return i;
        return -1;
    }
};

// Plays the generated move between the squares on the game (the first one, for promotions).
inline void play(SearchWorker* worker, const char* from, const char* to) {
    MoveList moves{};
    generate_all(&moves, worker->game.current_board, worker->game.side_to_move);
    int index = find_move(&moves, square_at(from), square_at(to));
    ASSERT_GE(index, 0) << from << to;
    make_move(&worker->game, moves.moves[index]);
}
