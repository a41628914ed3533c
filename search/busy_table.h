// Positions some worker of a multi-threaded search is searching now (a node of some depth,
// from its first move to its end): a helper leaves a move whose position another worker is
// on for the end of its move loop, so that the workers of a search spread over the tree.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int BUSY_ENTRIES = 1 << 15;

struct BusyTable {
    std::atomic<uint64_t> keys[BUSY_ENTRIES];
};

inline std::atomic<uint64_t>& busy_slot(BusyTable* busy, uint64_t key) {
    return busy->keys[key & (BUSY_ENTRIES - 1)];
}
inline bool busy_holds(BusyTable* busy, uint64_t key) {
    return busy_slot(busy, key).load(std::memory_order_relaxed) == key;
}
// True when this worker took the slot (and must give it back).
inline bool busy_enter(BusyTable* busy, uint64_t key) {
    uint64_t empty = 0;
    return busy_slot(busy, key).compare_exchange_strong(empty, key, std::memory_order_relaxed);
}
inline void busy_leave(BusyTable* busy, uint64_t key) {
    busy_slot(busy, key).store(0, std::memory_order_relaxed);
}
inline void busy_clear(BusyTable* busy) {
    for (std::atomic<uint64_t>& key : busy->keys)
        key.store(0, std::memory_order_relaxed);
}
