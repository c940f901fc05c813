// The links of a singly linked list: head, tail and count, and the edits
// that link and unlink nodes. The list that holds a chain makes and frees
// its nodes (one allocation each, or from blocks it owns); the chain only
// relinks them, so every list of this kind shares one copy of that logic.
#pragma once

#include <cstdint>

namespace qeLibrary {

template <class Node>
struct qeNodeChain {
  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;

  void LinkTail(Node* node) {
    node->next = nullptr;
    if (tail == nullptr)
      head = tail = node;
    else
      tail = tail->next = node;
    ++count;
  }

  void LinkHead(Node* node) {
    node->next = head;
    head = node;
    if (tail == nullptr) tail = node;
    ++count;
  }

  // Node `index`, for an index already known to be valid.
  Node* Walk(int32_t index) const {
    Node* node = head;
    for (int32_t i = 0; i < index; ++i) node = node->next;
    return node;
  }

  // The unlinked node, or null when the chain is empty.
  Node* UnlinkHead() { return head == nullptr ? nullptr : UnlinkAt(0); }
  Node* UnlinkTail() { return tail == nullptr ? nullptr : UnlinkAt(count - 1); }

  // Unlinks node `index`, an index already known to be valid.
  Node* UnlinkAt(int32_t index) {
    Node* node;
    if (index == 0) {
      node = head;
      head = node->next;
      if (node == tail) tail = nullptr;
    } else {
      Node* before = Walk(index - 1);
      node = before->next;
      before->next = node->next;
      if (node == tail) tail = before;
    }
    --count;
    return node;
  }

  // Index of the first node whose value equals value, or the count.
  template <class T>
  int32_t Find(const T& value) const {
    int32_t index = 0;
    for (Node* node = head; node != nullptr; node = node->next, ++index)
      if (node->value == value) return index;
    return index;
  }

  void Clear() {
    head = tail = nullptr;
    count = 0;
  }
};

}  // namespace qeLibrary
