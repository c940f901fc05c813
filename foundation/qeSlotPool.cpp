#include "foundation/qeSlotPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "foundation/qeMemoryPages.h"
#include "foundation/qeSanitized.h"

namespace qeLibrary {

constexpr bool kPoolSlots = !kSanitizedBuild;

struct qeSlotPool::Block {
  Block* next;
};

qeSlotPool::qeSlotPool(size_t slotSize, size_t alignment)
    : m_size(slotSize),
      m_slot((std::max(slotSize, sizeof(FreeSlot)) + alignment - 1) / alignment * alignment),
      m_alignment(std::max(alignment, alignof(Block))) {}

namespace {

// The blocks come from plain operator new: the objects need no more than
// its alignment (see qeSlotPool's users).
size_t HeaderBytes(size_t alignment) { return (sizeof(void*) + alignment - 1) / alignment * alignment; }

}  // namespace

bool qeSlotPool::IPooled(size_t size) const { return kPoolSlots && size == m_size; }

void* qeSlotPool::Take(size_t size) {
  if (!IPooled(size)) {
    void* object = ::operator new(size);
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_live;
    return object;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  void* slot = nullptr;
  if (m_free != nullptr) {
    slot = m_free;
    m_free = m_free->next;
  } else {
    if (m_next == nullptr || static_cast<size_t>(m_end - m_next) < m_slot) {
      // The block's header takes one aligned step ahead of its slots.
      char* memory = static_cast<char*>(::operator new(kBlockBytes));
      // Filled slot by slot from its start, so every page is about to be
      // written: asked for at once.
      qePreparePages(reinterpret_cast<uintptr_t>(memory), reinterpret_cast<uintptr_t>(memory) + kBlockBytes);
      auto* block = new (memory) Block{m_blocks};
      m_blocks = block;
      ++m_blockCount;
      m_next = memory + HeaderBytes(m_alignment);
      m_end = memory + kBlockBytes;
    }
    slot = m_next;
    m_next += m_slot;
  }
  ++m_live;
  return slot;
}

void qeSlotPool::Give(void* slot, size_t size) noexcept {
  if (slot == nullptr) return;
  if (!IPooled(size)) {
    ::operator delete(slot);
    std::lock_guard<std::mutex> hold(m_lock);
    --m_live;
    return;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  auto* free = static_cast<FreeSlot*>(slot);
  free->next = m_free;
  m_free = free;
  if (--m_live == 0) IRelease();
}

void qeSlotPool::IRelease() {
  if (m_blocks == nullptr) return;
  Block* keep = m_blocks;
  for (Block* block = keep->next; block != nullptr;) {
    Block* next = block->next;
    ::operator delete(static_cast<void*>(block));
    block = next;
  }
  keep->next = nullptr;
  m_blockCount = 1;
  m_next = reinterpret_cast<char*>(keep) + HeaderBytes(m_alignment);
  m_end = reinterpret_cast<char*>(keep) + kBlockBytes;
  m_free = nullptr;
}

size_t qeSlotPool::GetLive() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_live;
}

size_t qeSlotPool::GetBlockCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_blockCount;
}

}  // namespace qeLibrary
