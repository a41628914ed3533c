// The two-word move encoding, move texts and move lookup.
#pragma once

#include <cstdint>

#include "board/board.h"

struct Move {
    uint32_t word0; // piece | colour << 7 | from << 8 | to << 16 | victim_square << 24
    uint32_t
        word1; // promotion | castle_rooks << 8 | captured << 16 | ep_after << 24 | capture << 30
};
static_assert(sizeof(Move) == 8);

inline bool operator==(Move a, Move b) { return a.word0 == b.word0 && a.word1 == b.word1; }
inline bool operator!=(Move a, Move b) { return !(a == b); }

constexpr Move NULL_MOVE        = {0, 0};
constexpr uint32_t CAPTURE_FLAG = 0x40000000u;

inline bool move_is_null(Move m) { return m.word0 == 0 && m.word1 == 0; }
inline int move_piece(Move m) { return m.word0 & 0x3F; }
inline Colour move_colour(Move m) { return Colour((m.word0 >> 7) & 1); }
inline int move_from(Move m) { return (m.word0 >> 8) & 0xFF; }
inline int move_to(Move m) { return (m.word0 >> 16) & 0xFF; }
inline int move_victim_square(Move m) { return m.word0 >> 24; }
inline int move_promotion(Move m) { return m.word1 & 0xFF; }
inline int move_captured(Move m) { return (m.word1 >> 16) & 0xFF; }
inline int move_ep_after(Move m) { return (m.word1 >> 24) & 0x3F; }
inline bool move_is_capture(Move m) { return m.word1 & CAPTURE_FLAG; }
inline bool move_is_pawn(Move m) { return m.word0 & 1; }
inline bool move_is_castle(Move m) { return m.word1 & 0xFF00; }
inline bool move_is_promotion(Move m) { return m.word1 & 0xFF; }
// No capture, promotion or castle.
inline bool move_is_plain(Move m) { return !(m.word1 & (CAPTURE_FLAG | 0xFFFF)); }
// A castle's rook: its destination is the wing's file (f king side, d queen side) and
// castle_rooks holds that file and the origin's, one bit when the rook stays put (Chess960).
inline bool castle_is_king_side(Move m) { return (move_to(m) & 7) == 6; }
inline int castle_rook_to(Move m) { return (move_to(m) & 56) + (castle_is_king_side(m) ? 5 : 3); }
inline int castle_rook_from(Move m) {
    const unsigned origin = (m.word1 >> 8) & 0xFF & ~(1u << (castle_rook_to(m) & 7));
    return origin ? (move_to(m) & 56) + __builtin_ctz(origin) : castle_rook_to(m);
}

// The generated form: captured piece cleared, as stored everywhere but move_history.
inline Move move_generated(Move m) { return {m.word0, m.word1 & ~0x00FF0000u}; }

struct MoveList;

extern const char* const square_name[64];

// Long algebraic ("e2-e4", "b7xa8Q"); buffer may be null (then a shared buffer is used).
const char* move_text(uint32_t word0, uint32_t word1, char* buffer);
// Short algebraic ("Nbd2", "exd6ep"); list disambiguates, may be null.
const char* move_san(uint32_t word0, uint32_t word1, const MoveList* list, char* buffer);
// How UCI texts name a castle: by the king's own two squares (e1g1, as standard chess
// writes it), or as the king taking its own rook (e1h1, as Chess960 GUIs expect).
enum class MoveNotation : uint8_t { STANDARD, CHESS960 };
// The square a UCI text names after the from-square: the rook's for a Chess960 castle.
inline int move_uci_to(Move m, MoveNotation notation) {
    return notation == MoveNotation::CHESS960 && move_is_castle(m) ? castle_rook_from(m)
                                                                   : move_to(m);
}
// Index of the first move whose UCI text names `from` and `to`, or -1.
int find_move(const MoveList* list, int from, int to,
              MoveNotation notation = MoveNotation::STANDARD);
// UCI coordinate text ("e2e4", "a7a8q") into buffer of at least 6 bytes.
const char* move_uci(Move m, char* buffer, MoveNotation notation = MoveNotation::STANDARD);

// The most moves a position can have.
constexpr int MAX_MOVES = 218;

struct MoveList {
    Move moves[MAX_MOVES];
    int32_t count;
};
