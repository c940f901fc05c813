// qeSlotPool: fixed-size slots for the objects of one class, in blocks.
#pragma once

#include <cstddef>
#include <mutex>

namespace qeLibrary {

// Storage for the objects of one class: slots of its size carved from
// blocks the pool holds, handed out and taken back under a lock. A file of
// millions of small objects (a Gerber file's draws, flashes and regions) so
// allocates them without a heap call each, packed side by side in the order
// they are made, and closing it frees them without the heap merging
// millions of freed neighbours. When the last object of the class is
// deleted the blocks go back to the heap, but the newest, so that a lone
// object made and deleted over and over does not allocate a block each
// time. Sanitized builds use the heap for every object, so that the
// checkers see each one.
class qeSlotPool {
 public:
  // An alignment of at most the default new alignment.
  qeSlotPool(size_t slotSize, size_t alignment);
  qeSlotPool(const qeSlotPool&) = delete;
  qeSlotPool& operator=(const qeSlotPool&) = delete;

  // A slot for an object of `size` bytes; other sizes (a derived class)
  // come from the heap. Throws std::bad_alloc as operator new does.
  void* Take(size_t size);
  // Gives back what Take handed out for an object of `size` bytes.
  void Give(void* slot, size_t size) noexcept;
  // Objects handed out and not given back, and blocks held (none when the
  // heap serves every object).
  size_t GetLive() const;
  size_t GetBlockCount() const;
  // True while a block made ahead waits to be started (see qeSlotBlocksAhead).
  bool HasSpareBlock() const;

 private:
  struct Block;
  struct FreeSlot {
    FreeSlot* next;
  };
  static constexpr size_t kBlockBytes = size_t{1} << 18;

  friend class qeSlotBlocksAhead;
  bool IPooled(size_t size) const;
  void IRelease();
  // The block to fill next: the spare made ahead if there is one, else a
  // new one made here. Called under the lock.
  char* INextBlock();
  // Hands over a block made ahead (its pages prepared; null when none
  // could be had); frees it when the pool has one already.
  void IPutSpare(char* memory) noexcept;

  const size_t m_size;
  const size_t m_slot;  // the size rounded up to the alignment
  const size_t m_alignment;
  mutable std::mutex m_lock;
  Block* m_blocks = nullptr;  // newest first
  char* m_next = nullptr;     // fresh slots of the newest block
  char* m_end = nullptr;
  FreeSlot* m_free = nullptr;
  char* m_spare = nullptr;     // a block made ahead, not yet started
  bool m_spareAsked = false;   // a spare is being made
  size_t m_live = 0;
  size_t m_blockCount = 0;
};

// While one is alive, a pool that starts a new block has the block after
// it made and its pages prepared on a thread of this object, so that the
// system's work of providing the pages of a reader's millions of objects
// runs beside the reader instead of inside it. One spare per pool at most;
// a pool that runs ahead of the thread makes its block itself, as without
// one. At most one is in force at a time (a second one does nothing).
// Nothing changes in the objects or in where a pool's slots are handed out
// from but the block they lie in.
class qeSlotBlocksAhead {
 public:
  qeSlotBlocksAhead();
  qeSlotBlocksAhead(const qeSlotBlocksAhead&) = delete;
  qeSlotBlocksAhead& operator=(const qeSlotBlocksAhead&) = delete;
  ~qeSlotBlocksAhead();

  // Called by a pool under its lock when it starts a block.
  static void XAsk(qeSlotPool& pool);

  struct State;  // the thread and the pools waiting for a spare

 private:
  State* m_state = nullptr;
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
