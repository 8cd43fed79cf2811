// CQuorixDoc: the document both views share. It stores nothing; it carries
// the name of the PC whose information the views show, which the views set
// and the frame empties when a new PC list has arrived.
#pragma once

#include <string>

namespace quorix::client {

class CQuorixDoc {
 public:
  const std::string& selectedMachine() const { return selectedMachine_; }
  void setSelectedMachine(std::string name) { selectedMachine_ = std::move(name); }

 private:
  std::string selectedMachine_;
};

}  // namespace quorix::client
