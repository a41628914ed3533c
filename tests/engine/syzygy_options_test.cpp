#include <gtest/gtest.h>

#include <string>

#include "engine/options.h"
#include "engine/tokens.h"
#include "engine/uci.h"
#include "search/score.h"
#include "search/syzygy.h"

namespace {

void set(UciSession* session, const std::string& line) { options_set(session, split_tokens(line)); }

// Values are clamped to the advertised ranges, names match in any case, and a value that is
// no number or no boolean changes nothing.
TEST(SyzygyOptions, ValuesAreClampedAndParsed) {
    UciSession session = session_start(nullptr);
    EXPECT_EQ(session.syzygy_probe_depth, 1);
    EXPECT_EQ(session.syzygy_probe_limit, 7);
    EXPECT_TRUE(session.syzygy_rule50);
    struct Case {
        const char* line;
        int depth, limit;
        bool rule50;
    } cases[] = {
        {"setoption name SyzygyProbeDepth value 12", 12, 7, true},
        {"setoption name syzygyprobedepth value 0", 1, 7, true},
        {"setoption name SyzygyProbeDepth value 5000", 100, 7, true},
        {"setoption name SyzygyProbeDepth value deep", 100, 7, true},
        {"setoption name SyzygyProbeLimit value 5", 100, 5, true},
        {"setoption name SyzygyProbeLimit value -3", 100, 0, true},
        {"setoption name SyzygyProbeLimit value 9", 100, 7, true},
        {"setoption name Syzygy50MoveRule value false", 100, 7, false},
        {"setoption name Syzygy50MoveRule value maybe", 100, 7, false},
        {"setoption name SYZYGY50MOVERULE value True", 100, 7, true},
    };
    for (const Case& c : cases) {
        set(&session, c.line);
        EXPECT_EQ(session.syzygy_probe_depth, c.depth) << c.line;
        EXPECT_EQ(session.syzygy_probe_limit, c.limit) << c.line;
        EXPECT_EQ(session.syzygy_rule50, c.rule50) << c.line;
    }
}

// The search probes up to the smaller of the largest table and the limit, the depth in the
// search's eighths of a ply; with no tables it never probes.
TEST(SyzygyOptions, WhatTheSearchIsHanded) {
    UciSession session = session_start(nullptr);
    set(&session, "setoption name SyzygyProbeDepth value 3");
    TableProbing use = session_table_probing(&session);
    EXPECT_EQ(use.men, 0);
    EXPECT_FALSE(use.loaded);
    if (!syzygy_available()) GTEST_SKIP() << "built without Fathom";
    ASSERT_EQ(syzygy_load(TERN_DATA_DIR "/syzygy").largest, 4);
    use = session_table_probing(&session);
    EXPECT_EQ(use.men, 4);
    EXPECT_EQ(use.depth, 3 * ONE_PLY);
    EXPECT_TRUE(use.loaded);
    set(&session, "setoption name SyzygyProbeLimit value 3");
    EXPECT_EQ(session_table_probing(&session).men, 3);
    set(&session, "setoption name SyzygyProbeLimit value 0");
    use = session_table_probing(&session);
    EXPECT_EQ(use.men, 0);
    EXPECT_TRUE(use.loaded);
    syzygy_release();
}

} // namespace
