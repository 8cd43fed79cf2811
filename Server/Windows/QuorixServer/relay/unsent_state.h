// What the server keeps in memory about its undelivered-note store: the
// index of what it holds (and the room set aside for notes arriving), the
// count of notices sent per PC, and the queue of forwarding passes that
// announcements asked for. One per server, in its context.
#pragma once

#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"

namespace quorix::server {

struct UnsentStoreState {
  UnsentIndex index;
  NoticeLimiter notices;
  // Last: its passes use the rest, so it stops first.
  ForwardingQueue forwarding;
};

}  // namespace quorix::server
