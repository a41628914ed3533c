// Zero-filled memory for the large direct-mapped tables.
#pragma once

#include <cstddef>

// Fresh pages from the system: zero without a pass over them, and backed by huge pages where
// the system offers them (fewer TLB misses on random probes). The pages are touched here so
// that the faults are paid now rather than inside a search. Null when the system refuses.
void* table_memory_alloc(size_t bytes);
// Returns memory of table_memory_alloc; bytes as allocated. A null pointer is ignored.
void table_memory_free(void* memory, size_t bytes);
