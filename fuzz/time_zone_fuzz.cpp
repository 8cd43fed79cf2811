// The time broadcast's two datagrams as the client takes them
// (Client/Quorix/link/time_sync.h): the first part of the input is the
// date and time, the second the time-zone block. A zone the client would
// set turns into a POSIX rule and a zone file without overflow, and a zone
// it refuses is never handed to the setter.
#include "Client/Quorix/link/time_sync.h"
#include "Platform/time/time_zone_install.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix;

class CheckingSetter : public client::TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation& zone) override {
    QX_FUZZ_CHECK(zoneBiasesInRange(zone));
    const std::string rule = platform::posixTzRule(zone);
    QX_FUZZ_CHECK(!rule.empty() && rule.size() < 256);
    QX_FUZZ_CHECK(!platform::tzifFileForRule(zone).empty());
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzParts parts(data, size);
  platform::FakeClock clock(1'796'000'000, 3600, TimeZoneInformation{});
  clock.allowSetting(true);
  (void)client::applyServerTime(parts.bytes(0), true, clock);
  CheckingSetter setter;
  (void)client::applyServerZone(parts.bytes(1), true, clock, &setter);
  // Whatever the block holds, its rule is made without overflow.
  if (parts.bytes(1).size() == kTimeZoneInformationBytes) {
    ByteReader in(parts.bytes(1));
    TimeZoneInformation zone;
    if (readTimeZoneInformation(in, zone) == DecodeError::None) (void)platform::posixTzRule(zone);
  }
  return 0;
}
