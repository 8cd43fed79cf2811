#include "Client/Quorix/inventory/pc_list_follower.h"

#include <utility>

namespace quorix::client {

void PcListFollower::follow() {
  following_ = true;
  announcementFetch_ = false;
  lastAnnounced_.reset();
}

void PcListFollower::stop() {
  following_ = false;
  announcementFetch_ = false;
  lastAnnounced_.reset();
}

void PcListFollower::fetched(bool success, const CNetworkPcList& list) {
  if (!std::exchange(announcementFetch_, false) || !following_) return;
  if (!success) {
    // A failed fetch proves nothing: the next announcement is compared with
    // nothing but itself.
    lastAnnounced_.reset();
    return;
  }
  std::vector<Entry> entries;
  for (const PcListNode* node = list.GetHead(); node != nullptr; node = node->next) {
    entries.push_back({node->name, node->osText, node->state});
  }
  if (lastAnnounced_ && *lastAnnounced_ == entries) return stop();
  lastAnnounced_ = std::move(entries);
}

}  // namespace quorix::client
