// The root moves the endgame tables allow: at a root they hold, only the moves that keep
// the best result are searched.
#pragma once

#include "board/game.h"
#include "search/search.h"
#include "search/worker.h"

// Narrows the limits' searchmoves (all moves when there are none) to those the tables rank
// best among them; the search then chooses among those. Returns whether the tables ranked
// the root (false: the limits are as they were). For the thread that starts the search only.
bool table_root_restrict(Game* game, const TableProbing& use, RootLimits* limits);
