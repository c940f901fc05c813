// qeVertexList: vertex nodes in blocks owned by the list.
#include "geometry/qeVertexList.h"

#include <algorithm>
#include <new>
#include <utility>

#include "foundation/qeContainerReport.h"

namespace qeLibrary {

// A block's header; its nodes follow it in the same allocation.
struct qeVertexList::Block {
  Block* next;
  int32_t size;  // nodes in the block
  int32_t used;  // nodes handed out from the start (later ones are fresh)

  // The nodes start right after the header, aligned for them.
  Node* Nodes() {
    static_assert(sizeof(Block) % alignof(Node) == 0);
    return reinterpret_cast<Node*>(this + 1);
  }
};



namespace {

// Room for the first two vertices, then half as much again as the list
// already holds (at least three): short outlines stay as small as with one
// allocation per vertex, long ones take few blocks.
int32_t GrowthFor(int32_t capacity) { return capacity == 0 ? 2 : std::max(3, capacity / 2); }

const char* TypeName() { return qeContainerTypeName<qePoint>(); }

}  // namespace

qeVertexList& qeVertexList::operator=(const qeVertexList& other) {
  if (this == &other) return *this;
  RemoveAll();
  Reserve(other.m_nCount);
  for (Node* n = other.m_pHead; n != nullptr; n = n->next) AddTail(n->value);
  return *this;
}

qeVertexList& qeVertexList::operator=(qeVertexList&& other) noexcept {
  if (this == &other) return *this;
  RemoveAll();
  ISwap(other);
  return *this;
}

void qeVertexList::ISwap(qeVertexList& other) noexcept {
  std::swap(m_pHead, other.m_pHead);
  std::swap(m_pTail, other.m_pTail);
  std::swap(m_pFree, other.m_pFree);
  std::swap(m_pBlocks, other.m_pBlocks);
  std::swap(m_nCount, other.m_nCount);
  std::swap(m_nCapacity, other.m_nCapacity);
}

bool qeVertexList::IAddBlock(int32_t count) {
  const size_t bytes = sizeof(Block) + static_cast<size_t>(count) * sizeof(Node);
  void* memory = ::operator new(bytes, std::nothrow);
  if (memory == nullptr) {
    qeContainerReportMemory();
    return false;
  }
  // The fresh nodes left in the block in use stay reachable by the free
  // chain: only the newest block hands out fresh nodes.
  if (Block* current = m_pBlocks) {
    for (int32_t i = current->used; i < current->size; ++i) {
      Node* spare = new (current->Nodes() + i) Node(qePoint());
      spare->next = m_pFree;
      m_pFree = spare;
    }
    current->used = current->size;
  }
  Block* block = static_cast<Block*>(memory);
  block->next = m_pBlocks;
  block->size = count;
  block->used = 0;
  m_pBlocks = block;
  m_nCapacity += count;
  return true;
}

bool qeVertexList::Reserve(int32_t count) {
  if (count <= m_nCapacity) return true;
  return IAddBlock(count - m_nCapacity);
}

qeVertexList::Node* qeVertexList::INewNode(const qePoint& value) {
  if (m_pFree != nullptr) {
    Node* node = m_pFree;
    m_pFree = node->next;
    node->value = value;
    node->next = nullptr;
    return node;
  }
  if ((m_pBlocks == nullptr || m_pBlocks->used == m_pBlocks->size) && !IAddBlock(GrowthFor(m_nCapacity)))
    return nullptr;
  return new (m_pBlocks->Nodes() + m_pBlocks->used++) Node(value);
}

void qeVertexList::IFreeNode(Node* node) {
  node->next = m_pFree;
  m_pFree = node;
}

qeVertexList::Node* qeVertexList::AddTail(const qePoint& value) {
  Node* node = INewNode(value);
  if (node == nullptr) return nullptr;
  if (m_pTail == nullptr) {
    m_pHead = m_pTail = node;
  } else {
    m_pTail->next = node;
    m_pTail = node;
  }
  ++m_nCount;
  return node;
}

void qeVertexList::AddTail(const qeVertexList* other) {
  if (other == nullptr) return;
  // Count first: appending to ourselves must stop at the original tail.
  int32_t remaining = other->m_nCount;
  Reserve(m_nCount + remaining);
  for (Node* n = other->m_pHead; n != nullptr && remaining > 0; n = n->next, --remaining) AddTail(n->value);
}

qeVertexList::Node* qeVertexList::AddHead(const qePoint& value) {
  Node* node = INewNode(value);
  if (node == nullptr) return nullptr;
  node->next = m_pHead;
  m_pHead = node;
  if (m_pTail == nullptr) m_pTail = node;
  ++m_nCount;
  return node;
}

qePoint qeVertexList::RemoveHead() {
  if (m_pHead == nullptr) return qePoint();
  Node* node = m_pHead;
  const qePoint value = node->value;
  m_pHead = node->next;
  if (node == m_pTail) m_pTail = nullptr;
  IFreeNode(node);
  --m_nCount;
  return value;
}

qePoint qeVertexList::RemoveTail() {
  if (m_pTail == nullptr) return qePoint();
  Node* node = m_pTail;
  const qePoint value = node->value;
  Node* before = m_nCount >= 2 ? IWalk(m_nCount - 2) : nullptr;
  if (node == m_pHead)
    m_pHead = nullptr;
  else
    before->next = nullptr;
  m_pTail = before;
  IFreeNode(node);
  --m_nCount;
  return value;
}

// Node index for an index already known to be valid.
qeVertexList::Node* qeVertexList::IWalk(int32_t index) const {
  Node* node = m_pHead;
  for (int32_t i = 0; i < index; ++i) node = node->next;
  return node;
}

qePoint& qeVertexList::GetAt(int32_t index) {
  if (index < 0 || index >= m_nCount) {
    // The same report and scratch point as the other linear lists give.
    qeContainerReportIndex(TypeName(), "qeContainerLinear::GetAt", index);
    static thread_local qePoint spare;
    spare = qePoint();
    return spare;
  }
  return IWalk(index)->value;
}

qeVertexList::Node* qeVertexList::IFindNodeByIndex(int32_t index) const {
  if (index < 0 || index >= m_nCount) {
    qeContainerReportIndex(TypeName(), "qeContainerLinear::IFindNodeByIndex", index);
    return nullptr;
  }
  return IWalk(index);
}

qePoint qeVertexList::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_nCount) {
    qeContainerReportIndex(TypeName(), "qeContainerLinear::RemoveAt", index);
    return qePoint();
  }
  Node* node;
  if (index == 0) {
    node = m_pHead;
    m_pHead = node->next;
    if (node == m_pTail) m_pTail = nullptr;
  } else {
    Node* before = IWalk(index - 1);
    node = before->next;
    before->next = node->next;
    if (node == m_pTail) m_pTail = before;
  }
  const qePoint value = node->value;
  IFreeNode(node);
  --m_nCount;
  return value;
}

int32_t qeVertexList::Find(const qePoint& value) const {
  int32_t index = 0;
  for (Node* node = m_pHead; node != nullptr; node = node->next, ++index)
    if (node->value == value) return index;
  return index;
}

void qeVertexList::RemoveAll() {
  Block* block = m_pBlocks;
  while (block != nullptr) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
  m_pHead = m_pTail = m_pFree = nullptr;
  m_pBlocks = nullptr;
  m_nCount = m_nCapacity = 0;
}

}  // namespace qeLibrary
