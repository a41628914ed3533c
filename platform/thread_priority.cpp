#include "platform/thread_priority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// A nice value weighs a thread about 1.25 times less per step: at 10 the main worker weighs
// as much as nine threads so lowered. Raising one's own nice value needs no privilege.
constexpr int LOWERED_NICE = 10;

} // namespace

void thread_lower_priority() {
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // On Linux a nice value belongs to the thread named by its id.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), LOWERED_NICE);
#else
    (void)LOWERED_NICE; // elsewhere the value is the process's: the main worker's too
#endif
}
