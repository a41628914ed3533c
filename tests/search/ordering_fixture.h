// A game state set up from a FEN text, with its generated moves at hand.
#pragma once

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "movegen/tables.h"

inline int square_at(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

struct GameFixture : ::testing::Test {
    GameState* state = nullptr;
    MoveList list{};

    GameFixture() {
        init_tables();
        reset();
    }
    ~GameFixture() override { game_state_destroy(state); }

    // A new game with a small table and every search table zero, printing nothing.
    void reset() {
        game_state_destroy(state);
        state = game_state_create();
        game_state_set_table_size(state, 1024);
        game_state_init(state);
        state->diagnostic_output = state->uci_output = state->log_output = nullptr;
    }

    const Board* load(const char* fen) {
        read_fen(state, fen);
        list.count = 0;
        generate_all(&list, state->current_board, state->side_to_move);
        return state->current_board;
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
inline void play(GameState* state, const char* from, const char* to) {
    MoveList moves{};
    generate_all(&moves, state->current_board, state->side_to_move);
    int index = find_move(&moves, square_at(from), square_at(to));
    ASSERT_GE(index, 0) << from << to;
    make_move(state, moves.moves[index]);
}
