#include "board/make_move.h"

#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "movegen/tables.h"

namespace {

// Removes the piece a capture takes and returns its piece code (0 when the square is empty).
inline uint32_t remove_victim(Board* b, int square) {
    Bitboard bit = 1ull << square;
    // The bitboards are disjoint, so this gathers the victim's one-hot type without branches.
    uint32_t type = 0;
    for (int i = 0; i < 6; ++i)
        type |= uint32_t((b->piece_bb[i] >> square) & 1) << i;
    if (!type) return 0;
    int colour = (b->colour_bb[1] & bit) ? 1 : 0;
    int index  = __builtin_ctz(type);
    b->piece_bb[index] &= ~bit;
    b->colour_bb[colour] &= ~bit;
    b->unmoved &= ~bit;
    b->material[colour] -= type_value(type);
    uint64_t key = piece_keys[colour][index][square];
    b->hash_key ^= key;
    if (index == PAWN_INDEX) b->pawn_key ^= key;
    return type | uint32_t(colour) << 7;
}

inline void promote(Board* b, int colour, int square, int promotion) {
    Bitboard bit  = 1ull << square;
    uint64_t pawn = piece_keys[colour][PAWN_INDEX][square];
    b->piece_bb[PAWN_INDEX] ^= bit;
    b->colour_bb[colour] ^= bit;
    b->material[colour] -= 100;
    b->hash_key ^= pawn;
    b->pawn_key ^= pawn;
    int type = promotion & 0x3F, owner = promotion >> 7, index = __builtin_ctz(type);
    b->piece_bb[index] |= bit;
    b->colour_bb[owner] |= bit;
    b->material[owner] += type_value(type);
    b->hash_key ^= piece_keys[owner][index][square];
}

inline void castle_rook(Board* b, int colour, int to) {
    int wing           = (to & 7) == 6;
    Bitboard rooks     = Bitboard(wing ? 0xA0 : 0x09) << (colour ? 56 : 0);
    b->castled[colour] = 1;
    b->colour_bb[colour] ^= rooks;
    b->piece_bb[ROOK_INDEX] ^= rooks;
    b->unmoved &= ~rooks;
    b->hash_key ^= castle_keys[colour][wing];
}

// Whether the side now to move is in check, settled by cheap filters where possible: only a
// piece that arrived, left or was captured on a line or knight jump to the king can matter.
inline int gives_check(const Board* b, int mover, uint32_t word0, uint32_t word1) {
    Bitboard king = b->piece_bb[KING_INDEX] & b->colour_bb[mover ^ 1];
    if (!king) return 0;
    int k            = bit_high(king);
    int to           = (word0 >> 16) & 0xFF;
    Bitboard changed = (1ull << ((word0 >> 8) & 0xFF)) | (1ull << to) | (1ull << (word0 >> 24));
    bool castle      = word1 & 0xFF00;
    if (!castle && !(changed & check_sources[k])) return 0;
    if (((word0 | word1) & KNIGHT) && (knight_attacks[to] & (1ull << k))) return 1;
    if (!castle && !(changed & queen_rays[k])) return 0;
    return square_attacked(b, k, mover << 7);
}

} // namespace

void make_move(GameState* state, Move move) {
    int ply = state->ply_count;
    // A full history refuses the move rather than write past its arrays; callers keep
    // SEARCH_RESERVE slots free, so this only guards against a runaway caller.
    if (ply + 1 >= state->history_capacity) return;
    Board* b             = state->current_board + 1;
    *b                   = *state->current_board;
    state->current_board = b;

    uint32_t word0 = move.word0, word1 = move.word1;
    int c = (word0 >> 7) & 1, p = __builtin_ctz(word0 & 0x3F);
    int from = (word0 >> 8) & 0xFF, to = (word0 >> 16) & 0xFF;
    if (word1 & CAPTURE_FLAG) word1 |= remove_victim(b, word0 >> 24) << 16;

    state->move_history[ply] = {word0, word1};
    state->ply_count         = ply + 1;
    bool irreversible = (word0 & irreversible_mask.word0) | (word1 & irreversible_mask.word1);
    state->halfmove_clock[ply + 1] = irreversible ? 0 : uint8_t(state->halfmove_clock[ply] + 1);

    Bitboard squares = (1ull << from) | (1ull << to);
    b->piece_bb[p] ^= squares;
    b->colour_bb[c] ^= squares;
    b->unmoved &= ~squares;
    uint64_t key = piece_keys[c][p][from] ^ piece_keys[c][p][to];
    b->hash_key ^= key;
    if (p == PAWN_INDEX) b->pawn_key ^= key;

    int ep = (word1 >> 24) & 0x3F;
    if (ep != b->ep_square) {
        b->hash_key ^= ep_keys[ep] ^ ep_keys[b->ep_square & 63];
        b->ep_square = uint8_t(ep);
    }
    if (word1 & 0xFF) promote(b, c, to, word1 & 0xFF);
    if (word1 & 0xFF00) castle_rook(b, c, to);

    state->side_to_move ^= 0x80;
    b->hash_key ^= side_key;
    state->repetition_counts[b->hash_key & 0xFFFF] += 1;
    b->in_check = uint8_t(gives_check(b, c, word0, word1));
}

void take_back(GameState* state) {
    if (state->ply_count <= 0) return;
    state->repetition_counts[state->current_board->hash_key & 0xFFFF] -= 1;
    state->side_to_move ^= 0x80;
    state->current_board -= 1;
    state->ply_count -= 1;
}
