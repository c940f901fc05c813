#include "model/qeMgrConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerReport.h"
#include "foundation/qeMemoryPages.h"
#include "geometry/qeMath.h"
#include "model/qeChildWalk.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeNetTrace.h"

namespace qeLibrary {

namespace {

constexpr double kEmptyLowest = 4294967295.0;

// Layer of a segment's end point: a wire's second layer, else its own.
int32_t SegmentEndLayer(const qeNetSeg* segment) {
  if (const auto* wire = dynamic_cast<const qeNetSegWire*>(segment)) return wire->GetEndLayer();
  if (const auto* guide = dynamic_cast<const qeNetSegGuide*>(segment))
    return guide->GetSecondLayer();
  return segment->GetLayer();
}

// x, y and z within the tolerance; an arc vertex's radius does not count.
bool NearXYZ(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < QE_TOLERANCE && std::fabs(a.y - b.y) < QE_TOLERANCE &&
         std::fabs(a.z - b.z) < QE_TOLERANCE;
}

}  // namespace

// ------------------------------------------------------------- qeConnObjects

qeCadPcb* qeConnObjects::GetAt(int32_t index) const {
  if (index < 0 || index >= m_count) {
    qeContainerReportIndex("qeCadPcb*", "qeConnObjects::GetAt", index);
    return nullptr;
  }
  return XItems()[index];
}

void qeConnObjects::Add(qeCadPcb* object) {
  if (m_count < m_capacity) {
    XItems()[m_count++] = object;
    return;
  }
  if (m_count == INT32_MAX) {
    qeContainerReportMemory();
    return;
  }
  const int32_t grown = static_cast<int32_t>(std::min<int64_t>(2 * static_cast<int64_t>(m_count) + 2, INT32_MAX));
  auto* items = new (std::nothrow) qeCadPcb*[static_cast<size_t>(grown)]();
  if (items == nullptr) {
    qeContainerReportMemory();
    return;
  }
  std::copy(XItems(), XItems() + m_count, items);
  if (!XInPlace()) delete[] m_items;
  m_items = items;
  m_capacity = grown;
  m_items[m_count++] = object;
}

void qeConnObjects::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_count) return;
  qeCadPcb** items = XItems();
  --m_count;
  for (int32_t j = index; j < m_count; ++j) items[j] = items[j + 1];
  items[m_count] = nullptr;
}

void qeConnObjects::RemoveAll() {
  if (!XInPlace()) delete[] m_items;
  m_inPlace[0] = m_inPlace[1] = nullptr;
  m_count = 0;
  m_capacity = kInPlace;
}

// ----------------------------------------------------------------- qeNetConn

qeNetConn::qeNetConn(qeObjCad* owner) : qePcbNet(owner, QE_TYPE_NETCONN) {
  m_point.z = kEmptyLowest;
  m_point.r = 0;
}

void qeNetConn::Write(qeArchive& archive) const { archive.WritePoint(m_point); }

void qeNetConn::Read(qeArchive& archive) { archive.ReadPoint(m_point); }

void qeNetConn::Reset() {
  m_mark = 0;
  m_objects.RemoveAll();
}

qeNetConn* qeNetConn::Clone() const {
  auto* copy = new qeNetConn();
  copy->m_mark = m_mark;
  return copy;
}

void qeNetConn::RemoveObject(qeCadPcb* object) {
  for (int32_t i = m_objects.GetCount() - 1; i >= 0; --i)
    if (m_objects.GetAt(i) == object) m_objects.RemoveAt(i);
}

bool qeNetConn::HoldsLayer(uint32_t layer) const {
  return layer >= GetLowestLayer() && layer <= GetHighestLayer();
}

void qeNetConn::Widen(uint32_t lowest, uint32_t highest) {
  if (lowest < GetLowestLayer()) m_point.z = lowest;
  if (highest > GetHighestLayer()) m_point.r = highest;
}

// -------------------------------------------------------------- qeMgrNetConn

struct qeMgrNetConn::stConnBlock {
  // About 48 kB: well inside the heap, a few hundred blocks for the largest
  // boards. A step that knows how many points it may make takes one block
  // for all of them instead (ReservePoints).
  static constexpr int32_t kPoints = 256;

  stConnBlock* next = nullptr;
  int32_t used = 0;
  int32_t capacity = 0;

  // The points follow the head, each on its own lines.
  static constexpr size_t kHead = 64;
  unsigned char* Room() { return reinterpret_cast<unsigned char*>(this) + kHead; }
  qeNetConn* At(int32_t i) { return std::launder(reinterpret_cast<qeNetConn*>(Room() + i * sizeof(qeNetConn))); }

  // Null (not reported) without memory.
  static stConnBlock* New(int32_t capacity) {
    static_assert(sizeof(stConnBlock) <= kHead && alignof(qeNetConn) <= kHead);
    void* memory = ::operator new(kHead + static_cast<size_t>(capacity) * sizeof(qeNetConn),
                                  std::align_val_t{kHead}, std::nothrow);
    if (memory == nullptr) return nullptr;
    auto* block = new (memory) stConnBlock;
    block->capacity = capacity;
    return block;
  }
  static void Delete(stConnBlock* block) {
    block->~stConnBlock();
    ::operator delete(block, std::align_val_t{kHead});
  }
};

namespace {

uint64_t Bits(double v) {
  // -0 and 0 are one position.
  v += 0.0;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// The slots' memory goes back as it came (NewSlots).
struct FreeSlots {
  void operator()(void* slots) const { ::operator delete[](slots); }
};
template <class Slot>
using SlotArray = std::unique_ptr<Slot[], FreeSlots>;

// Slots of an open-addressed table, all empty, or null (reported) without
// memory. A large table is fresh memory that is written whole at once (and
// then at random): its pages are made present in one call first, instead
// of a fault each as the empty slots are written.
template <class Slot>
Slot* NewSlots(size_t count) {
  static_assert(std::is_trivially_destructible_v<Slot>);
  void* memory = ::operator new[](count * sizeof(Slot), std::nothrow);
  if (memory == nullptr) {
    qeContainerReportMemory();
    return nullptr;
  }
  const auto begin = reinterpret_cast<uintptr_t>(memory);
  qePrepareHugePages(begin, begin + count * sizeof(Slot));
  auto* slots = static_cast<Slot*>(memory);
  std::uninitialized_default_construct_n(slots, count);
  return slots;
}

// Moves the filled slots of an open-addressed table into a new one of
// `newCapacity` slots through `place`; false (reported) without memory, the
// table then as it was.
template <class Slot, class Filled, class Place>
bool Regrow(SlotArray<Slot>& slots, size_t& capacity, size_t& used, size_t newCapacity, Filled filled,
            Place place) {
  SlotArray<Slot> old(NewSlots<Slot>(newCapacity));
  if (!old) return false;
  old.swap(slots);
  const size_t oldCapacity = capacity;
  capacity = newCapacity;
  used = 0;
  for (size_t i = 0; i < oldCapacity; ++i)
    if (filled(old[i])) place(old[i]);
  return true;
}

// The distinct values of one coordinate, each filed in the bucket of the
// tolerance's width it falls in, so the values nearer than the tolerance
// to a given one are found in its own and the two buckets on either side.
class AxisValues {
 public:
  // True when `v` is one of the values or at least the tolerance away from
  // each; false as well for values no design has (not finite, beyond
  // 1e12), and for two values in one bucket, which need not be near but
  // are taken for it.
  bool Fits(double v) const {
    if (!(std::fabs(v) < kLimit)) return false;
    const int64_t bucket = BucketOf(v);
    if (const Slot* own = XFind(bucket)) return own->value == v;
    for (const int64_t near : {bucket - 2, bucket - 1, bucket + 1, bucket + 2})
      if (const Slot* other = XFind(near); other != nullptr && std::fabs(other->value - v) < QE_TOLERANCE)
        return false;
    return true;
  }
  // Files a value that fits; false (reported) without memory.
  bool Add(double v) {
    const int64_t bucket = BucketOf(v);
    if (XFind(bucket) != nullptr) return true;
    if ((m_used + 1) * 2 > m_capacity && !XGrow(m_capacity == 0 ? 64 : m_capacity * 2)) return false;
    XPlace(bucket, v);
    return true;
  }

 private:
  static constexpr double kLimit = 1e12;
  static constexpr int64_t kEmpty = INT64_MIN;
  struct Slot {
    int64_t bucket = kEmpty;
    double value = 0;
  };

  static int64_t BucketOf(double v) { return static_cast<int64_t>(std::floor(v / QE_TOLERANCE)); }
  // Four neighbouring buckets share a home slot, so the five a test reads
  // lie in one or two runs of slots instead of five scattered ones; each
  // bucket holds one value at most, so a run grows by four at most.
  size_t XHome(int64_t bucket) const { return Mix(static_cast<uint64_t>(bucket >> 2)) & (m_capacity - 1); }
  const Slot* XFind(int64_t bucket) const {
    if (m_capacity == 0) return nullptr;
    for (size_t i = XHome(bucket);; i = (i + 1) & (m_capacity - 1)) {
      if (m_slots[i].bucket == bucket) return &m_slots[i];
      if (m_slots[i].bucket == kEmpty) return nullptr;
    }
  }
  void XPlace(int64_t bucket, double v) {
    size_t i = XHome(bucket);
    while (m_slots[i].bucket != kEmpty) i = (i + 1) & (m_capacity - 1);
    m_slots[i] = Slot{bucket, v};
    ++m_used;
  }
  bool XGrow(size_t capacity) {
    return Regrow(
        m_slots, m_capacity, m_used, capacity, [](const Slot& slot) { return slot.bucket != kEmpty; },
        [this](const Slot& slot) { XPlace(slot.bucket, slot.value); });
  }

  SlotArray<Slot> m_slots;
  size_t m_capacity = 0;
  size_t m_used = 0;
};

}  // namespace

// Positions by their exact x and y: a slot holds the position's number in
// the manager's list of first points and a check of the hash; the point
// itself holds the position.
class qeMgrNetConn::stExactIndex {
 public:
  explicit stExactIndex(const std::vector<qeNetConn*>& firsts) : m_firsts(firsts) {}

  // Both coordinates fit the stored ones (AxisValues::Fits).
  bool Fits(double x, double y) const { return m_xs.Fits(x) && m_ys.Fits(y); }

  qeNetConn* Find(double x, double y) const {
    if (m_capacity == 0) return nullptr;
    const uint64_t h = Hash(x, y);
    const auto check = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & (m_capacity - 1);; i = (i + 1) & (m_capacity - 1)) {
      const Slot& slot = m_slots[i];
      if (slot.number == 0) return nullptr;
      if (slot.check != check) continue;
      qeNetConn* first = m_firsts[slot.number - 1];
      if (first->GetPoint().x == x && first->GetPoint().y == y) return first;
    }
  }

  // The memory Find(x, y) reads, step by step (qeMgrNetConn::AskPosition).
  // Inlined where it is called: out of line, a function that only asks for
  // memory looks to the compiler like one without effect, and goes.
  [[gnu::always_inline]] void Ask(double x, double y, int step) const {
    if (m_capacity == 0) return;
    const uint64_t h = Hash(x, y);
    const Slot& slot = m_slots[h & (m_capacity - 1)];
    if (step == 0) {
      __builtin_prefetch(&slot);
      return;
    }
    if (slot.number == 0 || slot.check != static_cast<uint32_t>(h >> 32)) return;
    qeNetConn* const& first = m_firsts[slot.number - 1];
    if (step == 1)
      __builtin_prefetch(&first);
    else
      __builtin_prefetch(first);
  }

  // Files the position of the last first point, which fits and is not
  // filed yet; false (reported) without memory.
  bool AddLast() {
    const qePoint& at = m_firsts.back()->GetPoint();
    if (!m_xs.Add(at.x) || !m_ys.Add(at.y)) return false;
    if ((m_used + 1) * 2 > m_capacity && !Reserve(m_used + 1)) return false;
    XPlace(static_cast<uint32_t>(m_firsts.size()));
    return true;
  }

  // Room for `count` positions without regrowing; false (reported) without
  // memory, the index then as it was.
  bool Reserve(size_t count) {
    size_t capacity = m_capacity == 0 ? 1024 : m_capacity;
    while (capacity < count * 2) capacity *= 2;
    if (capacity == m_capacity) return true;
    return Regrow(
        m_slots, m_capacity, m_used, capacity, [](const Slot& slot) { return slot.number != 0; },
        [this](const Slot& slot) { XPlace(slot.number); });
  }

 private:
  struct Slot {
    uint32_t number = 0;  // the position's number from 1; 0 empty
    uint32_t check = 0;   // the hash's high half
  };

  static uint64_t Hash(double x, double y) { return Mix(Bits(x) ^ Mix(Bits(y) + 0x9E3779B97F4A7C15ull)); }

  void XPlace(uint32_t number) {
    const qePoint& at = m_firsts[number - 1]->GetPoint();
    const uint64_t h = Hash(at.x, at.y);
    size_t i = h & (m_capacity - 1);
    while (m_slots[i].number != 0) i = (i + 1) & (m_capacity - 1);
    m_slots[i] = Slot{number, static_cast<uint32_t>(h >> 32)};
    ++m_used;
  }

  const std::vector<qeNetConn*>& m_firsts;
  AxisValues m_xs, m_ys;
  SlotArray<Slot> m_slots;
  size_t m_capacity = 0;
  size_t m_used = 0;
};

qeNetConn* qeMgrNetConn::XNewConnection() {
  if (m_pBlocks == nullptr || m_pBlocks->used == m_pBlocks->capacity) {
    auto* block = stConnBlock::New(stConnBlock::kPoints);
    if (block == nullptr) {
      qeContainerReportMemory();
      return nullptr;
    }
    block->next = m_pBlocks;
    m_pBlocks = block;
  }
  void* at = m_pBlocks->Room() + m_pBlocks->used * sizeof(qeNetConn);
  qeNetConn* conn = new (at) qeNetConn();
  ++m_pBlocks->used;
  return conn;
}

std::unique_ptr<qePagesAhead> qeMgrNetConn::ReservePoints(int32_t count) {
  if (count <= 0 || (m_pBlocks != nullptr && m_pBlocks->capacity - m_pBlocks->used >= count)) return nullptr;
  stConnBlock* block = stConnBlock::New(std::max(count, stConnBlock::kPoints));
  if (block == nullptr) return nullptr;
  block->next = m_pBlocks;
  m_pBlocks = block;
  // The points are made one after the other in memory the process has not
  // touched yet: its pages are provided beside the making.
  const auto begin = reinterpret_cast<uintptr_t>(block->Room());
  qeAdviseHugePages(begin, begin + static_cast<size_t>(count) * sizeof(qeNetConn));
  return std::unique_ptr<qePagesAhead>(new (std::nothrow)
                                           qePagesAhead(begin, begin + static_cast<size_t>(count) * sizeof(qeNetConn)));
}

void qeMgrNetConn::XDropNewest(qeNetConn* conn) {
  conn->~qeNetConn();
  --m_pBlocks->used;
}

qeMgrNetConn::qeMgrNetConn() = default;

qeMgrNetConn::~qeMgrNetConn() { qeMgrNetConn::Reset(); }

void qeMgrNetConn::Write(qeArchive& archive) const { archive << m_layerCount; }

void qeMgrNetConn::Read(qeArchive& archive) { archive >> m_layerCount; }

void qeMgrNetConn::XForgetConnection(qeCadPcb* object, const qeNetConn* conn) {
  if (auto* via = dynamic_cast<qeInstVia*>(object)) {
    if (via->GetConnection() == conn) via->SetConnection(nullptr);
    return;
  }
  if (auto* segment = dynamic_cast<qeNetSeg*>(object)) {
    if (segment->GetStartConnection() == conn) segment->SetStartConnection(nullptr);
    if (segment->GetEndConnection() == conn) segment->SetEndConnection(nullptr);
    return;
  }
  if (auto* trace = dynamic_cast<qeNetTrace*>(object)) {
    if (trace->GetStartConnection() == conn) trace->SetStartConnection(nullptr);
    if (trace->GetEndConnection() == conn) trace->SetEndConnection(nullptr);
    // The trace's segments keep the points of its ends too.
    for (int32_t i = 0; i < trace->GetSegments().GetCount(); ++i)
      if (qeNetSeg* segment = trace->GetSegments().GetAt(i)) XForgetConnection(segment, conn);
  }
}

void qeMgrNetConn::ForgetObject(qeCadPcb* object) {
  if (object == nullptr) return;
  if (auto* component = dynamic_cast<qeInstComp*>(object)) {
    for (int32_t i = 0; i < component->GetPins().GetCount(); ++i)
      ForgetObject(component->GetPins().GetAt(i));
  } else if (auto* via = dynamic_cast<qeInstVia*>(object)) {
    if (qeNetConn* conn = via->GetConnection()) conn->RemoveObject(via);
    via->SetConnection(nullptr);
  } else if (auto* segment = dynamic_cast<qeNetSeg*>(object)) {
    for (qeNetConn* conn : {segment->GetStartConnection(), segment->GetEndConnection()})
      if (conn != nullptr) conn->RemoveObject(segment);
    segment->SetStartConnection(nullptr);
    segment->SetEndConnection(nullptr);
    if (qeNetTrace* trace = segment->GetTrace()) trace->RemoveSegment(segment);
    segment->SetTrace(nullptr);
  } else if (auto* trace = dynamic_cast<qeNetTrace*>(object)) {
    for (qeNetConn* conn : {trace->GetStartConnection(), trace->GetEndConnection()})
      if (conn != nullptr) conn->RemoveObject(trace);
    trace->SetStartConnection(nullptr);
    trace->SetEndConnection(nullptr);
    for (int32_t i = 0; i < trace->GetSegments().GetCount(); ++i) {
      qeNetSeg* chained = trace->GetSegments().GetAt(i);
      if (chained != nullptr && chained->GetTrace() == trace) chained->SetTrace(nullptr);
    }
  }
}

void qeMgrNetConn::Reset() {
  m_layerCount = 0;
  m_points.RemoveAll();
  m_exact.reset();
  m_ordered.store(false, std::memory_order_relaxed);
  std::vector<qeNetConn*>().swap(m_firsts);
  while (stConnBlock* block = m_pBlocks) {
    for (int32_t i = 0; i < block->used; ++i) {
      // The points themselves are read in order, yet the walk waited on
      // them: their lines are asked for before their objects' are.
      if (i + 16 < block->used) qeAskLines(block->At(i + 16), sizeof(qeNetConn));
      // Each object a point lists lies somewhere on the heap and is
      // written: those of the point some places ahead are asked for first.
      if (i + 6 < block->used) {
        const qeConnObjects& ahead = block->At(i + 6)->GetObjects();
        for (int32_t k = 0; k < ahead.GetCount() && k < 2; ++k) {
          const char* object = reinterpret_cast<const char*>(ahead.GetAt(k));
          __builtin_prefetch(object, 1);
          __builtin_prefetch(object + 64, 1);
          __builtin_prefetch(object + 128, 1);
        }
      }
      qeNetConn* conn = block->At(i);
      for (int32_t k = 0; k < conn->GetObjects().GetCount(); ++k)
        if (qeCadPcb* object = conn->GetObjects().GetAt(k)) XForgetConnection(object, conn);
      conn->~qeNetConn();
    }
    m_pBlocks = block->next;
    stConnBlock::Delete(block);
  }
}

void qeMgrNetConn::ReservePositions(int32_t count) {
  if (count <= 0 || m_ordered.load(std::memory_order_acquire)) return;
  try {
    m_firsts.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    // Only room ahead: the positions still find it one by one.
    return;
  }
  // Nearly every position of a board's step is new: the list is filled
  // to about its end, a page fault at a time unless its pages come now.
  const auto room = reinterpret_cast<uintptr_t>(m_firsts.data());
  qePreparePages(room + m_firsts.size() * sizeof(qeNetConn*), room + m_firsts.capacity() * sizeof(qeNetConn*));
  if (!m_exact) m_exact = std::make_unique<stExactIndex>(m_firsts);
  m_exact->Reserve(static_cast<size_t>(count));
}

void qeMgrNetConn::XUseOrderedMap() const {
  m_points.RemoveAll();
  for (qeNetConn* first : m_firsts) {
    if (m_points.SetAt(qeConnKey{first->GetPoint().x, first->GetPoint().y}, first) == nullptr) {
      // Without memory (reported) the exact index goes on answering.
      m_points.RemoveAll();
      return;
    }
  }
  m_ordered.store(true, std::memory_order_release);
}

void qeMgrNetConn::AskPosition(double x, double y, int step) const {
  if (!m_ordered.load(std::memory_order_acquire) && m_exact) m_exact->Ask(x, y, step);
}

qeNetConn* qeMgrNetConn::XFirstAt(double x, double y, bool* fits) const {
  if (!m_ordered.load(std::memory_order_acquire)) {
    if (!m_exact) return nullptr;  // nothing filed yet
    if (qeNetConn* first = m_exact->Find(x, y)) {
      // An exact match: x and y are stored values, which fit by
      // themselves.
      return first;
    }
    if (m_exact->Fits(x, y)) {
      if (fits != nullptr) *fits = true;
      return nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_switching);
    if (!m_ordered.load(std::memory_order_acquire)) XUseOrderedMap();
    if (!m_ordered.load(std::memory_order_acquire)) return nullptr;
  }
  return m_points.Lookup(qeConnKey{x, y});
}

bool qeMgrNetConn::XAddPosition(double x, double y, qeNetConn* first, bool fits) {
  try {
    if (m_firsts.size() == m_firsts.capacity()) m_firsts.reserve(std::max<size_t>(64, m_firsts.size() * 2));
  } catch (const std::bad_alloc&) {
    qeContainerReportMemory();
    return false;
  }
  if (m_ordered.load(std::memory_order_acquire)) {
    if (m_points.SetAt(qeConnKey{x, y}, first) == nullptr) return false;
    m_firsts.push_back(first);
    return true;
  }
  if (!m_exact) m_exact = std::make_unique<stExactIndex>(m_firsts);
  // Each axis test reads up to five scattered slots: a new position's
  // lookup has just made them.
  if (!fits && !m_exact->Fits(x, y)) {
    // A position near another turns the manager over before it is filed.
    const std::lock_guard<std::mutex> lock(m_switching);
    XUseOrderedMap();
    if (m_ordered.load(std::memory_order_acquire)) return XAddPosition(x, y, first);
    return false;
  }
  m_firsts.push_back(first);
  if (!m_exact->AddLast()) {
    m_firsts.pop_back();
    return false;
  }
  return true;
}

qeNetConn* qeMgrNetConn::FindConnection(double x, double y, uint32_t layer) const {
  for (qeNetConn* conn = XFirstAt(x, y); conn != nullptr; conn = conn->m_pNextAtPosition)
    if (conn->HoldsLayer(layer)) return conn;
  return nullptr;
}

qeNetConn* qeMgrNetConn::FindOrAddConnection(uint32_t lowest, uint32_t highest, double x,
                                             double y) {
  if (lowest > highest) return nullptr;
  const uint32_t count = static_cast<uint32_t>(m_layerCount);
  bool fits = false;
  qeNetConn* first = XFirstAt(x, y, &fits);
  // The position is looked up once; a span of 1 to 4094 on a board whose
  // count does not skip the unused numbers steps through thousands of them.
  // No point here holds a layer above `top`, so the steps end there.
  uint32_t top = 0;
  qeNetConn* last = nullptr;
  for (qeNetConn* conn = first; conn != nullptr; conn = conn->m_pNextAtPosition) {
    top = std::max(top, conn->GetHighestLayer());
    last = conn;
  }
  qeNetConn* found = nullptr;
  for (uint32_t layer = lowest; found == nullptr && first != nullptr;) {
    // The last conductor layer is numbered 4094; the numbers between the
    // count and 4094 name no layer.
    if (m_layerCount != 1 && layer == count) layer = qeCadPcb::LAYER_BOTTOM;
    if (layer > highest || layer > top) break;
    for (qeNetConn* conn = first; conn != nullptr && found == nullptr; conn = conn->m_pNextAtPosition)
      if (conn->HoldsLayer(layer)) found = conn;
    if (layer == highest) break;
    // Beyond the conductor layers only the span's own end is worth a look.
    layer = layer >= static_cast<uint32_t>(qeCadPcb::LAYER_BOTTOM) ? highest : layer + 1;
  }
  if (found == nullptr) {
    found = XNewConnection();
    if (found == nullptr) return nullptr;
    found->SetPosition(x, y);
    if (last != nullptr) {
      last->m_pNextAtPosition = found;
    } else if (!XAddPosition(x, y, found, fits)) {
      // No room for the position (reported): the manager stays as it was.
      XDropNewest(found);
      return nullptr;
    }
  }
  found->Widen(lowest, highest);
  return found;
}

void qeMgrNetConn::XAttachVia(qeInstVia* via, uint32_t lowest, uint32_t highest) {
  const qePoint at = via->GetOrigin();
  qeNetConn* conn = FindOrAddConnection(lowest, highest, at.x, at.y);
  if (conn == nullptr) return;
  conn->AddObject(via);
  via->SetConnection(conn);
}

void qeMgrNetConn::AddVia(qeInstVia* via) {
  if (via == nullptr) return;
  uint32_t lowest = qeInstVia::NO_LAYER;
  uint32_t highest = qeInstVia::NO_LAYER;
  if (via->GetLibStack() != nullptr) {
    lowest = static_cast<uint32_t>(via->GetStartLayer());
    highest = static_cast<uint32_t>(via->GetEndLayer());
  }
  XAttachVia(via, lowest, highest);
}

void qeMgrNetConn::AddComponentPins(qeInstComp* component) {
  if (component == nullptr || !component->IsPlaced()) return;
  const auto& pins = component->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    int32_t first = 0;
    int32_t last = 0;
    const qeLibStack* stack = pin->GetLibStack();
    if (stack != nullptr && (stack->GetKindFlags() & qeLibStack::KIND_MECHANICAL) != 0) {
      first = last = pin->IsMirrored() ? qeCadPcb::LAYER_BOTTOM : qeCadPcb::LAYER_TOP;
    } else if (!pin->GetLayerSpan(first, last, m_layerCount)) {
      first = last = pin->GetLayer();
    }
    XAttachVia(pin, static_cast<uint32_t>(first), static_cast<uint32_t>(last));
  }
}

void qeMgrNetConn::AddTraceEnds(qeNetTrace* trace) {
  if (trace == nullptr || trace->GetCount() < 1) return;
  const int32_t layer = trace->GetLayer();
  const auto& segments = trace->GetSegments();
  const int32_t n = segments.GetCount();
  for (int end = 0; end < 2; ++end) {
    // The head and tail nodes: a walk to the last index crossed every node.
    const auto& vertices = trace->GetVertices();
    const qePoint& at = (end == 0 ? vertices.GetHead() : vertices.GetTail())->value;
    qeNetConn* conn = FindOrAddConnection(layer, layer, at.x, at.y);
    if (conn == nullptr) continue;
    conn->AddObject(trace);
    if (end == 0)
      trace->SetStartConnection(conn);
    else
      trace->SetEndConnection(conn);
    // From the first segment forwards for the start, from the last one
    // backwards for the end; the first that meets the point takes it.
    for (int32_t k = 0; k < n; ++k) {
      qeNetSeg* segment = segments.GetAt(end == 0 ? k : n - 1 - k);
      if (segment == nullptr) continue;
      if (NearXYZ(segment->start, at) && segment->GetLayer() == layer) {
        segment->SetStartConnection(conn);
        break;
      }
      if (NearXYZ(segment->end, at) && SegmentEndLayer(segment) == layer) {
        segment->SetEndConnection(conn);
        break;
      }
    }
  }
}

void qeMgrNetConn::AddGuideEnds(qeNetSegGuide* guide) {
  if (guide == nullptr) return;
  const auto startLayer = static_cast<uint32_t>(guide->GetLayer());
  const auto endLayer = static_cast<uint32_t>(guide->GetSecondLayer());
  qeNetConn* first = FindOrAddConnection(startLayer, startLayer, guide->start.x, guide->start.y);
  qeNetConn* second = FindOrAddConnection(endLayer, endLayer, guide->end.x, guide->end.y);
  if (first != nullptr) first->AddObject(guide);
  if (second != nullptr) second->AddObject(guide);
  guide->SetStartConnection(first);
  guide->SetEndConnection(second);
}

}  // namespace qeLibrary
