// Ordered map on a red-black tree, with its node and iterator.
//
// qeContainerMap<K, V> keeps one entry per key in ascending key order.
// Search, insertion and removal take time proportional to the tree height;
// the first and last entries are kept so that both iterators start in
// constant time. Nodes are relinked, never copied into one another, so node
// pointers and iterators on other entries stay valid across insertions and
// removals.
//
// Key order comes from qeMapKeyOrder<K>: by default the key type's own == and
// <, which gives points (within their tolerance), numbers and records their
// orders; texts (qeString) compare as unsigned bytes; pointers compare as
// addresses. A pointer-keyed
// map therefore iterates in an order that changes from run to run: code that
// writes files or output must not take its order from such a walk (key by a
// stable object id instead).
//
// The map owns its nodes and each node its key and value objects; pointer
// values are never deleted. Nodes come from blocks the map owns
// (qeNodeBlocks): a removed entry's memory is used again by the map, and
// the blocks go back together when the map is emptied or destroyed. A node that cannot be allocated is reported
// (QEMSG_COMMON_MEMORYOVER) and the map stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/qeContainerReport.h"
#include "foundation/qeInterfaceSync.h"
#include "foundation/qeNodeBlocks.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// Order and stored copy of a key kind: Compare gives <0, 0 or >0 (equal
// keys are one entry), Store fills a default-constructed node key. Specialise
// for key types whose copy does not keep what the order looks at.
template <class K>
struct qeMapKeyOrder {
  static int Compare(const K& a, const K& b) { return a == b ? 0 : (a < b ? -1 : 1); }
  static void Store(K& stored, const K& key) { stored = key; }
};

template <class P>
struct qeMapKeyOrder<P*> {
  static int Compare(P* a, P* b) { return a == b ? 0 : (std::less<P*>()(a, b) ? -1 : 1); }
  static void Store(P*& stored, P* key) { stored = key; }
};

// Texts order byte by byte as unsigned bytes; a string without buffer comes
// before every string with one, the empty text included.
template <>
struct qeMapKeyOrder<qeString> {
  static int Compare(const qeString& a, const qeString& b) {
    return qeCompareText(a.HasBuffer() ? static_cast<const char*>(a) : nullptr,
                         b.HasBuffer() ? static_cast<const char*>(b) : nullptr);
  }
  // A copy of a string without buffer gets an empty text, which orders after
  // it: such a key would be stored in one place and looked for in another.
  // The node's key therefore stays without buffer too.
  static void Store(qeString& stored, const qeString& key) {
    if (key.HasBuffer()) stored = key;
  }
};

template <class K, class V>
class qeNodeMap {
 public:
  static constexpr int32_t kRed = 1;
  static constexpr int32_t kBlack = 0;

  qeNodeMap() = default;
  qeNodeMap(const qeNodeMap&) = delete;
  qeNodeMap& operator=(const qeNodeMap&) = delete;
  // Not virtual: nothing derives from a node.
  ~qeNodeMap() = default;

  const K& GetKey() const { return key; }

  qeNodeMap* Successor() const;
  qeNodeMap* Predecessor() const;

  K key{};
  V value{};
  int32_t colour = kRed;
  qeNodeMap* parent = nullptr;
  qeNodeMap* left = nullptr;
  qeNodeMap* right = nullptr;
};

template <class K, class V>
class qeIteratorMap {
 public:
  using Node = qeNodeMap<K, V>;

  explicit qeIteratorMap(Node* node = nullptr) : m_pNode(node) {}
  qeIteratorMap(const qeIteratorMap&) = default;
  qeIteratorMap& operator=(const qeIteratorMap&) = default;
  virtual ~qeIteratorMap() = default;

  // Current entry; null once the walk has left either end.
  Node* GetNode() const { return m_pNode; }

  // Key of the current entry (a default key at the end).
  const K& GetKey() const;
  // Value of the current entry, then one step to the next larger key. At
  // the end it gives a default value and stays there.
  V GetNext();
  // An iterator on the current entry; this one steps to the next larger
  // (++) or smaller (--) key. At the end both stay there.
  qeIteratorMap operator++(int);
  qeIteratorMap operator--(int);

 private:
  Node* m_pNode;
};

template <class K, class V>
class qeContainerMap : public qeInterfaceSync {
 public:
  using Node = qeNodeMap<K, V>;
  using Iterator = qeIteratorMap<K, V>;
  using Order = qeMapKeyOrder<K>;

  qeContainerMap() = default;
  qeContainerMap(const qeContainerMap& other) : qeInterfaceSync() { *this = other; }
  ~qeContainerMap() override { RemoveAll(); }

  // Replaces all content with the other's entries; pointer values are copied
  // as pointers.
  qeContainerMap& operator=(const qeContainerMap& other);

  int32_t GetCount() const { return m_nCount; }
  Node* GetRoot() const { return m_pRoot; }

  // Stores value under key: replaces the value of a present key (the stored
  // key object stays), otherwise inserts. Gives the node, or null when a new
  // node could not be allocated.
  Node* SetAt(const K& key, const V& value);
  // Copy of the stored value, or V{} for an absent key.
  V Lookup(const K& key) const;
  // Reference to the stored value; an absent key is first inserted with V{}.
  V& operator[](const K& key);
  bool Contains(const K& key) const { return IFindNode(key) != nullptr; }
  // Removes the key's entry and gives its value (V{} when absent).
  V RemoveKey(const K& key);
  // Removes this map's entry whose key equals node's key; null, an empty map
  // or an absent key change nothing.
  void RemoveNode(const Node* node);
  void RemoveAll();

  Iterator GetIterator() const { return Iterator(m_pFirst); }
  Iterator GetLastIterator() const { return Iterator(m_pLast); }

  // Key of the first entry in key order whose value equals value, or K{}.
  K FindKey(const V& value) const;

  // Node holding key, or null; *lastPassed receives the last node visited
  // (the parent for an insertion) and is untouched for an empty tree.
  Node* IFindNode(const K& key, Node** lastPassed = nullptr) const;

 private:
  Node* INewNode(const K& key, const V& value);
  void IUpdateEnds();
  void IRebalance(Node* node);
  void IRebalanceRemove(Node* node, Node* parent);
  void IRotateLeft(Node* node);
  void IRotateRight(Node* node);
  void IReplace(Node* old, Node* with);
  static bool IsRed(const Node* n) { return n != nullptr && n->colour == Node::kRed; }
  static V& ISpare();
  // Destroys the nodes of a subtree, children first; their memory stays in
  // the blocks.
  static void IDestroySubtree(Node* node);

  int32_t m_nCount = 0;
  Node* m_pRoot = nullptr;
  Node* m_pFirst = nullptr;
  Node* m_pLast = nullptr;
  qeNodeBlocks<Node> m_blocks;
};

// --------------------------------------------------------------- node, iterator

template <class K, class V>
qeNodeMap<K, V>* qeNodeMap<K, V>::Successor() const {
  const qeNodeMap* n = this;
  if (n->right != nullptr) {
    n = n->right;
    while (n->left != nullptr) n = n->left;
    return const_cast<qeNodeMap*>(n);
  }
  while (n->parent != nullptr && n == n->parent->right) n = n->parent;
  return n->parent;
}

template <class K, class V>
qeNodeMap<K, V>* qeNodeMap<K, V>::Predecessor() const {
  const qeNodeMap* n = this;
  if (n->left != nullptr) {
    n = n->left;
    while (n->right != nullptr) n = n->right;
    return const_cast<qeNodeMap*>(n);
  }
  while (n->parent != nullptr && n == n->parent->left) n = n->parent;
  return n->parent;
}

template <class K, class V>
const K& qeIteratorMap<K, V>::GetKey() const {
  static const K none{};
  return m_pNode != nullptr ? m_pNode->key : none;
}

template <class K, class V>
V qeIteratorMap<K, V>::GetNext() {
  if (m_pNode == nullptr) return V{};
  V value = m_pNode->value;
  m_pNode = m_pNode->Successor();
  return value;
}

template <class K, class V>
qeIteratorMap<K, V> qeIteratorMap<K, V>::operator++(int) {
  qeIteratorMap before(*this);
  if (m_pNode != nullptr) m_pNode = m_pNode->Successor();
  return before;
}

template <class K, class V>
qeIteratorMap<K, V> qeIteratorMap<K, V>::operator--(int) {
  qeIteratorMap before(*this);
  if (m_pNode != nullptr) m_pNode = m_pNode->Predecessor();
  return before;
}

// --------------------------------------------------------------- map

template <class K, class V>
qeContainerMap<K, V>& qeContainerMap<K, V>::operator=(const qeContainerMap& other) {
  if (this == &other) return *this;
  RemoveAll();
  for (Node* n = other.m_pFirst; n != nullptr; n = n->Successor()) SetAt(n->key, n->value);
  return *this;
}

template <class K, class V>
typename qeContainerMap<K, V>::Node* qeContainerMap<K, V>::IFindNode(
    const K& key, Node** lastPassed) const {
  Node* n = m_pRoot;
  while (n != nullptr) {
    const int order = Order::Compare(key, n->key);
    if (order == 0) return n;
    if (lastPassed != nullptr) *lastPassed = n;
    n = order < 0 ? n->left : n->right;
  }
  return nullptr;
}

template <class K, class V>
typename qeContainerMap<K, V>::Node* qeContainerMap<K, V>::INewNode(const K& key,
                                                                                  const V& value) {
  void* memory = m_blocks.Take(m_nCount);
  if (memory == nullptr) {
    qeContainerReportMemory();
    return nullptr;
  }
  Node* node = new (memory) Node;
  Order::Store(node->key, key);
  node->value = value;
  return node;
}

template <class K, class V>
typename qeContainerMap<K, V>::Node* qeContainerMap<K, V>::SetAt(const K& key,
                                                                               const V& value) {
  Node* parent = nullptr;
  if (Node* found = IFindNode(key, &parent)) {
    found->value = value;
    return found;
  }
  Node* node = INewNode(key, value);
  if (node == nullptr) return nullptr;  // reported; the tree is untouched
  if (parent == nullptr) {
    m_pRoot = node;
  } else {
    node->parent = parent;
    if (Order::Compare(node->key, parent->key) < 0)
      parent->left = node;
    else
      parent->right = node;
  }
  IUpdateEnds();
  IRebalance(node);
  ++m_nCount;
  return node;
}

template <class K, class V>
V qeContainerMap<K, V>::Lookup(const K& key) const {
  const Node* node = IFindNode(key);
  return node != nullptr ? node->value : V{};
}

template <class K, class V>
V& qeContainerMap<K, V>::ISpare() {
  static thread_local V spare{};
  spare = V{};
  return spare;
}

template <class K, class V>
V& qeContainerMap<K, V>::operator[](const K& key) {
  if (Node* node = IFindNode(key)) return node->value;
  Node* node = SetAt(key, V{});
  // Without memory the caller still gets somewhere harmless to write.
  return node != nullptr ? node->value : ISpare();
}

template <class K, class V>
V qeContainerMap<K, V>::RemoveKey(const K& key) {
  Node* node = IFindNode(key);
  if (node == nullptr) return V{};
  V value = std::move(node->value);
  RemoveNode(node);
  return value;
}

template <class K, class V>
void qeContainerMap<K, V>::IDestroySubtree(Node* node) {
  while (node != nullptr) {
    IDestroySubtree(node->left);
    Node* right = node->right;
    node->~Node();
    node = right;
  }
}

template <class K, class V>
void qeContainerMap<K, V>::RemoveAll() {
  // Plain keys and values need no walk: the blocks go back whole.
  if constexpr (!std::is_trivially_destructible_v<Node>) IDestroySubtree(m_pRoot);
  m_blocks.FreeAll();
  m_nCount = 0;
  m_pRoot = m_pFirst = m_pLast = nullptr;
}

template <class K, class V>
K qeContainerMap<K, V>::FindKey(const V& value) const {
  for (Node* n = m_pFirst; n != nullptr; n = n->Successor())
    if (n->value == value) return n->key;
  return K{};
}

template <class K, class V>
void qeContainerMap<K, V>::IUpdateEnds() {
  m_pFirst = m_pLast = m_pRoot;
  if (m_pRoot == nullptr) return;
  while (m_pFirst->left != nullptr) m_pFirst = m_pFirst->left;
  while (m_pLast->right != nullptr) m_pLast = m_pLast->right;
}

// Points old's parent (or the root) at with, and with back at that parent.
template <class K, class V>
void qeContainerMap<K, V>::IReplace(Node* old, Node* with) {
  Node* parent = old->parent;
  if (parent == nullptr)
    m_pRoot = with;
  else if (parent->left == old)
    parent->left = with;
  else
    parent->right = with;
  if (with != nullptr) with->parent = parent;
}

template <class K, class V>
void qeContainerMap<K, V>::IRotateLeft(Node* n) {
  Node* r = n->right;
  n->right = r->left;
  if (r->left != nullptr) r->left->parent = n;
  IReplace(n, r);
  r->left = n;
  n->parent = r;
}

template <class K, class V>
void qeContainerMap<K, V>::IRotateRight(Node* n) {
  Node* l = n->left;
  n->left = l->right;
  if (l->right != nullptr) l->right->parent = n;
  IReplace(n, l);
  l->right = n;
  n->parent = l;
}

template <class K, class V>
void qeContainerMap<K, V>::IRebalance(Node* node) {
  while (IsRed(node->parent) && node->parent->parent != nullptr) {
    Node* parent = node->parent;
    Node* grand = parent->parent;
    const bool parentIsLeft = parent == grand->left;
    Node* uncle = parentIsLeft ? grand->right : grand->left;
    if (IsRed(uncle)) {
      parent->colour = uncle->colour = Node::kBlack;
      grand->colour = Node::kRed;
      node = grand;
      continue;
    }
    if (parentIsLeft) {
      if (node == parent->right) {
        IRotateLeft(parent);
        node = parent;
        parent = node->parent;
      }
      parent->colour = Node::kBlack;
      grand->colour = Node::kRed;
      IRotateRight(grand);
    } else {
      if (node == parent->left) {
        IRotateRight(parent);
        node = parent;
        parent = node->parent;
      }
      parent->colour = Node::kBlack;
      grand->colour = Node::kRed;
      IRotateLeft(grand);
    }
  }
  m_pRoot->colour = Node::kBlack;
}

template <class K, class V>
void qeContainerMap<K, V>::RemoveNode(const Node* target) {
  if (target == nullptr || m_pRoot == nullptr) return;
  Node* z = IFindNode(target->key);
  if (z == nullptr) return;

  Node* x;        // where the fix-up starts (may be missing)
  Node* xParent;  // its parent, known even when x is missing
  int32_t leaving = z->colour;
  if (z->left == nullptr || z->right == nullptr) {
    x = z->left != nullptr ? z->left : z->right;
    xParent = z->parent;
    IReplace(z, x);
  } else {
    // The successor is relinked into z's place, so nodes keep their keys.
    Node* s = z->right;
    while (s->left != nullptr) s = s->left;
    leaving = s->colour;
    x = s->right;
    if (s->parent == z) {
      xParent = s;
    } else {
      xParent = s->parent;
      IReplace(s, s->right);
      s->right = z->right;
      s->right->parent = s;
    }
    IReplace(z, s);
    s->left = z->left;
    s->left->parent = s;
    s->colour = z->colour;
  }
  IUpdateEnds();
  if (leaving == Node::kBlack) IRebalanceRemove(x, xParent);
  --m_nCount;
  z->~Node();
  m_blocks.Give(z);
}

template <class K, class V>
void qeContainerMap<K, V>::IRebalanceRemove(Node* x, Node* parent) {
  while (x != m_pRoot && !IsRed(x) && parent != nullptr) {
    if (x == parent->left) {
      Node* w = parent->right;
      if (IsRed(w)) {
        w->colour = Node::kBlack;
        parent->colour = Node::kRed;
        IRotateLeft(parent);
        w = parent->right;
      }
      if (!IsRed(w->left) && !IsRed(w->right)) {
        w->colour = Node::kRed;
        x = parent;
        parent = x->parent;
        continue;
      }
      if (!IsRed(w->right)) {
        w->left->colour = Node::kBlack;
        w->colour = Node::kRed;
        IRotateRight(w);
        w = parent->right;
      }
      w->colour = parent->colour;
      parent->colour = Node::kBlack;
      w->right->colour = Node::kBlack;
      IRotateLeft(parent);
      x = m_pRoot;
    } else {
      Node* w = parent->left;
      if (IsRed(w)) {
        w->colour = Node::kBlack;
        parent->colour = Node::kRed;
        IRotateRight(parent);
        w = parent->left;
      }
      if (!IsRed(w->left) && !IsRed(w->right)) {
        w->colour = Node::kRed;
        x = parent;
        parent = x->parent;
        continue;
      }
      if (!IsRed(w->left)) {
        w->right->colour = Node::kBlack;
        w->colour = Node::kRed;
        IRotateLeft(w);
        w = parent->left;
      }
      w->colour = parent->colour;
      parent->colour = Node::kBlack;
      w->left->colour = Node::kBlack;
      IRotateRight(parent);
      x = m_pRoot;
    }
  }
  if (x != nullptr) x->colour = Node::kBlack;
}

}  // namespace qeLibrary
