#include "platform/system/RemoteMessages.h"

#include <array>
#include <cstdio>
#include <utility>

namespace tapestra {
namespace {

// The request words, each with the command it names.
constexpr std::array<std::pair<RemoteCommand, std::string_view>, 10> kWords = {{
    {RemoteCommand::ShowCommands, "show-commands"},
    {RemoteCommand::Next, "next"},
    {RemoteCommand::Previous, "previous"},
    {RemoteCommand::Pause, "pause"},
    {RemoteCommand::Resume, "resume"},
    {RemoteCommand::Show, "show"},
    {RemoteCommand::Calendar, "calendar"},
    {RemoteCommand::Clock, "clock"},
    {RemoteCommand::Status, "status"},
    {RemoteCommand::Quit, "quit"},
}};

std::string_view WordOf(RemoteCommand command) {
  for (const auto& [c, word] : kWords) {
    if (c == command) return word;
  }
  return {};
}

bool IsToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxActivationToken) return false;
  for (const char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool MustEscape(unsigned char c) {
  return c <= ' ' || c > '~' || c == '%';
}

constexpr char kHex[] = "0123456789ABCDEF";

std::string Escape(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (MustEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

int UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the one spelling Escape writes: upper-case digits, and nothing escaped that need not be.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      if (MustEscape(c)) return std::nullopt;
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = UpperHexDigit(text[i + 1]);
    const int low = UpperHexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    if (!MustEscape(byte) || byte == 0) return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

std::optional<bool> OnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

std::string Stamp(TDateTime value, char between) {
  const DateTimeParts p = DecodeDateTime(value);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", p.year, p.month, p.day,
                between, p.hour, p.minute, p.second);
  return text;
}

// The length of the UTF-8 sequence starting at bytes[i], or 0 when it is none (overlong forms,
// surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return length;
}

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = Utf8Length(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

}  // namespace

std::string FormatRequestLine(const RemoteRequest& request) {
  std::string line(WordOf(request.command));
  switch (request.command) {
    case RemoteCommand::ShowCommands:
      if (IsToken(request.token)) line += " " + request.token;
      break;
    case RemoteCommand::Show:
      line += " " + Escape(request.file);
      break;
    case RemoteCommand::Calendar:
    case RemoteCommand::Clock:
      line += request.on ? " on" : " off";
      break;
    case RemoteCommand::Status:
      if (request.json) line += " json";
      break;
    default:
      break;
  }
  return line + "\n";
}

std::optional<RemoteRequest> ParseRequestLine(std::string_view line) {
  if (line.size() > kMaxRequestLine) return std::nullopt;
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  const bool hasArgument = blank != std::string_view::npos;
  const std::string_view argument = hasArgument ? line.substr(blank + 1) : std::string_view{};
  if (hasArgument && argument.find(' ') != std::string_view::npos) return std::nullopt;

  RemoteRequest request;
  bool known = false;
  for (const auto& [command, name] : kWords) {
    if (name == word) {
      request.command = command;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  switch (request.command) {
    case RemoteCommand::ShowCommands:
      if (!hasArgument) return request;
      if (!IsToken(argument)) return std::nullopt;
      request.token = argument;
      return request;
    case RemoteCommand::Show: {
      if (!hasArgument) return std::nullopt;
      std::optional<std::string> file = Unescape(argument);
      if (!file || file->empty()) return std::nullopt;
      request.file = std::move(*file);
      return request;
    }
    case RemoteCommand::Calendar:
    case RemoteCommand::Clock: {
      const std::optional<bool> on = hasArgument ? OnOff(argument) : std::nullopt;
      if (!on) return std::nullopt;
      request.on = *on;
      return request;
    }
    case RemoteCommand::Status:
      if (hasArgument && argument != "json") return std::nullopt;
      request.json = hasArgument;
      return request;
    default:
      if (hasArgument) return std::nullopt;
      return request;
  }
}

std::string FormatAnswer(const RemoteAnswer& answer) {
  return (answer.done ? "ok\n" : "error\n") + answer.text;
}

std::optional<RemoteAnswer> ParseAnswer(std::string_view bytes) {
  if (bytes.size() > kMaxAnswer) return std::nullopt;
  for (const bool done : {true, false}) {
    const std::string_view head = done ? "ok\n" : "error\n";
    if (bytes.substr(0, head.size()) == head) {
      return RemoteAnswer{done, std::string(bytes.substr(head.size()))};
    }
  }
  return std::nullopt;
}

std::string StatusText(const StatusReport& report) {
  std::string text;
  for (const MonitorStatus& m : report.monitors) {
    text += (m.name.empty() ? "-" : m.name) + "\t" + m.picture + "\n";
  }
  text += std::string("auto-change\t") + (report.autoChange ? "on" : "off") + "\n";
  text += "next-change\t" + (report.nextChange ? Stamp(*report.nextChange, ' ') : "none") + "\n";
  return text;
}

std::string StatusJson(const StatusReport& report) {
  std::string json = "{\"monitors\":[";
  for (std::size_t i = 0; i < report.monitors.size(); ++i) {
    const MonitorStatus& m = report.monitors[i];
    if (i > 0) json += ",";
    json += "{\"name\":" + JsonString(m.name) + ",\"picture\":" + JsonString(m.picture) +
            ",\"primary\":" + (m.primary ? "true" : "false") + "}";
  }
  json += std::string("],\"autoChange\":") + (report.autoChange ? "true" : "false");
  json += ",\"nextChange\":" +
          (report.nextChange ? "\"" + Stamp(*report.nextChange, 'T') + "\"" : "null");
  return json + "}\n";
}

}  // namespace tapestra
