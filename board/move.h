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
// The generated form: captured piece cleared, as stored everywhere but move_history.
inline Move move_generated(Move m) { return {m.word0, m.word1 & ~0x00FF0000u}; }

struct MoveList;

extern const char* const square_name[64];

// Long algebraic ("e2-e4", "b7xa8Q"); buffer may be null (then a shared buffer is used).
const char* move_text(uint32_t word0, uint32_t word1, char* buffer);
// Short algebraic ("Nbd2", "exd6ep"); list disambiguates, may be null.
const char* move_san(uint32_t word0, uint32_t word1, const MoveList* list, char* buffer);
// Index of the first move from `from` to `to`, or -1.
int find_move(const MoveList* list, int from, int to);
// UCI coordinate text ("e2e4", "a7a8q") into buffer of at least 6 bytes.
const char* move_uci(Move m, char* buffer);

// The most moves a position can have.
constexpr int MAX_MOVES = 218;

struct MoveList {
    Move moves[MAX_MOVES];
    int32_t count;
};
