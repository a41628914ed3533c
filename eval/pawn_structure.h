// Pawn structure: classification and score, cached by pawn key.
#pragma once

#include <cstdint>

#include "board/board.h"

// Aligned to 8 explicitly: 32-bit x86 aligns 64-bit members to 4 only, which would make the
// record 84 bytes there and its cache slots straddle more cache lines.
struct alignas(8) PawnRecord {
    uint64_t key;
    int32_t score; // White's view
    int16_t passed_mg;
    int16_t passed_eg;
    uint8_t open_files;
    uint8_t black_only_files;
    uint8_t white_only_files;
    uint8_t tables_built; // which of the cache's tables beside this record are built (caches.h)
    uint32_t king_files;  // the files as a king's shelter reads them, KING_FILE_BITS per file
    Bitboard doubled;
    Bitboard weak;
    Bitboard connected_passed;
    Bitboard passed;
    Bitboard white_outposts;
    Bitboard black_outposts;
    Bitboard black_weak_stops;
    Bitboard white_weak_stops;
};
static_assert(sizeof(PawnRecord) == 88);

// A file's code in PawnRecord::king_files (file a in the lowest bits): whose pawns stand on
// it, and KING_FILE_BESIDE_OPEN when it has pawns and a neighbouring file has none.
enum KingFileCode : unsigned {
    KING_FILE_BOTH,
    KING_FILE_OPEN,
    KING_FILE_WHITE_ONLY,
    KING_FILE_BLACK_ONLY,
    KING_FILE_BESIDE_OPEN = 4,
};
constexpr int KING_FILE_BITS = 3;

struct PawnCache;

// The record for the board's pawns: probed in the cache, built into its slot on a miss.
// A null cache builds into a process-wide scratch record.
const PawnRecord* pawn_structure(PawnCache* cache, const Board* board);
