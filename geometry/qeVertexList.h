// The vertex list of an outline: a singly linked list of points, with the
// interface of qeContainerLinear<qePoint> (the same node and iterator types,
// so callers walk it by `next` links as before), whose nodes live in blocks
// the list owns instead of one heap allocation each.
//
// A reader that knows how many vertices an outline has calls Reserve first
// and the whole outline takes one block. Without it the blocks grow by half
// the room already held (2, then 3 more, then 3, 4, 6 ...), so a short
// outline costs no more than one allocation per vertex did. A removed node
// goes to a free chain and is handed out again; the blocks are given back
// when the list is emptied (RemoveAll) or destroyed.
//
// An owner that allocates a list together with room for its vertices right
// after it (a polygon made with its vertices in one allocation) fills the
// room with the first vertices (AdoptRoom). The room's nodes stay the
// list's for its whole life: removed or emptied, they wait on the free
// chain, and the memory goes with the owner.
//
// A node pointer stays valid until that node is removed: blocks never move,
// and moving a whole list moves its blocks with it. A list with a room
// cannot hand its nodes over, nor take another's into it, so a move to or
// from such a list copies the values and empties the source. A bad index is reported
// as by qeContainerLinear; a block that cannot be allocated is reported
// (QEMSG_COMMON_MEMORYOVER) and the insertion changes nothing.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeNodeChain.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeVertexList {
 public:
  using Node = qeNodeLinear<qePoint>;

  qeVertexList() = default;
  qeVertexList(const qeVertexList& other) { *this = other; }
  qeVertexList(qeVertexList&& other) noexcept { *this = std::move(other); }
  // Holds copies of the other's values in the same order, in one block.
  qeVertexList& operator=(const qeVertexList& other);
  // Takes the other's blocks; the other's values are copied instead when
  // some of its nodes lie in its owner's room (then a block that cannot be
  // allocated is reported as by copying). The other is left empty.
  qeVertexList& operator=(qeVertexList&& other) noexcept;
  ~qeVertexList() { IFreeBlocks(); }

  int32_t GetCount() const { return m_chain.count; }
  Node* GetHead() const { return m_chain.head; }
  Node* GetTail() const { return m_chain.tail; }
  // Room for `count` vertices in all without a further allocation; false
  // (reported) when the room cannot be had. Never shrinks.
  bool Reserve(int32_t count);

  // Appends value after the tail; gives the new node or null.
  Node* AddTail(const qePoint& value);
  // Appends the `count` values in order, as AddTail one by one would, in
  // room taken at once; false (reported, nothing added) when that room
  // cannot be had.
  bool AddTailRun(const qePoint* values, int32_t count);
  // Appends copies of the other list's values in order; null adds nothing.
  // Appending a list to itself doubles it once.
  void AddTail(const qeVertexList* other);
  // Inserts value before the head; gives the new node or null.
  Node* AddHead(const qePoint& value);
  // Removes the head / the tail and gives its value; an empty list gives a
  // zero point.
  qePoint RemoveHead();
  qePoint RemoveTail();

  // Value of node index, counted from 0 at the head; walks from the head.
  qePoint& GetAt(int32_t index);
  const qePoint& GetAt(int32_t index) const { return const_cast<qeVertexList*>(this)->GetAt(index); }
  // Node index, or null (reported) for a bad index.
  Node* IFindNodeByIndex(int32_t index) const;
  // Removes node index and gives its value; a bad index gives a zero point.
  qePoint RemoveAt(int32_t index);
  // Index of the first node whose value equals value, or the count.
  int32_t Find(const qePoint& value) const { return m_chain.Find(value); }
  // Removes every node and gives the blocks back.
  void RemoveAll();

  // Links the `count` values into this new, empty list as nodes built in
  // the room for `count` nodes that the caller placed right after the list
  // and keeps for as long as the list lives; the same values and links as
  // AddTailRun. Once only, on a list that has had no nodes.
  void AdoptRoom(const qePoint* values, int32_t count);
  // Nodes in the room after the list (0 for a list without one).
  int32_t GetRoomNodes() const { return m_roomNodes; }

  qeIteratorLinear<qePoint> GetIterator() const { return qeIteratorLinear<qePoint>(m_chain.head); }

 private:
  struct Block;
  static_assert(std::is_trivially_destructible_v<qePoint>, "nodes are reused without destruction");

  Node* INewNode(const qePoint& value);
  // Gives the node's value and puts the node on the free chain.
  qePoint ITake(Node* node);
  // Adds a block of `count` fresh nodes; the unused nodes of the block in
  // use go to the free chain first. False (reported) when it fails.
  bool IAddBlock(int32_t count);
  void ISwap(qeVertexList& other) noexcept;
  // Gives every block back; the links are left as they are.
  void IFreeBlocks() noexcept;
  Node* IRoom() { return reinterpret_cast<Node*>(this + 1); }

  // Nodes in all blocks (counted, not kept: a polygon is one of millions).
  int32_t ICapacity() const;

  // The room's node count sits in the chain's tail padding: a list stays
  // 40 bytes, one of millions.
  [[no_unique_address]] qeNodeChain<Node> m_chain;
  int32_t m_roomNodes = 0;     // nodes in the room after the list, for life
  Node* m_pFree = nullptr;     // removed nodes, linked by `next`
  Block* m_pBlocks = nullptr;  // the newest first; fresh nodes come from it
};

static_assert(sizeof(qeVertexList) == 40, "the room count fills the chain's padding");

}  // namespace qeLibrary
