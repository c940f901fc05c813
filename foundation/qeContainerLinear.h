// Singly linked list of values or pointers, with its node and iterator.
//
// qeContainerLinear<T> appends and walks in order and doubles as a stack
// (AddHead / RemoveHead). The list owns its nodes; in the pointer form it owns
// none of the objects the nodes point to. Nodes are visible to callers, who
// may walk them by their `next` links; a node pointer stays valid until that
// node is removed.
//
// A bad index is reported in the log (QEMSG_CONTAINER_INVALIDINDEX_SSD) and
// nothing beyond the last node is followed or unlinked: GetAt then hands out a
// scratch element holding T{}, RemoveAt gives T{} and changes nothing. A node
// that cannot be allocated is reported (QEMSG_COMMON_MEMORYOVER) and the
// insertion changes nothing.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/qeContainerReport.h"
#include "foundation/qeInterfaceSync.h"
#include "foundation/qeNodeChain.h"

namespace qeLibrary {

template <class T>
class qeNodeLinear {
 public:
  explicit qeNodeLinear(const T& v) : value(v) {}
  qeNodeLinear(const qeNodeLinear&) = delete;
  qeNodeLinear& operator=(const qeNodeLinear&) = delete;
  // Not virtual: nothing derives from a node, and a table pointer would be
  // a sixth of a vertex list's memory.
  ~qeNodeLinear() = default;

  T value;
  qeNodeLinear* next = nullptr;
};

template <class T>
class qeIteratorLinear {
 public:
  explicit qeIteratorLinear(qeNodeLinear<T>* node = nullptr) : m_pNode(node) {}
  qeIteratorLinear(const qeIteratorLinear&) = default;
  qeIteratorLinear& operator=(const qeIteratorLinear&) = default;
  virtual ~qeIteratorLinear() { m_pNode = nullptr; }

  // Current node; null once the walk has passed the tail.
  qeNodeLinear<T>* GetNode() const { return m_pNode; }

  // Value of the current node, then one step on. At the end it gives T{}
  // and stays there.
  T GetNext() {
    if (m_pNode == nullptr) return T{};
    T value = m_pNode->value;
    m_pNode = m_pNode->next;
    return value;
  }

  // An iterator on the current node; this one steps on (stays at the end).
  qeIteratorLinear operator++(int) {
    qeIteratorLinear before(*this);
    if (m_pNode != nullptr) m_pNode = m_pNode->next;
    return before;
  }

 private:
  qeNodeLinear<T>* m_pNode;
};

template <class T>
class qeContainerLinear : public qeInterfaceSync {
 public:
  using Node = qeNodeLinear<T>;

  qeContainerLinear() = default;
  qeContainerLinear(const qeContainerLinear& other) : qeInterfaceSync() { *this = other; }
  ~qeContainerLinear() override { RemoveAll(); }

  // Makes this list hold copies of the other's values in the same order.
  qeContainerLinear& operator=(const qeContainerLinear& other);

  int32_t GetCount() const { return m_chain.count; }
  Node* GetHead() const { return m_chain.head; }
  Node* GetTail() const { return m_chain.tail; }

  // A new unlinked node holding value, or null (reported) when it cannot be
  // allocated.
  Node* INewNode(const T& value);

  // Appends value after the tail; gives the new node or null.
  Node* AddTail(const T& value);
  // Appends copies of the other list's values in order; null adds nothing.
  // Appending a list to itself doubles it once.
  void AddTail(const qeContainerLinear* other);
  // Inserts value before the head (stack push); gives the new node or null.
  Node* AddHead(const T& value);
  // Removes the head / the tail and gives its value; an empty list gives T{}.
  T RemoveHead();
  T RemoveTail();

  // Value of node index, counted from 0 at the head; walks from the head.
  T& GetAt(int32_t index);
  // Node index, or null (reported) for a bad index.
  Node* IFindNodeByIndex(int32_t index) const;
  // Removes node index and gives its value; a bad index gives T{} (reported).
  T RemoveAt(int32_t index);
  // Pointer form: removes the first node holding value; the pointee is kept.
  void Remove(T value)
    requires std::is_pointer_v<T>;
  // Index of the first node whose value equals value, or the count.
  int32_t Find(const T& value) const;
  // Deletes every node.
  void RemoveAll();
  // Exchanges the nodes of the two lists; none is copied, made or freed.
  void Swap(qeContainerLinear& other) noexcept { std::swap(m_chain, other.m_chain); }

  qeIteratorLinear<T> GetIterator() const { return qeIteratorLinear<T>(m_chain.head); }

 private:
  static T& ISpare();
  // Gives the node's value and deletes the node.
  static T ITake(Node* node) {
    T value = std::move(node->value);
    delete node;
    return value;
  }

  qeNodeChain<Node> m_chain;
};

// ---------------------------------------------------------------------------

template <class T>
qeContainerLinear<T>& qeContainerLinear<T>::operator=(const qeContainerLinear& other) {
  if (this == &other) return *this;
  RemoveAll();
  for (Node* n = other.m_chain.head; n != nullptr; n = n->next) AddTail(n->value);
  return *this;
}

template <class T>
typename qeContainerLinear<T>::Node* qeContainerLinear<T>::INewNode(const T& value) {
  Node* node = new (std::nothrow) Node(value);
  if (node == nullptr) qeContainerReportMemory();
  return node;
}

template <class T>
typename qeContainerLinear<T>::Node* qeContainerLinear<T>::AddTail(const T& value) {
  Node* node = INewNode(value);
  if (node != nullptr) m_chain.LinkTail(node);
  return node;
}

template <class T>
void qeContainerLinear<T>::AddTail(const qeContainerLinear* other) {
  if (other == nullptr) return;
  // Count first: appending to ourselves must stop at the original tail.
  int32_t remaining = other->m_chain.count;
  for (Node* n = other->m_chain.head; n != nullptr && remaining > 0; n = n->next, --remaining)
    AddTail(n->value);
}

template <class T>
typename qeContainerLinear<T>::Node* qeContainerLinear<T>::AddHead(const T& value) {
  Node* node = INewNode(value);
  if (node != nullptr) m_chain.LinkHead(node);
  return node;
}

template <class T>
T qeContainerLinear<T>::RemoveHead() {
  Node* node = m_chain.UnlinkHead();
  return node == nullptr ? T{} : ITake(node);
}

template <class T>
T qeContainerLinear<T>::RemoveTail() {
  Node* node = m_chain.UnlinkTail();
  return node == nullptr ? T{} : ITake(node);
}

template <class T>
T& qeContainerLinear<T>::ISpare() {
  static thread_local T spare{};
  spare = T{};
  return spare;
}

template <class T>
T& qeContainerLinear<T>::GetAt(int32_t index) {
  if (index < 0 || index >= m_chain.count) {
    qeContainerReportIndex(qeContainerTypeName<T>(), "qeContainerLinear::GetAt", index);
    return ISpare();
  }
  return m_chain.Walk(index)->value;
}

template <class T>
typename qeContainerLinear<T>::Node* qeContainerLinear<T>::IFindNodeByIndex(int32_t index) const {
  if (index < 0 || index >= m_chain.count) {
    qeContainerReportIndex(qeContainerTypeName<T>(), "qeContainerLinear::IFindNodeByIndex", index);
    return nullptr;
  }
  return m_chain.Walk(index);
}

template <class T>
T qeContainerLinear<T>::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_chain.count) {
    qeContainerReportIndex(qeContainerTypeName<T>(), "qeContainerLinear::RemoveAt", index);
    return T{};
  }
  return ITake(m_chain.UnlinkAt(index));
}

template <class T>
void qeContainerLinear<T>::Remove(T value)
  requires std::is_pointer_v<T>
{
  Node* before = nullptr;
  for (Node* node = m_chain.head; node != nullptr; before = node, node = node->next) {
    if (node->value != value) continue;
    if (before == nullptr)
      m_chain.head = node->next;
    else
      before->next = node->next;
    if (node == m_chain.tail) m_chain.tail = before;
    delete node;
    --m_chain.count;
    return;
  }
}

template <class T>
int32_t qeContainerLinear<T>::Find(const T& value) const {
  return m_chain.Find(value);
}

template <class T>
void qeContainerLinear<T>::RemoveAll() {
  Node* node = m_chain.head;
  while (node != nullptr) {
    Node* next = node->next;
    delete node;
    node = next;
  }
  m_chain.Clear();
}

}  // namespace qeLibrary
