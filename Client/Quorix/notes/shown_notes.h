// What the program says of the notes it shows by itself.
#pragma once

#include <cstddef>
#include <string>

namespace quorix::client {

// The line the tray's tip adds for the received notes that wait in the
// Inbox without a window: "1 note waits in the Inbox", "<N> notes wait in
// the Inbox"; empty when none waits.
std::string waitingNotesTip(std::size_t waiting);
// The tray icon's whole tip: the connection's tip and, on a line of its
// own, waitingNotesTip when notes wait.
std::string trayTipWithWaitingNotes(const std::string& connectionTip, std::size_t waiting);

}  // namespace quorix::client
