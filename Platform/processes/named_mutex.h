// Named mutexes that only guard one program's own threads: in-process
// recursive mutexes found by name. A name is created on first use and lives
// as long as the process, so every thread that asks for the same name gets
// the same mutex; the thread that holds it may take it again.
#pragma once

#include <mutex>
#include <string_view>

namespace quorix::platform {

std::recursive_mutex& namedMutex(std::string_view name);

}  // namespace quorix::platform
