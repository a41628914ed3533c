// One game: the boards and moves played so far, the fifty-move clocks and the repetition
// counts. Every search worker holds its own copy to play its lines on.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// Room for every game a position line can carry (a move takes at least five characters of
// the line, so MAX_LINE_LENGTH / 5 plies), which is more than the longest legal game (about
// 17,700 plies); the search line (at most 61 node plies plus 20 quiescence plies) needs a
// reserve on top of the game. Pages of the history that a game never reaches cost nothing.
constexpr int32_t HISTORY_CAPACITY = 65536;
constexpr int32_t SEARCH_RESERVE   = 128;
constexpr int32_t MAX_GAME_PLIES   = HISTORY_CAPACITY - SEARCH_RESERVE;
// 4 KB of counts, touched at every move made and taken back, stay in the first-level cache;
// the longest game puts some 16 positions on a slot, far from the counts' limit.
constexpr int32_t REPETITION_SLOTS = 4096;

struct Game {
    Board* current_board; // always board_history + ply_count
    ColourBit side_to_move;
    int32_t ply_count;
    int32_t history_capacity;
    Board* board_history;
    Move* move_history;
    uint8_t* halfmove_clock;
    uint8_t repetition_counts[REPETITION_SLOTS]; // by game_repetition_slot
};

// The count of a position's key: keys alike in their low 16 bits share it, so a count
// above one means "perhaps repeated" and the positions themselves decide.
inline uint8_t& game_repetition_slot(Game* game, uint64_t key) {
    return game->repetition_counts[key & (REPETITION_SLOTS - 1)];
}
inline uint8_t game_repetition_slot(const Game* game, uint64_t key) {
    return game->repetition_counts[key & (REPETITION_SLOTS - 1)];
}

// The initial position, with nothing played; the history is allocated here.
void game_init(Game* game);
void game_destroy(Game* game);
// Takes over another game's history, repetition counts and side to move.
void game_copy(Game* game, const Game* from);
// Counts the current position as a position command would (the initial one is not counted
// by game_init).
void game_count_position(Game* game);
