// qeContainerQuad: a region quadtree over objects with a bounding rectangle,
// answering which objects lie inside or overlap a query rectangle without
// testing every object.
//
// Items are inserted one by one under a root rectangle; a leaf holds up to
// the leaf capacity before it splits, except at the maximum depth. A node
// much wider than high (or higher than wide) splits in one direction only,
// which keeps the cells close to square. An item stays in the deepest node
// whose one child would not hold it whole, so items that cross a middle
// line, or lie outside the root, stay high up. The tree is not updated when
// an item moves: its owner rebuilds it. Nothing is owned but the nodes.
//
// Child numbering: 0 high x and high y, 1 low x high y, 2 low x low y, 3
// high x low y; a node split in x only has 0 (high x) and 1 (low x), in y
// only 0 (high y) and 1 (low y).
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/qeContainerReport.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeMath.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

// Query modes.
constexpr int32_t QE_QUAD_INSIDE = 2;   // inside the query with a margin
constexpr int32_t QE_QUAD_OVERLAP = 3;  // overlapping or touching the query

// The rectangle an item is indexed by; design objects give their bounding
// box. Specialise for items of another kind.
template <class T>
struct qeQuadBounds {
  static const qeRect& Get(const T* item) { return item->GetBoundBox(); }
};

// The tolerant comparisons of qeMath.h, inline: queries make millions.
inline bool qeQuadGreater(double a, double b) { return a - b >= QE_TOLERANCE; }
inline bool qeQuadLess(double a, double b) { return b - a >= QE_TOLERANCE; }
inline bool qeQuadLessOrEqual(double a, double b) { return !qeQuadGreater(a, b); }

// Overlap or touch within the tolerance: apart only when, on some axis, one
// rectangle lies past the other's far edge by QE_TOLERANCE or more.
inline bool qeQuadOverlaps(const qeRect& a, const qeRect& b) {
  return !(qeQuadGreater(a.GetMinX(), b.GetMaxX()) || qeQuadGreater(b.GetMinX(), a.GetMaxX()) ||
           qeQuadGreater(a.GetMinY(), b.GetMaxY()) || qeQuadGreater(b.GetMinY(), a.GetMaxY()));
}

// A node's items lie in one array, newest last: a board's tree holds every
// object of the board, and a list node per item (three words and its
// block) cost three times the pointer it carries. The item order callers
// see is the newest first, as items are added at the front.
template <class T>
class qeNodeQuad : public qeRect {
 public:
  qeNodeQuad(const qeRect& rect, qeNodeQuad* parent, int32_t depth)
      : qeRect(rect.GetMinX(), rect.GetMinY(), rect.GetMaxX(), rect.GetMaxY()),
        m_parent(parent), m_depth(depth) {}
  qeNodeQuad(const qeNodeQuad&) = delete;
  qeNodeQuad& operator=(const qeNodeQuad&) = delete;
  ~qeNodeQuad() { RemoveAll(); }

  // Deletes the children (and theirs), then empties the own items.
  void RemoveAll() {
    for (qeNodeQuad*& child : m_children) {
      delete child;
      child = nullptr;
    }
    m_items.clear();
  }

  qeNodeQuad* GetParent() const { return m_parent; }
  qeNodeQuad* GetChild(int index) const { return m_children[index]; }
  bool IsLeaf() const { return m_children[0] == nullptr; }
  int32_t GetDepth() const { return m_depth; }

  // One item of the node's own, as the front and back are handed out.
  struct Entry {
    T* value;
  };

  // The items this node holds itself (not its children's); item 0, the
  // head, is the one added last.
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  T* GetItem(int32_t index) const { return m_items[m_items.size() - 1 - static_cast<size_t>(index)].value; }
  // The first and last item; null when the node holds none.
  const Entry* GetHead() const { return m_items.empty() ? nullptr : &m_items.back(); }
  const Entry* GetTail() const { return m_items.empty() ? nullptr : &m_items.front(); }

  // A walk of the node's own items from the head: GetNext gives the item
  // and steps on; GetNode is null once the walk has passed the tail.
  class Iterator {
   public:
    Iterator(const Entry* head, const Entry* tail) : m_at(head), m_tail(tail) {}
    const Entry* GetNode() const { return m_at; }
    T* GetNext() {
      if (m_at == nullptr) return nullptr;
      T* value = m_at->value;
      m_at = m_at == m_tail ? nullptr : m_at - 1;
      return value;
    }

   private:
    const Entry* m_at;
    const Entry* m_tail;
  };
  Iterator GetIterator() const { return Iterator(GetHead(), GetTail()); }
  // Puts the item in front of the node's own items; false (reported, the
  // node unchanged) when the array cannot grow.
  bool AddHead(T* item) {
    try {
      m_items.push_back(Entry{item});
      return true;
    } catch (const std::bad_alloc&) {
      qeContainerReportMemory();
      return false;
    }
  }

  // The child a rectangle lies in whole, or -1 when it lies in none (it
  // crosses a middle line, starts on one from the high side, or is not
  // strictly inside this node).
  int GetChildIndex(const qeRect& r) const;
  // The node an item of this rectangle goes to, splitting full leaves on
  // the way down.
  qeNodeQuad* FindNodeForInsert(const qeRect& rect, int32_t maxDepth, int32_t capacity);
  // Writes the qualifying items of this subtree at results[index...]
  // (overwriting, then appending), counting index up. False only without a
  // result vector.
  bool Query(const qeRect& q, qeContainerVector<T*>* results, int32_t& index, int32_t mode) const;
  // Takes the item out of the node of this subtree that holds it, keeping
  // the order of the others; false when none does.
  bool RemoveItem(const T* item);

 private:
  void XSplit();
  // Every item of this subtree: the own ones, then the children's in order.
  void XAppendAll(qeContainerVector<T*>* results, int32_t& index) const;
  static bool XQualifies(const qeRect& item, const qeRect& q, int32_t mode);
  static void XPut(qeContainerVector<T*>* results, int32_t& index, T* item) {
    if (index < results->GetCount())
      results->GetAt(index) = item;
    else
      results->Add(item);
    ++index;
  }

  qeNodeQuad* m_parent;
  qeNodeQuad* m_children[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t m_depth;
  // Oldest first: the reverse of the order the node gives them in.
  std::vector<Entry> m_items;
};

template <class T>
class qeContainerQuad {
 public:
  using Node = qeNodeQuad<T>;

  static constexpr int32_t kMaxDepth = 5;
  static constexpr int32_t kLeafCapacity = 20;

  qeContainerQuad() = default;
  qeContainerQuad(const qeContainerQuad&) = delete;
  qeContainerQuad& operator=(const qeContainerQuad&) = delete;
  virtual ~qeContainerQuad() { RemoveAll(); }

  // Replaces the tree by an empty root over the rectangle.
  void SetRoot(const qeRect& rect) {
    delete m_root;
    m_root = new Node(rect, nullptr, 0);
  }
  // Deletes every node, leaving no root.
  virtual void RemoveAll() {
    delete m_root;
    m_root = nullptr;
  }
  // Adds the item at the front of the node that takes its rectangle. False
  // (nothing added) without a root or for a null item.
  bool Insert(T* item) {
    if (m_root == nullptr || item == nullptr) return false;
    return m_root->FindNodeForInsert(qeQuadBounds<T>::Get(item), m_maxDepth, m_capacity)->AddHead(item);
  }
  // Takes the item out of the tree (wherever its rectangle once put it);
  // false when the tree does not hold it.
  bool Remove(const T* item) { return m_root != nullptr && item != nullptr && m_root->RemoveItem(item); }
  // Query from the root; see qeNodeQuad::Query. Without a root nothing is
  // found.
  bool Query(const qeRect& q, qeContainerVector<T*>* results, int32_t& index, int32_t mode) const {
    if (results == nullptr) return false;
    return m_root == nullptr || m_root->Query(q, results, index, mode);
  }

  Node* GetRoot() const { return m_root; }
  int32_t GetMaxDepth() const { return m_maxDepth; }
  void SetMaxDepth(int32_t depth) { m_maxDepth = depth; }
  int32_t GetLeafCapacity() const { return m_capacity; }
  void SetLeafCapacity(int32_t capacity) { m_capacity = capacity; }
  int32_t GetQueryMode() const { return m_queryMode; }
  void SetQueryMode(int32_t mode) { m_queryMode = mode; }

 private:
  int32_t m_maxDepth = kMaxDepth;
  int32_t m_capacity = kLeafCapacity;
  int32_t m_queryMode = QE_QUAD_OVERLAP;
  Node* m_root = nullptr;
};

// ---------------------------------------------------------------- node

template <class T>
int qeNodeQuad<T>::GetChildIndex(const qeRect& r) const {
  const double rx1 = r.GetMinX(), ry1 = r.GetMinY(), rx2 = r.GetMaxX(), ry2 = r.GetMaxY();
  if (!(x1 < rx1 && y1 < ry1 && rx2 <= x2 && ry2 <= y2)) return -1;
  const double w = x2 - x1, h = y2 - y1;
  const double mx = (x1 + x2) * 0.5, my = (y1 + y2) * 0.5;
  // Low: the upper edge is on the middle or below; high: the lower edge is
  // above the middle and not on it.
  const bool lowX = qeQuadLessOrEqual(rx2, mx), highX = qeQuadGreater(rx1, mx);
  const bool lowY = qeQuadLessOrEqual(ry2, my), highY = qeQuadGreater(ry1, my);
  if (w > 2 * h) return lowX ? 1 : (highX ? 0 : -1);
  if (h > 2 * w) return lowY ? 1 : (highY ? 0 : -1);
  if (highX) return highY ? 0 : (lowY ? 3 : -1);
  if (lowX) return highY ? 1 : (lowY ? 2 : -1);
  return -1;
}

template <class T>
void qeNodeQuad<T>::XSplit() {
  const double mx = (x1 + x2) * 0.5, my = (y1 + y2) * 0.5;
  const double w = x2 - x1, h = y2 - y1;
  const int32_t depth = m_depth + 1;
  if (w > 2 * h) {
    m_children[0] = new qeNodeQuad(qeRect(mx, y1, x2, y2), this, depth);
    m_children[1] = new qeNodeQuad(qeRect(x1, y1, mx, y2), this, depth);
  } else if (h > 2 * w) {
    m_children[0] = new qeNodeQuad(qeRect(x1, my, x2, y2), this, depth);
    m_children[1] = new qeNodeQuad(qeRect(x1, y1, x2, my), this, depth);
  } else {
    m_children[0] = new qeNodeQuad(qeRect(mx, my, x2, y2), this, depth);
    m_children[1] = new qeNodeQuad(qeRect(x1, my, mx, y2), this, depth);
    m_children[2] = new qeNodeQuad(qeRect(x1, y1, mx, my), this, depth);
    m_children[3] = new qeNodeQuad(qeRect(mx, y1, x2, my), this, depth);
  }
  // Items go down from the oldest, each to the front of its child, so
  // every child keeps the order they had here; the ones no child takes
  // whole stay in the order they were in.
  size_t kept = 0;
  for (const Entry& entry : m_items) {
    const int index = GetChildIndex(qeQuadBounds<T>::Get(entry.value));
    if (index >= 0)
      m_children[index]->AddHead(entry.value);
    else
      m_items[kept++] = entry;
  }
  m_items.resize(kept);
}

template <class T>
qeNodeQuad<T>* qeNodeQuad<T>::FindNodeForInsert(const qeRect& rect, int32_t maxDepth,
                                                int32_t capacity) {
  qeNodeQuad* node = this;
  for (;;) {
    if (node->IsLeaf()) {
      if (node->GetCount() < capacity || node->m_depth >= maxDepth) return node;
      node->XSplit();
    }
    const int index = node->GetChildIndex(rect);
    if (index < 0) return node;
    node = node->m_children[index];
  }
}

template <class T>
bool qeNodeQuad<T>::RemoveItem(const T* item) {
  const auto end =
      std::remove_if(m_items.begin(), m_items.end(), [item](const Entry& entry) { return entry.value == item; });
  if (end != m_items.end()) {
    m_items.erase(end, m_items.end());
    return true;
  }
  for (qeNodeQuad* child : m_children)
    if (child != nullptr && child->RemoveItem(item)) return true;
  return false;
}

template <class T>
bool qeNodeQuad<T>::XQualifies(const qeRect& item, const qeRect& q, int32_t mode) {
  if (mode == QE_QUAD_INSIDE)
    return qeQuadLess(item.GetMaxX(), q.GetMaxX()) && qeQuadGreater(item.GetMinX(), q.GetMinX()) &&
           qeQuadLess(item.GetMaxY(), q.GetMaxY()) && qeQuadGreater(item.GetMinY(), q.GetMinY());
  if (mode == QE_QUAD_OVERLAP) return qeQuadOverlaps(item, q);
  return false;
}

template <class T>
void qeNodeQuad<T>::XAppendAll(qeContainerVector<T*>* results, int32_t& index) const {
  for (size_t i = m_items.size(); i-- > 0;) XPut(results, index, m_items[i].value);
  for (const qeNodeQuad* c : m_children)
    if (c != nullptr) c->XAppendAll(results, index);
}

template <class T>
bool qeNodeQuad<T>::Query(const qeRect& q, qeContainerVector<T*>* results, int32_t& index,
                          int32_t mode) const {
  if (results == nullptr) return false;
  // Below the root every item lies inside its node (within the tolerance):
  // a node inside an overlap query gives all of its subtree's items, in
  // the order the tests would, without reading their boxes, which lie
  // scattered in memory (a query of the whole board reads every object).
  if (mode == QE_QUAD_OVERLAP && m_parent != nullptr && q.GetMinX() <= x1 && x2 <= q.GetMaxX() &&
      q.GetMinY() <= y1 && y2 <= q.GetMaxY()) {
    XAppendAll(results, index);
    return true;
  }
  for (size_t i = m_items.size(); i-- > 0;) {
    T* item = m_items[i].value;
    if (XQualifies(qeQuadBounds<T>::Get(item), q, mode)) XPut(results, index, item);
  }
  if (IsLeaf()) return true;
  const int child = GetChildIndex(q);
  if (child >= 0) return m_children[child]->Query(q, results, index, mode);
  for (const qeNodeQuad* c : m_children)
    if (c != nullptr && qeQuadOverlaps(*c, q)) c->Query(q, results, index, mode);
  return true;
}

}  // namespace qeLibrary
