// The units of the searches: depths in eighths of a ply, mate scores by distance.
#pragma once

#include <cstdint>

// Depths count eighths of a ply, so that extensions and reductions can be fractions of one.
constexpr int ONE_PLY = 8;

// A mate in n plies scores MATE_SCORE - n for the side giving it and -(MATE_SCORE - n) for
// the side suffering it; every score at MATE_BOUND or beyond (either sign) is a mate.
constexpr int32_t MATE_SCORE = 100000;
constexpr int32_t MATE_BOUND = 99000;
// The quiescence search looks at most 20 plies deep, so the mates it finds itself keep a
// magnitude of at least this; it moves only those toward zero as they pass up a ply.
constexpr int32_t QUIESCE_MATE_BOUND = 99980;

// A position the endgame tables hold as won scores TABLE_WIN_SCORE at its own node, and one
// step less per ply above it, as mates do: a band of its own above every evaluation and
// below the mates, TABLE_WIN_BOUND and beyond (a table win further than 800 plies off
// leaves the band). Losses are the negatives.
constexpr int32_t TABLE_WIN_SCORE = 98800;
constexpr int32_t TABLE_WIN_BOUND = 98000;

inline bool is_mate_score(int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }
