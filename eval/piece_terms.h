// Knight, bishop and rook placement through cached piece tables, mobility, and the
// attack sets the king and mobility terms need. Scores are White's view.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/caches.h"
#include "eval/pawn_structure.h"

struct Evaluator;

// Per-evaluation attack sets by colour; each piece routine sets its own (to 0 without such
// pieces). Only the bishops' x-rays are kept: they score, the rooks' and queens' would not
// be read.
struct AttackSets {
    Bitboard pawns[2];
    Bitboard knights[2];
    Bitboard bishops[2];
    Bitboard rooks[2];
    Bitboard queens[2];
    Bitboard bishop_xrays[2];
};

// The four piece-table slots of the current position, keyed as cache_keys.h says.
// kings: [0] white king square, [1] black king square; phase as for the king tables.
struct PieceTableSlots {
    TableCacheSlot rook, knight, bishop, king;
};
PieceTableSlots piece_table_slots(const Evaluator* eval, int phase, const int kings[2]);

int32_t knight_terms(Evaluator* eval, const PawnRecord* record, TableCacheSlot tables,
                     Bitboard attacks[2]);
int32_t bishop_terms(Evaluator* eval, const PawnRecord* record, TableCacheSlot tables,
                     Bitboard attacks[2], Bitboard xrays[2]);
int32_t rook_terms(Evaluator* eval, const PawnRecord* record, const int kings[2],
                   TableCacheSlot tables, Bitboard attacks[2]);
// The queens score nothing of their own; their attack sets serve the king and mobility terms.
void queen_attacks(const Evaluator* eval, Bitboard attacks[2]);

// Table construction on a cache miss; both colours, the entry's key left alone.
void knight_tables_build(const Board* board, const PawnRecord* record, PieceTableEntry* entry);
void bishop_tables_build(const Board* board, const PawnRecord* record, PieceTableEntry* entry);
void rook_tables_build(const Board* board, const PawnRecord* record, const int kings[2],
                       PieceTableEntry* entry);
