// What the server keeps in memory about its undelivered-note store: the
// index of what it holds (and the room set aside for notes arriving), the
// changes of the notes being relayed waiting to be written, the
// count of notices sent per PC, and the queue of forwarding passes that
// announcements asked for. One per server, in its context.
#pragma once

#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"

namespace quorix::server {

struct UnsentStoreState {
  UnsentIndex index;
  // The changes of notes being relayed, written together.
  KeptChanges changes;
  NoticeLimiter notices;
  // Last: its passes use the rest, so it stops first.
  ForwardingQueue forwarding;
};

}  // namespace quorix::server
