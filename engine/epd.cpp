/*
 * Turns one line of an EPD test suite into a position on the game and a record of what solves it,
 * then judges a search's answer against that record. Reading goes in stages: the position fields,
 * the optional counters, the split into operations, the checked FEN, and last the operations
 * themselves. Moves come last because their notation can only be resolved against the legal moves
 * of the position already set up. Errors travel back as text, and an empty string means success.
 */
#include "engine/epd.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "board/fen.h"
#include "board/fen_check.h"
#include "board/game.h"
#include "board/san_read.h"
#include "movegen/legality.h"

namespace {

// The first word of an operation is its code and the rest are operands: "bm Nf3 Qe2;" gives bm
// with two operands.
struct Operation {
    std::string code;
    std::vector<std::string> operands;
};

// Digits only, so a sign, a trailing letter or an empty text fails.
bool is_number(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Operations end at ";" outside quotes; a quoted operand is one operand, quotes removed.
std::vector<Operation> read_operations(const std::string& text) {
    std::vector<Operation> operations;
    Operation current;
    std::string word;
    bool quoted = false, in_word = false;
    auto end_word = [&] {
        if (!in_word) return;
        if (current.code.empty())
            current.code = word;
        else
            current.operands.push_back(word);
        word.clear();
        in_word = false;
    };
    for (char c : text) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // Opening a quote already counts as being in a word, so "" still yields an (empty)
            // operand.
            quoted = in_word = true;
        } else if (c == ';') {
            end_word();
            // A stray ";" leaves no code and adds nothing.
            if (!current.code.empty()) operations.push_back(current);
            current = Operation();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            end_word();
        } else {
            word += c;
            in_word = true;
        }
    }
    // The last operation may lack its ";".
    end_word();
    if (!current.code.empty()) operations.push_back(current);
    return operations;
}

// The moves of a bm or am operation; the first text that names no single legal move is
// the error.
std::string read_moves(const Operation& operation, Game* game, std::vector<Move>* moves) {
    MoveList legal;
    generate_legal(&legal, game);
    for (const std::string& text : operation.operands) {
        const SanRead read = san_read(&legal, text);
        if (read.error) return operation.code + " " + text + ": " + read.error;
        // Moves are appended, so a repeated bm or am adds to the earlier ones.
        moves->push_back(read.move);
    }
    if (moves->empty()) return operation.code + " without a move";
    return "";
}

// Applies the operations the suite run reads; others (c0, acd, ...) are left alone.
std::string read_record_operations(const std::vector<Operation>& operations, Game* game,
                                   EpdRecord* record) {
    for (const Operation& op : operations) {
        std::string error;
        if (op.code == "bm") error = read_moves(op, game, &record->best);
        if (op.code == "am") error = read_moves(op, game, &record->avoid);
        if (op.code == "id" && !op.operands.empty()) record->id = op.operands[0];
        if (op.code == "dm") {
            // The tests run in this order so that atoi sees only digits. "dm 0" is refused,
            // because 0 in the record stands for no dm.
            if (op.operands.size() != 1 || !is_number(op.operands[0]) ||
                (record->mate_moves = std::atoi(op.operands[0].c_str())) < 1)
                error = "dm needs a number of moves";
        }
        if (!error.empty()) return error;
    }
    if (record->best.empty() && record->avoid.empty() && !record->mate_moves)
        return "no bm, am or dm";
    return "";
}

} // namespace

std::string epd_read(const std::string& line, Game* game, EpdRecord* record) {
    *record = EpdRecord();
    std::istringstream fields(line);
    std::string field[6];
    for (int i = 0; i < 4; ++i)
        if (!(fields >> field[i])) return "fewer than four position fields";
    std::string rest;
    std::getline(fields, rest);
    // The FEN's two counters may stand before the operations (hmvc and fmvn say the same).
    std::istringstream counters(rest);
    std::string halfmove = "0", fullmove = "1";
    std::streampos operations_start = 0;
    // A word that is no number leaves the start at 0, so it is read again as an operation code.
    // With "3 12 bm Nf3;" the counters are 3 and 12 and the operations start after the 12.
    if (counters >> field[4] && is_number(field[4])) {
        halfmove         = field[4];
        operations_start = counters.tellg();
        if (counters >> field[5] && is_number(field[5])) {
            fullmove         = field[5];
            operations_start = counters.tellg();
        }
    }
    const std::vector<Operation> operations = read_operations(rest.substr(operations_start));
    for (const Operation& op : operations) {
        // These run after the positional counters are taken, so hmvc and fmvn win over them.
        if (op.code == "hmvc" && op.operands.size() == 1) halfmove = op.operands[0];
        if (op.code == "fmvn" && op.operands.size() == 1) fullmove = op.operands[0];
    }
    record->fen = field[0] + " " + field[1] + " " + field[2] + " " + field[3] + " " + halfmove +
                  " " + fullmove;
    // Checked before read_fen, so a refused position never reaches the game.
    if (std::string reason = fen_refusal(record->fen.c_str()); !reason.empty()) return reason;
    read_fen(game, record->fen.c_str());
    // The root needs the check flag a played position would carry.
    game->current_board->in_check = uint8_t(king_attacked(game->current_board, game->side_to_move));
    return read_record_operations(operations, game, record);
}

bool epd_solved(const EpdRecord& record, Move move, int mate_found) {
    auto holds = [move](const std::vector<Move>& moves) {
        return std::find(moves.begin(), moves.end(), move) != moves.end();
    };
    // Each criterion the record carries must hold, and absent ones pass. With dm 3, a mate found
    // in 2 solves it, while 4 or 0 (none found) does not.
    if (!record.best.empty() && !holds(record.best)) return false;
    if (holds(record.avoid)) return false;
    return !record.mate_moves || (mate_found > 0 && mate_found <= record.mate_moves);
}
