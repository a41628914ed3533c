/*
 * Checks that a hash size in megabytes is clamped and turned into an entry count, which
 * tt_size_floor then rounds down to a power of two.
 */
#include <gtest/gtest.h>

#include "engine/uci.h"
#include "search/trans_table.h"

namespace {

TEST(HashOption, MegabytesToTableEntries) {
    struct Case {
        uint64_t megabytes;
        uint32_t entries, table_size;
    };
    // The entry count can fall as megabytes rise: 10 gives 436906 and 11 gives 262144, but both
    // end as 2^18 table entries.
    const Case cases[] = {
        {48, 1878698, 1048576},
        {1, 43690, 32768},
        {16, 480597, 262144},
        {10, 436906, 262144},
        {11, 262144, 262144},
        {1024, 44520789, 33554432},
        // Out of the advertised range: clamped, never a wrapped product.
        {0, 43690, 32768},
        {4096, 44520789, 33554432},
        {4097, 44520789, 33554432},
        {~0ull, 44520789, 33554432},
    };
    for (const Case& c : cases) {
        uint32_t entries = hash_option_entries(c.megabytes);
        EXPECT_EQ(entries, c.entries) << c.megabytes;
        EXPECT_EQ(tt_size_floor(entries), c.table_size) << c.megabytes;
    }
}

} // namespace
