// Whether the spooler's printers may have changed since the inventory last
// asked, told by the files of the print service (CUPS) and of its client
// library, watched with inotify and drained without blocking whenever the
// inventory asks. Nothing waits on them and no thread of its own runs.
//
// What counts as a change, below the root directory ("/" on a running
// system, a fixture tree in the tests):
//   /etc/cups       printers.conf and classes.conf, which the service writes
//                   again whenever a queue is added, removed, changed,
//                   paused, resumed, enabled or disabled; client.conf and
//                   lpoptions, which decide which server is asked and the
//                   default printer
//   <home>/.cups    the user's own client.conf and lpoptions
//   /run/cups       the service's socket, made when the service starts and
//                   removed when it ends
// and each of these folders made, removed or renamed (watched from the
// folder above it), as when the print service is installed. A lost event
// (the queue overflowed) counts as a change too.
//
// States: unopened -> open (the first question sets the watches; changes
// count from that moment, so whatever is read after it is current) or
// unwatched (inotify cannot be had: every question answers nullopt, and
// the caller asks the spooler every time). A watched folder that goes away
// is watched again, from the folder above it, at the next question.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorix::hardware {

class PrinterChangeWatch {
 public:
  // The files below rootDirectory, and the user's below home (an absolute
  // path on the running system; none when empty).
  PrinterChangeWatch(std::string rootDirectory, std::string home);
  ~PrinterChangeWatch();
  PrinterChangeWatch(const PrinterChangeWatch&) = delete;
  PrinterChangeWatch& operator=(const PrinterChangeWatch&) = delete;

  // A count that moves on at each question that found a change since the
  // question before (0 at the first); nullopt when inotify cannot be had.
  // Any thread.
  std::optional<std::uint64_t> generation();

 private:
  // A folder whose entries of these names are watched.
  struct WatchedFolder {
    std::string path;
    std::vector<std::string> names;
  };
  // Sets a watch on every folder that exists (again); a folder already
  // watched keeps its watch.
  void watchFolders();
  // Takes the queued events; true when one of them is a change.
  bool drainFoundChange();

  std::vector<WatchedFolder> folders_;
  std::mutex mutex_;
  bool opened_ = false;
  int descriptor_ = -1;
  std::map<int, std::vector<std::size_t>> watches_;  // watch descriptor -> indexes in folders_
  bool rewatch_ = false;                // a watch went away: set the watches again
  std::uint64_t generation_ = 0;
};

}  // namespace quorix::hardware
