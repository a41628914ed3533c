// King placement (shelter blending into centralisation) and king danger. White's view.
#pragma once

#include <cstdint>

#include "eval/caches.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"

struct Evaluator;

// Indexed by the kinds of attackers near the king: 1 pawn, 2 minor, 4 rook, 8 queen, 16 king.
extern const int32_t attacker_weight[32];
// Indexed by attack units.
extern const int32_t king_danger[40];

// phase = minors + rooks + 2 * queens, both colours.
void king_tables_build(const PawnRecord* record, int phase, PieceTableEntry* entry);
// Probe-then-build through the king table cache; `tables` is the slot of the phase's key.
const PieceTableEntry* king_tables(const PawnRecord* record, int phase, TableCacheSlot tables);
// The whole king term: placement plus, from phase 9 on, both kings' danger. `attacks` must
// hold the pawn, knight, bishop, rook and queen attack sets of both colours.
int32_t king_term(Evaluator* eval, const PawnRecord* record, int phase, TableCacheSlot tables,
                  const AttackSets* attacks);
