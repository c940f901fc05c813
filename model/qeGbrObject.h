// What the board's Gerber objects (flashes, regions and draws) share: the
// way to the board's apertures, the run-time group a draw or region belongs
// to, and the start of their records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "foundation/qeContainerLinear.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeArchive;
class qeGbrAperture;

// Draws and regions connected by shared end points on one layer; the board
// owns the groups, the objects only point to theirs.
using qeGbrGroup = qeContainerLinear<qeCadPcb*>;

// How the board answers "the first aperture with this D code on this
// layer" (null when there is none).
using qeApertureFinder = const qeGbrAperture* (*)(const qeCadPcb* board, int32_t dcode,
                                                   int32_t layerId);
// Installs another aperture lookup and gives back the one before; without
// one, the board's layer manager answers. Not safe while documents load.
qeApertureFinder qeSetApertureFinder(qeApertureFinder finder);
// The board's aperture with the D code on the layer; null without a board
// or without such an aperture.
const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId);

// Storage for the Gerber objects of one class: slots of its size carved
// from blocks the pool holds, handed out and taken back under a lock. A file
// of millions of draws, flashes and regions so allocates them without a
// heap call each, packed side by side in the order they are read, and
// closing it frees them without the heap merging millions of freed
// neighbours. When the last object of the class is deleted the blocks go
// back to the heap, but the newest, so that a lone object made and deleted
// over and over does not allocate a block each time. Sanitized builds use
// the heap for every object, so that the checkers see each one.
class qeGbrSlotPool {
 public:
  // An alignment of at most the default new alignment.
  qeGbrSlotPool(size_t slotSize, size_t alignment);
  qeGbrSlotPool(const qeGbrSlotPool&) = delete;
  qeGbrSlotPool& operator=(const qeGbrSlotPool&) = delete;

  // A slot for an object of `size` bytes; other sizes (a derived class)
  // come from the heap. Throws std::bad_alloc as operator new does.
  void* Take(size_t size);
  // Gives back what Take handed out for an object of `size` bytes.
  void Give(void* slot, size_t size) noexcept;
  // Objects handed out and not given back, and blocks held (none when the
  // heap serves every object).
  size_t GetLive() const;
  size_t GetBlockCount() const;

 private:
  struct Block;
  struct FreeSlot {
    FreeSlot* next;
  };
  static constexpr size_t kBlockBytes = size_t{1} << 18;

  bool IPooled(size_t size) const;
  void IRelease();

  const size_t m_size;
  const size_t m_slot;  // the size rounded up to the alignment
  const size_t m_alignment;
  mutable std::mutex m_lock;
  Block* m_blocks = nullptr;  // newest first
  char* m_next = nullptr;     // fresh slots of the newest block
  char* m_end = nullptr;
  FreeSlot* m_free = nullptr;
  size_t m_live = 0;
  size_t m_blockCount = 0;
};

// The slot pool of class T, made on first use and never destroyed: objects
// may still be deleted while statics are.
template <class T>
qeGbrSlotPool& qeGbrPoolOf() {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static auto* pool = new qeGbrSlotPool(sizeof(T), alignof(T));
  return *pool;
}

// Gerber records carry no object base: the object itself takes the pending
// code, its owner (the archive's current owner) and the current-owner role.
void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object);
// The tail of the flash and region records after their outline: layer,
// flags and the object's number.
void qeWriteGerberTail(qeArchive& archive, const qeCadPcb& object, int32_t number);
void qeReadGerberTail(qeArchive& archive, qeCadPcb& object, int32_t& number);

}  // namespace qeLibrary
