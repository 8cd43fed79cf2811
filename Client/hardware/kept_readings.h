// What the library works out from big files that seldom change (the
// package database, the hardware id lists), kept with the stamp of the file
// it came from so that the next inventory does not read the file again:
// an entry is used while its file keeps the stamp it had and the question
// asked of it (the ids wanted, say) is the same; otherwise the value is
// worked out again and kept instead. A file whose stamp cannot be taken is
// worked out every time and nothing of it is kept.
//
// What the library reads of things that change only with an event it
// watches (devices, processors, the mount table) is kept likewise, with the
// marks it was read under (the counts of those events, and the stamps of
// files it drew on): KeptUntilChange uses it while the marks stay the same
// for the same root, and reads again otherwise. Where nothing is watched
// (no marks) it reads every time and keeps nothing.
//
// Shared by every thread that collects the inventory: one lock around each
// look-up, held while a value is worked out, so that two polls at once read
// a file once. At most kMaxKeptReadings files (or roots) are kept (a
// process reads only a few; the tests' fixture trees are many).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "system_root.h"

namespace quorix::hardware {

inline constexpr std::size_t kMaxKeptReadings = 8;

template <typename Question, typename Value>
class KeptReadings {
 public:
  // The value of the file at absolute (below the root) for the question:
  // kept, or make() when the file changed, the question differs or the file
  // was never asked. make() reads the file itself.
  template <typename Make>
  Value get(const SystemRoot& root, std::string_view absolute, const Question& question, Make&& make) {
    const std::string path = root.path(absolute);
    FileStamp stamp;
    const bool stamped = root.fileStamp(absolute, stamp);
    std::lock_guard lock(mutex_);
    if (stamped) {
      const auto kept = entries_.find(path);
      if (kept != entries_.end() && kept->second.stamp == stamp && kept->second.question == question) {
        return kept->second.value;
      }
    }
    Value value = make();
    if (!stamped) {
      entries_.erase(path);
      return value;
    }
    if (entries_.size() >= kMaxKeptReadings && entries_.count(path) == 0) entries_.clear();
    entries_[path] = Entry{stamp, question, value};
    return value;
  }

 private:
  struct Entry {
    FileStamp stamp;
    Question question;
    Value value;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

template <typename Marks, typename Value>
class KeptUntilChange {
 public:
  // The value for the root: kept while it was read under the same marks,
  // else make() (which reads the root itself) and kept with these marks.
  // marks must be taken before make() runs, so that a change during the
  // reading moves them on and the next look-up reads again.
  template <typename Make>
  std::shared_ptr<const Value> get(const SystemRoot& root, const std::optional<Marks>& marks, Make&& make) {
    std::lock_guard lock(mutex_);
    if (!marks) {
      entries_.erase(root.directory());
      return std::make_shared<const Value>(make());
    }
    const auto kept = entries_.find(root.directory());
    if (kept != entries_.end() && kept->second.marks == *marks) return kept->second.value;
    auto value = std::make_shared<const Value>(make());
    if (entries_.size() >= kMaxKeptReadings && entries_.count(root.directory()) == 0) entries_.clear();
    entries_[root.directory()] = Entry{*marks, value};
    return value;
  }

 private:
  struct Entry {
    Marks marks;
    std::shared_ptr<const Value> value;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace quorix::hardware
