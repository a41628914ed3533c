/*
 * Picks a book move for the game's position. The position's key fetches the entries, each with a
 * weight is matched to a generated move and tested for legality, and book_choose takes the
 * heaviest or draws among those left. Entries that name no legal move drop out before the weights
 * are summed, so they do not affect the odds.
 */
#include "engine/book_move.h"

#include <vector>

#include "board/game.h"
#include "board/polyglot_key.h"
#include "engine/book.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/play_random.h"

namespace {

// The format's promotion field: 0 none, 1 knight, 2 bishop, 3 rook, 4 queen.
constexpr int BOOK_PROMOTION[8] = {0, KNIGHT, BISHOP, ROOK, QUEEN, -1, -1, -1};

struct WeightedMove {
    Move move;
    uint32_t weight;
};

std::vector<WeightedMove> legal_book_moves(Book* book, Game* game) {
    std::vector<WeightedMove> moves;
    const uint64_t key = polyglot_key(game->current_board, game->side_to_move);
    for (const BookEntry& entry : book_entries(book, key)) {
        if (entry.weight == 0) continue;
        const Move move = book_move_in_position(game, entry.move);
        if (!move_is_null(move)) moves.push_back({move, entry.weight});
    }
    return moves;
}

} // namespace

Move book_move_in_position(Game* game, uint16_t book_move) {
    // The low 12 bits are two square numbers: 796 is 12 * 64 + 28, so from e2 (12) to e4 (28).
    // Promotion codes 5 to 7 become -1, which no move's masked promotion can equal.
    const int to = book_move & 63, from = (book_move >> 6) & 63;
    const int promotion = BOOK_PROMOTION[(book_move >> 12) & 7];
    MoveList list;
    generate_all(&list, game->current_board, game->side_to_move);
    for (int i = 0; i < list.count; ++i) {
        const Move move = list.moves[i];
        // A book writes a castle as the king taking its rook, as Chess960 texts do; the
        // king's own target is taken too.
        const bool named = move_to(move) == to || move_uci_to(move, MoveNotation::CHESS960) == to;
        if (move_from(move) != from || !named) continue;
        if ((move_promotion(move) & 0x3F) != promotion) continue;
        return move_is_legal(game, move) ? move : NULL_MOVE;
    }
    return NULL_MOVE;
}

Move book_choose(Book* book, Game* game, bool best, PlayRandom* random) {
    const std::vector<WeightedMove> moves = legal_book_moves(book, game);
    if (moves.empty()) return NULL_MOVE;
    // Cannot overflow: at most 256 entries of 65535 add up to 16776960. Nor can it be 0 here, as
    // entries of weight 0 were skipped.
    uint32_t total = 0;
    size_t top     = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        total += moves[i].weight;
        if (moves[i].weight > moves[top].weight) top = i;
    }
    // Returns before `random` is used, so a caller asking for the best move may pass null.
    if (best) return moves[top].move;
    uint32_t draw = play_random_below(random, total);
    // Each move owns a stretch of the draw as long as its weight: with weights 3 and 1, draws 0 to
    // 2 take the first move and 3 the second.
    for (const WeightedMove& m : moves) {
        if (draw < m.weight) return m.move;
        draw -= m.weight;
    }
    return moves.back().move;
}
