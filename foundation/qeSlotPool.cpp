#include "foundation/qeSlotPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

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
      char* memory = INextBlock();
      // The block's header takes one aligned step ahead of its slots.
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

char* qeSlotPool::INextBlock() {
  char* memory = m_spare;
  m_spare = nullptr;
  if (memory == nullptr) {
    memory = static_cast<char*>(::operator new(kBlockBytes));
    // Filled slot by slot from its start, so every page is about to be
    // written: asked for at once.
    qePreparePages(reinterpret_cast<uintptr_t>(memory), reinterpret_cast<uintptr_t>(memory) + kBlockBytes);
  }
  if (!m_spareAsked) qeSlotBlocksAhead::XAsk(*this);
  return memory;
}

void qeSlotPool::IPutSpare(char* memory) noexcept {
  std::lock_guard<std::mutex> hold(m_lock);
  m_spareAsked = false;
  if (m_spare == nullptr)
    m_spare = memory;
  else
    ::operator delete(static_cast<void*>(memory));
}

bool qeSlotPool::HasSpareBlock() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_spare != nullptr;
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
  // A spare made ahead goes with the blocks that are let go.
  if (m_spare != nullptr) {
    ::operator delete(static_cast<void*>(m_spare));
    m_spare = nullptr;
  }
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

// ------------------------------------------------------------ blocks ahead

struct qeSlotBlocksAhead::State {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<qeSlotPool*> asked;
  bool stop = false;
  std::thread thread;
};

namespace {

// The one in force; taken under its lock by a pool asking and by the one
// going away.
std::mutex g_aheadLock;
qeSlotBlocksAhead::State* g_ahead = nullptr;

}  // namespace

qeSlotBlocksAhead::qeSlotBlocksAhead() {
  if (!kPoolSlots) return;
  std::lock_guard<std::mutex> hold(g_aheadLock);
  if (g_ahead != nullptr) return;
  try {
    auto state = std::make_unique<State>();
    State* s = state.get();
    s->thread = std::thread([s] {
      std::unique_lock<std::mutex> wait(s->lock);
      for (;;) {
        s->wake.wait(wait, [s] { return s->stop || !s->asked.empty(); });
        if (s->stop) return;
        qeSlotPool* pool = s->asked.front();
        s->asked.pop_front();
        wait.unlock();
        char* memory = nullptr;
        try {
          memory = static_cast<char*>(::operator new(qeSlotPool::kBlockBytes));
          qePreparePages(reinterpret_cast<uintptr_t>(memory),
                         reinterpret_cast<uintptr_t>(memory) + qeSlotPool::kBlockBytes);
        } catch (const std::bad_alloc&) {
          // The pool makes its next block itself, and reports as ever.
        }
        pool->IPutSpare(memory);
        wait.lock();
      }
    });
    m_state = state.release();
    g_ahead = m_state;
  } catch (const std::system_error&) {
    // No thread: every pool makes its blocks itself.
  } catch (const std::bad_alloc&) {
  }
}

qeSlotBlocksAhead::~qeSlotBlocksAhead() {
  if (m_state == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(g_aheadLock);
    g_ahead = nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->stop = true;
    // Pools still waiting for a spare make their own from now on.
    for (qeSlotPool* pool : m_state->asked) pool->IPutSpare(nullptr);
    m_state->asked.clear();
  }
  m_state->wake.notify_one();
  m_state->thread.join();
  delete m_state;
}

void qeSlotBlocksAhead::XAsk(qeSlotPool& pool) {
  std::lock_guard<std::mutex> hold(g_aheadLock);
  if (g_ahead == nullptr) return;
  {
    std::lock_guard<std::mutex> queue(g_ahead->lock);
    if (g_ahead->stop) return;
    g_ahead->asked.push_back(&pool);
  }
  pool.m_spareAsked = true;
  g_ahead->wake.notify_one();
}

}  // namespace qeLibrary
