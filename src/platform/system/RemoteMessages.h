#pragma once

// What a later start of the program says to the running one over the single-instance channel,
// and what it hears back. One request per connection: a line of printable ASCII, then the
// holder's answer, then the holder hangs up.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"

namespace tapestra {

enum class RemoteCommand {
  ShowCommands,  // a plain second start: the commands window where no tray shows the menu
  Next,
  Previous,
  Pause,
  Resume,
  Show,  // one picture file now, with the current settings, not added to the library
  Calendar,
  Clock,
  Status,
  Quit,
};

struct RemoteRequest {
  RemoteCommand command = RemoteCommand::ShowCommands;
  std::string file;   // Show: an absolute path, any bytes but NUL
  bool on = false;    // Calendar, Clock
  bool json = false;  // Status
  std::string token;  // ShowCommands: the launcher's activation token, or empty
  friend bool operator==(const RemoteRequest&, const RemoteRequest&) = default;
};

// Long enough for a path of 4096 bytes with every byte escaped.
constexpr std::size_t kMaxRequestLine = 16 * 1024;
// The longest activation token handed on; longer ones are dropped, not cut.
constexpr std::size_t kMaxActivationToken = 255;

// The request as one line, line feed included. Words are separated by one blank; the file's
// bytes below "!", above "~" and "%" itself are written %XX (upper-case hex), so a path with
// blanks, line breaks or any encoding stays one word.
std::string FormatRequestLine(const RemoteRequest& request);
// The request of a line (its line feed already taken off); nothing for anything that
// FormatRequestLine would not have written.
std::optional<RemoteRequest> ParseRequestLine(std::string_view line);

// The running program's answer: done, with what to print on standard output, or not done,
// with the reason.
struct RemoteAnswer {
  bool done = true;
  std::string text;
  friend bool operator==(const RemoteAnswer&, const RemoteAnswer&) = default;
};
// Enough for the status of any number of monitors a desktop has.
constexpr std::size_t kMaxAnswer = 1024 * 1024;
// "ok" or "error", a line feed, then the text as it is.
std::string FormatAnswer(const RemoteAnswer& answer);
std::optional<RemoteAnswer> ParseAnswer(std::string_view bytes);

// What --status prints: each monitor with the picture it shows, in reading order, then the
// automatic change.
struct MonitorStatus {
  std::string name;  // empty when the desktop names no monitor
  std::string picture;
  bool primary = false;
};
struct StatusReport {
  std::vector<MonitorStatus> monitors;
  bool autoChange = false;
  std::optional<TDateTime> nextChange;  // local time; none while no timed change is due
};
// "NAME<TAB>PICTURE" per monitor ("-" for a nameless one), then "auto-change<TAB>on|off" and
// "next-change<TAB>YYYY-MM-DD HH:MM:SS" or "next-change<TAB>none".
std::string StatusText(const StatusReport& report);
// The same as one JSON object on one line: {"monitors":[{"name":…,"picture":…,"primary":…}],
// "autoChange":…,"nextChange":"YYYY-MM-DDTHH:MM:SS" or null}. Bytes that are not UTF-8 come
// out as U+FFFD, so the text is always valid JSON.
std::string StatusJson(const StatusReport& report);

}  // namespace tapestra
