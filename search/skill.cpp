#include "search/skill.h"

#include <algorithm>

#include "search/worker.h"

namespace {

struct SkillRow {
    int elo;
    int depth;    // the cap at this level, 0 = none
    int weakness; // per mille
};

// Placed by matches against Stockfish 15.1 at 10+0.1 (README); the levels between two rows take the
// lower row's depth and a weakness on the line from the lower row's toward the upper row's. A row
// that deepens the search may take a larger weakness than the row below it (the depth gains
// more than the pick loses); the levels below it then keep the lower row's weakness.
constexpr SkillRow SKILL_TABLE[] = {
    {1350, 2, 600}, {1400, 3, 660}, {1500, 3, 600}, {1600, 3, 500},
    {1700, 4, 410}, {1800, 5, 410}, {1900, 0, 200}, {2000, 0, 0},
};
constexpr int SKILL_LINES = 4;
// The push scales with the lines' spread up to a pawn: at the table's weaknesses a line a
// piece or a mate worse than the best is never picked.
constexpr int32_t PUSH_SPREAD_MAX = 100;

} // namespace

Skill skill_for_elo(int elo, PlayRandom* random) {
    Skill skill = {0, 0, 0, random};
    elo         = std::clamp(elo, SKILL_ELO_MIN, SKILL_ELO_MAX);
    if (elo >= SKILL_ELO_MAX) return skill;
    int row = 0;
    while (SKILL_TABLE[row + 1].elo <= elo)
        ++row;
    const SkillRow& low  = SKILL_TABLE[row];
    const SkillRow& high = SKILL_TABLE[row + 1];
    skill.lines          = SKILL_LINES;
    skill.depth          = low.depth;
    const int target     = std::min(low.weakness, high.weakness); // never weaker on the way
    skill.weakness =
        low.weakness + (target - low.weakness) * (elo - low.elo) / (high.elo - low.elo);
    return skill;
}

int skill_level_elo(int level) {
    level = std::clamp(level, 0, SKILL_LEVEL_MAX);
    return SKILL_ELO_MIN + (SKILL_ELO_MAX - SKILL_ELO_MIN) * level / SKILL_LEVEL_MAX;
}

// Each line scores its own score, less the weakness's share of it, plus a random push of up
// to the weakness's share of the spread of the lines.
int skill_pick(const Skill& skill, const ReportLine* lines, int count) {
    if (count < 2 || skill.weakness <= 0) return 0;
    const int64_t spread =
        std::min<int64_t>(lines[0].score - lines[count - 1].score, PUSH_SPREAD_MAX);
    int chosen           = 0;
    int64_t chosen_value = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        const int64_t push  = spread * play_random_below(skill.random, uint32_t(skill.weakness));
        const int64_t value = int64_t(lines[i].score) * (1000 - skill.weakness) + push;
        if (value > chosen_value) {
            chosen       = i;
            chosen_value = value;
        }
    }
    return chosen;
}
