// Which sectors of a table (directory, FAT, DIFAT, mini FAT) changed since
// the table was last stored: a mark per sector, and the list of the marked
// ones, so that a commit visits the changed sectors alone and costs the
// same in a small file and in a large one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorix::compound {

class DirtyMarks {
 public:
  // `count` sectors, none marked.
  void reset(std::size_t count) {
    marks_.assign(count, false);
    marked_.clear();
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
  bool isMarked(std::size_t index) const { return marks_[index]; }
  std::size_t size() const { return marks_.size(); }
  // The marked sectors in increasing order.
  std::vector<std::size_t> markedInOrder() const {
    std::vector<std::size_t> sorted = marked_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  // Nothing marked any more; the count stays.
  void clear() {
    for (const std::size_t index : marked_) marks_[index] = false;
    marked_.clear();
  }

 private:
  std::vector<bool> marks_;
  std::vector<std::size_t> marked_;  // each marked index once
};

}  // namespace quorix::compound
