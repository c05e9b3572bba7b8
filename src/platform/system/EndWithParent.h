#pragma once
// Processes of ours that must not outlive us (swaybg, the gsettings monitor that follows the
// colour scheme): ended by the kernel when we end, also when we are killed and never run our
// own shutdown.

#include <sys/types.h>

namespace tapestra {

// Called in the child between fork and exec: SIGTERM when the parent ends. A parent that ended
// before the request (the child then belongs to init already) is never noticed by the kernel:
// the child ends at once instead.
void EndWithParent(pid_t parent);

}  // namespace tapestra
