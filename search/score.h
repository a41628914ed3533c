// The units of the searches: depths in eighths of a ply, mate scores by distance.
#pragma once

#include <cstdint>

// Depths count eighths of a ply, so that extensions and reductions can be fractions of one.
constexpr int ONE_PLY = 8;

// A mate in n plies scores MATE_SCORE - n for the side giving it and -(MATE_SCORE - n) for
// the side suffering it; every score at MATE_BOUND or beyond (either sign) is a mate.
constexpr int32_t MATE_SCORE = 100000;
constexpr int32_t MATE_BOUND = 99000;

inline bool is_mate_score(int32_t score) { return score >= MATE_BOUND || score <= -MATE_BOUND; }
