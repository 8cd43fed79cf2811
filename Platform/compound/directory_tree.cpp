// The red-black tree that orders the elements of one storage. The tree's
// top is the storage's child link; nodes are directory entries, with their
// parents kept beside them in memory. Insert and erase follow the classic
// algorithms with an absent node (kNoEntry) counted as black, and touch
// O(log n) entries, so adding one element to a large storage rewrites only
// a few directory sectors.
#include <algorithm>
#include <cmath>

#include "Platform/compound/directory.h"
#include "Platform/compound/element_name.h"

namespace quorix::compound {

void Directory::setColor(std::uint32_t id, std::uint8_t color) {
  if (id == kNoEntry || entries_[id].color == color) return;
  entries_[id].color = color;
  markDirty(id);
}

void Directory::setLeft(std::uint32_t id, std::uint32_t value) {
  if (entries_[id].left == value) return;
  entries_[id].left = value;
  markDirty(id);
}

void Directory::setRight(std::uint32_t id, std::uint32_t value) {
  if (entries_[id].right == value) return;
  entries_[id].right = value;
  markDirty(id);
}

void Directory::setTop(EntryId storage, std::uint32_t value) {
  if (entries_[storage].child == value) return;
  entries_[storage].child = value;
  markDirty(storage);
}

std::uint32_t Directory::childOf(std::uint32_t id, bool left) const {
  return left ? entries_[id].left : entries_[id].right;
}

void Directory::setChild(std::uint32_t id, bool left, std::uint32_t value) {
  if (left) {
    setLeft(id, value);
  } else {
    setRight(id, value);
  }
}

// toLeft: x's right child takes x's place and x becomes its left child;
// otherwise the mirror image.
void Directory::rotate(EntryId storage, std::uint32_t x, bool toLeft) {
  const std::uint32_t y = childOf(x, !toLeft);
  const std::uint32_t inner = childOf(y, toLeft);
  setChild(x, !toLeft, inner);
  if (inner != kNoEntry) parent_[inner] = x;
  const std::uint32_t up = parent_[x];
  parent_[y] = up;
  if (up == kNoEntry) {
    setTop(storage, y);
  } else {
    setChild(up, entries_[up].left == x, y);
  }
  setChild(y, toLeft, x);
  parent_[x] = y;
}

void Directory::insertIntoTree(EntryId storage, std::uint32_t z) {
  std::uint32_t above = kNoEntry;
  std::uint32_t x = treeTop(storage);
  int order = 0;
  while (x != kNoEntry) {
    above = x;
    order = compareElementNames(entries_[z].name, entries_[x].name);
    x = order < 0 ? entries_[x].left : entries_[x].right;
  }
  parent_[z] = above;
  if (above == kNoEntry) {
    setTop(storage, z);
  } else {
    setChild(above, order < 0, z);
  }
  setLeft(z, kNoEntry);
  setRight(z, kNoEntry);
  entries_[z].color = kRed;
  markDirty(z);

  while (z != treeTop(storage) && colorOf(parent_[z]) == kRed) {
    std::uint32_t p = parent_[z];
    const std::uint32_t g = parent_[p];  // a red node is never the top, so g exists
    const bool parentIsLeft = p == entries_[g].left;
    const std::uint32_t uncle = childOf(g, !parentIsLeft);
    if (colorOf(uncle) == kRed) {
      setColor(p, kBlack);
      setColor(uncle, kBlack);
      setColor(g, kRed);
      z = g;
      continue;
    }
    if (z == childOf(p, !parentIsLeft)) {
      z = p;
      rotate(storage, z, parentIsLeft);
      p = parent_[z];
    }
    setColor(p, kBlack);
    setColor(g, kRed);
    rotate(storage, g, !parentIsLeft);
  }
  setColor(treeTop(storage), kBlack);
}

void Directory::transplant(EntryId storage, std::uint32_t u, std::uint32_t v) {
  const std::uint32_t up = parent_[u];
  if (up == kNoEntry) {
    setTop(storage, v);
  } else {
    setChild(up, entries_[up].left == u, v);
  }
  if (v != kNoEntry) parent_[v] = up;
}

void Directory::eraseFromTree(EntryId storage, std::uint32_t z) {
  std::uint32_t x = kNoEntry;
  std::uint32_t xParent = kNoEntry;
  std::uint8_t removedColor = entries_[z].color;
  if (entries_[z].left == kNoEntry) {
    x = entries_[z].right;
    xParent = parent_[z];
    transplant(storage, z, x);
  } else if (entries_[z].right == kNoEntry) {
    x = entries_[z].left;
    xParent = parent_[z];
    transplant(storage, z, x);
  } else {
    std::uint32_t y = entries_[z].right;
    while (entries_[y].left != kNoEntry) y = entries_[y].left;
    removedColor = entries_[y].color;
    x = entries_[y].right;
    if (parent_[y] == z) {
      xParent = y;
    } else {
      xParent = parent_[y];
      transplant(storage, y, x);
      setRight(y, entries_[z].right);
      parent_[entries_[y].right] = y;
    }
    transplant(storage, z, y);
    setLeft(y, entries_[z].left);
    parent_[entries_[y].left] = y;
    setColor(y, entries_[z].color);
  }
  entries_[z].left = entries_[z].right = kNoEntry;
  parent_[z] = kNoEntry;
  if (removedColor == kBlack) fixAfterErase(storage, x, xParent);
}

void Directory::fixAfterErase(EntryId storage, std::uint32_t x, std::uint32_t parent) {
  while (x != treeTop(storage) && colorOf(x) == kBlack && parent != kNoEntry) {
    const bool isLeft = x == entries_[parent].left;
    std::uint32_t w = childOf(parent, !isLeft);
    if (w == kNoEntry) break;  // cannot happen in a valid tree
    if (colorOf(w) == kRed) {
      setColor(w, kBlack);
      setColor(parent, kRed);
      rotate(storage, parent, isLeft);
      w = childOf(parent, !isLeft);
      if (w == kNoEntry) break;
    }
    if (colorOf(childOf(w, isLeft)) == kBlack && colorOf(childOf(w, !isLeft)) == kBlack) {
      setColor(w, kRed);
      x = parent;
      parent = parent_[x];
      continue;
    }
    if (colorOf(childOf(w, !isLeft)) == kBlack) {
      setColor(childOf(w, isLeft), kBlack);
      setColor(w, kRed);
      rotate(storage, w, !isLeft);
      w = childOf(parent, !isLeft);
    }
    setColor(w, entries_[parent].color);
    setColor(parent, kBlack);
    setColor(childOf(w, !isLeft), kBlack);
    rotate(storage, parent, isLeft);
    x = treeTop(storage);
    parent = kNoEntry;
  }
  setColor(x, kBlack);
}

Result Directory::checkTree(EntryId storage, const std::vector<EntryId>& members, std::vector<PathCount>& paths) {
  const auto before = [this](EntryId a, EntryId b) {
    return compareElementNames(entries_[a].name, entries_[b].name) < 0;
  };
  // In order as the links say, the names must rise strictly; then that order
  // is the name order and no two names are equal. Only a tree that fails
  // this is sorted, to find equal names and to rebuild it.
  std::vector<EntryId> inOrder;
  listChildren(storage, inOrder);
  bool valid = colorOf(treeTop(storage)) == kBlack;
  for (std::size_t i = 1; valid && i < inOrder.size(); ++i) valid = before(inOrder[i - 1], inOrder[i]);
  // Colours: no red node with a red child, and the same number of black
  // nodes on every path. A red-black tree is at most 2 log2(n + 1) deep, so
  // a path that climbs further marks the tree for rebuilding. Members come
  // parents first, so each node's path counts follow from its parent's.
  const auto depthLimit = static_cast<unsigned>(2 * std::log2(static_cast<double>(members.size()) + 1.0) + 2);
  int blackHeight = -1;
  for (std::size_t i = 0; valid && i < members.size(); ++i) {
    const EntryId id = members[i];
    const DirEntry& node = entries_[id];
    if (node.color > kBlack) valid = false;
    if (node.color == kRed && (colorOf(node.left) == kRed || colorOf(node.right) == kRed)) valid = false;
    const std::uint32_t up = parent_[id];
    PathCount& path = paths[id];
    path.nodes = (up == kNoEntry ? 0 : paths[up].nodes) + 1;
    path.blacks = (up == kNoEntry ? 0 : paths[up].blacks) + (node.color == kBlack ? 1 : 0);
    if (!valid || (node.left != kNoEntry && node.right != kNoEntry)) continue;
    if (path.nodes > depthLimit) valid = false;
    if (blackHeight < 0) blackHeight = static_cast<int>(path.blacks);
    if (static_cast<int>(path.blacks) != blackHeight) valid = false;
  }
  if (valid) return Result::ok;
  std::vector<EntryId> sorted = members;
  std::sort(sorted.begin(), sorted.end(), before);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (!before(sorted[i - 1], sorted[i])) return Result::corrupt;  // two equal names
  }
  rebuildTree(storage, sorted);
  return Result::ok;
}

void Directory::rebuildTree(EntryId storage, std::vector<EntryId>& sorted) {
  unsigned height = 0;
  while ((std::size_t{1} << height) - 1 < sorted.size()) ++height;
  // Nodes on the deepest level are red when that level is not full, which
  // keeps the black height equal on every path.
  const bool full = (std::size_t{1} << height) - 1 == sorted.size();
  const unsigned redDepth = (height > 1 && !full) ? height - 1 : ~0u;
  setTop(storage, buildBalanced(sorted, 0, sorted.size(), kNoEntry, 0, redDepth));
}

std::uint32_t Directory::buildBalanced(const std::vector<EntryId>& sorted, std::size_t begin,
                                       std::size_t end, std::uint32_t parent, unsigned depth,
                                       unsigned redDepth) {
  if (begin >= end) return kNoEntry;
  const std::size_t middle = begin + (end - begin) / 2;
  const EntryId id = sorted[middle];
  parent_[id] = parent;
  entries_[id].color = depth == redDepth ? kRed : kBlack;
  entries_[id].left = buildBalanced(sorted, begin, middle, id, depth + 1, redDepth);
  entries_[id].right = buildBalanced(sorted, middle + 1, end, id, depth + 1, redDepth);
  markDirty(id);
  return id;
}

}  // namespace quorix::compound
