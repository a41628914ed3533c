/*
 * Finds the move a SAN text names by elimination: the text becomes a set of conditions, and the
 * legal moves that meet them are counted. Trailing marks go first; the rest is either a castle,
 * recognised whole, or is cut down from both ends into SanFields. Origin fields the text leaves
 * out stay -1 and rule nothing out, while a missing piece letter means a pawn and a missing
 * promotion means none.
 */
#include "board/san_read.h"

namespace {

// What the text says of the move; -1 where it says nothing.
struct SanFields {
    int type      = PAWN;
    int from_file = -1, from_rank = -1;
    int to        = -1;
    int promotion = 0;
    bool capture  = false;
};

// Gives 0 for a character that names no piece, which callers test as false. Only upper case
// counts, so the b of bxc3 is left to be read as a file.
int piece_type_of(char letter) {
    switch (letter) {
    case 'N':
        return KNIGHT;
    case 'B':
        return BISHOP;
    case 'R':
        return ROOK;
    case 'Q':
        return QUEEN;
    case 'K':
        return KING;
    }
    return 0;
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

std::string_view without_marks(std::string_view text) {
    while (!text.empty() && std::string_view("+#!?").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    return text;
}

// 1 king side, 2 queen side, 0 no castle.
int castle_wing(std::string_view text) {
    if (text == "O-O" || text == "0-0") return 1;
    if (text == "O-O-O" || text == "0-0-0") return 2;
    return 0;
}

// The promotion at the end ("=Q" or "Q"), taken off the text; false when malformed.
bool read_promotion(std::string_view* text, SanFields* fields) {
    if (text->empty()) return true;
    const int type = piece_type_of(text->back());
    // A last character that is no piece letter, such as the 4 of e4, means there is no promotion.
    // A final K is left on the text as well, and read_fields then rejects it because K is no rank.
    if (!type || type == KING) return true;
    if (fields->type != PAWN) return false;
    fields->promotion = type;
    text->remove_suffix(1);
    if (!text->empty() && text->back() == '=') text->remove_suffix(1);
    return true;
}

// Piece letter, disambiguation, "x", target square, promotion; false when malformed.
bool read_fields(std::string_view text, SanFields* fields) {
    if (!text.empty() && piece_type_of(text.front())) {
        fields->type = piece_type_of(text.front());
        text.remove_prefix(1);
    }
    // The promotion has to come off first, because the target is taken to be the last two
    // characters: e8=Q shrinks to e8, which gives 4 + 8 * 7 = 60.
    if (!read_promotion(&text, fields) || text.size() < 2) return false;
    const char file = text[text.size() - 2], rank = text.back();
    if (!is_file(file) || !is_rank(rank)) return false;
    fields->to = (file - 'a') + 8 * (rank - '1');
    text.remove_suffix(2);
    if (!text.empty() && text.back() == 'x') {
        fields->capture = true;
        text.remove_suffix(1);
    }
    // What is left is the origin: b in Nbd2, 1 in R1e2, h4 in Qh4e1. The file is tried before the
    // rank, and a remainder after both makes the text malformed.
    if (!text.empty() && is_file(text.front())) {
        fields->from_file = text.front() - 'a';
        text.remove_prefix(1);
    }
    if (!text.empty() && is_rank(text.front())) {
        fields->from_rank = text.front() - '1';
        text.remove_prefix(1);
    }
    return text.empty();
}

// An x in the text demands a capture, but a capture written without its x still matches. A bare e8
// matches no promoting move, and Kg1 does not stand for a castle.
bool matches(Move m, const SanFields& f) {
    if (move_is_castle(m) || (move_piece(m) & 0x3F) != f.type || move_to(m) != f.to) return false;
    if (f.from_file >= 0 && square_file(move_from(m)) != f.from_file) return false;
    if (f.from_rank >= 0 && square_rank(move_from(m)) != f.from_rank) return false;
    if (f.capture && !move_is_capture(m)) return false;
    return (move_promotion(m) & 0x3F) == f.promotion;
}

bool castle_matches(Move m, int wing) {
    if (!move_is_castle(m)) return false;
    const bool king_side = square_file(move_to(m)) > square_file(move_from(m));
    return king_side == (wing == 1);
}

} // namespace

SanRead san_read(const MoveList* legal, std::string_view text) {
    text = without_marks(text);
    SanFields fields;
    const int wing = castle_wing(text);
    if (!wing && !read_fields(text, &fields))
        return {NULL_MOVE, "not a move in algebraic notation"};
    // The loop does not stop at the first match, since a second one makes the text ambiguous;
    // `found` is returned only when the count is exactly 1.
    Move found = NULL_MOVE;
    int count  = 0;
    for (int i = 0; i < legal->count; ++i) {
        const Move m = legal->moves[i];
        if (wing ? castle_matches(m, wing) : matches(m, fields)) {
            found = m;
            ++count;
        }
    }
    if (count == 0) return {NULL_MOVE, "no legal move matches"};
    if (count > 1) return {NULL_MOVE, "ambiguous"};
    return {found, nullptr};
}
