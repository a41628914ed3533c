// The FEN refusals: malformed fields, and positions the search cannot be trusted on (a
// missing or extra king, more men than a side starts with, a pawn where none can stand, a
// side left in check with the other to move, whose king the search would capture).
#include "board/fen_check.h"

#include <string>
#include <string_view>

#include "board/attacks.h"

namespace {

const char* const COLOUR_NAMES[2] = {"white", "black"};

const char* skip_spaces(const char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

// A field as the reason quotes it: printable and short, since the text goes out to a GUI.
std::string quoted(std::string_view field) {
    constexpr size_t SHOWN = 12;
    std::string text       = "'";
    for (size_t i = 0; i < field.size() && i < SHOWN; ++i)
        text += field[i] > ' ' && field[i] < 127 ? field[i] : '?';
    return text + (field.size() > SHOWN ? "...'" : "'");
}

std::string square_text(int square) { return {char('a' + square % 8), char('1' + square / 8)}; }

std::string rank_refusal(int rank) {
    return "rank " + std::to_string(rank + 1) + " does not hold 8 squares";
}

// The placement onto a bare board: eight ranks of eight squares of known letters.
std::string read_placement(Board* board, const char** cursor) {
    const char* p = *cursor;
    if (!*p) return "no piece placement";
    int rank = 7, file = 0;
    for (; *p && *p != ' '; ++p) {
        if (*p == '/') {
            if (file != 8) return rank_refusal(rank);
            if (rank == 0) return "the placement has more than 8 ranks";
            --rank, file = 0;
            continue;
        }
        if (*p >= '1' && *p <= '8') {
            file += *p - '0';
        } else if (int piece = piece_from_letter(*p)) {
            if (file < 8) {
                Bitboard bit = 1ull << (8 * rank + file);
                board->piece_bb[type_to_index[piece & 0x3F]] |= bit;
                board->colour_bb[piece >> 7] |= bit;
            }
            ++file;
        } else {
            return "unknown letter " + quoted({p, 1}) + " in the placement";
        }
        if (file > 8) return rank_refusal(rank);
    }
    if (file != 8) return rank_refusal(rank);
    if (rank != 0) return "the placement has fewer than 8 ranks";
    *cursor = p;
    return "";
}

// What a side may hold: one king, at most 16 men of which at most 8 pawns.
std::string side_refusal(const Board* board, Colour colour) {
    const std::string name = COLOUR_NAMES[colour];
    const Bitboard own     = board->colour_bb[colour];
    const int kings        = bit_count(own & board->piece_bb[KING_INDEX]);
    if (kings == 0) return name + " has no king";
    if (kings > 1) return name + " has " + std::to_string(kings) + " kings";
    if (int men = bit_count(own); men > 16) return name + " has " + std::to_string(men) + " pieces";
    if (int pawns = bit_count(own & board->piece_bb[PAWN_INDEX]); pawns > 8)
        return name + " has " + std::to_string(pawns) + " pawns";
    return "";
}

std::string next_field(const char** cursor) {
    const char* p     = skip_spaces(*cursor);
    const char* start = p;
    while (*p && *p != ' ')
        ++p;
    *cursor = p;
    return std::string(start, p);
}

std::string fields_refusal(const char* p, ColourBit* side) {
    const std::string side_field = next_field(&p);
    if (side_field.empty()) return "no side to move";
    if (side_field != "w" && side_field != "b")
        return "side to move " + quoted(side_field) + " is not w or b";
    *side                      = side_field == "b" ? BLACK_BIT : WHITE_BIT;
    const std::string castling = next_field(&p);
    if (!castling.empty() && castling != "-" &&
        castling.find_first_not_of("KQkqABCDEFGHabcdefgh") != castling.npos)
        return "castling field " + quoted(castling) + " is not - or letters of KQkq or rook files";
    const std::string ep = next_field(&p);
    const bool ep_square =
        ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6');
    if (!ep.empty() && ep != "-" && !ep_square)
        return "en passant field " + quoted(ep) + " is not - or a square on rank 3 or 6";
    return "";
}

} // namespace

std::string fen_refusal(const char* text) {
    const char* p = skip_spaces(text ? text : "");
    Board board;
    clear_board(&board);
    std::string reason = read_placement(&board, &p);
    ColourBit side     = WHITE_BIT;
    if (reason.empty()) reason = fields_refusal(p, &side);
    for (Colour colour : COLOURS)
        if (reason.empty()) reason = side_refusal(&board, colour);
    if (!reason.empty()) return reason;

    const Bitboard pawns = board.piece_bb[PAWN_INDEX];
    if (Bitboard stray = pawns & (RANK_1 | RANK_8))
        return "a pawn stands on " + square_text(bit_high(stray));
    const ColourBit waiting = colour_bit_other(side);
    if (king_attacked(&board, waiting))
        return std::string(COLOUR_NAMES[colour_index(waiting)]) + " is in check with " +
               COLOUR_NAMES[colour_index(side)] + " to move";
    return "";
}
