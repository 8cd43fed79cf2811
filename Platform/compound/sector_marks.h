// A mark per sector of a table (which directory, FAT, DIFAT or mini FAT
// sectors changed; which sectors are fresh or pinned since the last commit)
// with the list of the marked ones, so that a commit visits and clears the
// marked sectors alone and costs the same in a small file and a large one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorix::compound {

class SectorMarks {
 public:
  // `count` sectors, none marked.
  void reset(std::size_t count) {
    marks_.assign(count, false);
    marked_.clear();
  }
  // Room for `count` sectors; the new ones unmarked.
  void grow(std::size_t count) {
    if (count > marks_.size()) marks_.resize(count, false);
  }
  // One more sector at the end, marked.
  void appendMarked() {
    marks_.push_back(true);
    marked_.push_back(marks_.size() - 1);
  }
  void mark(std::size_t index) {
    if (marks_[index]) return;
    marks_[index] = true;
    marked_.push_back(index);
  }
  void unmark(std::size_t index) { marks_[index] = false; }
  bool isMarked(std::size_t index) const { return marks_[index]; }
  std::size_t size() const { return marks_.size(); }
  // The marked sectors in increasing order.
  std::vector<std::size_t> markedInOrder() const {
    std::vector<std::size_t> sorted;
    for (const std::size_t index : marked_) {
      if (marks_[index]) sorted.push_back(index);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
  }
  // Nothing marked any more; the count stays.
  void clear() {
    for (const std::size_t index : marked_) marks_[index] = false;
    marked_.clear();
  }

 private:
  std::vector<bool> marks_;
  std::vector<std::size_t> marked_;  // every marked index, perhaps also some unmarked since
};

}  // namespace quorix::compound
