#pragma once

namespace tapestra {

// Puts the calling thread below every ordinary thread of the system: it runs only on time
// nobody else wants (SCHED_IDLE on Linux, nice 19 elsewhere on POSIX, the lowest thread
// priority on Windows). Threads it starts afterwards inherit that on POSIX. A system that
// refuses leaves the thread as it was.
void LowerCurrentThreadPriority();

}  // namespace tapestra
