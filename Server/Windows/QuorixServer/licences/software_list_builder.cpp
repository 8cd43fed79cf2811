#include "Server/Windows/QuorixServer/licences/software_list_builder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Server/Windows/QuorixServer/licences/text_case.h"

namespace quorix::server {

namespace {

bool titleBefore(const SwNode& a, const SwNode& b) { return compareNoCase(a.name, b.name) < 0; }

}  // namespace

void foldedKey(std::string_view name, std::string& key) {
  key.resize(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    key[i] = static_cast<char>(foldCase(static_cast<unsigned char>(name[i])));
  }
}

SoftwareListBuilder::SoftwareListBuilder(SoftwareList stored) : titles_(std::move(stored)) {
  if (!std::is_sorted(titles_.begin(), titles_.end(), titleBefore)) {
    std::stable_sort(titles_.begin(), titles_.end(), titleBefore);
  }
  storedCount_ = titles_.size();
  index_.reserve(titles_.size());
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    foldedKey(titles_[i].name, key_);
    index_.try_emplace(key_, i);  // the first of two equal stored titles takes the occurrences
  }
}

void SoftwareListBuilder::add(std::string_view name, std::string_view machine) {
  foldedKey(name, key_);
  const auto [place, added] = index_.try_emplace(key_, titles_.size());
  if (added) {
    SwNode node;
    node.name.assign(name);
    titles_.push_back(std::move(node));
  }
  SwNode& title = titles_[place->second];
  ++title.installations;
  title.pcs.append(machine);
  title.pcs.push_back(';');
}

SoftwareList SoftwareListBuilder::finish() {
  // The new titles differ from each other and from every stored one without
  // case, so sorting them and merging the two runs gives the one order.
  const auto firstNew = titles_.begin() + static_cast<std::ptrdiff_t>(storedCount_);
  std::sort(firstNew, titles_.end(), titleBefore);
  std::inplace_merge(titles_.begin(), firstNew, titles_.end(), titleBefore);
  index_.clear();
  storedCount_ = 0;
  return std::exchange(titles_, {});
}

}  // namespace quorix::server
