#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "protocol/control_support.h"

namespace {

const char* const START_SNAPSHOT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";

bool is_regular_file(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What another program left under the snapshot's name is replaced, never followed or
// waited on; the engine answers on, and nothing is left beside the file.
TEST(SnapshotFile, LinkOrFifoInItsPlaceIsReplacedNotFollowed) {
    enum Planted { LINK, DANGLING_LINK, FIFO };
    for (Planted planted : {LINK, DANGLING_LINK, FIFO}) {
        EngineProcess engine;
        const std::string snapshot = engine.directory() + "/uci_next.epd";
        // The victim lives in a directory of its own, outside the engine's.
        char pattern[] = "/tmp/tern-victim-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string victim = std::string(pattern) + "/victim";
        if (planted == LINK) {
            FILE* file = std::fopen(victim.c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs("precious\n", file);
            std::fclose(file);
        }
        if (planted == FIFO)
            ASSERT_EQ(mkfifo(snapshot.c_str(), 0600), 0);
        else
            ASSERT_EQ(symlink(victim.c_str(), snapshot.c_str()), 0);

        engine.send("position startpos");
        ASSERT_TRUE(engine.sync(5000)) << "the engine hung on the planted file " << planted;
        EXPECT_TRUE(is_regular_file(snapshot)) << planted;
        EXPECT_EQ(engine.read_file("uci_next.epd"), START_SNAPSHOT) << planted;
        struct stat st;
        if (planted == LINK) {
            std::ifstream file(victim);
            std::string text((std::istreambuf_iterator<char>(file)), {});
            EXPECT_EQ(text, "precious\n");
        } else {
            EXPECT_NE(lstat(victim.c_str(), &st), 0) << "the link's target was created";
        }
        // A second position rewrites it in place; no temporary file stays behind.
        engine.send("position startpos moves e2e4");
        ASSERT_TRUE(engine.sync());
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(engine.directory()))
            entries += entry.path().filename() != "uci_next.epd" ? 1 : 0;
        EXPECT_EQ(entries, 0) << planted;
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    }
}

// A snapshot that cannot be written (a directory of that name) is skipped; the game goes on.
TEST(SnapshotFile, UnwritableSnapshotIsSkipped) {
    EngineProcess engine;
    ASSERT_EQ(mkdir((engine.directory() + "/uci_next.epd").c_str(), 0700), 0);
    engine.send("position startpos moves e2e4");
    engine.send("go depth 2");
    EXPECT_FALSE(engine.read_until("bestmove").empty());
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine.directory()))
        entries += entry.path().filename() != "uci_next.epd" ? 1 : 0;
    EXPECT_EQ(entries, 0);
}

} // namespace
