// qeSlotPool: fixed-size slots for the objects of one class, in blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace qeLibrary {

class qeFreshPagesAhead;

// The pool's lock: held for a pointer's bump or a free list's push on
// nearly every take and give, a reader's hundreds of thousands of objects
// in a row. A waiter spins a little, then lets its processor go, since
// a block's making (a mapping, a thread started) is held under it too.
class qePoolLock {
 public:
  void lock() noexcept {
    while (m_held.exchange(true, std::memory_order_acquire)) IWait();
  }
  void unlock() noexcept { m_held.store(false, std::memory_order_release); }

 private:
  void IWait() const noexcept;
  std::atomic<bool> m_held{false};
};

// Storage for the objects of one class: slots of its size carved from
// blocks the pool holds, handed out and taken back under a lock. A file of
// millions of small objects (a Gerber file's draws, flashes and regions) so
// allocates them without a heap call each, packed side by side in the order
// they are made, and closing it frees them without the heap merging
// millions of freed neighbours. When the last object of the class is
// deleted the blocks go back to the heap, but the first, so that a lone
// object made and deleted over and over does not allocate a block each
// time. Sanitized builds use the heap for every object, so that the
// checkers see each one.
class qeSlotPool {
 public:
  // An alignment of at most the default new alignment.
  qeSlotPool(size_t slotSize, size_t alignment);
  qeSlotPool(const qeSlotPool&) = delete;
  qeSlotPool& operator=(const qeSlotPool&) = delete;
  ~qeSlotPool();

  // A slot for an object of `size` bytes; other sizes (a derived class)
  // come from the heap. Throws std::bad_alloc as operator new does.
  void* Take(size_t size);
  // Gives back what Take handed out for an object of `size` bytes.
  void Give(void* slot, size_t size) noexcept;
  // Objects handed out and not given back, and blocks held (none when the
  // heap serves every object).
  size_t GetLive() const;
  size_t GetBlockCount() const;
  // Bytes of the spare block held ahead (none outside a qeSlotPoolsAhead).
  size_t GetSpareBytes() const;

 private:
  struct Block;
  struct FreeSlot {
    FreeSlot* next;
  };
  static constexpr size_t kBlockBytes = size_t{1} << 18;

  static size_t IHeaderBytes(size_t alignment);
  bool IPooled(size_t size) const;
  void INewBlock();
  void IRelease();

  const size_t m_size;
  const size_t m_slot;  // the size rounded up to the alignment
  const size_t m_alignment;
  mutable qePoolLock m_lock;
  Block* m_blocks = nullptr;  // newest first
  char* m_next = nullptr;     // fresh slots of the newest block
  char* m_end = nullptr;
  FreeSlot* m_free = nullptr;
  size_t m_live = 0;
  size_t m_blockCount = 0;
  size_t m_heldBytes = 0;    // of all blocks held
  char* m_spare = nullptr;  // the next block, its pages being prepared
  size_t m_spareBytes = 0;
  std::unique_ptr<qeFreshPagesAhead> m_ahead;  // preparing the spare's pages

  // Every pool in being, for the spares' release when the last scope ends.
  qeSlotPool* m_prevPool = nullptr;
  qeSlotPool* m_nextPool = nullptr;
  static void IReleaseSpares();

  friend class qeSlotPoolsAhead;
  static std::atomic<int> s_aheadScopes;
  static std::atomic<size_t> s_aheadLargest;  // the largest open scope's bound
};

// While one lives, a slot pool keeps a spare block (as large as the
// blocks it holds, up to `largestSpare`) whose pages a thread of its own makes
// present while the blocks before are filled, and fills it next, instead of
// the filling thread waiting for the system to provide every page. For a
// reader making millions of pooled objects in a row (a GDSII stream's
// shapes and outlines), where most of the time went to that wait. A spare
// not ready in time is not waited for: the pool takes a small block the
// usual way and asks again at the next. A pool holds at most one spare, so
// a small file grows its blocks no larger than it is. The objects, their
// order and their lives are the same either way. The bound weighs speed
// against room: each pool may hold a spare and a part-filled block of that
// size. While scopes overlap (on any threads) the largest bound holds; it
// only sizes blocks. When the last scope ends the spares not filled yet
// are freed: a read's last spares would otherwise stay, pages and all,
// beside the steps that follow it.
class qeSlotPoolsAhead {
 public:
  explicit qeSlotPoolsAhead(size_t largestSpare = size_t{4} << 20) {
    size_t bound = qeSlotPool::s_aheadLargest.load(std::memory_order_relaxed);
    while (bound < largestSpare &&
           !qeSlotPool::s_aheadLargest.compare_exchange_weak(bound, largestSpare, std::memory_order_relaxed)) {
    }
    qeSlotPool::s_aheadScopes.fetch_add(1, std::memory_order_relaxed);
  }
  ~qeSlotPoolsAhead() {
    if (qeSlotPool::s_aheadScopes.fetch_sub(1, std::memory_order_relaxed) == 1) {
      qeSlotPool::s_aheadLargest.store(0, std::memory_order_relaxed);
      qeSlotPool::IReleaseSpares();
    }
  }
  qeSlotPoolsAhead(const qeSlotPoolsAhead&) = delete;
  qeSlotPoolsAhead& operator=(const qeSlotPoolsAhead&) = delete;
};

// The slot pool of class T, made on first use and never destroyed: objects
// may still be deleted while statics are.
template <class T>
qeSlotPool& qeSlotPoolOf() {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static auto* pool = new qeSlotPool(sizeof(T), alignof(T));
  return *pool;
}

}  // namespace qeLibrary

// Inside a class's body: its objects (not those of a derived class of
// another size, which keep the heap) come from the class's slot pool and go
// back to it on delete, also through a base pointer; GetPool shows the
// pool. For classes made by the hundred thousand whose owner deletes them
// all at once (a board's pins, components, labels, vias and segments).
#define QE_SLOT_POOLED(Class)                                                                          \
  static void* operator new(size_t size) { return ::qeLibrary::qeSlotPoolOf<Class>().Take(size); } \
  static void operator delete(void* object, size_t size) noexcept {                                \
    ::qeLibrary::qeSlotPoolOf<Class>().Give(object, size);                                          \
  }                                                                                                \
  static const ::qeLibrary::qeSlotPool& GetPool() { return ::qeLibrary::qeSlotPoolOf<Class>(); }
