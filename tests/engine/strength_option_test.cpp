/*
 * Feeds whole setoption lines to options_set and checks what they leave in a UciSession, then what
 * options_skill makes of it. The first test reads the stored fields directly, while the second
 * keeps one session and changes it step by step, so the order of its lines matters. A Skill with
 * lines equal to 0 stands for full strength, and more than one line means weakened play.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/options.h"
#include "engine/uci.h"

namespace {

void set(UciSession* session, const std::string& line) { options_set(session, split_tokens(line)); }

// The values each line leaves, from the defaults on: out-of-range numbers are clamped, an
// unreadable value or check changes nothing, names match in any case.
TEST(StrengthOptions, ParsingAndRanges) {
    struct Case {
        const char* line;
        bool limit_strength;
        int32_t elo, level;
    };
    // Columns a row does not touch hold the defaults: limit off, Elo 1350, level 20. "SkillLevel"
    // without the space is another name, so its 3 is ignored.
    const Case cases[] = {
        {"setoption name UCI_LimitStrength value true", true, 1350, 20},
        {"setoption name uci_limitstrength value TRUE", true, 1350, 20},
        {"setoption name UCI_LimitStrength value yes", false, 1350, 20},
        {"setoption name UCI_LimitStrength", false, 1350, 20},
        {"setoption name UCI_Elo value 1700", false, 1700, 20},
        {"setoption name UCI_Elo value 900", false, SKILL_ELO_MIN, 20},
        {"setoption name UCI_Elo value 3000", false, SKILL_ELO_MAX, 20},
        {"setoption name UCI_Elo value abc", false, 1350, 20},
        {"setoption name Skill Level value 7", false, 1350, 7},
        {"setoption name skill level value -3", false, 1350, 0},
        {"setoption name Skill Level value 99", false, 1350, 20},
        {"setoption name SkillLevel value 3", false, 1350, 20},
    };
    for (const Case& c : cases) {
        // A fresh session for each row keeps a value set by one row out of the next.
        UciSession session = session_start(nullptr);
        set(&session, c.line);
        EXPECT_EQ(session.limit_strength, c.limit_strength) << c.line;
        EXPECT_EQ(session.uci_elo, c.elo) << c.line;
        EXPECT_EQ(session.skill_level, c.level) << c.line;
        session_end(&session);
    }
}

// UCI_Elo counts only while UCI_LimitStrength is on, and then the Skill Level does not;
// either dial at its top is full strength.
TEST(StrengthOptions, WhichDialSetsTheLevel) {
    UciSession session = session_start(nullptr);
    EXPECT_EQ(options_skill(&session).lines, 0);
    set(&session, "setoption name UCI_Elo value 1400");
    // The 1400 is stored but has no effect yet, since the limit is still off.
    EXPECT_EQ(options_skill(&session).lines, 0);
    set(&session, "setoption name UCI_LimitStrength value true");
    const Skill elo_1400 = options_skill(&session);
    EXPECT_GT(elo_1400.lines, 1);
    // The Skill borrows the session's random state by pointer, so the session must outlive it.
    EXPECT_EQ(elo_1400.random, &session.play_random);
    set(&session, "setoption name Skill Level value 20");
    // Level 20 alone would be full strength; an unchanged weakness shows that the Elo still
    // decides.
    EXPECT_EQ(options_skill(&session).weakness, elo_1400.weakness);
    set(&session, "setoption name UCI_Elo value " + std::to_string(SKILL_ELO_MAX));
    EXPECT_EQ(options_skill(&session).lines, 0);

    set(&session, "setoption name UCI_LimitStrength value false");
    set(&session, "setoption name Skill Level value 0");
    // The bottoms of both dials meet: level 0 is as weak as the lowest Elo. Only the weakness is
    // compared, so no random state is needed.
    EXPECT_EQ(options_skill(&session).weakness, skill_for_elo(SKILL_ELO_MIN, nullptr).weakness);
    EXPECT_GT(options_skill(&session).lines, 1);
    session_end(&session);
}

} // namespace
