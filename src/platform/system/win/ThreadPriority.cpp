#include "platform/system/ThreadPriority.h"

#include <windows.h>

namespace tapestra {

void LowerCurrentThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace tapestra
