#pragma once

#include <functional>

namespace tapestra {

// Runs onTerminate on the user-interface thread when the process gets SIGTERM or SIGINT
// (logout, kill, Ctrl+C), so they end the program through its normal exit sequence.
// Where the system asks before it ends the session (Windows), onSave saves everything without
// ending anything, as the end may still be cancelled; when the end comes, onTerminate and then
// onSave have run before the system is answered, since it may end the process at once.
// Needs a running Qt event loop; call once.
void InstallTerminationHandler(std::function<void()> onTerminate, std::function<void()> onSave);

}  // namespace tapestra
