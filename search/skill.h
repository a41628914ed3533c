// A weakened level of play, for a sparring partner: the search looks at several lines to a
// capped depth, and the move played is picked among them with a random push that grows as
// the level falls. The full search, its reports and its clock are unchanged.
#pragma once

#include <cstdint>

#include "search/play_random.h"

struct ReportLine;

// The strength dial's range on Stockfish 15.1's UCI_Elo scale (10+0.1, one thread): the top
// is full strength.
constexpr int SKILL_ELO_MIN = 1350, SKILL_ELO_MAX = 2000;
constexpr int SKILL_LEVEL_MAX = 20; // Skill Level: 20 is full strength

struct Skill {
    int lines;          // lines searched to pick from; 0 = full strength
    int depth;          // the deepest reported iteration; 0 = no cap
    int weakness;       // per mille: how much of the score the pick ignores
    PlayRandom* random; // the pick's generator, the game-variety one
};

// The level for a dial setting of `elo` (clamped to the range); full strength at the top.
Skill skill_for_elo(int elo, PlayRandom* random);
// The Elo a Skill Level means; SKILL_ELO_MAX (no limit) at SKILL_LEVEL_MAX.
int skill_level_elo(int level);
// The index of the line to play among `count` lines, best first.
int skill_pick(const Skill& skill, const ReportLine* lines, int count);
