#include "foundation/qeSlotPool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "foundation/qeMemoryPages.h"
#include "foundation/qeSanitized.h"

namespace qeLibrary {

constexpr bool kPoolSlots = !kSanitizedBuild;

std::atomic<int> qeSlotPool::s_aheadScopes{0};
std::atomic<size_t> qeSlotPool::s_aheadLargest{0};

namespace {

// The pools in being. Taken before a pool's own lock, never while one is
// held: a pool filling a block under its lock does not wait for it.
std::mutex& PoolsLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
qeSlotPool* g_firstPool = nullptr;

}  // namespace

void qePoolLock::IWait() const noexcept {
  for (int spins = 0; m_held.load(std::memory_order_relaxed); ++spins) {
    if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }
}

struct qeSlotPool::Block {
  Block* next;
  size_t bytes;  // of the whole block, its header included
};

qeSlotPool::qeSlotPool(size_t slotSize, size_t alignment)
    : m_size(slotSize),
      m_slot((std::max(slotSize, sizeof(FreeSlot)) + alignment - 1) / alignment * alignment),
      m_alignment(std::max(alignment, alignof(Block))) {
  std::lock_guard<std::mutex> hold(PoolsLock());
  m_nextPool = g_firstPool;
  if (g_firstPool != nullptr) g_firstPool->m_prevPool = this;
  g_firstPool = this;
}

qeSlotPool::~qeSlotPool() {
  {
    std::lock_guard<std::mutex> hold(PoolsLock());
    (m_prevPool != nullptr ? m_prevPool->m_nextPool : g_firstPool) = m_nextPool;
    if (m_nextPool != nullptr) m_nextPool->m_prevPool = m_prevPool;
  }
  m_ahead.reset();
  qeDeleteHugeBlock(m_spare, m_spareBytes);
}

// The block's header takes whole aligned steps ahead of its slots.
size_t qeSlotPool::IHeaderBytes(size_t alignment) { return (sizeof(Block) + alignment - 1) / alignment * alignment; }

bool qeSlotPool::IPooled(size_t size) const { return kPoolSlots && size == m_size; }

void* qeSlotPool::Take(size_t size) {
  if (!IPooled(size)) {
    void* object = ::operator new(size);
    std::lock_guard<qePoolLock> hold(m_lock);
    ++m_live;
    return object;
  }
  std::lock_guard<qePoolLock> hold(m_lock);
  void* slot = nullptr;
  if (m_free != nullptr) {
    slot = m_free;
    m_free = m_free->next;
  } else {
    if (m_next == nullptr || static_cast<size_t>(m_end - m_next) < m_slot) INewBlock();
    slot = m_next;
    m_next += m_slot;
  }
  ++m_live;
  return slot;
}

void qeSlotPool::INewBlock() {
  size_t bytes = kBlockBytes;
  char* memory = nullptr;
  if (m_spare != nullptr && (m_ahead == nullptr || m_ahead->IsDone())) {
    // Its pages were made present while the blocks before were filled.
    m_ahead.reset();
    memory = std::exchange(m_spare, nullptr);
    bytes = m_spareBytes;
  } else {
    // A spare still being prepared (its thread kept from a processor on a
    // busy machine) is not waited for: a small block the usual way, and
    // the spare asked again at the next one.
    memory = qeNewHugeBlock(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    // Filled slot by slot from its start, so every page is about to be
    // written: asked for at once.
    qePreparePages(reinterpret_cast<uintptr_t>(memory), reinterpret_cast<uintptr_t>(memory) + bytes);
  }
  auto* block = new (memory) Block{m_blocks, bytes};
  m_blocks = block;
  ++m_blockCount;
  m_heldBytes += bytes;
  m_next = memory + IHeaderBytes(m_alignment);
  m_end = memory + bytes;
  // Only a pool that has filled a block works ahead: one making a handful
  // of objects during a read would hold a spare and start a thread for
  // nothing.
  if (m_spare == nullptr && m_blockCount >= 2 && s_aheadScopes.load(std::memory_order_relaxed) > 0) {
    size_t spareBytes = std::max(kBlockBytes, std::min(s_aheadLargest.load(std::memory_order_relaxed), m_heldBytes));
    // A spare of 2 MB or more is whole huge pages: its thread takes one
    // fault and one clearing per 2 MB instead of 512, and the objects in it
    // take one entry of the address cache per 2 MB when the board is
    // walked later (linking, connecting, drawing).
    if (spareBytes >= kHugePageBytes) spareBytes = spareBytes / kHugePageBytes * kHugePageBytes;
    m_spare = qeNewHugeBlock(spareBytes);
    m_spareBytes = spareBytes;
    if (m_spare != nullptr) {
      const auto begin = reinterpret_cast<uintptr_t>(m_spare);
      qeAdviseHugePages(begin, begin + spareBytes);
      m_ahead.reset(new (std::nothrow) qeFreshPagesAhead(begin, begin + spareBytes));
    }
  }
}

void qeSlotPool::IReleaseSpares() {
  std::lock_guard<std::mutex> pools(PoolsLock());
  for (qeSlotPool* pool = g_firstPool; pool != nullptr; pool = pool->m_nextPool) {
    std::lock_guard<qePoolLock> hold(pool->m_lock);
    // A scope opened meanwhile may have asked for this spare: it is only
    // room ahead, and the pool asks again at its next block.
    pool->m_ahead.reset();
    qeDeleteHugeBlock(std::exchange(pool->m_spare, nullptr), pool->m_spareBytes);
  }
}

void qeSlotPool::Give(void* slot, size_t size) noexcept {
  if (slot == nullptr) return;
  if (!IPooled(size)) {
    ::operator delete(slot);
    std::lock_guard<qePoolLock> hold(m_lock);
    --m_live;
    return;
  }
  std::lock_guard<qePoolLock> hold(m_lock);
  auto* free = static_cast<FreeSlot*>(slot);
  free->next = m_free;
  m_free = free;
  if (--m_live == 0) IRelease();
}

void qeSlotPool::IRelease() {
  m_ahead.reset();
  qeDeleteHugeBlock(std::exchange(m_spare, nullptr), m_spareBytes);
  if (m_blocks == nullptr) return;
  // The first block is kept: it was made the usual way (no spare is asked
  // for before it), so an idle pool holds a small block, not the large one
  // a read worked ahead into last.
  Block* keep = m_blocks;
  while (keep->next != nullptr) {
    Block* next = keep->next;
    qeDeleteHugeBlock(reinterpret_cast<char*>(keep), keep->bytes);
    keep = next;
  }
  m_blocks = keep;
  m_blockCount = 1;
  m_heldBytes = kBlockBytes;
  m_next = reinterpret_cast<char*>(keep) + IHeaderBytes(m_alignment);
  m_end = reinterpret_cast<char*>(keep) + kBlockBytes;
  m_free = nullptr;
}

size_t qeSlotPool::GetLive() const {
  std::lock_guard<qePoolLock> hold(m_lock);
  return m_live;
}

size_t qeSlotPool::GetBlockCount() const {
  std::lock_guard<qePoolLock> hold(m_lock);
  return m_blockCount;
}

size_t qeSlotPool::GetSpareBytes() const {
  std::lock_guard<qePoolLock> hold(m_lock);
  return m_spare != nullptr ? m_spareBytes : 0;
}

}  // namespace qeLibrary
