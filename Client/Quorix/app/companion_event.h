// The named event through which the companion program brings the client's
// network view forward. The client creates it at start and removes it at
// exit; a client that was killed leaves the name for removeNamedEvent.
#pragma once

namespace quorix::client {

inline constexpr const char* kCompanionEventName = "VantorelEvent";

}  // namespace quorix::client
