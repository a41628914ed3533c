/*
 * Checks the text the search prints on its diagnostic, UCI and log channels. Most tests use a
 * fixture that points the reporter's hooks at capture functions, fills the worker's counters,
 * lines and table by hand, calls the output functions directly and compares the captured text,
 * using patterns where times and speeds vary. The captured strings outlive a single test, so the
 * fixture clears them before each one. Move and index lookups read the generated move list, so a
 * position must be loaded before them.
 */
#include "search/output.h"

#include <regex>
#include <string>

#include "engine/time_control.h"
#include "ordering_fixture.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/trans_table.h"
#include "support/captured_output.h"

namespace {
std::string& diagnostic_out = captured_text(CAPTURED_DIAGNOSTIC);
std::string& uci_out        = captured_text(CAPTURED_UCI);
std::string& log_out        = captured_text(CAPTURED_LOG);

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct OutputTest : GameFixture {
    RootMoves root{};

    OutputTest() {
        captured_clear();
        // Zeroed so that the counts in the expected text come only from what each test sets.
        worker->nodes_visited = worker->positions_evaluated = worker->tt_hits =
            worker->branches_pruned                         = 0;
    }
    void hook_all() {
        worker->main->reporter.diagnostic = capture_diagnostic;
        worker->main->reporter.uci        = capture_uci;
        worker->main->reporter.log        = capture_log;
    }
    // The start position's moves as the root record, with a search clock just started.
    void root_at_start() {
        load(START);
        root.list = list;
        // With the identity order, an index into the list and a position in the order are the same
        // number, so index_of serves for both.
        for (int i = 0; i < list.count; ++i)
            root.order[i] = i;
        clock_start(&worker->clock);
    }
    // Writes the line belonging to one ply. Its entries start at column ply, and the stored length
    // is the end column, not the move count: set_line(1, {d5}) fills column 1 and sets
    // pv_length[1] to 2.
    void set_line(int ply, std::initializer_list<Move> moves) {
        int k = ply;
        for (Move m : moves)
            pv_entry(worker, ply, k++) = m;
        worker->pv_length[ply] = k;
    }
};

// regex_match must cover the whole text, so an extra or missing line fails too. A dot does not
// match a newline, which keeps each .* within one line.
void expect_match(const std::string& text, const char* pattern) {
    EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << "text:\n" << text;
}
} // namespace

TEST(ScoreField, CentipawnsAndMatesInMoves) {
    // With d = 100000 - |score| plies to mate, a winning score gives (d + 1) / 2 moves and a
    // losing one d / 2: 99997 has d = 3 and gives 2, -99996 has d = 4 and gives -2. Mates begin at
    // 99000, where d = 1000 gives 500; 98999 is still centipawns. Beyond 100000 the count stays at
    // 0.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "cp 0"},         {-35, "cp -35"},       {98999, "cp 98999"}, {-98999, "cp -98999"},
        {99000, "mate 500"}, {-99000, "mate -500"}, {99999, "mate 1"},   {99998, "mate 1"},
        {99997, "mate 2"},   {-99998, "mate -1"},   {-99996, "mate -2"}, {-99999, "mate 0"},
        {100000, "mate 0"},  {-100000, "mate 0"},   {100050, "mate 0"},
    };
    for (const auto& [score, text] : cases) {
        char buffer[SCORE_FIELD_SIZE];
        EXPECT_STREQ(score_field(score, buffer), text) << score;
    }
}

TEST_F(OutputTest, UciLinesOfASearch) {
    hook_all();
    root_at_start();
    const Move e4        = move("e2", "e4");
    const Move d4        = move("d2", "d4");
    // Built by hand because the start position has no promotion. The first word packs piece,
    // origin and target, with the target square repeated in the top byte; the second holds the
    // promotion piece.
    const Move promotion = {
        uint32_t(PAWN | square_at("e7") << 8 | square_at("e8") << 16 | square_at("e8") << 24),
        QUEEN};
    worker->nodes_visited             = 12345678901LL; // beyond 32 bits
    worker->seldepth_reached          = 0;             // never shown below the depth
    // 512 stored entries against the fixture's table of 1024 come out as hashfull 500, in
    // thousandths.
    worker->shared.table->store_count = 512;
    // The clock started a moment ago, so a time of 20xx ms shows that the go's start is used.
    // 12345678901 nodes in 2 s is about 6172839450 nps; the pattern's leading 61 holds while the
    // elapsed time stays below about 2.02 s.
    worker->main->go.report_start_us  = clock_us() - 2000000; // nps from the go
    ReportLine lines[2]               = {{99997, 1, {e4}}, {-20, 2, {d4, e4}}};
    output_lines(worker, 1, lines, 2);
    output_currmove(worker, promotion, 7);
    expect_match(uci_out,
                 "info depth 1 seldepth 1 multipv 1 score mate 2 nodes 12345678901 nps 61\\d{8} "
                 "time 20\\d\\d hashfull 500 pv e2e4\n"
                 "info depth 1 seldepth 1 multipv 2 score cp -20 nodes 12345678901 nps 61\\d{8} "
                 "time 20\\d\\d hashfull 500 pv d2d4 e2e4\n"
                 "info currmove e7e8q currmovenumber 7\n");
    uci_out.clear();
    output_no_legal_move(worker, true);
    output_no_legal_move(worker, false);
    output_mate_repetition(worker);
    expect_match(uci_out, "info depth 0 score mate 0\ninfo depth 0 score cp 0\ninfo string .*\n");
}

TEST_F(OutputTest, IterationLinesOnAllThreeChannels) {
    hook_all();
    root_at_start();
    const Move e4        = move("e2", "e4");
    // Turns the white e2e4 into the black e7e5. 0x80 is the colour bit, and XOR with the old and
    // then the new square replaces each field: for the origin, 12 ^ 12 ^ 52 = 52, which is e7.
    const Move e5        = {e4.word0 ^ 0x80 ^ (square_at("e2") << 8) ^ (square_at("e7") << 8) ^
                                (square_at("e4") << 16) ^ (square_at("e5") << 16) ^
                                (square_at("e4") << 24) ^ (square_at("e5") << 24),
                            0};
    const Move promotion = {
        uint32_t(PAWN | square_at("b7") << 8 | square_at("a8") << 16 | square_at("a8") << 24),
        QUEEN | CAPTURE_FLAG};
    set_line(0, {e4, e5, promotion});
    // These two marks show only on the diagnostic channel, whose line for the three moves reads 2
    // / 1 and ends in <H>.
    worker->pv_extra[0]              = 1;
    worker->pv_tt_cut[0]             = 1;
    worker->nodes_visited            = 4000;
    worker->seldepth_reached         = 9;
    worker->main->go.report_start_us = clock_us();
    root.key[index_of(e4)]           = -15;
    ReportLine line                  = {-15, 3, {e4, e5, promotion}};
    output_first_estimate(worker, &root);
    // The iteration number counts from zero, so 2 is printed as depth 3 on all three channels.
    output_iteration(worker, &root, 2, index_of(e4), &line, 1);
    expect_match(uci_out, "info depth 3 seldepth 9 multipv 1 score cp -15 nodes 4000 nps \\d+ "
                          "time \\d+ hashfull 0 pv e2e4 e7e5 b7a8q\n");
    expect_match(log_out, "3 -15 \\d+ 4000 e4 e5 bxa8Q \n");
    // The depth-1 line shows the first move's estimate (zero here) and no line yet.
    expect_match(diagnostic_out,
                 "\\[ 1\\]   \\+0\\.00 +\\d+\\.\\d\\d     4000   \\(EBR =  0\\.00\\)     0 / 0 "
                 "\\S+ +\n"
                 "\\[ 3\\]   -0\\.15 +\\d+\\.\\d\\d     4000   \\(EBR = +\\d+\\.\\d\\d\\)     "
                 "2 / 1 e4     e5     bxa8Q  <H>\n");
}

TEST_F(OutputTest, RootMoveChangeLinesFromIterationTwo) {
    hook_all();
    root_at_start();
    const Move d4 = move("d2", "d4");
    const int idx = index_of(d4), other = index_of(move("e2", "e4"));
    const Move d5 = {uint32_t(PAWN | 0x80 | square_at("d7") << 8 | square_at("d5") << 16 |
                              square_at("d5") << 24),
                     0};
    set_line(1, {d5}); // the line below the root move, in its own ply
    worker->nodes_visited = 77;
    struct Case {
        int k, idx;
        int32_t best_score, score;
        const char* pattern; // empty: no line
    };
    // The fixed best index is d4. Its own score falling from 100 to 47 is marked ---, while
    // another move must beat 100 to be shown at all and gets !!! only when the gain exceeds 50:
    // 151 does, 150 does not.
    const Case cases[] = {
        {1, idx, 100, 0, ""},
        {2, idx, 100, 50, ""}, // the best move drops, but by at most 50
        {2, idx, 100, 47,
         "< 3>   ---  +\\d+\\.\\d\\d       77   \\+1\\.00 ->  \\+0\\.47   0 / 0 d4     d5     \n"},
        {2, other, 100, 151,
         "< 3>   !!!  +\\d+\\.\\d\\d       77   \\+1\\.00 ->  \\+1\\.51   0 / 0 e4     d5     \n"},
        {2, other, 100, 150,
         "< 3>        +\\d+\\.\\d\\d       77   \\+1\\.00 ->  \\+1\\.50   0 / 0 e4     d5     \n"},
        {2, other, 100, 100, ""}, // no better than the best: nothing to say
    };
    for (const Case& c : cases) {
        diagnostic_out.clear();
        output_root_move_change(worker, &root, c.k, c.idx, idx, c.best_score, c.score);
        if (*c.pattern)
            expect_match(diagnostic_out, c.pattern);
        else
            EXPECT_EQ(diagnostic_out, "") << c.k << " " << c.score;
    }
}

TEST_F(OutputTest, ShortDiagnosticLines) {
    hook_all();
    output_root_draw(worker, 0);
    output_root_draw(worker, 1);
    // The move count fits ply / 2 + 1: 3 plies give 2 and 4 give 3. This rounds differently from
    // the mate count in score_field.
    output_mate(worker, 3);
    output_mate(worker, 4);
    TransEntry entry{};
    entry.score = -42;
    output_tt_entry(worker, &entry);
    EXPECT_EQ(diagnostic_out, "Draw (position repeated 3 times)\n"
                              "Draw (50 moves without pawn move or capture)\n"
                              "Mate in 2 (3 ply)\nMate in 3 (4 ply)\nFound TT entry, score -42\n");
    EXPECT_EQ(uci_out, "");
}

TEST_F(OutputTest, EndOfSearchWithNothingCountedDividesByNothing) {
    hook_all();
    root_at_start();
    worker->run.table_line_allowance = 30;
    const int chosen                 = index_of(move("g1", "f3"));
    // All counters are zero here, so the percentage, the speed and the branching ratio must each
    // print as 0 instead of dividing by zero. The table is empty as well, so the line holds only
    // the chosen move.
    output_search_end(worker, &root, chosen, 25);
    expect_match(diagnostic_out,
                 " --> Nf3 0\\.25\n     Nf3 \n"
                 "0 nodes visited \\(0 \\[0\\.00%\\] in transposition table\\), 0 nodes/s\n"
                 "0 branches pruned\n"
                 "0 positions evaluated \\(average branching ratio 0\\.00\\)\n");
    EXPECT_EQ(uci_out, "");
}

TEST_F(OutputTest, TableLineFollowsStoredMovesAndSpendsTheAllowance) {
    root_at_start();
    const Board* start = worker->game.current_board;
    // e4, then e5 and Nf3 from the table.
    play(worker, "e2", "e4");
    // move() searches the fixture's list, which play() leaves untouched, so the list must be
    // generated again for each new position before a reply can be looked up.
    list.count = 0;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    tt_store(worker->shared.table, worker->game.current_board->hash_key, 1, 0, BOUND_EXACT,
             move("e7", "e5"));
    play(worker, "e7", "e5");
    list.count = 0;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    tt_store(worker->shared.table, worker->game.current_board->hash_key, 1, 0, BOUND_EXACT,
             move("g1", "f3"));
    // Back to the start position, because output_search_end plays the chosen move itself. The
    // table entries stay behind, keyed by the positions after e4 and after e5.
    take_back(&worker->game);
    take_back(&worker->game);
    list             = root.list;
    const int chosen = index_of(move("e2", "e4"));

    struct Case {
        bool hooked;
        int allowance;
        const char* line;
        int left;
    };
    // Each move printed costs one from the allowance, the chosen move included: e4 e5 Nf3 takes 30
    // to 27, an allowance of 2 ends after e5, and 0 leaves the line blank.
    const Case cases[] = {
        {true, 30, "     e4 e5 Nf3 \n", 27},
        {true, 2, "     e4 e5 \n", 0},
        {false, 30, "", 27}, // walked even with nothing to print
        {true, 0, "     \n", 0},
    };
    for (const Case& c : cases) {
        diagnostic_out.clear();
        worker->main->reporter.diagnostic = c.hooked ? capture_diagnostic : nullptr;
        worker->run.table_line_allowance  = c.allowance;
        output_search_end(worker, &root, chosen, 0);
        EXPECT_EQ(worker->run.table_line_allowance, c.left);
        // The walk plays moves on the real game, so it must take every one back, down to the same
        // board pointer.
        EXPECT_EQ(worker->game.ply_count, 0);
        EXPECT_EQ(worker->game.current_board, start);
        if (c.hooked) {
            // The first line names the chosen move and its score; the table line is the second,
            // cut out here with its newline.
            const size_t begin = diagnostic_out.find('\n') + 1;
            EXPECT_EQ(diagnostic_out.substr(begin, diagnostic_out.find('\n', begin) + 1 - begin),
                      c.line);
        } else {
            EXPECT_EQ(diagnostic_out, "");
        }
    }
}

TEST_F(OutputTest, TableLineStopsAtARepeatedPosition) {
    hook_all();
    load(START);
    const char* shuffle[8][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"},
                                 {"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    for (auto& m : shuffle)
        play(worker, m[0], m[1]); // the start position a third time
    // The root is filled from the current board, since loading the position again would set up a
    // new game without the eight plies that make the repetition.
    root = RootMoves{};
    generate_all(&root.list, worker->game.current_board, worker->game.side_to_move);
    list                             = root.list;
    worker->run.table_line_allowance = 30;
    output_search_end(worker, &root, index_of(move("g1", "f3")), 0);
    EXPECT_NE(diagnostic_out.find(" --> Nf3 0.00\n     \n"), std::string::npos) << diagnostic_out;
    // The walk stops before the chosen move, so nothing is spent.
    EXPECT_EQ(worker->run.table_line_allowance, 30);
}

TEST_F(OutputTest, NoHooksPrintNothing) {
    root_at_start();
    const Move e4 = move("e2", "e4");
    set_line(0, {e4});
    output_first_estimate(worker, &root);
    ReportLine line = {0, 1, {e4}};
    output_lines(worker, 1, &line, 1);
    output_currmove(worker, e4, 1);
    output_no_legal_move(worker, true);
    output_mate_repetition(worker);
    output_iteration(worker, &root, 2, 0, &line, 1);
    // With hooks set, a gain of 500 by a move other than the best would print a line, so the
    // silence comes from the missing hooks and not from the threshold.
    output_root_move_change(worker, &root, 3, 0, 1, 0, 500);
    output_mate(worker, 1);
    output_third_repetition(worker, &root, 0);
    for (int channel = 0; channel < CAPTURED_CHANNELS; ++channel)
        EXPECT_EQ(captured_text(channel), "");
}
