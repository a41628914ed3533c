#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input_lines.h"
#include "engine/search_control.h"
#include "engine/time_control.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

using Lines = std::vector<std::string>;

// A supervised search in mid-flight: the control installed on a main worker, its input
// fed by the test as the input thread feeds it.
struct ControlFixture : ::testing::Test {
    LineReader reader    = {};
    SearchWorker* worker = static_cast<SearchWorker*>(std::calloc(1, sizeof(SearchWorker)));
    MainRole role        = {};
    TimeControl time     = {};
    SearchControl control{};
    std::string printed; // what the input thread answered

    ControlFixture() {
        control.input         = &reader;
        control.node_limit    = NO_NODE_LIMIT;
        worker->nodes_visited = 0;
        worker->main          = &role;
        // Past the first iteration, which holds off most limits (tested on its own).
        worker->iterations_completed = 1;
        time_control_attach(&time, worker);
    }
    ~ControlFixture() override {
        search_control_end(&control, worker);
        std::free(worker);
    }
    void begin() {
        search_control_begin(&control, worker);
        clock_start(&worker->clock);
    }
    void send(const std::string& text) {
        testing::internal::CaptureStdout();
        line_reader_absorb(&reader, text.data(), text.size());
        printed += testing::internal::GetCapturedStdout();
    }
    void close_input() { line_reader_close(&reader); }
    // Polls as the search's stop point does; returns what was answered since the last poll.
    std::string poll() {
        search_control_poll(&control, worker);
        return std::exchange(printed, "");
    }
    Lines kept() const { return {reader.lines.begin(), reader.lines.end()}; }
};

TEST_F(ControlFixture, ActsOnControlLinesAndKeepsTheRestInOrder) {
    begin();
    send("isready\nposition startpos moves e2e4\nuci\nisready\n");
    EXPECT_EQ(poll(), "readyok\nreadyok\n");
    EXPECT_FALSE(control.stopped);
    EXPECT_EQ(worker->clock.stop_test(worker), 0);
    // What follows a stop is the command loop's, isready included.
    send("ponderhit\nstop\nisready\ngo depth 1\n");
    EXPECT_EQ(poll(), "");
    EXPECT_TRUE(control.stopped);
    EXPECT_EQ(kept(), (Lines{"position startpos moves e2e4", "uci", "isready", "go depth 1"}));
    EXPECT_EQ(worker->clock.stop_test(worker), 1);
    EXPECT_EQ(worker->clock.iteration_stop_test(worker), 1);
    EXPECT_EQ(kept().size(), 4u); // nothing is looked at twice
    // The first token decides: sloppy blanks still make a command, a word that merely
    // contains one makes none.
    search_control_end(&control, worker);
    reader.lines.clear();
    begin();
    send("  isready \r\nisreadyx\nsetoption name X value stop\nquitter\n\tstop\r\n");
    EXPECT_EQ(poll(), "readyok\n");
    EXPECT_TRUE(control.stopped);
    EXPECT_EQ(kept(), (Lines{"isreadyx", "setoption name X value stop", "quitter"}));
}

TEST_F(ControlFixture, KeptGoEndsOnlyASearchThatWaitsForStop) {
    for (bool until_stop : {false, true}) {
        reader.lines.clear();
        control.until_stop = until_stop;
        begin();
        send("setoption name Ponder value true\ngo depth 3\n");
        EXPECT_EQ(poll(), "") << until_stop;
        EXPECT_EQ(control.stopped, until_stop);
        EXPECT_TRUE(control.deferred);
        EXPECT_EQ(kept(), (Lines{"setoption name Ponder value true", "go depth 3"}));
        search_control_end(&control, worker);
    }
}

// Behind a kept go, input is still read: isready is answered, and a stop ends the running
// search and stays for the queued go, which it ends as well once that go runs.
TEST_F(ControlFixture, StopBehindKeptGosEndsEachOfThem) {
    begin();
    send("go depth 30\nisready\nposition startpos\ngo infinite\nponderhit\nstop\ngo depth 2\n");
    EXPECT_EQ(poll(), "readyok\n");
    EXPECT_TRUE(control.stopped);
    EXPECT_EQ(kept(), (Lines{"go depth 30", "position startpos", "go infinite", "ponderhit", "stop",
                             "go depth 2"}));
    // The command loop takes the first go and runs its search.
    search_control_end(&control, worker);
    reader.lines.pop_front();
    begin();
    EXPECT_EQ(poll(), "");
    EXPECT_TRUE(control.stopped);
    EXPECT_EQ(kept(),
              (Lines{"position startpos", "go infinite", "ponderhit", "stop", "go depth 2"}));
    // Then the position and the second go, whose search the stop itself ends.
    search_control_end(&control, worker);
    reader.lines.pop_front();
    reader.lines.pop_front();
    control.until_stop = true;
    begin();
    EXPECT_EQ(poll(), "");
    EXPECT_TRUE(control.stopped);
    EXPECT_EQ(kept(), (Lines{"go depth 2"}));
}

TEST_F(ControlFixture, PonderhitSwitchesToTheClockOfTheGoLine) {
    control.pondering = control.until_stop = true;
    control.hit_mode                       = TimeMode::MOVE_TIME;
    control.hit_fixed_move_time            = 1000;
    worker->main->go.extra_time            = 7000;
    begin();
    worker->clock.start_us -= 5000000; // pondered for five seconds
    EXPECT_EQ(time_budget_ms(worker), INT32_MAX);
    EXPECT_EQ(worker->clock.stop_test(worker), 0);
    send("ponderhit\n");
    EXPECT_EQ(poll(), "");
    EXPECT_FALSE(control.pondering);
    EXPECT_FALSE(control.until_stop);
    EXPECT_FALSE(control.stopped);
    EXPECT_EQ(worker->main->go.time->mode, TimeMode::MOVE_TIME);
    EXPECT_EQ(time_budget_ms(worker), 1000);
    EXPECT_LT(clock_elapsed_ms(&worker->clock), 1000); // counted from the ponderhit
    EXPECT_EQ(worker->main->go.extra_time, 0);
    EXPECT_EQ(worker->clock.stop_test(worker), 0);
    worker->clock.start_us -= 1000000;
    EXPECT_EQ(worker->clock.stop_test(worker), 1);
    // A second ponderhit, like one outside pondering, changes nothing.
    control.stopped = false;
    send("ponderhit\n");
    poll();
    EXPECT_EQ(worker->main->go.time->mode, TimeMode::MOVE_TIME);
    EXPECT_TRUE(kept().empty());
}

TEST_F(ControlFixture, PonderhitWithItsBudgetUsedUpStopsAtOnce) {
    control.pondering = control.until_stop = true;
    control.hit_mode                       = TimeMode::CLOCK;
    worker->main->go.time->white_time      = -20; // the GUI's clock is already past zero
    begin();
    send("ponderhit\n");
    poll();
    EXPECT_TRUE(control.stopped);
}

// Nobody reads the answer of a search once the input has ended, bounded or not.
TEST_F(ControlFixture, EndOfInputStopsEverySearch) {
    for (bool until_stop : {false, true}) {
        control.until_stop = until_stop;
        begin();
        if (!reader.closed) close_input();
        poll();
        EXPECT_TRUE(control.stopped);
        search_control_end(&control, worker);
    }
    // The wait for stop cannot hang on a closed input either.
    control.until_stop = true;
    begin();
    search_control_wait(&control, worker);
    EXPECT_TRUE(control.stopped);
}

TEST_F(ControlFixture, WaitAnswersIsreadyUntilStop) {
    control.until_stop = true;
    begin();
    send("isready\nposition startpos\nstop\nuci\n");
    search_control_wait(&control, worker);
    EXPECT_EQ(poll(), "readyok\n");
    EXPECT_EQ(kept(), (Lines{"position startpos", "uci"}));
    // Pondering ends its wait at the ponderhit just as well.
    search_control_end(&control, worker);
    reader.lines.clear();
    control.pondering = control.until_stop = true;
    control.hit_mode                       = TimeMode::NONE;
    begin();
    send("ponderhit\n");
    search_control_wait(&control, worker);
    EXPECT_FALSE(control.until_stop);
}

// Every answer comes from a searched iteration: until the first one is complete, stop, a
// node limit and a movetime wait, for a grace that only a position full of captures uses
// up; quit and a clock's hard limit do not wait.
TEST_F(ControlFixture, FirstIterationHoldsOffStopNodesAndMovetimeButNotQuitOrTheClock) {
    struct Case {
        const char* name;
        const char* input;
        bool clock;       // a clock of 1000 ms, else a movetime of 1 ms
        int64_t nodes;    // searched so far, against a limit of 10
        int elapsed_ms;   // since the search began
        int first, later; // the stop test in the first iteration and after it
    };
    const Case cases[] = {
        {"movetime", "", false, 0, 100, 0, 1},
        {"stop", "stop\n", false, 0, 0, 0, 1},
        {"nodes", "", false, 20, 0, 0, 1},
        {"stop on a clock", "stop\n", true, 0, 0, 0, 1},
        {"quit", "quit\n", false, 0, 0, 1, 1},
        {"the clock's hard limit", "", true, 0, 2000, 1, 1},
        {"stop past the grace", "stop\n", false, 0, 1000, 1, 1},
    };
    for (const Case& c : cases) {
        reader.lines.clear();
        if (c.clock) {
            set_clock_mode(worker);
            time.white_time = 1000;
        } else {
            set_fixed_move_time(worker, 1);
        }
        control.node_limit = 10;
        begin();
        worker->clock.start_us -= int64_t(c.elapsed_ms) * 1000;
        control.begun_us -= int64_t(c.elapsed_ms) * 1000;
        worker->nodes_visited        = c.nodes;
        worker->iterations_completed = 0;
        send(c.input);
        EXPECT_EQ(worker->clock.stop_test(worker), c.first) << c.name;
        worker->iterations_completed = 1;
        EXPECT_EQ(worker->clock.stop_test(worker), c.later) << c.name;
        search_control_end(&control, worker);
    }
}

TEST_F(ControlFixture, NodeLimitAndTimeMode) {
    set_fixed_move_time(worker, 100000);
    control.node_limit = 5000;
    begin();
    worker->nodes_visited = 4999;
    EXPECT_EQ(worker->clock.stop_test(worker), 0);
    EXPECT_EQ(worker->clock.iteration_stop_test(worker), 0);
    worker->nodes_visited = 5000;
    EXPECT_EQ(worker->clock.stop_test(worker), 1);
    EXPECT_EQ(worker->clock.iteration_stop_test(worker), 1);
    worker->nodes_visited = 0;
    // The time mode's own test still decides inside the search; between iterations the
    // root's half-budget rule does, as without supervision.
    worker->clock.start_us -= 200000000;
    EXPECT_EQ(worker->clock.stop_test(worker), 1);
    EXPECT_EQ(worker->clock.iteration_stop_test(worker), 0);
    search_control_end(&control, worker);
    EXPECT_EQ(worker->clock.stop_test, time_expired);
    EXPECT_EQ(worker->clock.iteration_stop_test, nullptr);
}

} // namespace
