#include "search/syzygy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "board/castling_rights.h"
#include "movegen/legality.h"

#ifdef TERN_SYZYGY
#include "tbprobe.h"
#endif

namespace {

// The largest table of the last load; Fathom's own count survives a release.
int loaded_largest = 0;

#ifdef TERN_SYZYGY

#ifdef _WIN32
constexpr char PATH_SEPARATOR = ';';
#else
constexpr char PATH_SEPARATOR = ':';
#endif

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Men of a table named like "KRPvKB", 0 for a name that is no table's.
int table_men(const std::string& stem) {
    const size_t v = stem.find('v');
    if (v == std::string::npos || stem.size() > 8 || stem[0] != 'K' || v + 1 >= stem.size() ||
        stem[v + 1] != 'K')
        return 0;
    for (size_t i = 0; i < stem.size(); ++i)
        if (i != v && std::string("KQRBNP").find(stem[i]) == std::string::npos) return 0;
    return int(stem.size()) - 1;
}

// The format's first word and size: a magic number, then 64-byte blocks after a 16-byte
// header. Fathom trusts a file that passes both, and reads past the end of one that does not.
bool table_file_usable(const std::filesystem::path& file, uint32_t magic) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size % 64 != 16) return false;
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    if (!in) return false;
    unsigned char head[4] = {};
    const bool read       = std::fread(head, 1, 4, in) == 4;
    std::fclose(in);
    const uint32_t word = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                          uint32_t(head[3]) << 24;
    return read && word == magic;
}

// The tables of one folder, by kind; a name found in an earlier folder is the one Fathom
// opens, so it counts once.
void scan_folder(const std::string& folder, std::set<std::string>* wdl, std::set<std::string>* dtz,
                 SyzygyLoad* load) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& file = it->path();
        const std::string extension       = file.extension().string();
        const bool is_wdl = extension == ".rtbw", is_dtz = extension == ".rtbz";
        if (!is_wdl && !is_dtz) continue;
        const std::string stem = file.stem().string();
        if (table_men(stem) == 0) continue;
        std::set<std::string>* kind = is_wdl ? wdl : dtz;
        if (kind->count(stem)) continue;
        if (table_file_usable(file, is_wdl ? 0x5d23e871u : 0xa50c66d7u))
            kind->insert(stem);
        else
            load->rejected.push_back(file.string());
    }
}

unsigned probe_ep(const Board* board) { return board->ep_square; }

// Fathom's promotion code of a move: 1 queen, 2 rook, 3 bishop, 4 knight, 0 none.
unsigned fathom_promotion(Move move) {
    switch (move_promotion(move) & 0x3F) {
    case QUEEN:
        return TB_PROMOTES_QUEEN;
    case ROOK:
        return TB_PROMOTES_ROOK;
    case BISHOP:
        return TB_PROMOTES_BISHOP;
    case KNIGHT:
        return TB_PROMOTES_KNIGHT;
    default:
        return TB_PROMOTES_NONE;
    }
}

// A position repeated since the fifty-move clock was last reset: the tables' distances then
// no longer promise progress on their own.
bool repeated_since_reset(const Game* game) {
    const int last  = game->ply_count;
    const int first = std::max(0, last - int(game->halfmove_clock[last]));
    for (int j = first + 1; j <= last; ++j)
        for (int i = first; i < j; ++i)
            if (game->board_history[i].hash_key == game->board_history[j].hash_key) return true;
    return false;
}

// Fathom's moves as the generator's: the same squares and promotion.
bool take_root_moves(Game* game, const TbRootMoves& found, SyzygyRootRanks* ranks) {
    MoveList list;
    generate_all(&list, game->current_board, game->side_to_move);
    ranks->count = 0;
    for (unsigned i = 0; i < found.size; ++i) {
        const TbMove tb = found.moves[i].move;
        bool matched    = false;
        for (int k = 0; k < list.count && !matched; ++k) {
            const Move m = list.moves[k];
            if (move_from(m) != int(TB_MOVE_FROM(tb)) || move_to(m) != int(TB_MOVE_TO(tb)) ||
                fathom_promotion(m) != TB_MOVE_PROMOTES(tb) || !move_is_legal(game, m))
                continue;
            ranks->moves[ranks->count] = m;
            ranks->rank[ranks->count]  = found.moves[i].tbRank;
            ++ranks->count;
            matched = true;
        }
        if (!matched) return false;
    }
    return ranks->count > 0;
}
#endif

} // namespace

#ifdef TERN_SYZYGY

bool syzygy_available() { return true; }

void syzygy_release() {
    // Fathom's tb_free leaves its entry arrays dangling for the next tb_init; an empty path
    // unmaps everything and keeps them.
    tb_init("");
    loaded_largest = 0;
}

SyzygyLoad syzygy_load(const std::string& path) {
    syzygy_release();
    SyzygyLoad load = {};
    if (path.empty() || path == "<empty>") return load;
    std::set<std::string> wdl, dtz;
    for (const std::string& folder : split_path(path))
        scan_folder(folder, &wdl, &dtz, &load);
    if (wdl.empty() || !tb_init(path.c_str())) return load;
    for (const std::string& stem : wdl)
        load.largest = std::max(load.largest, table_men(stem));
    load.largest    = std::min(load.largest, int(TB_LARGEST));
    load.wdl_tables = int(wdl.size());
    load.dtz_tables = int(dtz.size());
    loaded_largest  = load.largest;
    return load;
}

int syzygy_largest() { return loaded_largest; }

bool syzygy_covers(const Board* board, int men) {
    return bit_count(board_occupied(board)) <= men && !board_has_castling_rights(board);
}

bool syzygy_probe_wdl(const Board* board, ColourBit side_to_move, SyzygyWdl* wdl) {
    // Fathom keeps its index of the released tables and would open them through freed paths.
    if (loaded_largest == 0) return false;
    const unsigned result =
        tb_probe_wdl(board->colour_bb[WHITE], board->colour_bb[BLACK], board->piece_bb[KING_INDEX],
                     board->piece_bb[QUEEN_INDEX], board->piece_bb[ROOK_INDEX],
                     board->piece_bb[BISHOP_INDEX], board->piece_bb[KNIGHT_INDEX],
                     board->piece_bb[PAWN_INDEX], 0, 0, probe_ep(board), side_to_move == WHITE_BIT);
    if (result == TB_RESULT_FAILED) return false;
    *wdl = SyzygyWdl(int(result) - 2);
    return true;
}

bool syzygy_rank_root(Game* game, bool rule50, SyzygyRootRanks* ranks) {
    const Board* board = game->current_board;
    if (loaded_largest == 0 || !syzygy_covers(board, loaded_largest)) return false;
    static TbRootMoves found; // 100 KB: too large for a stack; the main worker's alone
    const unsigned clock = game->halfmove_clock[game->ply_count];
    const bool white     = game->side_to_move == WHITE_BIT;
    const Bitboard w = board->colour_bb[WHITE], b = board->colour_bb[BLACK];
    const Bitboard k = board->piece_bb[KING_INDEX], q = board->piece_bb[QUEEN_INDEX];
    const Bitboard r = board->piece_bb[ROOK_INDEX], bi = board->piece_bb[BISHOP_INDEX];
    const Bitboard n = board->piece_bb[KNIGHT_INDEX], p = board->piece_bb[PAWN_INDEX];
    found = {};
    if (tb_probe_root_dtz(w, b, k, q, r, bi, n, p, clock, 0, probe_ep(board), white,
                          repeated_since_reset(game), rule50, &found) &&
        take_root_moves(game, found, ranks)) {
        ranks->by_dtz = true;
        return true;
    }
    found = {};
    if (tb_probe_root_wdl(w, b, k, q, r, bi, n, p, clock, 0, probe_ep(board), white, rule50,
                          &found) &&
        take_root_moves(game, found, ranks)) {
        ranks->by_dtz = false;
        return true;
    }
    return false;
}

#else

bool syzygy_available() { return false; }
void syzygy_release() { loaded_largest = 0; }
SyzygyLoad syzygy_load(const std::string&) { return {}; }
int syzygy_largest() { return 0; }
bool syzygy_covers(const Board*, int) { return false; }
bool syzygy_probe_wdl(const Board*, ColourBit, SyzygyWdl*) { return false; }
bool syzygy_rank_root(Game*, bool, SyzygyRootRanks*) { return false; }

#endif
