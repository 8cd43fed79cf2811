// The order of the library's sorted lists (device classes, each class's
// devices, software). The lists are defined by sorted insertion, one node at
// a time, with the case-insensitive compare:
//   - a new node whose key is less than the first node's becomes the first;
//   - otherwise it goes directly before the first of the following nodes
//     whose key is greater than or equal to its own, or at the end.
// (A node equal to the first therefore goes directly after it.) Nodes with
// equal keys are all kept and stay next to one another.
//
// Walking a linked list for every insertion costs O(n^2) compares, which a
// machine with thousands of packages notices; insertionOrder gives the very
// same order with a binary search per insertion.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quorix::hardware {

// The final list order of keys inserted in the given order, as indices
// into keys.
std::vector<std::size_t> insertionOrder(const std::vector<std::string_view>& keys);

}  // namespace quorix::hardware
