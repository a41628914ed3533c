/*
 * Builds the order in which the root moves are searched and keeps it up to date. Preparation gives
 * each generated move a key and an estimate, marks illegal ones with a value low enough to sort
 * last, and sorts. The later sorts run the same insertion sort and comparator over either keys or
 * node counts. Restriction relies on preparation having run: it reads the legal count and keys
 * left there and expects the legal moves at the front of the order.
 */
#include "search/root_moves.h"

#include <algorithm>

#include "board/make_move.h"
#include "board/repetition.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "search/exchange.h"
#include "search/output.h"
#include "search/random.h"
#include "search/score.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {
void sort_root(RootMoves* root, bool by_nodes) {
    int32_t* order = root->order;
    // Insertion sort keeps equal keys in their current order.
    for (int i = 1; i < root->list.count; ++i) {
        const int32_t moving = order[i];
        int j                = i;
        for (; j > 0 && compare_root_keys(root, by_nodes, order[j - 1], moving) > 0; --j)
            order[j] = order[j - 1];
        order[j] = moving;
    }
}

int promotion_value(Move move) { return type_value(move_promotion(move) & 0x3F); }

// A table entry that claims a mate while the root has already occurred on the game path
// would make the search repeat into a draw: the table is not trusted then.
bool mate_repetition(SearchWorker* worker, bool has_move, int32_t score) {
    // Only a mate for the side to move counts, from 99002 upward; a score of being mated never
    // passes.
    return has_move && score > MATE_BOUND && score != MATE_BOUND + 1 &&
           repetition_count(&worker->game) > 0;
}
} // namespace

int64_t root_sort_key(const RootMoves* root, bool by_nodes, int index) {
    return by_nodes ? root->nodes[index] : int64_t(root->key[index]);
}

int compare_root_keys(const RootMoves* root, bool by_nodes, int32_t a, int32_t b) {
    const int64_t key_a = root_sort_key(root, by_nodes, a),
                  key_b = root_sort_key(root, by_nodes, b);
    // With keys 50 for a and 80 for b this gives 1 - 0 = 1, so b goes first; equal keys give 0.
    return (key_b > key_a) - (key_b < key_a);
}

void sort_root_by_key(RootMoves* root) { sort_root(root, false); }
void sort_root_by_nodes(RootMoves* root) { sort_root(root, true); }

// Lifts the table move above every other key for the sort; taken off again after it.
constexpr int32_t TABLE_MOVE_LEAD = 100000;

int prepare_root_moves(SearchWorker* worker, RootMoves* root, const TransEntry* entry) {
    // Copied now: the entry may be cleared below, and the key must still be corrected.
    const bool has_entry      = entry != nullptr;
    const Move table_move     = has_entry ? entry->move : NULL_MOVE;
    const int32_t table_score = has_entry ? entry->score : 0;
    const bool opening        = worker->game.ply_count <= 9;
    const MoveList& list      = root->list;
    int legal                 = list.count;

    for (int i = 0; i < list.count; ++i) {
        const Move move = list.moves[i];
        root->order[i]  = i;
        root->nodes[i]  = 0;
        // No move has been made here, so this scores the root position itself; the bonuses below
        // are what separate the kinds of move.
        const int32_t e =
            evaluate(&worker->eval, worker->game.side_to_move, -FULL_WINDOW, FULL_WINDOW);
        root->estimate[i] = e;
        // Tested first, so an illegal table move never receives the lead.
        if (!move_is_legal(&worker->game, move)) {
            root->key[i]   = ROOT_ILLEGAL;
            root->nodes[i] = ROOT_ILLEGAL;
            --legal;
        } else if (has_entry && move == table_move) {
            root->key[i]      = table_score + TABLE_MOVE_LEAD;
            root->estimate[i] = table_score;
        } else if (move_is_promotion(move)) {
            // A capturing promotion is keyed here too and skips the exchange calculation.
            root->key[i]      = e + promotion_value(move) + 1050;
            root->estimate[i] = e + promotion_value(move);
        } else if (move_is_capture(move)) {
            const int exchange = static_exchange(worker->game.current_board, move);
            // An exchange of -500 gives e + 450, which sorts behind castling at e + 500.
            root->key[i]       = e + 950 + exchange;
            root->estimate[i]  = e + exchange;
        } else if (move_is_castle(move)) {
            root->key[i] = e + 500;
        } else if (opening) {
            // Adds 0 to 127, which varies the order of quiet opening moves but leaves them behind
            // castling.
            root->key[i] = e + int32_t(mt_next(&worker->run.root_random) & 0x7F);
        } else {
            root->key[i] = e;
        }
    }
    root->legal = legal;
    if (legal == 0) return 0;

    if (mate_repetition(worker, !move_is_null(table_move), table_score)) {
        tt_clear(worker->shared.table);
        output_mate_repetition(worker);
    }
    prepare_root_evaluation(&worker->eval);
    sort_root_by_key(root);
    const int first = root->order[0];
    // The test matters when the table move is illegal or not in the list: no key was raised then.
    if (has_entry && list.moves[first] == table_move) root->key[first] -= TABLE_MOVE_LEAD;
    return legal;
}

int root_restrict(RootMoves* root, const Move* moves, int count) {
    const Move* end = moves + count;
    auto wanted     = [&](int idx) {
        return root->key[idx] != ROOT_ILLEGAL &&
               std::find(moves, end, root->list.moves[idx]) != end;
    };
    int kept = 0;
    for (int i = 0; i < root->legal; ++i)
        kept += wanted(root->order[i]);
    // Nothing has been modified yet, so the order and keys stay as they were.
    if (kept == 0) return root->legal;
    // Stable: the kept moves keep their order (the table move first), the others follow.
    int32_t* order = root->order;
    int32_t others[MAX_MOVES];
    int front = 0, back = 0;
    for (int i = 0; i < root->list.count; ++i) {
        // front never exceeds i, so writing in place cannot overwrite an unread slot. With 0 and 1
        // wanted, 3 0 2 1 becomes 0 1 3 2.
        const int32_t index = order[i];
        if (wanted(index))
            order[front++] = index;
        else
            others[back++] = index;
    }
    std::copy(others, others + back, order + front);
    // Both values are marked so that a later sort, by key or by nodes, leaves these moves behind
    // the kept ones.
    for (int i = kept; i < root->list.count; ++i) {
        root->key[order[i]]   = ROOT_ILLEGAL;
        root->nodes[order[i]] = ROOT_ILLEGAL;
    }
    return root->legal = kept;
}
