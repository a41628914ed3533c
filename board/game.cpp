// Allocation and copying of a game's history.
#include "board/game.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// The zeroed allocation also sets the clock of ply 0, which the first move reads. The repetition
// counts lie inside Game itself, so they need their own clearing.
void game_init(Game* game) {
    game->history_capacity = HISTORY_CAPACITY;
    game->halfmove_clock   = static_cast<uint8_t*>(std::calloc(HISTORY_CAPACITY, sizeof(uint8_t)));
    game->move_history     = static_cast<Move*>(std::calloc(HISTORY_CAPACITY, sizeof(Move)));
    game->board_history    = static_cast<Board*>(std::calloc(HISTORY_CAPACITY, sizeof(Board)));
    game->current_board    = game->board_history;
    setup_start_position(&game->board_history[0]);
    game->side_to_move = WHITE_BIT;
    game->ply_count    = 0;
    std::fill(std::begin(game->repetition_counts), std::end(game->repetition_counts), 0);
}

void game_destroy(Game* game) {
    std::free(game->move_history);
    std::free(game->board_history);
    std::free(game->halfmove_clock);
    game->move_history  = nullptr;
    game->board_history = game->current_board = nullptr;
    game->halfmove_clock                      = nullptr;
}

// The target must already own arrays with room for the source's plies, since nothing is allocated
// here.
void game_copy(Game* game, const Game* from) {
    const int32_t plies = from->ply_count;
    // There is one more board than moves: after 3 plies, boards 0 to 3 are in use.
    std::copy(from->board_history, from->board_history + plies + 1, game->board_history);
    std::copy(from->move_history, from->move_history + plies + 1, game->move_history);
    std::copy(from->halfmove_clock, from->halfmove_clock + plies + 1, game->halfmove_clock);
    std::copy(std::begin(from->repetition_counts), std::end(from->repetition_counts),
              std::begin(game->repetition_counts));
    game->ply_count     = plies;
    game->side_to_move  = from->side_to_move;
    // Rebased on this game's own array; the source's pointer would lead into the other history.
    game->current_board = game->board_history + plies;
}

// Sets the slot to 1 rather than adding, so a second call changes nothing.
void game_count_position(Game* game) {
    game_repetition_slot(game, game->current_board->hash_key) = 1;
}
