// Following the server's PC list after the server was found again. A server
// that has just started is still finding the network and hearing from its
// clients: the list it gives at once may lack PCs, or show running clients
// as not running. So once the server is found again, its list is fetched at
// each of its announcements (SERVERUP, every 20 seconds) until two
// announcements in a row bring the same list; a list fetched for another
// reason (the reconnection itself, a Refresh) is not compared.
//
// States: idle -> following (follow) -> idle (a list that repeats the one
// of the announcement before, or stop). Plain C++, used on the UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/network_pc_list.h"

namespace quorix::client {

class PcListFollower {
 public:
  // The server was found again (its list is being fetched now).
  void follow();
  // The server was lost, or the list is no longer shown.
  void stop();
  bool following() const { return following_; }

  // The server announced itself and its list is being fetched for that.
  void announcementFetchStarted() { announcementFetch_ = true; }
  // A fetch that an announcement started is running: nobody asked for it,
  // so a failure of it is not shown in a box.
  bool announcementFetchRunning() const { return announcementFetch_; }
  // A fetch ended with list (success: it came whole). Ends the following
  // when the fetch was an announcement's and brought what the one before
  // brought.
  void fetched(bool success, const CNetworkPcList& list);

 private:
  struct Entry {
    std::string name;
    std::string osText;
    std::uint16_t state = 0;
    bool operator==(const Entry&) const = default;
  };

  bool following_ = false;
  bool announcementFetch_ = false;
  std::optional<std::vector<Entry>> lastAnnounced_;
};

}  // namespace quorix::client
