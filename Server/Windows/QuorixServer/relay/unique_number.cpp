#include "Server/Windows/QuorixServer/relay/unique_number.h"

#include <ctime>

#include "Platform/time/local_calendar.h"
#include "Platform/processes/process.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

UniqueNumbers::UniqueNumbers() : state_(platform::unpredictableNumber()) {}

int UniqueNumbers::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7FFF);
}

std::uint32_t MakeUniqueNumber(ServerContext& context) {
  const std::time_t now = context.clock->now();
  std::tm local{};
  (void)platform::toLocalCalendar(now, local);
  const std::uint32_t date = static_cast<std::uint32_t>((local.tm_year + 1900) * 10000 + local.tm_mon * 100 +
                                                        local.tm_mday);
  const int r1 = context.uniqueNumbers.next();
  const int r2 = context.uniqueNumbers.next();
  const int r3 = context.uniqueNumbers.next();
  return date + static_cast<std::uint32_t>(local.tm_hour * r1 + local.tm_min * r2 + local.tm_sec * r3);
}

}  // namespace quorix::server
