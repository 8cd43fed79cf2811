#include "sorted_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text_fields.h"

namespace quorix::hardware {
namespace {

// The insertion rule applied literally, one node at a time, on a linked list.
std::vector<std::size_t> literalInsertion(const std::vector<std::string_view>& keys) {
  struct Node {
    std::size_t index;
    Node* next;
  };
  std::vector<Node> nodes(keys.size());
  Node* head = nullptr;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Node* node = &nodes[i];
    node->index = i;
    node->next = nullptr;
    if (head == nullptr || compareNoCase(keys[i], keys[head->index]) < 0) {
      node->next = head;
      head = node;
    } else if (compareNoCase(keys[head->index], keys[i]) == 0) {
      node->next = head->next;
      head->next = node;
    } else {
      Node* before = head;
      while (before->next != nullptr && compareNoCase(keys[before->next->index], keys[i]) < 0) {
        before = before->next;
      }
      node->next = before->next;
      before->next = node;
    }
  }
  std::vector<std::size_t> order;
  for (Node* n = head; n != nullptr; n = n->next) order.push_back(n->index);
  return order;
}

TEST(InsertionOrder, EqualToFirstGoesDirectlyAfterIt) {
  // "b" then "B": the second equals the first node and goes right after it;
  // "b2" (a third equal) also goes right after the first, before "B".
  const std::vector<std::string_view> keys = {"b", "B", "c", "b"};
  EXPECT_EQ(insertionOrder(keys), (std::vector<std::size_t>{0, 3, 1, 2}));
}

TEST(InsertionOrder, EqualLaterKeyGoesBeforeItsEquals) {
  const std::vector<std::string_view> keys = {"a", "Net", "net", "NET"};
  EXPECT_EQ(insertionOrder(keys), (std::vector<std::size_t>{0, 3, 2, 1}));
}

TEST(InsertionOrder, SmallerKeyBecomesFirst) {
  const std::vector<std::string_view> keys = {"zsh", "bash", "Apt"};
  EXPECT_EQ(insertionOrder(keys), (std::vector<std::size_t>{2, 1, 0}));
}

TEST(InsertionOrder, EmptyInput) { EXPECT_TRUE(insertionOrder({}).empty()); }

TEST(InsertionOrder, MatchesTheLiteralRuleOnRandomKeys) {
  std::mt19937 random(20240611);
  const std::vector<std::string> alphabet = {"a", "A", "b", "B", "ab", "Ab", "aB", "_", "c", ""};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> texts;
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) {
      texts.push_back(alphabet[random() % alphabet.size()] + alphabet[random() % alphabet.size()]);
    }
    const std::vector<std::string_view> keys(texts.begin(), texts.end());
    ASSERT_EQ(insertionOrder(keys), literalInsertion(keys)) << "round " << round;
  }
}

}  // namespace
}  // namespace quorix::hardware
