#include "platform/system/EndWithParent.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tapestra {

void EndWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
}

}  // namespace tapestra
