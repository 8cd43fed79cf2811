// Helpers of the reminder tests: zones of the tz database chosen by name
// (never the process's or the machine's zone), short ways to write local
// times and the outcomes of an occurrence computation, and the raw streams
// of a closed reminder file (to damage a record as a disk or another
// program might).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/occurrence.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Common/time_layouts.h"
#include "Platform/compound/compound.h"
#include "Platform/time/local_calendar.h"

namespace quorix::reminders::testing {

// A zone of the tz database, loaded once per test program.
inline const platform::CalendarZone& zoneNamed(const std::string& name) {
  static std::map<std::string, std::shared_ptr<const platform::CalendarZone>> zones;
  auto& zone = zones[name];
  if (!zone) zone = platform::namedZone(name);
  if (!zone) throw std::runtime_error("no zone " + name);
  return *zone;
}

// The outcomes of an occurrence computation, short for tables of cases.
inline constexpr auto kUpcoming = OccurrenceResult::Upcoming;
inline constexpr auto kPassed = OccurrenceResult::Passed;
inline constexpr auto kNone = OccurrenceResult::NoOccurrence;

inline const platform::CalendarZone& utcZone() { return zoneNamed("UTC"); }
// Summer time from the last Sunday of March 02:00 to the last Sunday of
// October 03:00.
inline const platform::CalendarZone& berlinZone() { return zoneNamed("Europe/Berlin"); }
// Summer time from the second Sunday of March 02:00 to the first Sunday of
// November 02:00.
inline const platform::CalendarZone& newYorkZone() { return zoneNamed("America/New_York"); }

inline SystemTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(year);
  time.month = static_cast<std::uint16_t>(month);
  time.day = static_cast<std::uint16_t>(day);
  time.hour = static_cast<std::uint16_t>(hour);
  time.minute = static_cast<std::uint16_t>(minute);
  time.second = static_cast<std::uint16_t>(second);
  return time;
}

// "YYYY-MM-DD hh:mm:ss" of a time, for readable expectations.
inline std::string text(const SystemTime& time) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.year}, unsigned{time.month},
                unsigned{time.day}, unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
  return buffer;
}

// Opens the storages named in order under the file's root.
inline bool openStoragePath(compound::Storage& root, const std::vector<std::u16string>& storages,
                            std::vector<compound::Storage>& opened) {
  opened.resize(storages.size());
  compound::Storage* parent = &root;
  for (std::size_t i = 0; i < storages.size(); ++i) {
    if (parent->openStorage(storages[i], compound::Access::readWrite, opened[i]) != compound::Result::ok) {
      return false;
    }
    parent = &opened[i];
  }
  return true;
}

// Replaces (or creates) a stream of a closed file with the given bytes.
inline bool overwriteStream(const std::string& path, const std::vector<std::u16string>& storages,
                            const std::u16string& stream, const std::vector<std::uint8_t>& bytes) {
  compound::Storage root;
  if (compound::openFile(path, compound::Access::readWrite, root) != compound::Result::ok) return false;
  std::vector<compound::Storage> opened;
  if (!openStoragePath(root, storages, opened)) return false;
  compound::Storage& parent = opened.empty() ? root : opened.back();
  compound::Stream out;
  if (parent.createStream(stream, compound::CreateMode::replace, out) != compound::Result::ok) return false;
  std::size_t done = 0;
  if (out.write(bytes.data(), bytes.size(), done) != compound::Result::ok || done != bytes.size()) return false;
  if (out.release() != compound::Result::ok) return false;
  while (!opened.empty()) {
    if (opened.back().release() != compound::Result::ok) return false;
    opened.pop_back();
  }
  return root.commit() == compound::Result::ok;
}

// The bytes of a stream of a closed file; empty when it cannot be read.
inline std::vector<std::uint8_t> readStream(const std::string& path, const std::vector<std::u16string>& storages,
                                            const std::u16string& stream) {
  compound::Storage root;
  if (compound::openFile(path, compound::Access::read, root) != compound::Result::ok) return {};
  compound::Storage* parent = &root;
  std::vector<compound::Storage> opened(storages.size());
  for (std::size_t i = 0; i < storages.size(); ++i) {
    if (parent->openStorage(storages[i], compound::Access::read, opened[i]) != compound::Result::ok) return {};
    parent = &opened[i];
  }
  compound::Stream in;
  if (parent->openStream(stream, compound::Access::read, in) != compound::Result::ok) return {};
  compound::ElementInfo info;
  if (in.stat(info) != compound::Result::ok) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size));
  std::size_t done = 0;
  if (in.read(bytes.data(), bytes.size(), done) != compound::Result::ok) return {};
  bytes.resize(done);
  return bytes;
}

// Adds a reminder of the type (added first when the store has none of that
// name), with what more sets on it.
inline void addReminder(CReminderStore& store, const char* type, const char* name, const SystemTime& start,
                        const std::function<void(ReminderRecord&)>& more = nullptr) {
  ReminderTypeRecord t;
  t.name = type;
  std::string element;
  if (store.FindTypeId(&t, &element) != store_code::kTypeFound) {
    ASSERT_EQ(store.AddType(&t), store_code::kTypeAdded);
  }
  ReminderRecord r;
  r.name = name;
  r.start = start;
  if (more) more(r);
  ASSERT_EQ(store.AddReminder(&t, &r), store_code::kReminderAdded);
}

}  // namespace quorix::reminders::testing
