#pragma once

// Runs one of the command-line tools as a process: its standard output and exit status.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tapestra::test {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not exit normally
  std::string out;
};

inline std::string ShellQuote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// `prefix` goes before the tool in the shell command (a "cd …&&" or an "env -u …").
inline ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args,
                       const std::string& prefix = "") {
  std::string cmd = prefix + ShellQuote(tool);
  for (const std::string& a : args) cmd += " " + ShellQuote(a);
  cmd += " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tapestra::test
