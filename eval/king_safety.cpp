#include "eval/king_safety.h"

#include <cstring>

#ifdef __SSE4_1__
#include <smmintrin.h>
#endif

#include "board/tables.h"
#include "eval/bit_sets.h"

// clang-format off
const int32_t attacker_weight[32] = {
    0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 2, 3, 3, 3,
    0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3,
};
const int32_t king_danger[40] = {
      0,   2,   3,   6,  12,  18,  25,  37,  50,  75,
    100, 125, 150, 175, 200, 225, 250, 275, 300, 325,
    350, 375, 400, 425, 450, 475, 500, 525, 550, 575,
    600, 600, 600, 600, 600, 600, 600, 600, 600, 600,
};
// White's back rank while the king still wants shelter; Black's eighth rank takes the same.
constexpr int8_t king_back_rank[8] = {-2, 0, 0, -7, -5, -7, 0, -2};
// clang-format on

namespace {

struct KingStart {
    int8_t shelter[2][64]; // before the file terms
    int8_t centre[64];
};

constexpr KingStart king_start = [] {
    KingStart t{};
    for (int sq = 0; sq < 64; sq++) {
        int r                = sq >> 3;
        t.shelter[WHITE][sq] = int8_t(-2 * r * r);
        t.shelter[BLACK][sq] = int8_t(-2 * (7 - r) * (7 - r));
        t.centre[sq]         = int8_t(centre_weight[sq & 7] + centre_weight[sq >> 3]);
    }
    for (int f = 0; f < 8; f++) {
        t.shelter[WHITE][f]      = king_back_rank[f];
        t.shelter[BLACK][56 + f] = king_back_rank[f];
    }
    return t;
}();

void king_shelter_tables(const PawnRecord* record, PieceTableEntry* e) {
    unsigned open   = record->open_files;
    unsigned beside = ((open << 1) | (open >> 1)) & ~open & 0xFF;
    // The file terms for two ranks, so that the tables fill sixteen squares at a time.
    int8_t white[16], black[16];
    for (int f = 0; f < 8; f++) {
        unsigned bit = 1u << f;
        int w = 0, b = 0;
        if (open & bit) w -= 20, b -= 20;
        if (beside & bit) w -= 15, b -= 15;
        if (record->black_only_files & bit) w -= 20, b -= 10;
        if (record->white_only_files & bit) w -= 10, b -= 20;
        white[f] = white[f + 8] = int8_t(w);
        black[f] = black[f + 8] = int8_t(b);
    }
    for (int sq = 0; sq < 64; sq += 16)
        for (int i = 0; i < 16; i++) {
            e->white_table[sq + i] = int8_t(king_start.shelter[WHITE][sq + i] + white[i]);
            e->black_table[sq + i] = int8_t(king_start.shelter[BLACK][sq + i] + black[i]);
        }
}

// Shelter counts while material is on; centralisation takes over as it comes off.
void blend_towards_centre(int8_t table[64], int phase) {
    if (phase == 16) return; // (T x 10) / 10
#ifdef __SSE4_1__
    // Eight squares at a time in 16 bits (the sums stay far inside), dividing as the
    // compiler does: the high half of x * 26215, shifted by two, then one up when negative.
    const __m128i shelter_weight = _mm_set1_epi16(int16_t(phase - 6));
    const __m128i centre_weight  = _mm_set1_epi16(int16_t(16 - phase));
    const __m128i low_bytes      = _mm_set1_epi16(0xFF);
    for (int sq = 0; sq < 64; sq += 8) {
        auto* row = reinterpret_cast<__m128i*>(table + sq);
        __m128i t = _mm_cvtepi8_epi16(_mm_loadl_epi64(row));
        __m128i c = _mm_cvtepi8_epi16(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(king_start.centre + sq)));
        __m128i x =
            _mm_add_epi16(_mm_mullo_epi16(t, shelter_weight), _mm_mullo_epi16(c, centre_weight));
        __m128i q = _mm_srai_epi16(_mm_mulhi_epi16(x, _mm_set1_epi16(26215)), 2);
        q         = _mm_sub_epi16(q, _mm_srai_epi16(x, 15));
        // int8_t() keeps the low byte.
        __m128i bytes = _mm_packus_epi16(_mm_and_si128(q, low_bytes), _mm_setzero_si128());
        _mm_storel_epi64(row, bytes);
    }
#else
    for (int sq = 0; sq < 64; sq++)
        table[sq] = int8_t((table[sq] * (phase - 6) + king_start.centre[sq] * (16 - phase)) / 10);
#endif
}

} // namespace

void king_tables_build(const PawnRecord* record, int phase, PieceTableEntry* entry) {
    if (phase < 7) {
        std::memcpy(entry->white_table, king_start.centre, 64);
        std::memcpy(entry->black_table, king_start.centre, 64);
        return;
    }
    king_shelter_tables(record, entry);
    blend_towards_centre(entry->white_table, phase);
    blend_towards_centre(entry->black_table, phase);
}
