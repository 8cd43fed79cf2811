// qxserver.conf: KEY=value lines and "#" comments, in the system directory.
//
// Keys, matched only at the very start of a line, in exactly this case, and
// directly followed by "=": NetworkAddr, LogPath, DatabasePath,
// QuorixdatabasePath, ReportPath. The value is the rest of the line, blanks
// included; a later line for a key overrides an earlier one; other lines are
// ignored. Paths may be written with "\" or "/" and with a drive letter
// ("c:\quorixdb\db" means <data root>/quorixdb/db). An empty value is
// ignored: it would otherwise make a folder of the file-system root.
//
// Five more keys, none of which the server writes, set limits; each value is
// a whole number of at least 1 (anything else is ignored, and the default
// stays): MaxConnectionsPerAddress (requests served at once for one peer
// address, 16), UnsentStoreMaxMB (the undelivered notes with their bodies,
// in units of 1,000,000 bytes, 1000), UnsentStoreSenderMaxMB (those from one
// peer address, 200), UnsentStoreMaxNotes (10000) and
// UnsentStoreSenderMaxNotes (those from one peer address; a fifth of
// UnsentStoreMaxNotes when not set).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

struct ServerContext;

struct ConfigParseResult {
  bool networkAddressInvalid = false;     // a NetworkAddr value without "/"
  std::vector<std::string> emptyKeys;     // keys whose empty value was ignored
  bool reportPathGiven = false;           // a ReportPath line set the report folder
  std::vector<std::string> invalidLimits; // limit keys whose value was ignored
  std::vector<std::string> invalidPaths;  // path keys whose value holds a control character, ignored
};

// The first control character (below 0x20, or 0x7F: a carriage return, a
// line feed, a tab...) in a path; none when it holds none. qxserver.conf
// keeps each path on a line of its own, where such a character does not
// read back as it was written: a path value that holds one is ignored, and
// the server never writes one.
std::optional<char> controlCharacterIn(std::string_view path);

// Applies the lines of text to settings (the preferences are not touched).
ConfigParseResult parseConfigText(std::string_view text, ServerSettings& settings);

// The template written when the file is missing, with settings' paths.
std::string configTemplateText(const ServerSettings& settings);

// text with its LogPath, DatabasePath and QuorixdatabasePath lines set to
// settings' paths and every other line (comments, NetworkAddr, ReportPath,
// anything else) kept as it was. Keys it lacks are added at the end (the
// whole template when it has none of them).
std::string configTextWithPaths(std::string_view text, const ServerSettings& settings);

// Mode 1 (start-up) writes the template only when the file is missing; mode
// 0 (a change of the database path) always writes: the template for a
// missing file, else the file with its three path lines changed
// (configTextWithPaths). Either way LogPath becomes QuorixdatabasePath +
// "/log/" first. Ends the server when the file cannot be written. Returns 0.
int CreateConfigFileIfAbsent(ServerContext& context, int mode);

// Reads the file into the settings, then the preferences file. A NetworkAddr
// value without "/" ends the server. Without a ReportPath line the report
// folder is the "report" folder of QuorixdatabasePath, so it follows the
// server's folder wherever the configuration puts it (the template names
// no report folder).
void ReadOptionsFromConfigFile(ServerContext& context);

}  // namespace quorix::server
