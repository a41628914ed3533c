#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/polyglot_key.h"
#include "board/san_read.h"
#include "engine/book.h"
#include "engine/book_move.h"
#include "movegen/legality.h"
#include "search/play_random.h"
#include "support/test_game.h"

namespace {

// tern_games.bin was made from tern_games.pgn (twenty games of Tern against Stockfish 1500 at
// 1+0.01) by `polyglot make-book -pgn tern_games.pgn -bin tern_games.bin -min-game 1
// -max-ply 20`: each move of the first 20 plies weighs 2 for a win of its side, 1 for a draw.
const std::string BOOK_PGN = std::string(TERN_DATA_DIR) + "/book/tern_games.pgn";
const std::string BOOK_BIN = std::string(TERN_DATA_DIR) + "/book/tern_games.bin";
constexpr int BOOK_PLIES   = 20;

std::string uci_text(Move move) {
    char text[6];
    return move_uci(move, text);
}

struct PgnGame {
    std::string result;
    std::vector<std::string> moves;
};

// Just what the runner writes: tag lines, then move numbers, moves and the result.
std::vector<PgnGame> read_pgn(const std::string& path) {
    std::vector<PgnGame> games;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[White ", 0) == 0) games.emplace_back();
        if (line.rfind("[Result \"", 0) == 0) games.back().result = line.substr(9, 3);
        if (line.empty() || line[0] == '[') continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word.find('.') == std::string::npos && word.find('-') == std::string::npos)
                games.back().moves.push_back(word);
            else if (word.rfind("O-O", 0) == 0)
                games.back().moves.push_back(word);
    }
    return games;
}

using Expected = std::map<uint64_t, std::map<std::string, int>>;

// What the book must hold: the weight of every move of the first plies, by position key.
Expected tally_games(const std::vector<PgnGame>& games) {
    Expected expected;
    for (const PgnGame& pgn : games) {
        TestGame game;
        for (int ply = 0; ply < BOOK_PLIES && ply < int(pgn.moves.size()); ++ply) {
            MoveList legal;
            generate_legal(&legal, game.state);
            const SanRead read = san_read(&legal, pgn.moves[ply]);
            EXPECT_EQ(read.error, nullptr) << pgn.moves[ply];
            if (read.error) break;
            const bool white   = game.state->side_to_move == WHITE_BIT;
            const int weight   = pgn.result == "1/2" ? 1 : (pgn.result == "1-0") == white ? 2 : 0;
            const uint64_t key = polyglot_key(game.board(), game.state->side_to_move);
            expected[key][uci_text(read.move)] += weight;
            make_move(game.state, read.move);
        }
    }
    return expected;
}

// Every position of the games' first plies, read back from the book move for move: the
// same moves (castles as the engine writes them) with the same weights, and nothing else.
TEST(Book, ReadsBackTheGamesItWasMadeFrom) {
    const std::vector<PgnGame> games = read_pgn(BOOK_PGN);
    ASSERT_EQ(games.size(), 20u);
    Book book;
    ASSERT_EQ(book_open(&book, BOOK_BIN), "");
    const Expected expected = tally_games(games);
    uint64_t entries        = 0;
    int castles             = 0;
    for (const PgnGame& pgn : games) {
        TestGame game;
        for (int ply = 0; ply < BOOK_PLIES && ply < int(pgn.moves.size()); ++ply) {
            const uint64_t key = polyglot_key(game.board(), game.state->side_to_move);
            std::map<std::string, int> held;
            for (const BookEntry& entry : book_entries(&book, key)) {
                const Move move = book_move_in_position(game.state, entry.move);
                ASSERT_FALSE(move_is_null(move)) << std::hex << entry.move;
                held[uci_text(move)] = entry.weight;
                castles += move_is_castle(move);
            }
            std::map<std::string, int> wanted;
            for (const auto& [move, weight] : expected.at(key))
                if (weight > 0) wanted[move] = weight;
            EXPECT_EQ(held, wanted) << pgn.moves[ply] << " at ply " << ply;
            MoveList legal;
            generate_legal(&legal, game.state);
            make_move(game.state, san_read(&legal, pgn.moves[ply]).move);
        }
    }
    for (const auto& [key, moves] : expected)
        for (const auto& [move, weight] : moves)
            entries += weight > 0;
    EXPECT_EQ(book.entries, entries); // the book holds no position the games do not
    EXPECT_GT(castles, 0);            // the king-takes-rook form was read
}

// A book written here: entries of the given positions, sorted by key as the format wants.
struct BookFile {
    std::string path;
    explicit BookFile(const std::string& name)
        : path((std::filesystem::temp_directory_path() /
                ("tern-book-" + std::to_string(getpid()) + "-" + name))
                   .string()) {}
    ~BookFile() { std::filesystem::remove(path); }
    void write(std::vector<BookEntry> entries, bool sort = true) const {
        if (sort)
            std::stable_sort(entries.begin(), entries.end(),
                             [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
        std::ofstream out(path, std::ios::binary);
        for (const BookEntry& e : entries) {
            unsigned char bytes[BOOK_ENTRY_SIZE];
            for (int i = 0; i < 8; ++i)
                bytes[i] = uint8_t(e.key >> (56 - 8 * i));
            bytes[8]  = uint8_t(e.move >> 8);
            bytes[9]  = uint8_t(e.move);
            bytes[10] = uint8_t(e.weight >> 8);
            bytes[11] = uint8_t(e.weight);
            for (int i = 0; i < 4; ++i)
                bytes[12 + i] = uint8_t(e.learn >> (24 - 8 * i));
            out.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
        }
    }
};

// The format's move field from square names and a promotion code.
uint16_t book_code(const char* from, const char* to, int promotion = 0) {
    return uint16_t(promotion << 12 | sq(from) << 6 | sq(to));
}

uint64_t key_of(TestGame& game) { return polyglot_key(game.board(), game.state->side_to_move); }

std::string choose(Book* book, TestGame& game, bool best, PlayRandom* random) {
    const Move move = book_choose(book, game.state, best, random);
    return move_is_null(move) ? "none" : uci_text(move);
}

// Over many draws each move comes up in proportion to its weight; a weight of 0 and a
// move that is not legal never do; the best choice is always the heaviest move.
TEST(Book, WeightedChoiceOverManyDraws) {
    TestGame game;
    const uint64_t key = key_of(game);
    BookFile file("weights");
    file.write({{key, book_code("e2", "e4"), 30, 0},
                {key, book_code("d2", "d4"), 10, 0},
                {key, book_code("g1", "f3"), 0, 0},
                {key, book_code("e2", "e5"), 50, 0}, // not a move here
                {key + 1, book_code("c2", "c4"), 90, 0}});
    Book book;
    ASSERT_EQ(book_open(&book, file.path), "");
    PlayRandom random;
    play_random_seed(&random, 20270102);
    std::map<std::string, int> counts;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
        ++counts[choose(&book, game, false, &random)];
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts["e2e4"], draws * 3 / 4, draws / 20);
    EXPECT_NEAR(counts["d2d4"], draws / 4, draws / 20);
    EXPECT_EQ(choose(&book, game, true, nullptr), "e2e4");
    // The same seed draws the same moves.
    PlayRandom again, first;
    play_random_seed(&again, 7);
    play_random_seed(&first, 7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(choose(&book, game, false, &again), choose(&book, game, false, &first));
    game.set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(choose(&book, game, false, &random), "none");
}

// The king taking its own rook is a castle only with the king at home and the right held;
// promotions come from the piece field.
TEST(Book, CastlesAndPromotionsBecomeTheEnginesMoves) {
    struct Case {
        const char* fen;
        uint16_t code;
        const char* move;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_code("e1", "h1"), "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_code("e1", "a1"), "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_code("e8", "h8"), "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_code("e8", "a8"), "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_code("e1", "g1"), "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", book_code("e1", "h1"), "none"}, // no right
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_code("e1", "f1"), "e1f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_code("a1", "a8"), "a1a8"},
        // Through an attacked square: the castle is not legal here.
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", book_code("e1", "h1"), "none"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", book_code("b7", "b8", 1), "b7b8n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", book_code("b7", "b8", 4), "b7b8q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", book_code("b7", "b8"), "none"},
        {"4k3/8/1P6/8/8/8/8/4K3 w - - 0 1", book_code("b6", "b7", 4), "none"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "none"}, // a1a1
    };
    for (const Case& c : cases) {
        TestGame game(c.fen);
        const Move move = book_move_in_position(game.state, c.code);
        EXPECT_EQ(move_is_null(move) ? "none" : uci_text(move), c.move) << c.fen << " " << c.code;
    }
}

// A file that cannot serve as a book says why and holds nothing.
TEST(Book, BadFilesAreRefusedWithTheirReason) {
    TestGame game;
    const uint64_t key = key_of(game);
    BookFile unsorted("unsorted"), odd("odd"), empty("empty"), good("good");
    std::vector<BookEntry> many;
    for (uint64_t i = 0; i < 5000; ++i)
        many.push_back({i * 0x9E3779B97F4A7C15ull, book_code("e2", "e4"), 1, 0});
    unsorted.write(many, false);
    odd.write({{key, book_code("e2", "e4"), 1, 0}});
    std::ofstream(odd.path, std::ios::binary | std::ios::app) << "x";
    empty.write({});
    good.write({{key, book_code("e2", "e4"), 1, 0}});
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/book.bin", "cannot be opened"},
        {std::filesystem::temp_directory_path().string(), "is a directory"},
        {empty.path, "is empty"},
        {odd.path, "size is not a multiple of 16 bytes"},
        {unsorted.path, "keys are not in order"},
    };
    Book book;
    for (const Case& c : cases) {
        ASSERT_EQ(book_open(&book, good.path), "");
        EXPECT_EQ(book_open(&book, c.path), c.reason) << c.path;
        EXPECT_FALSE(book_is_open(&book));
        EXPECT_TRUE(book_entries(&book, key).empty());
    }
}

} // namespace
