// One call's work of the history-of-the-day library: find a history server
// that holds the wanted database, ask it for the items of today's day and
// month, pick one at random and fetch its texts.
//
// Steps, each on a new component instance that ends with the step:
//   1. list the servers (port 6900 and an empty server name, whatever the
//      caller's port); the first five names are kept
//   2. ask each kept server in order for its databases; the first whose list
//      names the wanted database exactly (case-sensitive) is chosen; when the
//      listing failed or none holds it, the fixed server kFallbackServer
//   3. a server name of 300 characters or more ends the call
//   4. query the items with "((date = D) and (month = M))" of the local date
//   5. pick one: a generator seeded with the time in seconds, one draw,
//      modulo the count (two calls in the same second pick the same item)
//   6. fetch its texts (status -406 means success)
//
// Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "Client/history/history_component.h"
#include "Common/time_layouts.h"

namespace quorix::history {

inline constexpr int kServerListPort = 6900;
inline constexpr std::size_t kMaxServerSlots = 5;
inline constexpr std::size_t kServerNameBuffer = 300;
// The server asked when no listed server holds the database.
inline constexpr const char* kFallbackServer = "localhost";
// The fixed name and password given with every database listing.
inline constexpr const char* kDatabaseListName = "Quorix";
inline constexpr const char* kDatabaseListPassword = "tavik";

struct TodayRequest {
  int port = 6900;
  std::string database;
  std::string user;
  std::string password;
};

// Texts in the order the library returns them: the fetch's first text, the
// item's text at 200, its text at 110, the fetch's second text.
struct TodayTexts {
  std::string text1, text2, text3, text4;
};

enum class TodayResult {
  Item,          // all four texts are set
  NoItem,        // no server, a failed or empty query, or a name too long
  FetchFailed,   // the chosen item's texts could not be fetched
};

// now: the current time in seconds (the seed); local: today's local date.
// report receives the reason each time the component cannot be created.
TodayResult GetTodayItem(HistoryComponentFactory& factory, const TodayRequest& request, std::time_t now,
                         const SystemTime& local, TodayTexts& out,
                         const std::function<void(const std::string&)>& report = {});

// The filter text for a local date.
std::string TodayFilter(const SystemTime& local);
// The text of a record field that starts at offset and ends at its first
// NUL or at end, whichever comes first.
std::string RecordText(const std::uint8_t* record, std::size_t offset, std::size_t end);
// True when the 446-byte database records name database exactly.
bool IsDatabaseListed(const std::vector<std::uint8_t>& records, int count, const std::string& database);
// The index one seeded draw picks among count items (count > 0).
std::size_t PickRandomIndex(std::time_t seed, std::size_t count);

}  // namespace quorix::history
