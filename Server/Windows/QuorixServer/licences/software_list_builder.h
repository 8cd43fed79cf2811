// The software list of one refresh, built from the stored titles and every
// occurrence the machine record files report, in time proportional to the
// occurrences (and a sort of the titles once at the end), however many PCs
// and titles there are.
//
// The result is the list that inserting each occurrence into the sorted
// list in turn gives: ascending order of name compared without case; an
// occurrence whose name equals a title's without case adds to that title
// (installations + 1, the machine and ";" appended to its PCs); any other
// starts a title with installations 1 and the spelling first met. A
// stored title keeps its spelling, flag, licences and alert limit.
//
// Invariants: every title sits in titles_ exactly once; index_ maps the
// folded name of each title to its place (the first stored title of that
// folded name when the stored table holds two); the stored titles come
// first, in order, and are never moved before finish().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {

class SoftwareListBuilder {
 public:
  // Starts from the stored titles in their file order. A table written by
  // this server is in order already; one that is not (edited by hand) is put
  // in order first, stably, so that every title has its one place.
  explicit SoftwareListBuilder(SoftwareList stored);

  // Adds one occurrence of name on machine.
  void add(std::string_view name, std::string_view machine);

  std::size_t titleCount() const { return titles_.size(); }

  // The finished list, in order. The builder is empty afterwards.
  SoftwareList finish();

 private:
  SoftwareList titles_;
  std::size_t storedCount_ = 0;
  std::unordered_map<std::string, std::size_t> index_;
  std::string key_;  // the folded name of the occurrence being added
};

// The name with its ASCII capitals made small: equal keys are names equal
// without case, and keys compare as the names do without case.
void foldedKey(std::string_view name, std::string& key);

}  // namespace quorix::server
