#include "search/trans_table.h"

#include <cstdlib>
#include <new>

#include "platform/prefetch.h"
#include "platform/table_memory.h"

namespace {

constexpr uint64_t GENERATION_MASK = uint64_t(0xFF) << 56;

// Every word of the table is a relaxed atomic: plain loads and stores on the hardware,
// but defined behaviour (and a clean ThreadSanitizer run) when workers meet on an entry.
inline uint64_t word_load(const uint64_t& word) {
    return std::atomic_ref<const uint64_t>(word).load(std::memory_order_relaxed);
}
inline void word_store(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

inline uint64_t move_word(Move move) { return uint64_t(move.word0) | uint64_t(move.word1) << 32; }

inline uint64_t data_word(const TransEntry& e) {
    return uint64_t(uint32_t(e.score)) | uint64_t(uint16_t(e.depth)) << 32 |
           uint64_t(e.bound) << 48 | uint64_t(e.generation) << 56;
}

inline uint64_t slot_key(uint64_t check, uint64_t move, uint64_t data) {
    return check ^ move ^ (data & ~GENERATION_MASK);
}

TransEntry entry_of(uint64_t key, uint64_t move, uint64_t data) {
    TransEntry e;
    e.key_low    = uint32_t(key);
    e.key_high   = uint32_t(key >> 32);
    e.move       = Move{uint32_t(move), uint32_t(move >> 32)};
    e.score      = int32_t(uint32_t(data));
    e.depth      = int16_t(uint16_t(data >> 32));
    e.bound      = uint8_t(data >> 48);
    e.generation = uint8_t(data >> 56);
    return e;
}

inline uint64_t entry_key(const TransEntry& e) { return uint64_t(e.key_high) << 32 | e.key_low; }

size_t tt_bytes(uint32_t size) { return (size_t(size) + 3) * sizeof(TableSlot); }

inline uint32_t tt_home(const TransTable* table, uint64_t key) {
    return uint32_t(key) & (table->size - 1);
}

inline uint8_t tt_generation(const TransTable* table) {
    return table->generation.load(std::memory_order_relaxed);
}

// Generation 0 marks a never-used entry; any other generation than the current one is
// left over from an earlier search, which also holds once the counter has wrapped.
inline bool tt_stale(const TransTable* table, const TransEntry& entry) {
    return entry.generation == 0 || entry.generation != tt_generation(table);
}

uint32_t tt_victim(const TransTable* table, uint32_t home, uint64_t key) {
    TransEntry bucket[3];
    for (uint32_t j = 0; j < 3; ++j) {
        bucket[j] = tt_read_slot(table, home + j);
        if (entry_key(bucket[j]) == key) return home + j;
    }
    uint32_t candidate = 0;
    if (bucket[1].depth < bucket[0].depth || tt_stale(table, bucket[1])) candidate = 1;
    if (bucket[2].depth < bucket[candidate].depth || tt_stale(table, bucket[2])) candidate = 2;
    return home + candidate;
}

} // namespace

// Kept to 32 bits as the size field is.
uint32_t tt_size_floor(uint64_t n) {
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    return static_cast<uint32_t>((n >> 1) + 1);
}

TransTable* tt_create(uint32_t size) {
    if (size == 0) return nullptr;
    void* record = std::calloc(1, sizeof(TransTable));
    if (!record) return nullptr;
    auto* table = new (record) TransTable{};
    // A failed allocation leaves no table: every operation then does nothing. Fresh zeroed
    // pages on huge pages where offered: every node probes at random.
    table->entries = static_cast<TableSlot*>(table_memory_alloc(tt_bytes(size)));
    if (!table->entries) {
        std::free(record);
        return nullptr;
    }
    table->size = size;
    return table;
}

void tt_destroy(TransTable* table) {
    if (!table) return;
    table_memory_free(table->entries, tt_bytes(table->size));
    table->~TransTable();
    std::free(table);
}

// A bucket of three entries may straddle two cache lines.
void tt_prefetch(const TransTable* table, uint64_t key) {
    if (!table) return;
    const TableSlot* bucket = table->entries + tt_home(table, key);
    prefetch(bucket);
    prefetch(reinterpret_cast<const char*>(bucket + 3) - 1);
}

TransEntry tt_read_slot(const TransTable* table, uint32_t index) {
    const TableSlot& slot = table->entries[index];
    const uint64_t check = word_load(slot.check), move = word_load(slot.move);
    const uint64_t data = word_load(slot.data);
    return entry_of(slot_key(check, move, data), move, data);
}

void tt_write_slot(TransTable* table, uint32_t index, const TransEntry& entry) {
    TableSlot& slot     = table->entries[index];
    const uint64_t move = move_word(entry.move), data = data_word(entry);
    word_store(slot.check, entry_key(entry) ^ move ^ (data & ~GENERATION_MASK));
    word_store(slot.move, move);
    word_store(slot.data, data);
}

namespace {

// The slot of the bucket that holds `key`, with its move and data words; null when none.
inline TableSlot* bucket_find(const TransTable* table, uint64_t key, uint64_t* move,
                              uint64_t* data) {
    const uint32_t home = tt_home(table, key);
    for (uint32_t j = 0; j < 3; ++j) {
        TableSlot& slot      = table->entries[home + j];
        const uint64_t check = word_load(slot.check);
        *move                = word_load(slot.move);
        *data                = word_load(slot.data);
        if (slot_key(check, *move, *data) == key) return &slot;
    }
    return nullptr;
}

} // namespace

bool tt_probe(TransTable* table, uint64_t key, TransEntry* out) {
    if (!table) return false;
    uint64_t move, data;
    TableSlot* slot = bucket_find(table, key, &move, &data);
    if (!slot) return false;
    // Written only when it changes: other workers keep their cached copy of the line.
    const uint8_t now = tt_generation(table);
    if (uint8_t(data >> 56) != now) {
        data = (data & ~GENERATION_MASK) | uint64_t(now) << 56;
        word_store(slot->data, data);
    }
    *out = entry_of(key, move, data);
    return true;
}

bool tt_peek(const TransTable* table, uint64_t key, TransEntry* out) {
    if (!table) return false;
    uint64_t move, data;
    if (!bucket_find(table, key, &move, &data)) return false;
    *out = entry_of(key, move, data);
    return true;
}

void tt_store(TransTable* table, uint64_t key, int depth, int32_t score, int bound, Move move) {
    if (!table) return;
    TransEntry entry;
    entry.key_low    = uint32_t(key);
    entry.key_high   = uint32_t(key >> 32);
    entry.move       = move;
    entry.score      = score;
    entry.depth      = int16_t(depth);
    entry.bound      = uint8_t(bound);
    entry.generation = tt_generation(table);
    tt_write_slot(table, tt_victim(table, tt_home(table, key), key), entry);
    // A lost count between racing workers only shifts hashfull a little.
    const int64_t stores = table->store_count.load(std::memory_order_relaxed);
    if (stores < table->size) table->store_count.store(stores + 1, std::memory_order_relaxed);
}

void tt_new_search(TransTable* table) {
    if (!table) return;
    table->store_count.store(0, std::memory_order_relaxed);
    table->generation.store(uint8_t(tt_generation(table) + 1), std::memory_order_relaxed);
}

int tt_hashfull(const TransTable* table) {
    if (!table || table->size == 0) return 0;
    const int64_t stores = table->store_count.load(std::memory_order_relaxed);
    uint64_t permille    = uint64_t(stores) * 1000u / table->size;
    return permille > 1000 ? 1000 : int(permille);
}

void tt_clear(TransTable* table) {
    if (!table) return;
    // Word by word, as a worker may still be probing; the spares are left as they are.
    for (uint32_t i = 0; i < table->size; ++i) {
        TableSlot& slot = table->entries[i];
        word_store(slot.check, 0);
        word_store(slot.move, 0);
        word_store(slot.data, 0);
    }
}
