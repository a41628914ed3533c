#include <gtest/gtest.h>

#include <cstring>

#include "platform/table_memory.h"

namespace {

// A new game's tables must start clean even where the last game's stood: memory handed
// back and taken again reads as zero, small tables and huge-page sized ones alike.
TEST(TableMemoryTest, FreshMemoryIsZeroAfterAnEarlierTableWasReturned) {
    for (size_t bytes : {size_t(100), size_t(3 << 20) + 123}) {
        for (int round = 0; round < 2; ++round) {
            auto* memory = static_cast<unsigned char*>(table_memory_alloc(bytes));
            ASSERT_NE(memory, nullptr);
            size_t nonzero = 0;
            for (size_t i = 0; i < bytes; ++i)
                nonzero += memory[i] != 0;
            EXPECT_EQ(nonzero, 0u) << bytes << " bytes, round " << round;
            std::memset(memory, 0xAB, bytes);
            table_memory_free(memory, bytes);
        }
    }
    table_memory_free(nullptr, 100);
}

} // namespace
