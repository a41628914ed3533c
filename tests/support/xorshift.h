// A small fixed-sequence generator for tests that walk many random positions reproducibly.
#pragma once

#include <cstdint>

struct XorShift64 {
    uint64_t state;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};
