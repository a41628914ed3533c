#include "search/search_clock.h"

#include <chrono>

// Only differences of this clock are used; a monotonic one cannot jump when the system time
// is set, which would stretch or cut a search.
int64_t clock_us() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}
