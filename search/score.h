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

inline bool is_mate_score(int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }
