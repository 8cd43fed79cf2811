#include "Server/Windows/QuorixServer/config/config_file.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/network/socket.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

// Larger files than this are not configuration files.
constexpr std::size_t kMaxConfigFileBytes = 1 << 20;

bool startsWithKey(std::string_view line, std::string_view key, std::string_view& value) {
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') return false;
  value = line.substr(key.size() + 1);
  return true;
}

std::string folderWithSlash(std::string_view value) {
  std::string path = platform::mapWindowsPath(value);
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

void parseNetworkAddress(std::string_view value, ServerSettings& settings) {
  const std::size_t slash = value.find('/');
  std::uint32_t address = 0xFFFFFFFF;  // an unreadable address reads as none, as inet_addr gives it
  platform::parseDotted(value.substr(0, slash), address);
  settings.networkAddress = address;
  const std::string prefix(value.substr(slash + 1));
  settings.networkPrefix = static_cast<std::uint32_t>(std::strtoul(prefix.c_str(), nullptr, 10));
}

// A limit's value: a whole number from 1 to max, digits only; false otherwise.
bool parseLimit(std::string_view value, std::uint64_t max, std::uint64_t& out) {
  if (value.empty() || value.size() > 19) return false;
  std::uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number == 0 || number > max) return false;
  out = number;
  return true;
}

// The limit keys: true when line is one of them (applied, or its value
// noted as ignored).
bool applyLimitLine(std::string_view line, ServerSettings& settings, ConfigParseResult& result) {
  constexpr std::uint64_t kMegabyte = 1'000'000;
  constexpr std::uint64_t kMaxMegabytes = 1'000'000'000;  // a petabyte: any real disk
  struct Limit {
    const char* key;
    std::uint64_t max;
    void (*apply)(ServerSettings&, std::uint64_t);
  };
  static constexpr Limit kLimits[] = {
      {"MaxConnectionsPerAddress", 100'000,
       [](ServerSettings& s, std::uint64_t v) { s.maxConnectionsPerAddress = static_cast<std::uint32_t>(v); }},
      {"UnsentStoreMaxMB", kMaxMegabytes,
       [](ServerSettings& s, std::uint64_t v) { s.unsentStoreMaxBytes = v * kMegabyte; }},
      {"UnsentStoreSenderMaxMB", kMaxMegabytes,
       [](ServerSettings& s, std::uint64_t v) { s.unsentStoreSenderMaxBytes = v * kMegabyte; }},
      {"UnsentStoreMaxNotes", 100'000'000,
       [](ServerSettings& s, std::uint64_t v) { s.unsentStoreMaxNotes = static_cast<std::uint32_t>(v); }},
      {"UnsentStoreSenderMaxNotes", 100'000'000,
       [](ServerSettings& s, std::uint64_t v) { s.unsentStoreSenderMaxNotes = static_cast<std::uint32_t>(v); }},
  };
  for (const Limit& limit : kLimits) {
    const std::string_view key(limit.key);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    const std::string_view value = line.substr(key.size() + 1);
    std::uint64_t number = 0;
    if (parseLimit(value, limit.max, number)) {
      limit.apply(settings, number);
    } else {
      result.invalidLimits.emplace_back(limit.key);
    }
    return true;
  }
  return false;
}

}  // namespace

std::optional<char> controlCharacterIn(std::string_view path) {
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return c;
  }
  return std::nullopt;
}

ConfigParseResult parseConfigText(std::string_view text, ServerSettings& settings) {
  ConfigParseResult result;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (applyLimitLine(line, settings, result)) continue;

    std::string_view value;
    std::string_view key;
    for (std::string_view candidate : {"NetworkAddr", "LogPath", "DatabasePath", "QuorixdatabasePath", "ReportPath"}) {
      if (startsWithKey(line, candidate, value)) {
        key = candidate;
        break;
      }
    }
    if (key.empty()) continue;
    if (key == "NetworkAddr") {
      if (value.find('/') == std::string_view::npos) {
        result.networkAddressInvalid = true;
        return result;
      }
      parseNetworkAddress(value, settings);
      continue;
    }
    if (value.empty()) {
      result.emptyKeys.emplace_back(key);
      continue;
    }
    // A folder's name never holds a control character: such a value (a
    // stray carriage return, a damaged file) names no folder, and written
    // back on a line of its own it would not read the same.
    if (controlCharacterIn(value)) {
      result.invalidPaths.emplace_back(key);
      continue;
    }
    if (key == "LogPath") settings.logPath = folderWithSlash(value);
    if (key == "DatabasePath") settings.databasePath = folderWithSlash(value);
    if (key == "ReportPath") {
      settings.reportPath = folderWithSlash(value);
      result.reportPathGiven = true;
    }
    if (key == "QuorixdatabasePath") settings.quorixdatabasePath = platform::mapWindowsPath(value);
  }
  return result;
}

namespace {

// The three path keys the server writes, with their values as written.
struct PathLine {
  const char* key;
  std::string value;
};

std::vector<PathLine> pathLines(const ServerSettings& settings) {
  std::string logPath = settings.logPath;
  while (logPath.size() > 1 && logPath.back() == '/') logPath.pop_back();
  return {{"LogPath", logPath},
          {"DatabasePath", settings.databasePath},
          {"QuorixdatabasePath", settings.quorixdatabasePath}};
}

}  // namespace

std::string configTemplateText(const ServerSettings& settings) {
  std::string text;
  text += "# The following parameters are added by default.\n";
  text += "# Change them wherever applicable.\n\n";
  for (const PathLine& line : pathLines(settings)) text += std::string(line.key) + "=" + line.value + "\n\n";
  text += "# Auto configuration ends here.\n\n";
  return text;
}

std::string configTextWithPaths(std::string_view text, const ServerSettings& settings) {
  const std::vector<PathLine> paths = pathLines(settings);
  std::vector<bool> seen(paths.size(), false);
  std::string out;
  out.reserve(text.size() + 256);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view whole = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(whole.size());
    std::string_view line = whole;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    bool replaced = false;
    for (std::size_t i = 0; i < paths.size() && !replaced; ++i) {
      std::string_view value;
      if (!line.empty() && line.front() != '#' && startsWithKey(line, paths[i].key, value)) {
        out += std::string(paths[i].key) + "=" + paths[i].value + (crlf ? "\r\n" : "\n");
        seen[i] = true;
        replaced = true;
      }
    }
    if (!replaced) out.append(whole);
  }
  if (std::none_of(seen.begin(), seen.end(), [](bool b) { return b; })) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + configTemplateText(settings);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (seen[i]) continue;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += std::string(paths[i].key) + "=" + paths[i].value + "\n\n";
  }
  return out;
}

int CreateConfigFileIfAbsent(ServerContext& context, int mode) {
  ServerSettings settings = context.settings.current();
  if (settings.configFilePath.empty()) {
    ReportFailure(context, "CreateConfigFileIfAbsent", "Configfile not set", "", kSeverityFatal, 0);
    return 0;
  }
  int examineError = 0;
  const platform::PathKind kind = platform::pathKind(settings.configFilePath, &examineError);
  if (mode == 1 && kind != platform::PathKind::Missing) return 0;
  if (kind == platform::PathKind::Missing && examineError != ENOENT && examineError != 0) {
    ReportFailure(context, "CreateConfigFileIfAbsent", "Error in file stat", settings.configFilePath,
                  kSeverityFatalSetup, examineError);
    return 0;
  }
  context.settings.update([](ServerSettings& s) { s.logPath = platform::joinPath(s.quorixdatabasePath, "log") + "/"; });
  settings = context.settings.current();
  // The rewrite of an existing file changes the three path lines and keeps
  // every other line the administrator wrote; a missing (or unreadable)
  // file gets the template.
  std::string text = configTemplateText(settings);
  if (mode == 0 && kind == platform::PathKind::File) {
    std::vector<std::uint8_t> existing;
    if (platform::readWholeFile(settings.configFilePath, kMaxConfigFileBytes, existing).ok()) {
      text = configTextWithPaths({reinterpret_cast<const char*>(existing.data()), existing.size()}, settings);
    }
  }
  const std::string folder = settings.configFilePath.substr(0, settings.configFilePath.find_last_of('/'));
  platform::FileStatus status = platform::makeFolders(folder);
  if (status.ok()) {
    status = platform::replaceFileAtomically(
        settings.configFilePath, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0644);
  }
  if (!status.ok()) {
    ReportFailure(context, "CreateConfigFileIfAbsent", "Unable to create Configfile", settings.configFilePath,
                  kSeverityFatal, status.error);
  }
  return 0;
}

void ReadOptionsFromConfigFile(ServerContext& context) {
  const std::string path = context.settings.current().configFilePath;
  std::vector<std::uint8_t> bytes;
  platform::FileStatus status = platform::readWholeFile(path, kMaxConfigFileBytes, bytes);
  if (!status.ok()) {
    WriteErrorLog(context, quotedFunction("ReadOptionsFromConfigFile"), "Unable to open Configfile for reading", path,
                  status.error);
    CreateConfigFileIfAbsent(context, 1);
  } else {
    ServerSettings settings = context.settings.current();
    const ConfigParseResult result =
        parseConfigText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, settings);
    if (result.networkAddressInvalid) {
      ReportFailure(context, "ReadOptionsFromConfigFile", "Invalid parameter value for network mask", "",
                    kSeverityFatalSetup, 0);
      return;
    }
    for (const std::string& key : result.emptyKeys) {
      WriteErrorLog(context, quotedFunction("ReadOptionsFromConfigFile"), "Empty parameter value ignored", key, 0);
    }
    if (!result.reportPathGiven) settings.reportPath = platform::joinPath(settings.quorixdatabasePath, "report") + "/";
    for (const std::string& key : result.invalidPaths) {
      WriteErrorLog(context, quotedFunction("ReadOptionsFromConfigFile"), "Invalid parameter value ignored", key, 0);
    }
    for (const std::string& key : result.invalidLimits) {
      WriteErrorLog(context, quotedFunction("ReadOptionsFromConfigFile"), "Invalid parameter value ignored", key, 0);
    }
    context.settings.replace(settings);
  }
  PreferencesRecord preferences;
  SetTimeSyncOption(context, preferences);
  context.settings.update([&](ServerSettings& s) {
    s.timeSyncOption = preferences.timeSyncOption;
    s.maxLogMB = preferences.maxLogMB;
  });
}

}  // namespace quorix::server
