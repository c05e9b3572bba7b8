#include "platform/system/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace tapestra {

void LowerCurrentThreadPriority() {
#ifdef __linux__
  // The nice value is the thread's own on Linux; it also counts should SCHED_IDLE be refused.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
#else
  setpriority(PRIO_PROCESS, 0, 19);
#endif
}

}  // namespace tapestra
