#pragma once

// The command line's requests: sent by a later start, carried out by the running program.

#include <string>

#include "platform/system/RemoteMessages.h"

namespace tapestra {

class Desktop;
class TFormMain;

// A later start with a command: asks the running program and prints its answer. With none
// running, --status and --quit say so; the other commands start the program (program, as a
// plain start, detached) and ask it once it listens. --quit waits until the program has ended
// and saved. Returns the exit status: 0 done, 1 not done.
int AskRunningProgram(const std::string& lockName, const std::string& program,
                      RemoteRequest request);

// In the running program: carries a request out as the tray's menu would, and answers.
RemoteAnswer CarryOut(TFormMain& main, Desktop& desktop, const RemoteRequest& request);

}  // namespace tapestra
