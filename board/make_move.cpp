#include "board/make_move.h"

#include "board/attacks.h"
#include "board/game.h"
#include "board/tables.h"

namespace {

// What every key update reads of a move: the piece that moves and its two squares.
struct MovedPiece {
    Colour colour;
    int index; // 0 pawn to 5 king
    int from, to;
};

inline MovedPiece moved_piece(Move move) {
    return {move_colour(move), __builtin_ctz(unsigned(move_piece(move))), move_from(move),
            move_to(move)};
}

// The piece off its square and onto the target.
inline uint64_t piece_move_key(const MovedPiece& moved) {
    return piece_keys[moved.colour][moved.index][moved.from] ^
           piece_keys[moved.colour][moved.index][moved.to];
}

// The side to move changes and the en-passant square of the old board gives way to the move's.
inline uint64_t turn_key(const Board* old, Move move) {
    return side_key ^ ep_keys[move_ep_after(move)] ^ ep_keys[old->ep_square & 63];
}

// Takes the captured piece off the copy; returns its piece code (0 when the square is empty)
// and adds its key to the deltas. Reads the untouched previous Board.
inline uint32_t remove_victim(const Board* old, Board* b, int square, uint64_t& key,
                              uint64_t& pawn_key) {
    // The bitboards are disjoint, so this gathers the victim's one-hot type without branches.
    uint32_t type = 0;
    for (int i = 0; i < 6; ++i)
        type |= uint32_t((old->piece_bb[i] >> square) & 1) << i;
    if (!type) return 0;
    Bitboard bit  = 1ull << square;
    Colour colour = Colour((old->colour_bb[1] >> square) & 1);
    int index     = __builtin_ctz(type);
    b->piece_bb[index] &= ~bit;
    b->colour_bb[colour] &= ~bit;
    b->unmoved &= ~bit;
    b->material[colour] = int16_t(old->material[colour] - type_value(type));
    uint64_t victim_key = piece_keys[colour][index][square];
    key ^= victim_key;
    pawn_key ^= index == PAWN_INDEX ? victim_key : 0;
    return type | uint32_t(colour) << 7;
}

// Replaces the pawn that reached `square` by the promotion piece; returns the key change.
inline uint64_t promote(Board* b, Colour colour, int square, int promotion) {
    Bitboard bit = 1ull << square;
    b->piece_bb[PAWN_INDEX] ^= bit;
    b->colour_bb[colour] ^= bit;
    b->material[colour] -= 100;
    int type = promotion & 0x3F, owner = promotion >> 7, index = __builtin_ctz(type);
    b->piece_bb[index] |= bit;
    b->colour_bb[owner] |= bit;
    b->material[owner] += type_value(type);
    return piece_keys[colour][PAWN_INDEX][square] ^ piece_keys[owner][index][square];
}

// The key change of a castle's rook move: none when the rook stays on its square.
inline uint64_t castle_rook_key(Move move) {
    const Colour colour = move_colour(move);
    return piece_keys[colour][ROOK_INDEX][castle_rook_from(move)] ^
           piece_keys[colour][ROOK_INDEX][castle_rook_to(move)];
}

// Moves the castling rook (the king has moved already); returns the key change. King and
// rook may start on each other's targets, so both travel by toggles, and a king that stays
// put leaves its square by the unmoved set alone.
inline uint64_t castle_rook(Board* b, Move move) {
    const Colour colour  = move_colour(move);
    const Bitboard from  = 1ull << castle_rook_from(move);
    const Bitboard to    = 1ull << castle_rook_to(move);
    const Bitboard rooks = from ^ to;
    b->castled[colour]   = 1;
    b->colour_bb[colour] ^= rooks;
    b->piece_bb[ROOK_INDEX] ^= rooks;
    b->unmoved &= ~(from | to | (1ull << move_from(move)));
    return castle_rook_key(move);
}

// The full test of the king square, for the few moves the filters cannot settle. Kept out
// of line and reached by a tail call, so the common path of make_move calls nothing.
__attribute__((noinline)) void set_check_by_full_test(Board* b, int king_square, Colour mover) {
    b->in_check = uint8_t(square_attacked(b, king_square, colour_bit(mover)));
}

// History, clocks, side and repetition count of the new position.
inline void record_position(Game* game, Board* b, uint32_t word0, uint32_t word1, uint64_t hash,
                            bool irreversible) {
    const int ply                 = game->ply_count;
    game->current_board           = b;
    game->move_history[ply]       = {word0, word1};
    game->ply_count               = ply + 1;
    game->halfmove_clock[ply + 1] = uint8_t((game->halfmove_clock[ply] + 1) & -int(!irreversible));
    game->side_to_move            = colour_bit_other(game->side_to_move);
    game_repetition_slot(game, hash) += 1;
}

// The common move: no capture, promotion or castling. Apart from the full version so that
// it keeps few values live: the victim square is `to`, the enemy king cannot stand there,
// only a pawn move is irreversible and only the moved piece can be a checking knight.
// `record(word1, hash, irreversible)` keeps the game's history; perft passes one that does nothing.
template <typename Record>
inline void play_plain_move(const Board* old, Board* b, uint32_t word0, uint32_t word1,
                            Record record) {
    *b = *old;

    const Move move        = {word0, word1};
    const MovedPiece moved = moved_piece(move);
    const Colour c         = moved.colour;
    const int p = moved.index, from = moved.from, to = moved.to;
    // Fields read back come from the previous Board, not the fresh copy, so no load waits
    // for the copy's stores.
    const uint64_t move_key = piece_move_key(moved);
    const int ep            = move_ep_after(move);
    const uint64_t hash     = old->hash_key ^ move_key ^ turn_key(old, move);
    const Bitboard squares  = square_bit[from] | square_bit[to];
    b->piece_bb[p]          = old->piece_bb[p] ^ squares;
    b->colour_bb[c]         = old->colour_bb[c] ^ squares;
    b->unmoved              = old->unmoved & ~squares;
    b->ep_square            = uint8_t(ep);
    b->hash_key             = hash;
    b->pawn_key             = old->pawn_key ^ (p == PAWN_INDEX ? move_key : 0);
    record(word1, hash, word0 & PAWN);

    // Check flag of the side now to move: see play_special_move.
    const Bitboard king = old->piece_bb[KING_INDEX] & old->colour_bb[c ^ 1];
    if (!king) {
        b->in_check = 0;
        return;
    }
    const int k = 63 ^ __builtin_clzll(king);
    if ((word0 >> 1) & (knight_attacks[to] >> k) & 1) {
        b->in_check = 1;
        return;
    }
    if (!(squares & queen_rays[k])) {
        b->in_check = 0;
        return;
    }
    set_check_by_full_test(b, k, c);
}

// Every move; used for captures, promotions and castling.
template <typename Record>
[[gnu::always_inline]] inline void play_special(const Board* old, Board* b, uint32_t word0,
                                                uint32_t word1, Record record) {
    *b = *old;

    const Move move        = {word0, word1};
    const MovedPiece moved = moved_piece(move);
    const Colour c         = moved.colour;
    const int p = moved.index, from = moved.from, to = moved.to;
    // Key changes gather in locals.
    uint64_t move_key = piece_move_key(moved);
    uint64_t pawn_key = p == PAWN_INDEX ? move_key : 0;
    int ep            = move_ep_after(move);
    uint64_t key      = move_key ^ turn_key(old, move);
    if (move_is_capture(move))
        word1 |= remove_victim(old, b, move_victim_square(move), key, pawn_key) << 16;

    // A castling king may stay on its square: then it does not move at all.
    Bitboard squares = (1ull << from) ^ (1ull << to);
    b->piece_bb[p] ^= squares;
    b->colour_bb[c] ^= squares;
    b->unmoved &= ~squares;
    b->ep_square = uint8_t(ep);
    if (word1 & 0xFF) {
        key ^= promote(b, c, to, word1 & 0xFF);
        pawn_key ^= piece_keys[c][PAWN_INDEX][to];
    }
    const bool castle = word1 & 0xFF00;
    if (castle) key ^= castle_rook(b, move);
    uint64_t hash     = old->hash_key ^ key;
    b->hash_key       = hash;
    b->pawn_key       = old->pawn_key ^ pawn_key;
    bool irreversible = (word0 & irreversible_mask.word0) | (word1 & irreversible_mask.word1);
    record(word1, hash, irreversible);

    // Check flag of the side now to move. Only a piece that arrived, left or was captured on
    // a line or knight jump to its king can have changed it; castling also moved a rook.
    // A king taken on `to` (only in positions the caller rejects) leaves no king to check.
    Bitboard king = old->piece_bb[KING_INDEX] & old->colour_bb[c ^ 1] & ~(1ull << to);
    if (!king) {
        b->in_check = 0;
        return;
    }
    int k = bit_high(king);
    // A knight (moved or promoted) on `to` checks by itself; nothing else jumps.
    int knight_check = int((knight_attacks[to] >> k) & ((word0 | word1) >> 1) & 1);
    Bitboard changed = squares | (1ull << (word0 >> 24));
    if (knight_check || (!castle && !(changed & queen_rays[k]))) {
        b->in_check = uint8_t(knight_check);
        return;
    }
    set_check_by_full_test(b, k, c);
}

// The game's record of a move made: history, clocks, side and repetition count.
inline auto recorder(Game* game, Board* b, uint32_t word0) {
    return [game, b, word0](uint32_t word1, uint64_t hash, bool irreversible) {
        record_position(game, b, word0, word1, hash, irreversible);
    };
}

// Out of line, so that the common path of make_move reaches them by a tail call.
__attribute__((noinline)) void play_special_move(Game* game, uint32_t word0, uint32_t word1) {
    Board* next = game->current_board + 1;
    play_special(game->current_board, next, word0, word1, recorder(game, next, word0));
}
__attribute__((noinline)) void play_special_board(const Board* board, Board* next, uint32_t word0,
                                                  uint32_t word1) {
    play_special(board, next, word0, word1, [](uint32_t, uint64_t, bool) {});
}

} // namespace

uint64_t board_key_after(const Board* board, Move move) {
    const MovedPiece moved = moved_piece(move);
    uint64_t key           = board->hash_key ^ piece_move_key(moved) ^ turn_key(board, move);
    if (!(move.word1 & (CAPTURE_FLAG | 0xFFFF))) return key;
    if (move_is_capture(move)) {
        const int square = move_victim_square(move);
        for (int i = 0; i < 6; ++i)
            if ((board->piece_bb[i] >> square) & 1)
                key ^= piece_keys[(board->colour_bb[1] >> square) & 1][i][square];
    }
    if (const int promotion = move_promotion(move))
        key ^= piece_keys[moved.colour][PAWN_INDEX][moved.to] ^
               piece_keys[promotion >> 7][__builtin_ctz(unsigned(promotion & 0x3F))][moved.to];
    if (move_is_castle(move)) key ^= castle_rook_key(move);
    return key;
}

void make_move(Game* game, Move move) {
    // A full history refuses the move rather than write past its arrays; callers keep
    // SEARCH_RESERVE slots free, so this only guards against a runaway caller.
    if (game->ply_count + 1 >= game->history_capacity) return;
    if (move.word1 & (CAPTURE_FLAG | 0xFFFF))
        play_special_move(game, move.word0, move.word1);
    else
        play_plain_move(game->current_board, game->current_board + 1, move.word0, move.word1,
                        recorder(game, game->current_board + 1, move.word0));
}

void board_play(const Board* board, Move move, Board* next) {
    if (move.word1 & (CAPTURE_FLAG | 0xFFFF))
        play_special_board(board, next, move.word0, move.word1);
    else
        play_plain_move(board, next, move.word0, move.word1, [](uint32_t, uint64_t, bool) {});
}
