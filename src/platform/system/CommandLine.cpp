#include "platform/system/CommandLine.h"

#include <optional>
#include <string_view>
#include <system_error>

#include "platform/system/Utf8Path.h"

namespace tapestra {
namespace {

struct Option {
  std::string_view name;
  RemoteCommand command;
  enum class Value { None, File, OnOff } value;
};

constexpr Option kOptions[] = {
    {"--next", RemoteCommand::Next, Option::Value::None},
    {"--previous", RemoteCommand::Previous, Option::Value::None},
    {"--pause", RemoteCommand::Pause, Option::Value::None},
    {"--resume", RemoteCommand::Resume, Option::Value::None},
    {"--show", RemoteCommand::Show, Option::Value::File},
    {"--calendar", RemoteCommand::Calendar, Option::Value::OnOff},
    {"--clock", RemoteCommand::Clock, Option::Value::OnOff},
    {"--status", RemoteCommand::Status, Option::Value::None},
    {"--quit", RemoteCommand::Quit, Option::Value::None},
};

CommandLine Bad(std::string error) {
  CommandLine line;
  line.kind = CommandLine::Kind::Bad;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return {CommandLine::Kind::Help, {}, {}};
  }
  for (const std::string& arg : args) {
    if (arg == "--version") return {CommandLine::Kind::Version, {}, {}};
  }

  std::optional<RemoteRequest> request;
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-session" || arg.starts_with("-session=")) {
      if (arg == "-session" && ++i == args.size()) return Bad("-session needs an ID");
      continue;
    }
    if (arg == "--json") {
      json = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const Option* option = nullptr;
    for (const Option& o : kOptions) {
      if (o.name == name) option = &o;
    }
    if (option == nullptr) {
      return Bad(arg.starts_with("-") ? "unknown option " + arg : "unexpected argument " + arg);
    }
    if (request) return Bad("one command at a time: " + arg);
    request.emplace();
    request->command = option->command;
    if (option->value == Option::Value::None) {
      if (equals != std::string::npos) return Bad(std::string(name) + " takes no value");
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Bad(std::string(name) +
                 (option->value == Option::Value::File ? " needs a FILE" : " needs on or off"));
    }
    if (option->value == Option::Value::File) {
      if (value.empty() || value.find('\0') != std::string::npos)
        return Bad(std::string(name) + " needs a FILE");
      request->file = value;
    } else if (value == "on" || value == "off") {
      request->on = value == "on";
    } else {
      return Bad(std::string(name) + " takes on or off, not " + value);
    }
  }
  if (json) {
    if (!request || request->command != RemoteCommand::Status)
      return Bad("--json goes with --status");
    request->json = true;
  }
  if (!request) return {};
  return {CommandLine::Kind::Request, *request, {}};
}

std::string UsageText() {
  return "Usage: tapestra [COMMAND]\n"
         "Tapestra changes the desktop wallpaper from the tray. Without a command it starts\n"
         "(or, when it runs already, shows its commands where no tray shows its menu). A\n"
         "command goes to the running Tapestra, which is started first when it is not running\n"
         "(except for --status and --quit), and the command waits until it is done.\n"
         "\n"
         "  --next              show the next picture of the rotation\n"
         "  --previous          show the previous picture\n"
         "  --pause             switch the automatic change off\n"
         "  --resume            switch the automatic change on (and change at once, as the\n"
         "                      menu's オートチェンジ On/Off does)\n"
         "  --show FILE         show FILE now with the current settings, without adding it to\n"
         "                      the library (the automatic change goes off, as with 壁紙読込)\n"
         "  --calendar on|off   show or hide the desktop calendar\n"
         "  --clock on|off      show or hide the desktop clock\n"
         "  --status [--json]   each monitor's name and picture, whether the automatic change\n"
         "                      runs and when the next change is due; --json: one JSON object\n"
         "  --quit              save and end Tapestra\n"
         "  --help              this text\n"
         "  --version           the version\n"
         "\n"
         "Exit status: 0 done; 1 not done (Tapestra not running for --status and --quit, or\n"
         "it could not do the command); 2 a bad command line.\n";
}

std::string AbsoluteFile(const std::string& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(file), error);
  return error ? file : PathUtf8(absolute);
}

}  // namespace tapestra
