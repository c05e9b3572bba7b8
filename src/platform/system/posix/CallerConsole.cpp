#include "platform/system/CallerConsole.h"

namespace tapestra {

// A POSIX program writes to its caller's terminal as it is.
void UseCallersConsole() {}

}  // namespace tapestra
