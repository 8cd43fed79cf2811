// The library's own heap: every string and node handed to a caller comes
// from here and goes back through releaseText / releaseNode, so the Free
// functions and the Get functions agree on one allocator.
//
// Tests make the Nth allocation from now fail (failAllocationsAfter) to run
// every Get function's out-of-memory path.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorix::hardware {

// Zero-filled block of size bytes; null when the allocation fails.
void* allocateZeroed(std::size_t size);

// A NUL-terminated copy of text in a block of at least minimumSize bytes
// (text.size() + 1 when that is larger); null when the allocation fails.
char* allocateText(std::string_view text, std::size_t minimumSize = 0);

void releaseBlock(void* block);

// The records are byte-packed, so their fields may sit at any address: a
// field is only ever read and assigned by name, never bound to a reference
// or pointed to. Releasing a field's block is therefore written
//   details->name = released(details->name);
// Releases the block (null is fine) and returns null.
template <typename T>
T* released(T* block) {
  releaseBlock(block);
  return nullptr;
}

// Appends node to the list from first to last (both null while it is
// empty), through the last node's next field.
template <typename Node>
void linkAtEnd(Node*& first, Node*& last, Node* node) {
  if (last == nullptr) {
    first = node;
  } else {
    last->next = node;
  }
  last = node;
}

// Releases every node of a singly linked list: releaseFields(node) first
// releases what the node points to, then the node itself goes.
template <typename Node, typename ReleaseFields>
void releaseChain(Node* node, ReleaseFields releaseFields) {
  while (node != nullptr) {
    Node* next = node->next;
    releaseFields(*node);
    releaseBlock(node);
    node = next;
  }
}

// Fault injection for tests: the next `count` allocations succeed and every
// one after them fails, until resetAllocationFailures. Not thread-safe;
// tests that use it run one at a time.
void failAllocationsAfter(long count);
void resetAllocationFailures();

}  // namespace quorix::hardware
