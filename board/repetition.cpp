// Repetitions on the game path, back to the last capture or pawn move.
#include "board/repetition.h"

#include "board/game.h"
#include "board/tables.h"

static bool irreversible(Move m) {
    return (m.word0 & irreversible_mask.word0) || (m.word1 & irreversible_mask.word1);
}

int repetition_count(const Game* game) {
    int n = game->ply_count;
    if (n <= 0 || irreversible(game->move_history[n - 1])) return 0;
    uint64_t key = game->current_board->hash_key;
    int count    = 0;
    // Starting at n - 1 leaves the current position uncounted. The oldest board compared is the
    // one right after the last irreversible move: with that move at index 4 and n = 9, boards 8
    // down to 5.
    for (int j = n - 1;; --j) {
        if (game->board_history[j].hash_key == key) ++count;
        if (j == 0 || irreversible(game->move_history[j - 1])) break;
    }
    return count;
}

int repeated_three_times(const Game* game) {
    uint64_t key = game->current_board->hash_key;
    // The history is walked only when this counter exceeds 2.
    if (static_cast<int8_t>(game_repetition_slot(game, key)) <= 2) return 0;
    return repetition_count(game) > 2;
}
