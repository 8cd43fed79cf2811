#include "Client/Quorix/companions/companion_event_thread.h"

#include "Client/Quorix/settings/client_log.h"

namespace quorix::client {

bool CompanionEventThread::start(std::string_view name, std::function<void()> onSet) {
  return watch_
      .start(name, std::move(onSet),
             [](int error) {
               // The event cannot be waited on: the companion program can no
               // longer reach the client, which goes on without it.
               LogError("Unable to wait for the companion program's event", error);
             })
      .ok();
}

}  // namespace quorix::client
