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

// Releases the block and nulls the pointer; a null pointer is left alone.
template <typename T>
void releaseAndNull(T*& pointer) {
  releaseBlock(pointer);
  pointer = nullptr;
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
