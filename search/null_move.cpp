// Null move with its zugzwang guards.
#include "search/null_move.h"

#include "board/board.h"
#include "search/search.h"
#include "search/search_common.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {

// Each side must have a pawn push that is not onto an occupied or pawn-guarded square;
// positions without one are where passing is most likely to be wrong.
bool both_sides_have_safe_push(const Board* board) {
    Bitboard occupied      = board_occupied(board);
    Bitboard white         = board_pieces(board, WHITE, PAWN_INDEX);
    Bitboard black         = board_pieces(board, BLACK, PAWN_INDEX);
    Bitboard white_attacks = pawn_attacks(white, WHITE);
    Bitboard black_attacks = pawn_attacks(black, BLACK);
    // A push counts when the square one rank ahead is neither occupied nor attacked by an enemy
    // pawn. A white pawn on e4 reaches e5 through the shift by 8; a black pawn on d6 attacks e5,
    // so that push drops out. One remaining bit is enough.
    if (!((white << 8) & ~(occupied | black_attacks))) return false;
    return ((black >> 8) & ~(occupied | white_attacks)) != 0;
}

bool null_move_allowed(const SearchWorker* worker, const NodeContext& node, bool avoid_null) {
    if (avoid_null || node.pv_node || node.in_check || node.prev_in_check) return false;
    // make_null_move records the pass as NULL_MOVE, so this test also keeps one pass from
    // answering another.
    if (move_is_null(node.last)) return false;
    if (node.beta < -MATE_BOUND || node.beta > MATE_BOUND) return false;
    const Board* board     = worker->game.current_board;
    Bitboard minors_majors = board->piece_bb[KNIGHT_INDEX] | board->piece_bb[BISHOP_INDEX] |
                             board->piece_bb[ROOK_INDEX] | board->piece_bb[QUEEN_INDEX];
    if (!minors_majors || !board->piece_bb[PAWN_INDEX]) return false;
    Bitboard sliders =
        board->piece_bb[BISHOP_INDEX] | board->piece_bb[ROOK_INDEX] | board->piece_bb[QUEEN_INDEX];
    if (!(sliders & board->colour_bb[WHITE]) || !(sliders & board->colour_bb[BLACK])) return false;
    return both_sides_have_safe_push(board);
}

void make_null_move(SearchWorker* worker) {
    int ply                              = worker->game.ply_count;
    worker->game.move_history[ply]       = NULL_MOVE;
    worker->game.halfmove_clock[ply + 1] = worker->game.halfmove_clock[ply] + 1;
    worker->game.ply_count               = ply + 1;
    // The pass gets its own copy of the board, so undoing it only steps the pointer back.
    Board* next                          = worker->game.current_board + 1;
    *next                                = *worker->game.current_board;
    worker->game.current_board           = next;
    worker->game.side_to_move            = colour_bit_other(worker->game.side_to_move);
    next->hash_key ^= side_key;
    // Counted after the side to move has gone into the key. take_back_null_move finds the slot
    // through this board's key, so it must lower the count before current_board steps back.
    ++game_repetition_slot(&worker->game, next->hash_key);
}

void take_back_null_move(SearchWorker* worker) {
    worker->game.side_to_move = colour_bit_other(worker->game.side_to_move);
    --game_repetition_slot(&worker->game, worker->game.current_board->hash_key);
    --worker->game.ply_count;
    --worker->game.current_board;
}

} // namespace

NullMoveResult try_null_move(SearchWorker* worker, const NodeContext& node, bool avoid_null) {
    NullMoveResult result = {false, 0, false, 0};
    if (!null_move_allowed(worker, node, avoid_null)) return result;

    // At eight units to a ply, a depth of 40 leaves 16 for the search below, and a depth of 48
    // leaves 16 as well. The window from -beta to -beta + 1 only asks whether beta is reached.
    make_null_move(worker);
    // The pass costs three plies below six plies of depth, four from six on.
    int32_t s = node.depth >= 6 * ONE_PLY
                    ? -search(worker, node.horizon - 3 * ONE_PLY, node.depth - 4 * ONE_PLY,
                              -node.beta, -node.beta + 1)
                    : -search(worker, node.horizon - 2 * ONE_PLY, node.depth - 3 * ONE_PLY,
                              -node.beta, -node.beta + 1);
    take_back_null_move(worker);

    // A win score beyond the table-win bound does not cut even if it reaches beta: found after a
    // pass, it proves no such win for a real move.
    if (s >= node.beta && s >= -TABLE_WIN_BOUND && s <= TABLE_WIN_BOUND) {
        // An aborted search may return an unfinished score, which must not enter the shared table.
        if (!worker->abort_flag)
            tt_store(worker->shared.table, node.key, node.depth / ONE_PLY, s, BOUND_LOWER,
                     NULL_MOVE);
        result.cutoff = true;
        result.score  = s;
        return result;
    }
    // The opponent's best reply to the pass is what it threatens. Captures are left out because
    // move ordering scores them by exchange before it looks at the threat.
    Move threat = ply_slot(worker->best_move, node.ply + 1);
    if (!move_is_capture(threat)) ply_slot(worker->threat_move, node.ply + 1) = threat;
    if ((s < -MATE_BOUND || s > MATE_BOUND) && node.depth <= 5 * ONE_PLY) {
        result.mate_threat = true;
        result.extension   = ONE_PLY;
        if (s >= MATE_BOUND) ply_slot(worker->mate_killer, node.ply + 1) = threat;
    }
    return result;
}
