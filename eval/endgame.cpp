#include "eval/endgame.h"

bool lone_king_rules(const Board*, int, int32_t*) { return false; }

int32_t unstoppable_passers(const Board*, const PawnRecord*, int, int) { return 0; }

int32_t pawn_race(const Board*, const PawnRecord*, int) { return 0; }

int32_t few_piece_scaling(const Board*, int, int32_t score) { return score; }
