#include "Server/Windows/QuorixServer/control/control_options.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "Server/Windows/QuorixServer/admin/password_change.h"
#include "Server/Windows/QuorixServer/admin/unsigned_field.h"

namespace quorix::server::control {

namespace {

constexpr std::uint32_t kLargestPort = 65535;

// True when value is a number of at most max; otherwise error names the
// option, what it takes and the value it was given.
bool numberOption(const std::string& name, const std::string& value, std::uint32_t min, std::uint32_t max,
                  std::string& error) {
  std::uint32_t number = 0;
  if (readUnsignedField(value, max, number) && number >= min) return true;
  error = name + " takes a number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" + value +
          "\"";
  return false;
}

// The password fields take at most kPasswordFieldLimit characters, and
// only those count: a longer text is refused rather than silently cut.
bool passwordFits(const std::string& which, const std::string& text, std::string& error) {
  if (text.size() <= kPasswordFieldLimit) return true;
  error = "a password has at most " + std::to_string(kPasswordFieldLimit) + " characters; the " + which +
          " password has " + std::to_string(text.size());
  return false;
}

bool onOff(const std::string& value, bool& out) {
  if (value == "on") out = true;
  else if (value == "off") out = false;
  else return false;
  return true;
}

// Options of the form "--name value"; false when one is unknown or lacks its value.
bool readOptions(const std::vector<std::string>& arguments, std::size_t from, const std::vector<std::string>& known,
                 std::map<std::string, std::string>& out, std::string& error) {
  for (std::size_t i = from; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      error = "unknown option " + name;
      return false;
    }
    if (i + 1 >= arguments.size()) {
      error = name + " needs a value";
      return false;
    }
    out[name] = arguments[i + 1];
  }
  return true;
}

bool parsePreferences(const std::vector<std::string>& arguments, ControlRequest& r, std::string& error) {
  std::map<std::string, std::string> options;
  if (!readOptions(arguments, 1, {"--time-sync", "--max-log-mb"}, options, error)) return false;
  r.command = options.empty() ? ControlCommand::ShowPreferences : ControlCommand::SetPreferences;
  if (const auto found = options.find("--time-sync"); found != options.end()) {
    bool on = false;
    if (!onOff(found->second, on)) {
      error = "--time-sync takes on or off";
      return false;
    }
    r.timeSync = on;
  }
  if (const auto found = options.find("--max-log-mb"); found != options.end()) r.maxLogText = found->second;
  return true;
}

bool parseAlerts(const std::vector<std::string>& arguments, ControlRequest& r, std::string& error) {
  std::map<std::string, std::string> options;
  if (!readOptions(arguments, 1,
                   {"--notes", "--note-recipients", "--mail", "--mail-recipients", "--method", "--smtp-server",
                    "--sender", "--port"},
                   options, error)) {
    return false;
  }
  r.command = options.empty() ? ControlCommand::ShowAlerts : ControlCommand::SetAlerts;
  AlertChanges& a = r.alerts;
  for (const auto& [name, value] : options) {
    bool on = false;
    if (name == "--notes" || name == "--mail") {
      if (!onOff(value, on)) {
        error = name + " takes on or off";
        return false;
      }
      (name == "--notes" ? a.noteOn : a.mailOn) = on;
    } else if (name == "--method") {
      if (value != "mapi" && value != "smtp") {
        error = "--method takes mapi or smtp";
        return false;
      }
      a.smtp = value == "smtp";
    } else if (name == "--note-recipients") {
      a.noteRecipients = value;
    } else if (name == "--mail-recipients") {
      a.mailRecipients = value;
    } else if (name == "--smtp-server") {
      a.smtpServer = value;
    } else if (name == "--sender") {
      a.sender = value;
    } else if (name == "--port") {
      if (!numberOption(name, value, 1, kLargestPort, error)) return false;
      a.port = value;
    }
  }
  return true;
}

}  // namespace

bool needsPasswordLines(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments[0] == "password";
}

bool parseControlArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& passwordLines,
                           ControlRequest& request, std::string& error) {
  if (arguments.empty()) {
    error = "no command";
    return false;
  }
  ControlRequest r;
  const std::string& command = arguments[0];
  const std::map<std::string, ControlCommand> plain = {{"status", ControlCommand::Status},
                                                       {"update-database", ControlCommand::UpdateDatabase},
                                                       {"about", ControlCommand::About},
                                                       {"exit", ControlCommand::Exit}};
  bool ok = true;
  if (const auto found = plain.find(command); found != plain.end()) {
    r.command = found->second;
    if (arguments.size() != 1) {
      error = command + " takes no options";
      ok = false;
    }
  } else if (command == "preferences") {
    ok = parsePreferences(arguments, r, error);
  } else if (command == "alerts") {
    ok = parseAlerts(arguments, r, error);
  } else if (command == "password") {
    r.command = ControlCommand::ChangePassword;
    if (arguments.size() != 1 || passwordLines.size() != 3) {
      error = "password reads the current, the new and the confirmed password from three lines of standard input";
      ok = false;
    } else if (passwordFits("current", passwordLines[0], error) && passwordFits("new", passwordLines[1], error) &&
               passwordFits("confirmed", passwordLines[2], error)) {
      r.current = passwordLines[0];
      r.newPassword = passwordLines[1];
      r.confirmation = passwordLines[2];
    } else {
      ok = false;
    }
  } else if (command == "database-path") {
    r.command = ControlCommand::ChangeDatabasePath;
    if (arguments.size() != 3 || (arguments[2] != "--move" && arguments[2] != "--no-move")) {
      error = "database-path takes a folder and --move or --no-move";
      ok = false;
    } else {
      r.folder = arguments[1];
      r.move = arguments[2] == "--move";
    }
  } else {
    error = "unknown command " + command;
    ok = false;
  }
  if (ok) request = std::move(r);
  return ok;
}

}  // namespace quorix::server::control
