#include "model/qeGbrObject.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/qeArchive.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

namespace {

std::atomic<qeApertureFinder> gFinder{nullptr};

}  // namespace

qeApertureFinder qeSetApertureFinder(qeApertureFinder finder) { return gFinder.exchange(finder); }

const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId) {
  const qeApertureFinder finder = gFinder.load();
  if (board == nullptr) return nullptr;
  if (finder != nullptr) return finder(board, dcode, layerId);
  // Without an installed lookup, the board's own layer manager answers.
  const qeMgrLayer* layers = board->GetLayerManager();
  return layers != nullptr ? layers->FindAperture(static_cast<uint32_t>(layerId), dcode) : nullptr;
}

// ---------------------------------------------------------------- slot pool

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPoolSlots = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPoolSlots = false;
#else
constexpr bool kPoolSlots = true;
#endif
#else
constexpr bool kPoolSlots = true;
#endif

struct qeGbrSlotPool::Block {
  Block* next;
};

qeGbrSlotPool::qeGbrSlotPool(size_t slotSize, size_t alignment)
    : m_size(slotSize),
      m_slot((std::max(slotSize, sizeof(FreeSlot)) + alignment - 1) / alignment * alignment),
      m_alignment(std::max(alignment, alignof(Block))) {}

namespace {

// The blocks come from plain operator new: the objects need no more than
// its alignment (see qeGbrSlotPool's users).
size_t HeaderBytes(size_t alignment) { return (sizeof(void*) + alignment - 1) / alignment * alignment; }

}  // namespace

bool qeGbrSlotPool::IPooled(size_t size) const { return kPoolSlots && size == m_size; }

void* qeGbrSlotPool::Take(size_t size) {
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

void qeGbrSlotPool::Give(void* slot, size_t size) noexcept {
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

void qeGbrSlotPool::IRelease() {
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

size_t qeGbrSlotPool::GetLive() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_live;
}

size_t qeGbrSlotPool::GetBlockCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_blockCount;
}

// ------------------------------------------------------------- records

void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object) {
  archive.SetPendingCode(0);
  object.SetOwner(archive.GetCurrentOwner());
  archive.SetCurrentOwner(&object);
}

void qeWriteGerberTail(qeArchive& archive, const qeCadPcb& object, int32_t number) {
  archive << object.GetLayer() << object.GetFlags() << number;
}

void qeReadGerberTail(qeArchive& archive, qeCadPcb& object, int32_t& number) {
  int32_t layer = 0;
  uint32_t flags = 0;
  archive >> layer >> flags >> number;
  object.SetLayer(layer);
  object.SetFlags(flags);
}

}  // namespace qeLibrary
