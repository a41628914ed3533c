#include "board/make_move.h"

#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "movegen/tables.h"

namespace {

// Removes the piece a capture takes and returns its piece code (0 when the square is empty);
// its key goes into the caller's key deltas.
__attribute__((noinline)) uint32_t remove_victim(Board* b, int square, uint64_t* key,
                                                 uint64_t* pawn_key) {
    Bitboard bit = 1ull << square;
    // The bitboards are disjoint, so this gathers the victim's one-hot type without branches.
    uint32_t type = 0;
    for (int i = 0; i < 6; ++i)
        type |= uint32_t((b->piece_bb[i] >> square) & 1) << i;
    if (!type) return 0;
    int colour = (b->colour_bb[1] >> square) & 1;
    int index  = __builtin_ctz(type);
    b->piece_bb[index] &= ~bit;
    b->colour_bb[colour] &= ~bit;
    b->unmoved &= ~bit;
    b->material[colour] -= type_value(type);
    uint64_t victim_key = piece_keys[colour][index][square];
    *key ^= victim_key;
    if (index == PAWN_INDEX) *pawn_key ^= victim_key;
    return type | uint32_t(colour) << 7;
}

__attribute__((noinline)) void promote(Board* b, int colour, int square, int promotion,
                                       uint64_t* key, uint64_t* pawn_key) {
    Bitboard bit  = 1ull << square;
    uint64_t pawn = piece_keys[colour][PAWN_INDEX][square];
    b->piece_bb[PAWN_INDEX] ^= bit;
    b->colour_bb[colour] ^= bit;
    b->material[colour] -= 100;
    int type = promotion & 0x3F, owner = promotion >> 7, index = __builtin_ctz(type);
    b->piece_bb[index] |= bit;
    b->colour_bb[owner] |= bit;
    b->material[owner] += type_value(type);
    *key ^= pawn ^ piece_keys[owner][index][square];
    *pawn_key ^= pawn;
}

__attribute__((noinline)) void castle_rook(Board* b, int colour, int to, uint64_t* key) {
    int wing           = (to & 7) == 6;
    Bitboard rooks     = Bitboard(wing ? 0xA0 : 0x09) << (colour ? 56 : 0);
    b->castled[colour] = 1;
    b->colour_bb[colour] ^= rooks;
    b->piece_bb[ROOK_INDEX] ^= rooks;
    b->unmoved &= ~rooks;
    *key ^= castle_keys[colour][wing];
}

// Whether the side now to move is in check, settled by cheap filters where possible: only a
// piece that arrived, left or was captured on a line or knight jump to the king can matter.
inline int gives_check(const Board* b, int mover, uint32_t word0, uint32_t word1) {
    Bitboard king = b->piece_bb[KING_INDEX] & b->colour_bb[mover ^ 1];
    if (!king) return 0;
    int k  = bit_high(king);
    int to = (word0 >> 16) & 0xFF;
    // A knight (moved or promoted) on `to` checks by itself; nothing else jumps.
    int knight_check = int((knight_attacks[to] >> k) & ((word0 | word1) >> 1) & 1);
    Bitboard changed = (1ull << ((word0 >> 8) & 0xFF)) | (1ull << to) | (1ull << (word0 >> 24));
    // Castling moves a rook the changed squares do not show.
    if (!(word1 & 0xFF00) && !(changed & queen_rays[k])) return knight_check;
    return knight_check || square_attacked(b, k, mover << 7);
}

} // namespace

void make_move(GameState* state, Move move) {
    int ply = state->ply_count;
    // A full history refuses the move rather than write past its arrays; callers keep
    // SEARCH_RESERVE slots free, so this only guards against a runaway caller.
    if (ply + 1 >= state->history_capacity) return;
    Board* b = state->current_board + 1;
    *b       = *state->current_board;

    uint32_t word0 = move.word0, word1 = move.word1;
    int c = (word0 >> 7) & 1, p = __builtin_ctz(word0 & 0x3F);
    int from = (word0 >> 8) & 0xFF, to = (word0 >> 16) & 0xFF;
    // Key changes gather in locals: the byte-sized state writes below may alias the Board.
    uint64_t key      = piece_keys[c][p][from] ^ piece_keys[c][p][to];
    uint64_t pawn_key = p == PAWN_INDEX ? key : 0;
    if (word1 & CAPTURE_FLAG) word1 |= remove_victim(b, word0 >> 24, &key, &pawn_key) << 16;

    Bitboard squares = (1ull << from) | (1ull << to);
    b->piece_bb[p] ^= squares;
    b->colour_bb[c] ^= squares;
    b->unmoved &= ~squares;
    // Equal squares cancel, so the ep key needs no test.
    int ep = (word1 >> 24) & 0x3F;
    key ^= ep_keys[ep] ^ ep_keys[b->ep_square & 63];
    b->ep_square = uint8_t(ep);
    if (word1 & 0xFF) promote(b, c, to, word1 & 0xFF, &key, &pawn_key);
    if (word1 & 0xFF00) castle_rook(b, c, to, &key);
    uint64_t hash = b->hash_key ^ key ^ side_key;
    b->hash_key   = hash;
    b->pawn_key ^= pawn_key;
    b->in_check = uint8_t(gives_check(b, c, word0, word1));

    state->current_board     = b;
    state->move_history[ply] = {word0, word1};
    state->ply_count         = ply + 1;
    bool irreversible = (word0 & irreversible_mask.word0) | (word1 & irreversible_mask.word1);
    state->halfmove_clock[ply + 1] =
        uint8_t((state->halfmove_clock[ply] + 1) & -int(!irreversible));
    state->side_to_move ^= 0x80;
    state->repetition_counts[hash & 0xFFFF] += 1;
}

void take_back(GameState* state) {
    if (state->ply_count <= 0) return;
    state->repetition_counts[state->current_board->hash_key & 0xFFFF] -= 1;
    state->side_to_move ^= 0x80;
    state->current_board -= 1;
    state->ply_count -= 1;
}
