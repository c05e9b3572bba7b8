#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tapestra {

// A program this one started, looked at now and then; it is never waited for and never ended
// by us, and outlives us when we end first.
class RunningProgram {
 public:
  enum class State { Running, Succeeded, Failed };
  virtual ~RunningProgram() = default;
  // Whether it still runs, without waiting. Once it has ended, the same answer every time.
  virtual State poll() = 0;
  // How a failed run ended, in a few words ("status 3", "signal 9").
  virtual std::string howItEnded() const = 0;
};

// Starts args[0] (looked up in PATH when it names no folder) with the other arguments exactly
// as given, never through a shell, in a session of its own, standard input and output on the
// null device. Standard error too, unless keepStandardError: then it shares ours, except where
// ours is a pipe (whoever reads the pipe would wait for our child to end as well). Nothing
// when the program could not be started; why then says why.
std::unique_ptr<RunningProgram> StartProgram(const std::vector<std::string>& args,
                                             bool keepStandardError, std::string* why);

// StartProgram's work on each system, for args that name a program.
std::unique_ptr<RunningProgram> StartNamedProgram(const std::vector<std::string>& args,
                                                  bool keepStandardError, std::string* why);

// The file of the running program itself, for starting it again; empty when the system does
// not say.
std::string OwnExecutable();

// The command line that hands args to a Windows program unchanged, quoted as its C runtime
// splits a command line.
std::string WindowsCommandLine(const std::vector<std::string>& args);

}  // namespace tapestra
