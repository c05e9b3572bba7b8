#include "platform/system/ChildProcess.h"

namespace tapestra {

std::unique_ptr<RunningProgram> StartProgram(const std::vector<std::string>& args,
                                             bool keepStandardError, std::string* why) {
  if (args.empty() || args.front().empty()) {
    if (why != nullptr) *why = "no program named";
    return nullptr;
  }
  return StartNamedProgram(args, keepStandardError, why);
}

// The C runtime's rules: arguments are separated by blanks; "…" groups; backslashes are taken
// literally unless they come before a double quote, where each pair gives one backslash and an
// odd one quotes the quote.
std::string WindowsCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Before a quote (ours or the closing one) every backslash is doubled.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
  }
  return line;
}

}  // namespace tapestra
