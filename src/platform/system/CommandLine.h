#pragma once

#include <string>
#include <vector>

#include "platform/system/RemoteMessages.h"

namespace tapestra {

// The program's arguments: none starts it (or, when it runs already, asks it to show its
// commands); one command asks the running program.
struct CommandLine {
  enum class Kind {
    Start,
    Request,  // request is what to ask the running program
    Help,
    Version,
    Bad,  // error says what is wrong
  };
  Kind kind = Kind::Start;
  RemoteRequest request;
  std::string error;
};

// args without the program's own name. "--show FILE" keeps FILE as given (see AbsoluteFile).
// A session manager's "-session ID" (Qt's session restore) is a plain start.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text, with the exit statuses.
std::string UsageText();

// FILE against the current folder, as the running program, which has a folder of its own,
// must be told it.
std::string AbsoluteFile(const std::string& file);

}  // namespace tapestra
