// The command line of qxserverctl, turned into one control request:
//
//   qxserverctl status
//   qxserverctl preferences [--time-sync on|off] [--max-log-mb N]
//   qxserverctl password            (current, new and confirmed password:
//                                    three lines on standard input, asked
//                                    for without echo on a terminal; at
//                                    most 8 characters each, as in the
//                                    tray's dialog)
//   qxserverctl alerts [--notes on|off] [--note-recipients PCS]
//                      [--mail on|off] [--mail-recipients ADDRESSES]
//                      [--method mapi|smtp] [--smtp-server HOST]
//                      [--sender ADDRESS] [--port N]
//   qxserverctl update-database
//   qxserverctl database-path FOLDER --move|--no-move
//   qxserverctl about
//   qxserverctl exit
//
// preferences and alerts without options show the settings in force.
#pragma once

#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/admin/control_protocol.h"

namespace quorix::server::control {

inline constexpr const char* kUsage =
    "usage: qxserverctl status\n"
    "       qxserverctl preferences [--time-sync on|off] [--max-log-mb N]\n"
    "       qxserverctl password   (asks for the current, the new and the confirmed password, 8 characters at most)\n"
    "       qxserverctl alerts [--notes on|off] [--note-recipients PCS] [--mail on|off]\n"
    "                          [--mail-recipients ADDRESSES] [--method mapi|smtp] [--smtp-server HOST]\n"
    "                          [--sender ADDRESS] [--port N]\n"
    "       qxserverctl update-database\n"
    "       qxserverctl database-path FOLDER --move|--no-move\n"
    "       qxserverctl about\n"
    "       qxserverctl exit\n";

// True with the request when the arguments (without the program's name)
// make one; otherwise error says what is wrong. A password request's three
// texts come from passwordLines.
bool parseControlArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& passwordLines,
                           ControlRequest& request, std::string& error);

// Whether the command reads its passwords from standard input.
bool needsPasswordLines(const std::vector<std::string>& arguments);

}  // namespace quorix::server::control
