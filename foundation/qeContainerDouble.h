// Doubly linked list of values or pointers, with its node and iterator.
//
// qeContainerDouble<T> has constant-time operations at both ends and after
// any node it holds; there is no access by index. Its list operations are
// virtual so that derived containers (the quadtree's nodes) can extend them.
// The list owns its nodes; in the pointer form it owns none of the objects the
// nodes point to. Nodes come from blocks the list owns (qeNodeBlocks): a
// removed node's memory is used again by the list, and the blocks go back
// together when the list is emptied or destroyed. A node that cannot be allocated is reported
// (QEMSG_COMMON_MEMORYOVER) and the insertion changes nothing.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/qeContainerReport.h"
#include "foundation/qeInterfaceSync.h"
#include "foundation/qeNodeBlocks.h"

namespace qeLibrary {

template <class T>
class qeNodeDouble {
 public:
  explicit qeNodeDouble(const T& v) : value(v) {}
  qeNodeDouble(const qeNodeDouble&) = delete;
  qeNodeDouble& operator=(const qeNodeDouble&) = delete;
  // Not virtual: nothing derives from a node, and a table pointer would be
  // a third of a pointer list's node.
  ~qeNodeDouble() = default;

  T value;
  qeNodeDouble* prev = nullptr;
  qeNodeDouble* next = nullptr;
};

template <class T>
class qeIteratorDouble {
 public:
  explicit qeIteratorDouble(qeNodeDouble<T>* node = nullptr) : m_pNode(node) {}
  qeIteratorDouble(const qeIteratorDouble&) = default;
  qeIteratorDouble& operator=(const qeIteratorDouble&) = default;
  virtual ~qeIteratorDouble() { m_pNode = nullptr; }

  // Current node; null once the walk has passed the tail.
  qeNodeDouble<T>* GetNode() const { return m_pNode; }

  // Value of the current node, then one step towards the tail. At the end it
  // gives T{} and stays there.
  T GetNext() {
    if (m_pNode == nullptr) return T{};
    T value = m_pNode->value;
    m_pNode = m_pNode->next;
    return value;
  }

 private:
  qeNodeDouble<T>* m_pNode;
};

template <class T>
class qeContainerDouble : public qeInterfaceSync {
 public:
  using Node = qeNodeDouble<T>;

  qeContainerDouble() = default;
  // Nodes are owned and linked both ways: a list is not copied.
  qeContainerDouble(const qeContainerDouble&) = delete;
  qeContainerDouble& operator=(const qeContainerDouble&) = delete;
  ~qeContainerDouble() override { qeContainerDouble::RemoveAll(); }

  int32_t GetCount() const { return m_nCount; }
  Node* GetHead() const { return m_pHead; }
  Node* GetTail() const { return m_pTail; }

  // A new unlinked node holding value, or null (reported).
  Node* INewNode(const T& value);

  virtual Node* AddTail(const T& value);
  virtual Node* AddHead(const T& value);
  // Remove the tail / the head and give its value; an empty list gives T{}.
  virtual T RemoveTail();
  virtual T RemoveHead();
  virtual void RemoveAll();

  // Inserts value right after node, which must belong to this list; a null
  // node inserts nothing. Gives the new node or null.
  Node* InsertAfter(Node* node, const T& value);

  qeIteratorDouble<T> GetIterator() const { return qeIteratorDouble<T>(m_pHead); }

 private:
  // Destroys an unlinked node and keeps its memory for the next one.
  void IFree(Node* node) noexcept {
    node->~Node();
    m_blocks.Give(node);
  }

  int32_t m_nCount = 0;
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  qeNodeBlocks<Node> m_blocks;
};

// ---------------------------------------------------------------------------

template <class T>
typename qeContainerDouble<T>::Node* qeContainerDouble<T>::INewNode(const T& value) {
  void* memory = m_blocks.Take(m_nCount);
  if (memory == nullptr) {
    qeContainerReportMemory();
    return nullptr;
  }
  return new (memory) Node(value);
}

template <class T>
typename qeContainerDouble<T>::Node* qeContainerDouble<T>::AddTail(const T& value) {
  if (m_pTail != nullptr) return InsertAfter(m_pTail, value);
  Node* node = INewNode(value);
  if (node == nullptr) return nullptr;
  m_pHead = m_pTail = node;
  m_nCount = 1;
  return node;
}

template <class T>
typename qeContainerDouble<T>::Node* qeContainerDouble<T>::AddHead(const T& value) {
  Node* node = INewNode(value);
  if (node == nullptr) return nullptr;
  if (m_pHead == nullptr) {
    m_pHead = m_pTail = node;
  } else {
    node->next = m_pHead;
    m_pHead->prev = node;
    m_pHead = node;
  }
  ++m_nCount;
  return node;
}

template <class T>
typename qeContainerDouble<T>::Node* qeContainerDouble<T>::InsertAfter(Node* node, const T& value) {
  if (node == nullptr) return nullptr;
  Node* added = INewNode(value);
  if (added == nullptr) return nullptr;
  added->prev = node;
  added->next = node->next;
  node->next = added;
  if (node == m_pTail)
    m_pTail = added;
  else
    added->next->prev = added;
  ++m_nCount;
  return added;
}

template <class T>
T qeContainerDouble<T>::RemoveTail() {
  if (m_pTail == nullptr) return T{};
  Node* node = m_pTail;
  T value = std::move(node->value);
  m_pTail = node->prev;
  if (node == m_pHead)
    m_pHead = nullptr;
  else
    m_pTail->next = nullptr;
  IFree(node);
  --m_nCount;
  return value;
}

template <class T>
T qeContainerDouble<T>::RemoveHead() {
  if (m_pHead == nullptr) return T{};
  Node* node = m_pHead;
  T value = std::move(node->value);
  m_pHead = node->next;
  if (node == m_pTail)
    m_pTail = nullptr;
  else
    m_pHead->prev = nullptr;
  IFree(node);
  --m_nCount;
  return value;
}

template <class T>
void qeContainerDouble<T>::RemoveAll() {
  // Plain values need no walk: the blocks go back whole.
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (Node* node = m_pHead; node != nullptr;) {
      Node* next = node->next;
      node->~Node();
      node = next;
    }
  }
  m_blocks.FreeAll();
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
}

}  // namespace qeLibrary
