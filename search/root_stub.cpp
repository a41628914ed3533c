// TEMPORARY stand-in for the root search until the real one lands: plays the first legal
// move. Delete this file together with the landing of the real search_root.
#include "board/make_move.h"
#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "search/search.h"

int search_root(GameState* state, int) {
    state->ponder_move = NULL_MOVE;
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    int mover = state->side_to_move;
    for (int i = 0; i < list.count; ++i) {
        make_move(state, list.moves[i]);
        Bitboard king = board_pieces(state->current_board, mover >> 7, KING_INDEX);
        if (!king || !square_attacked(state->current_board, bit_high(king), mover ^ BLACK_BIT))
            return 1;
        take_back(state);
    }
    return 0;
}
