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
  Reserve(other.m_chain.count);
  for (Node* n = other.m_chain.head; n != nullptr; n = n->next) AddTail(n->value);
  return *this;
}

qeVertexList& qeVertexList::operator=(qeVertexList&& other) noexcept {
  if (this == &other) return *this;
  if (m_roomNodes != 0 || other.m_roomNodes != 0) {
    // A room's nodes stay with the list they follow.
    *this = other;
    other.RemoveAll();
    return *this;
  }
  RemoveAll();
  ISwap(other);
  return *this;
}

void qeVertexList::ISwap(qeVertexList& other) noexcept {
  std::swap(m_chain.head, other.m_chain.head);
  std::swap(m_chain.tail, other.m_chain.tail);
  std::swap(m_chain.count, other.m_chain.count);
  std::swap(m_pFree, other.m_pFree);
  std::swap(m_pBlocks, other.m_pBlocks);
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
  return true;
}

int32_t qeVertexList::ICapacity() const {
  int32_t capacity = m_roomNodes;
  for (const Block* block = m_pBlocks; block != nullptr; block = block->next) capacity += block->size;
  return capacity;
}

bool qeVertexList::Reserve(int32_t count) {
  const int32_t capacity = ICapacity();
  return count <= capacity || IAddBlock(count - capacity);
}

qeVertexList::Node* qeVertexList::INewNode(const qePoint& value) {
  if (m_pFree != nullptr) {
    Node* node = m_pFree;
    m_pFree = node->next;
    node->value = value;
    node->next = nullptr;
    return node;
  }
  if ((m_pBlocks == nullptr || m_pBlocks->used == m_pBlocks->size) && !IAddBlock(GrowthFor(ICapacity())))
    return nullptr;
  return new (m_pBlocks->Nodes() + m_pBlocks->used++) Node(value);
}

qePoint qeVertexList::ITake(Node* node) {
  const qePoint value = node->value;
  node->next = m_pFree;
  m_pFree = node;
  return value;
}

qeVertexList::Node* qeVertexList::AddTail(const qePoint& value) {
  Node* node = INewNode(value);
  if (node != nullptr) m_chain.LinkTail(node);
  return node;
}

bool qeVertexList::AddTailRun(const qePoint* values, int32_t count) {
  if (count <= 0) return true;
  if (!Reserve(m_chain.count + count)) return false;
  int32_t i = 0;
  // Spare nodes first, as AddTail takes them; then fresh ones side by side
  // in the newest block, which Reserve left with room for the rest.
  for (; i < count && m_pFree != nullptr; ++i) AddTail(values[i]);
  if (i == count) return true;
  Block* block = m_pBlocks;
  Node* const first = block->Nodes() + block->used;
  const int32_t fresh = count - i;
  block->used += fresh;
  // The run is linked node to node as it is built, then hung on the tail
  // at once: the same links as appending one by one.
  Node* node = first;
  for (; i < count; ++i, ++node) {
    new (node) Node(values[i]);
    node->next = node + 1;
  }
  Node* const last = node - 1;
  last->next = nullptr;
  if (m_chain.tail == nullptr)
    m_chain.head = first;
  else
    m_chain.tail->next = first;
  m_chain.tail = last;
  m_chain.count += fresh;
  return true;
}

void qeVertexList::AdoptRoom(const qePoint* values, int32_t count) {
  if (count <= 0) return;
  static_assert(sizeof(qeVertexList) % alignof(Node) == 0, "the room's nodes follow the list");
  Node* const room = IRoom();
  for (int32_t i = 0; i < count; ++i) {
    new (room + i) Node(values[i]);
    room[i].next = room + i + 1;
  }
  room[count - 1].next = nullptr;
  m_chain.head = room;
  m_chain.tail = room + count - 1;
  m_chain.count = count;
  m_roomNodes = count;
}

void qeVertexList::AddTail(const qeVertexList* other) {
  if (other == nullptr) return;
  // Count first: appending to ourselves must stop at the original tail.
  int32_t remaining = other->m_chain.count;
  Reserve(m_chain.count + remaining);
  for (Node* n = other->m_chain.head; n != nullptr && remaining > 0; n = n->next, --remaining) AddTail(n->value);
}

qeVertexList::Node* qeVertexList::AddHead(const qePoint& value) {
  Node* node = INewNode(value);
  if (node != nullptr) m_chain.LinkHead(node);
  return node;
}

qePoint qeVertexList::RemoveHead() {
  Node* node = m_chain.UnlinkHead();
  return node == nullptr ? qePoint() : ITake(node);
}

qePoint qeVertexList::RemoveTail() {
  Node* node = m_chain.UnlinkTail();
  return node == nullptr ? qePoint() : ITake(node);
}

qePoint& qeVertexList::GetAt(int32_t index) {
  if (index < 0 || index >= m_chain.count) {
    // The same report and scratch point as the other linear lists give.
    qeContainerReportIndex(TypeName(), "qeContainerLinear::GetAt", index);
    static thread_local qePoint spare;
    spare = qePoint();
    return spare;
  }
  return m_chain.Walk(index)->value;
}

qeVertexList::Node* qeVertexList::IFindNodeByIndex(int32_t index) const {
  if (index < 0 || index >= m_chain.count) {
    qeContainerReportIndex(TypeName(), "qeContainerLinear::IFindNodeByIndex", index);
    return nullptr;
  }
  return m_chain.Walk(index);
}

qePoint qeVertexList::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_chain.count) {
    qeContainerReportIndex(TypeName(), "qeContainerLinear::RemoveAt", index);
    return qePoint();
  }
  return ITake(m_chain.UnlinkAt(index));
}

void qeVertexList::IFreeBlocks() noexcept {
  Block* block = m_pBlocks;
  while (block != nullptr) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
  m_pBlocks = nullptr;
}

void qeVertexList::RemoveAll() {
  IFreeBlocks();
  m_chain.Clear();
  m_pFree = nullptr;
  // The room's nodes wait on the free chain, in order, for the next values.
  Node* const room = IRoom();
  for (int32_t i = m_roomNodes - 1; i >= 0; --i) {
    room[i].next = m_pFree;
    m_pFree = room + i;
  }
}

}  // namespace qeLibrary
