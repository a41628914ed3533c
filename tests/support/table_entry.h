// The table's entry for a key, if any: probes copy entries out, and tests read them so.
#pragma once

#include <optional>

#include "search/trans_table.h"

inline std::optional<TransEntry> table_entry(TransTable* table, uint64_t key) {
    TransEntry e;
    if (tt_probe(table, key, &e)) return e;
    return std::nullopt;
}

inline const TransEntry* entry_or_null(const std::optional<TransEntry>& e) {
    return e ? &*e : nullptr;
}
