// qeNodeBlocks: the memory of one container's nodes (a double list's, a
// map's), carved from blocks the container owns.
//
// A list that made each node with its own heap call paid a heap header per
// node (a 16-byte node took a 32-byte chunk), left its nodes scattered among
// everything else allocated at the time, and at its end made the heap take
// back every node one by one and merge it with its freed neighbours. Here a
// list takes its nodes from blocks that double in size as it grows (1, 1, 2,
// 4 ... nodes, up to kMaxBlockNodes), so a one-node list costs what it did
// and a long one packs its nodes side by side.
//
// A removed node's memory goes on the list's own free chain and is handed
// out again before any block is added: a list that keeps adding and
// removing holds no more memory than its largest count needed. The blocks
// go back to the heap together when the list is emptied or destroyed.
// Nodes never move: a node pointer stays valid until that node is removed.
//
// Each list owns its blocks, so lists are no more shared between threads
// than before: a list filled on one thread and freed on another hands its
// blocks back to the heap, which takes them from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace qeLibrary {

template <class Node>
class qeNodeBlocks {
 public:
  static constexpr int32_t kMaxBlockNodes = 256;

  qeNodeBlocks() = default;
  qeNodeBlocks(const qeNodeBlocks&) = delete;
  qeNodeBlocks& operator=(const qeNodeBlocks&) = delete;
  // The owner frees its blocks (FreeAll) once its nodes are destroyed.
  ~qeNodeBlocks() = default;

  // Memory for one node, uninitialised, while the list holds `live` nodes;
  // null when a block is needed and cannot be allocated.
  void* Take(int32_t live) {
    if (m_free != nullptr) {
      FreeSlot* slot = m_free;
      m_free = slot->next;
      return slot;
    }
    // No free slot: every slot of the blocks holds a live node, so `live`
    // is the slots held and the new block doubles them.
    const int32_t nodes = live < 1 ? 1 : (live < kMaxBlockNodes ? live : kMaxBlockNodes);
    void* memory = ::operator new(kHeader + static_cast<size_t>(nodes) * sizeof(Node), std::nothrow);
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<Block*>(memory);
    block->next = m_blocks;
    m_blocks = block;
    char* first = static_cast<char*>(memory) + kHeader;
    // The slots past the first wait on the free chain, in address order.
    for (int32_t i = nodes - 1; i >= 1; --i) {
      auto* slot = reinterpret_cast<FreeSlot*>(first + static_cast<size_t>(i) * sizeof(Node));
      slot->next = m_free;
      m_free = slot;
    }
    return first;
  }

  // Takes back the memory of a node already destroyed.
  void Give(Node* node) noexcept {
    auto* slot = reinterpret_cast<FreeSlot*>(node);
    slot->next = m_free;
    m_free = slot;
  }

  // Frees every block; the nodes in them must be destroyed already.
  void FreeAll() noexcept {
    for (Block* block = m_blocks; block != nullptr;) {
      Block* next = block->next;
      ::operator delete(static_cast<void*>(block));
      block = next;
    }
    m_blocks = nullptr;
    m_free = nullptr;
  }

  void Swap(qeNodeBlocks& other) noexcept {
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_free, other.m_free);
  }

  bool HasBlocks() const { return m_blocks != nullptr; }

 private:
  struct Block {
    Block* next;
  };
  struct FreeSlot {
    FreeSlot* next;
  };
  static_assert(sizeof(Node) >= sizeof(FreeSlot), "a free slot holds its link");
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from plain operator new");
  // The nodes start one aligned step after the block's link.
  static constexpr size_t kHeader = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

  Block* m_blocks = nullptr;  // newest first
  FreeSlot* m_free = nullptr;
};

}  // namespace qeLibrary
