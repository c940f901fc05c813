// Display lists of a board: draw order, filing of the visible objects into
// per-key pools of packages, and drawing the lists from the highest key.
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeVertexList.h"
#include "model/qeCadPart.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

constexpr uint32_t kPlacementTop = 0x1000D001;
constexpr uint32_t kPlacementBottom = 0x1000DFFE;
constexpr uint32_t kPlacementGroup = 0x1000D000;
constexpr uint32_t kAlternatePadBits = 0x10009000;
constexpr uint32_t kBottom = 4094;
constexpr int32_t kFirstPool = 1000;
constexpr uint32_t kAnyItem = 0xFFFFFFFF;
constexpr uint32_t kDimensionsIgnoredKind = 0x20000;
constexpr uint32_t kStackPlatedLabelOnly = 0x20000;
constexpr uint32_t kMagenta = 0xCCFF00FF;

struct TypeOrder {
  uint32_t type;
  int32_t addend;
};
constexpr TypeOrder kTypeOrders[] = {
    {QE_TYPE_NETFILL, 99},    {QE_TYPE_NETTEAR, 98},  {QE_TYPE_NETTIE, 97},   {QE_TYPE_NETSEG, 96},
    {QE_TYPE_NETSEGARC, 95},  {QE_TYPE_NETTRACE, 94}, {QE_TYPE_INSTVIA, 93},  {QE_TYPE_INSTPIN, 92},
    {QE_TYPE_PCBDIM, 90},     {QE_TYPE_PCBSHAPE, 89}, {QE_TYPE_PCBLABEL, 88}, {QE_TYPE_INSTHOLE, 87},
    {QE_TYPE_GBRPOLYGON, 86}, {QE_TYPE_GBRSHAPE, 85}, {QE_TYPE_GBRLINE, 84},
};

// The visibility filter's sub-key of a label: kinds 5 and 9 count as 1.
uint32_t LabelSubKey(const qePcbLabel& label) {
  const int32_t kind = label.GetLabelKind();
  return kind == 5 || kind == 9 ? 1u : static_cast<uint32_t>(kind);
}

// Layer ids of a mirrored chain: the top and bottom conductor numbers in
// the low 12 bits swap, the upper bits stay.
uint32_t MirrorSwap(uint32_t layer, bool mirrored) {
  if (!mirrored) return layer;
  const uint32_t low = layer & 0xFFF;
  if (low == 1) return (layer & ~0xFFFu) | kBottom;
  if (low == kBottom) return (layer & ~0xFFFu) | 1;
  return layer;
}

bool Overlaps(const qeRect& a, const qeRect& b) {
  const double ax1 = std::min(a.x1, a.x2), ax2 = std::max(a.x1, a.x2);
  const double ay1 = std::min(a.y1, a.y2), ay2 = std::max(a.y1, a.y2);
  const double bx1 = std::min(b.x1, b.x2), bx2 = std::max(b.x1, b.x2);
  const double by1 = std::min(b.y1, b.y2), by2 = std::max(b.y1, b.y2);
  return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// The box qeTransform::TransformRect gives a finite box under the identity,
// without the products: each corner maps to itself (but for a zero's sign,
// which no comparison of the boxes sees) and the mapped corners are ordered
// by the same tolerant steps, top right, bottom right, top left, bottom
// left. A box that is not finite takes the products: one of an infinity or
// a NaN by zero would reach the other coordinate.
qeRect IdentityMappedRect(const qeRect& box) {
  const double minX = box.GetMinX(), maxX = box.GetMaxX(), minY = box.GetMinY(), maxY = box.GetMaxY();
  // Of a value with itself the tolerant steps give it back, so of the four
  // corners' steps one each side is left.
  return qeRect(qeMin(maxX, minX), qeMin(maxY, minY), qeMax(maxX, minX), qeMax(maxY, minY));
}

bool IsFiniteRect(const qeRect& box) {
  return std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.x2) && std::isfinite(box.y2);
}

// qeInstVia::GetOwnerComponent, with a plain component (a board's pins are
// nearly all owned by one) told by its exact class instead of the dynamic
// cast's walk of the class tree, which took a few percent of the filing.
const qeInstComp* OwnerComponent(const qeInstVia* instance) {
  const qeObject* owner = instance->GetOwner();
  if (owner == nullptr || owner->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  if (typeid(*owner) == typeid(qeInstComp)) return static_cast<const qeInstComp*>(owner);
  return qeInstVia::GetOwnerComponent(instance);
}

// How many objects ahead of use their memory is asked for.
constexpr int32_t kPrefetchAhead = 8;

// The first two cache lines of an object: type, flags, layer and box.
inline void PrefetchObject(const void* object) {
  if (object == nullptr) return;
  __builtin_prefetch(object);
  __builtin_prefetch(static_cast<const char*>(object) + 64);
}

// How many visible objects ahead of filing an object and the stages of its
// component's parts (below) are asked for.
constexpr int32_t kFileAhead[4] = {16, 11, 6, 3};

// How many slots ahead of the package being filed its pool's array is asked
// for: a line of eight on.
constexpr int32_t kSlotsAhead = 9;

// Asks for the lines of [at, at + bytes).
inline void PrefetchBytes(const void* at, int32_t bytes) {
  const char* first = static_cast<const char*>(at);
  for (int32_t k = 0; k < bytes; k += 64) __builtin_prefetch(first + k);
  __builtin_prefetch(first + bytes - 1);
}

// What filing a component reads beyond its first lines, in three stages a
// few objects apart, each reading only what the one before asked for: its
// label and pin arrays (members past its first lines), their entries, and
// the labels and pins themselves (a board's components are each placed once
// and lie scattered, their parts apart from them).
inline void PrefetchComponentParts(const qeCadPcb* object, int32_t stage) {
  if (object == nullptr || object->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  const auto* component = static_cast<const qeInstComp*>(object);
  const qeContainerVector<qePcbGfx*>& labels = component->GetLabels();
  const qeContainerVector<qeInstPin*>& pins = component->GetPins();
  // A component with many pins is asked for by its first few.
  constexpr int32_t kParts = 8;
  const int32_t nl = std::min(labels.GetCount(), kParts), np = std::min(pins.GetCount(), kParts);
  if (stage == 0) {
    PrefetchBytes(&labels, static_cast<int32_t>(sizeof(labels)));
    PrefetchBytes(&pins, static_cast<int32_t>(sizeof(pins)));
  } else if (stage == 1) {
    if (nl > 0) PrefetchBytes(&labels.GetAt(0), nl * static_cast<int32_t>(sizeof(qePcbGfx*)));
    if (np > 0) PrefetchBytes(&pins.GetAt(0), np * static_cast<int32_t>(sizeof(qeInstPin*)));
  } else {
    for (int32_t i = 0; i < nl; ++i) PrefetchObject(labels.GetAt(i));
    for (int32_t i = 0; i < np; ++i) PrefetchObject(pins.GetAt(i));
  }
}

// What the drawer of a list's kind reads beyond an object's first two
// lines: a member that points further (a label's stroke array, a trace's
// vertex list, a shape's outline), `offset` bytes into the object, and what
// it points at. A key's packages are nearly all of one kind, told by the
// list's first object; the member's line is asked for with the object,
// when only its address is known, and what it points at once the member
// has arrived. An object of another kind gets no more than a wasted line.
struct GeometryReach {
  uint32_t type = 0;
  int32_t offset = 0;
  int32_t bytes = 0;
};

GeometryReach ReachOf(const qeObjCad* object) {
  GeometryReach reach;
  if (object == nullptr) return reach;
  const char* base = reinterpret_cast<const char*>(object);
  switch (object->GetTypeCode()) {
    case QE_TYPE_PCBLABEL: {
      // The array's place only: asking for the strokes would make them.
      const auto* strokes = static_cast<const qePcbLabel*>(object)->GetStrokeArrayPlace();
      reach = {QE_TYPE_PCBLABEL, static_cast<int32_t>(reinterpret_cast<const char*>(strokes) - base),
               static_cast<int32_t>(sizeof(qeContainerVector<qeStrokeSegment>))};
      break;
    }
    case QE_TYPE_NETTRACE: {
      const auto* vertices = &static_cast<const qePolygon*>(static_cast<const qeNetTrace*>(object))->GetVertices();
      reach = {QE_TYPE_NETTRACE, static_cast<int32_t>(reinterpret_cast<const char*>(vertices) - base),
               static_cast<int32_t>(sizeof(*vertices))};
      break;
    }
    case QE_TYPE_PCBSHAPE: {
      const auto* shape = static_cast<const qeGfxShape*>(static_cast<const qePcbShape*>(object));
      reach = {QE_TYPE_PCBSHAPE, static_cast<int32_t>(reinterpret_cast<const char*>(shape) - base),
               static_cast<int32_t>(sizeof(*shape))};
      break;
    }
    default:
      break;
  }
  return reach;
}

// The member's line, with the object's own.
inline void PrefetchMember(const qeObjCad* object, const GeometryReach& reach) {
  if (object != nullptr && reach.bytes > 0) PrefetchBytes(reinterpret_cast<const char*>(object) + reach.offset, reach.bytes);
}

// What the member points at: `late` is the second stage, for a shape's
// outline vertices behind the outline.
inline void PrefetchPointed(const qeObjCad* object, const GeometryReach& reach, bool late) {
  if (object == nullptr || reach.bytes == 0 || object->GetTypeCode() != reach.type) return;
  switch (reach.type) {
    case QE_TYPE_PCBLABEL: {
      if (late) return;
      // Strokes still to be made are made when drawn, not when looked ahead.
      const qeContainerVector<qeStrokeSegment>* made = static_cast<const qePcbLabel*>(object)->GetStrokesIfMade();
      if (made == nullptr || made->GetCount() == 0) return;
      const qeContainerVector<qeStrokeSegment>& strokes = *made;
      const int32_t bytes = strokes.GetCount() * static_cast<int32_t>(sizeof(qeStrokeSegment));
      PrefetchBytes(&strokes.GetAt(0), std::min(bytes, 16 * 64));
      return;
    }
    case QE_TYPE_NETTRACE: {
      if (late) return;
      const auto* head = static_cast<const qePolygon*>(static_cast<const qeNetTrace*>(object))->GetVertices().GetHead();
      // A trace's few vertices lie side by side in their block.
      if (head != nullptr) PrefetchBytes(head, 3 * static_cast<int32_t>(sizeof(*head)));
      return;
    }
    case QE_TYPE_PCBSHAPE: {
      const qePolygon* outline = static_cast<const qeGfxShape*>(static_cast<const qePcbShape*>(object))->GetOutline();
      if (outline == nullptr) return;
      if (!late) {
        PrefetchBytes(outline, static_cast<int32_t>(sizeof(qePolygon)));
        return;
      }
      // A box: five vertices.
      const auto* head = outline->GetVertices().GetHead();
      if (head != nullptr) PrefetchBytes(head, 5 * static_cast<int32_t>(sizeof(*head)));
      return;
    }
    default:
      return;
  }
}

// Whether every number of the transform is finite and none is a negative
// zero. Post-multiplied by a matrix that is the identity up to the signs of
// its zeros (a translation by zero, a rotation by zero degrees, a scale by
// one), every entry of such a transform keeps its bits: each is itself
// times one plus terms of zero, which cannot turn a finite non-zero value
// or a positive zero into anything else; its angle gains a zero and its
// scales a factor of one alike.
bool IsPlainTransform(const qeTransform& T) {
  auto plain = [](double v) { return std::isfinite(v) && !(v == 0 && std::signbit(v)); };
  for (double v : T.m)
    if (!plain(v)) return false;
  return plain(T.angle) && std::isfinite(T.scaleX) && std::isfinite(T.scaleY);
}

// Whether the two transforms hold the same bits in every number. Filing
// compares every transform it keeps with the last one kept: those of two
// pins differ in their translation, which is looked at first, while a
// pin's pad and drill share every bit. Word by word inline, where the
// library's byte compare was three calls each time.
bool SameBits(const qeTransform& a, const qeTransform& b) {
  auto same = [](double u, double v) {
    uint64_t x, y;
    std::memcpy(&x, &u, sizeof x);
    std::memcpy(&y, &v, sizeof y);
    return x == y;
  };
  if (!same(a.m[2], b.m[2]) || !same(a.m[5], b.m[5])) return false;
  for (int i = 0; i < 9; ++i)
    if (!same(a.m[i], b.m[i])) return false;
  return same(a.angle, b.angle) && same(a.scaleX, b.scaleX) && same(a.scaleY, b.scaleY);
}

// The packed strokes of entry `entry` of an object's packed labels when
// they are this label's (null otherwise: the labels changed since the
// packing); the walk never passes the end of a component's heads.
const qePackedPathPoint* FindPackedLabel(const qePackedPathPoint* at, int32_t entry, const qeObjCad* label) {
  for (int32_t k = 0; k < entry; ++k) {
    const qePackedLabelHead head = ReadLabelHead(at);
    if (head.packed < 0) return nullptr;
    at += 2 + head.entries;
  }
  const qePackedLabelHead head = ReadLabelHead(at);
  return head.label == label && head.packed > 0 ? at : nullptr;
}

// Drops the vector's elements but keeps its array.
template <class T>
void Truncate(qeContainerVector<T>& v) {
  while (v.GetCount() > 0) v.RemoveAt(v.GetCount() - 1);
}

}  // namespace

// ------------------------------------------------------------- draw order

int32_t qeRenderer::GetTopLayer() const {
  if (m_display == nullptr) return -1;
  if (m_display->GetPreviewLayer() != -1) return m_display->GetPreviewLayer();
  const int32_t v = m_viewLayer;
  if (!m_display->IsLayerVisible(static_cast<uint32_t>(v))) return -1;
  const bool activeOnly = m_display->IsActiveLayerOnly();
  if (!activeOnly && m_display->IsActiveLayerToFront()) return v;
  if (activeOnly && m_display->IsReferenceLayerView() != 0) return v;
  if (activeOnly && m_display->HasForcedLayers()) return v;
  return -1;
}

int32_t qeRenderer::GetConductorOf(uint32_t layer) const {
  if (m_view != nullptr && m_display != nullptr) {
    const uint32_t mapped = m_display->GetLayerMapping(layer);
    if (mapped != 0) return static_cast<int32_t>(mapped);
  }
  if (((layer >> 24) & 0xF) == 1) return 0;
  const int32_t n = static_cast<int32_t>(layer & 0xFFF);
  const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  const int32_t count = layers != nullptr ? layers->GetConductorLayerCount() : -1;
  if (n != 0 && (n <= count || n == static_cast<int32_t>(kBottom))) return n;
  return 0;
}

void qeRenderer::BuildDrawOrder() {
  const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  if (layers == nullptr || m_display == nullptr) return;
  // The maps are refilled in place: a repaint of the same board finds every
  // key and allocates nothing. Keys of layers the board no longer has go.
  bool stale = m_layerOrder.GetCount() != layers->GetLayerCount();
  for (auto it = layers->GetLayerIterator(); !stale && it.GetNode() != nullptr; it++)
    stale = !m_layerOrder.Contains(it.GetKey());
  if (stale) m_layerOrder.RemoveAll();

  const int32_t top = GetTopLayer();
  const int64_t n = m_display->GetLayerCount();
  bool innerVisible = false;
  for (int64_t i = 1; i < n && !innerVisible; ++i) innerVisible = m_display->IsLayerVisible(static_cast<uint32_t>(i));
  // Drafting counters per conductor while the walk lasts (conductor numbers
  // 1 .. 4094 and 0 for none).
  int32_t counters[4096] = {};
  // Conductors outside 0 .. 4095 (a mapping to a pseudo-layer) count apart.
  struct OtherCounter {
    int32_t conductor, count;
  } others[16] = {};
  int32_t otherCount = 0;
  auto nextIndex = [&](int32_t h) -> int32_t {
    if (h >= 0 && h < 4096) return counters[h]++;
    for (int32_t i = 0; i < otherCount; ++i)
      if (others[i].conductor == h) return others[i].count++;
    if (otherCount < 16) {
      others[otherCount] = {h, 1};
      ++otherCount;
      return 0;
    }
    return others[15].count++;
  };
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* layer = it.GetNode()->value;
    if (layer == nullptr) continue;
    const uint32_t id = it.GetKey();
    int64_t key = 0;
    if (id == kPlacementTop) {
      key = -1;
    } else if (id == kPlacementBottom) {
      key = innerVisible ? n * 100000 : -100000;
    } else if ((static_cast<uint32_t>(layer->GetLayer()) >> 28) != 1) {
      int64_t base = id * int64_t{100000};
      if (static_cast<int32_t>(id) == top)
        base = 0;
      else if (id == kBottom)
        base = n * 100000;
      key = 99900 + base;
    } else {
      const int32_t h = GetConductorOf(id);
      const int64_t b = nextIndex(h);
      if (h == 0)
        key = 20000 + 100 * b;
      else if (h == top)
        key = 100 * b;
      else
        key = 100 * (1000 * int64_t{h == static_cast<int32_t>(kBottom) ? n : h} + 900 + b);
    }
    // Keys are 32-bit: far layer numbers wrap as plain sums do.
    m_layerOrder.SetAt(id, static_cast<int32_t>(static_cast<uint32_t>(key)));
  }
  if (m_typeOrder.GetCount() == 0)
    for (const TypeOrder& t : kTypeOrders) m_typeOrder.SetAt(t.type, t.addend);
}

void qeRenderer::BuildLayerLists() {
  // The set keeps its nodes: a layer that is no longer visible reads false.
  for (auto it = m_visibleLayerSet.GetIterator(); it.GetNode() != nullptr; it++) it.GetNode()->value = false;
  Truncate(m_visibleLayers);
  Truncate(m_alternatePads);
  const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  if (m_display == nullptr || layers == nullptr) return;
  for (auto it = m_display->GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
    if (m_display->IsLayerVisible(it.GetKey())) m_visibleLayerSet.SetAt(it.GetKey(), true);
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* layer = it.GetNode()->value;
    if (layer == nullptr || !m_display->IsLayerVisible(it.GetKey())) continue;
    m_visibleLayers.Add(it.GetKey());
    m_alternatePads.Add(layer->IsPlane() && !layer->IsPositive());
  }
}

bool qeRenderer::GetLayerOrder(uint32_t layer, int32_t& key) const {
  if (!m_layerOrder.Contains(layer)) return false;
  key = m_layerOrder.Lookup(layer);
  return true;
}

// ------------------------------------------------------------------ pools

qeDrawPackage* qeRenderer::NewPackage(int32_t key) {
  static_assert(kPoolSlots == 64, "six bits of the key's hash choose the slot");
  PoolSlot& slot = m_poolSlots[(static_cast<uint32_t>(key) * 2654435761u) >> 26];
  if (slot.list == nullptr || slot.key != key) {
    qeContainerVector<qeDrawPackage*>* list = m_displayLists.Lookup(key);
    if (list == nullptr) {
      list = new qeContainerVector<qeDrawPackage*>();
      list->Allocate(kFirstPool);
      qeDrawPackage* block = XNewPackageBlock(kFirstPool);
      for (int32_t i = 0; i < kFirstPool; ++i) list->GetAt(i) = block + i;
      m_displayLists.SetAt(key, list);
    }
    // The fill count's node is kept until the maps are emptied.
    auto* fill = m_displayListFill.SetAt(key, m_displayListFill.Lookup(key));
    slot = {key, list, fill, &m_displayListMade[key], &m_listPaths[key]};
  }
  qeContainerVector<qeDrawPackage*>* list = slot.list;
  const int32_t n = slot.fill->value;
  if (n >= list->GetCount()) {
    const int32_t size = list->GetCount();
    const int32_t grown = static_cast<int32_t>(std::min<int64_t>(size + size / 2, INT32_MAX));
    list->SetCapacity(grown);
    qeDrawPackage* block = XNewPackageBlock(grown - size);
    for (int32_t i = size; i < grown; ++i) list->Add(block + (i - size));
  }
  slot.fill->value = n + 1;
  // The pool's next package is asked for now, to be written: a board files
  // into a dozen pools in turn, and a package not written since the last
  // frame has long left the cache.
  if (n + 1 < list->GetCount()) __builtin_prefetch(list->GetAt(n + 1), 1);
  // And the pool's slots a line on, which its packages are found through.
  if (n + kSlotsAhead < list->GetCount()) __builtin_prefetch(&list->GetAt(n + kSlotsAhead));
  m_filedPaths = slot.paths;
  m_filedIndex = n;
  qeDrawPackage* package = list->GetAt(n);
  // Packages are filed from the head of the pool on, so the first one past
  // those made is the next to make.
  if (n >= *slot.made) {
    new (package) qeDrawPackage();
    *slot.made = n + 1;
  }
  package->owner = nullptr;
  package->setup = 0;
  return package;
}

qeDrawPackage* qeRenderer::XNewPackageBlock(int32_t count) {
  // Room only: NewPackage makes each package as it is first filed.
  m_packageBlocks.emplace_back(static_cast<qeDrawPackage*>(
      ::operator new(static_cast<size_t>(count) * sizeof(qeDrawPackage), std::align_val_t{alignof(qeDrawPackage)})));
  return m_packageBlocks.back().get();
}

void qeRenderer::PackageRoomFree::operator()(qeDrawPackage* room) const {
  ::operator delete(room, std::align_val_t{alignof(qeDrawPackage)});
}

void qeRenderer::XEmptyDisplayLists() {
  for (auto it = m_displayListFill.GetIterator(); it.GetNode() != nullptr; it++) it.GetNode()->value = 0;
  for (auto& [key, paths] : m_listPaths) paths.clear();
}

int32_t qeRenderer::GetListSize(int32_t key) const {
  const qeContainerVector<qeDrawPackage*>* list = m_displayLists.Lookup(key);
  return list != nullptr ? list->GetCount() : 0;
}

const qeDrawPackage* qeRenderer::GetPackage(int32_t key, int32_t index) const {
  const qeContainerVector<qeDrawPackage*>* list = m_displayLists.Lookup(key);
  if (list == nullptr || index < 0 || index >= GetListFill(key)) return nullptr;
  return list->GetAt(index);
}

void qeRenderer::GetFilledKeys(qeContainerVector<int32_t>& keys) const {
  for (auto it = m_displayListFill.GetLastIterator(); it.GetNode() != nullptr; it--)
    if (it.GetNode()->value > 0) keys.Add(it.GetKey());
}

void qeDrawChain::Assign(qePcbInst* const* chain, int32_t count) {
  if (count <= kInline) {
    XRelease();
    for (int32_t i = 0; i < count; ++i) m_places.near[i] = chain[i];
    m_count = count;
    return;
  }
  if (m_count <= kInline || m_places.far.capacity < count) {
    // The array grows to the deepest chain this package has held.
    auto* array = new qePcbInst*[static_cast<size_t>(count)];
    XRelease();
    m_places.far.array = array;
    m_places.far.capacity = count;
  }
  for (int32_t i = 0; i < count; ++i) m_places.far.array[i] = chain[i];
  m_count = count;
}

void qeDrawChain::XRelease() {
  if (m_count > kInline) delete[] m_places.far.array;
  m_places = Places{};
  m_count = 0;
}

void qeRenderer::XCopyChain(qeDrawPackage& package) const {
  // The chain's entries lie side by side in the vector's array.
  const int32_t n = m_instances.GetCount();
  package.instances.Assign(n > 0 ? &m_instances.GetAt(0) : nullptr, n);
}

const qeTransform* qeRenderer::XKeepTransform(const qeTransform& T) {
  if (m_filedTransforms > 0) {
    const int32_t last = m_filedTransforms - 1;
    const qeTransform& kept = m_transformBlocks[static_cast<size_t>(last / kTransformBlock)][last % kTransformBlock];
    if (SameBits(kept, T)) return &kept;
  }
  const int32_t n = m_filedTransforms;
  if (n / kTransformBlock == static_cast<int32_t>(m_transformBlocks.size()))
    m_transformBlocks.push_back(std::make_unique<qeTransform[]>(kTransformBlock));
  qeTransform& slot = m_transformBlocks[static_cast<size_t>(n / kTransformBlock)][n % kTransformBlock];
  slot = T;
  m_filedTransforms = n + 1;
  return &slot;
}

qeDrawPackage* qeRenderer::XFileObject(qeObjCad* object, int32_t key, const qeColor& color, bool withChain) {
  qeDrawPackage* package = NewPackage(key);
  package->object = object;
  package->colorValue = color.GetValue();
  package->key = key;
  if (withChain)
    XCopyChain(*package);
  else
    package->instances.Clear();
  if (!withChain && object == m_filingObject && m_filingPath != nullptr)
    m_filedPaths->push_back({m_filedIndex, -1, m_filingPath});
  else if (m_filedLabel != nullptr)
    m_filedPaths->push_back({m_filedIndex, m_filedLabelEntry, m_filedLabel});
  m_filedLabel = nullptr;
  XComposeFiled(*package, withChain);
  return package;
}

void qeRenderer::XComposeFiled(qeDrawPackage& package, bool withChain) {
  package.setup = m_setupSerial;
  const int32_t n = withChain ? m_instances.GetCount() : 0;
  package.transform = nullptr;
  if (n == 0) return;
  package.transform = XKeepTransform(XChainTransform(n));
}

const qeTransform& qeRenderer::XChainTransform(int32_t n) {
  // The longest prefix of the chain composed before is reused; the rest is
  // composed as drawing would, placement by placement, so the result is the
  // same to the bit. Each entry is composed in its own place from the one
  // before, and whether it is a plain transform is kept with it once asked:
  // a pin's pad and drill both follow the pin's entry, and a drill asks the
  // same question of it as the pad did.
  const size_t count = static_cast<size_t>(n);
  qePcbInst* const* chain = &m_instances.GetAt(0);
  const size_t cached = m_chainCached.size();
  size_t same = 0;
  while (same < count && same < cached && m_chainCached[same] == chain[same]) ++same;
  // Entries past the chain stay valid for the chain they were made for.
  if (same == count) return m_chainTransforms[count - 1];
  m_chainCached.resize(count);
  if (m_chainTransforms.size() < count) {
    m_chainTransforms.resize(count);
    m_chainPlain.resize(count);
  }
  for (size_t i = same; i < count; ++i) {
    qePcbInst* instance = chain[i];
    qeTransform& T = m_chainTransforms[i];
    T = i == 0 ? m_toPixel : m_chainTransforms[i - 1];
    // -1: not asked yet.
    int8_t plain = i == 0 ? int8_t{-1} : m_chainPlain[i - 1];
    if (instance != nullptr) {
      // An identity placement changes no bit of a plain transform: most
      // packages of a board are pads and drills at their padstack's origin.
      // The placement is asked first: it is cached per padstack entry, while
      // the transform's test reads all of its numbers.
      bool keep = false;
      if (XIsIdentityPlacement(instance)) {
        if (plain < 0) plain = IsPlainTransform(T) ? 1 : 0;
        keep = plain == 1;
      }
      if (!keep) {
        instance->BuildPlacementTransform(T);
        plain = -1;
      }
    }
    m_chainCached[i] = instance;
    m_chainPlain[i] = plain;
  }
  return m_chainTransforms[count - 1];
}

bool qeRenderer::XIsIdentityPlacement(const qePcbInst* instance) {
  // Only a padstack's own entries are asked: they are few and placed again
  // and again, while pins, vias and components are each placed once a pass.
  const uint32_t type = instance->GetTypeCode();
  if (type != QE_TYPE_INSTPAD && type != QE_TYPE_INSTHOLE) return false;
  static_assert(kPlacementProbes == 64, "six bits of the pointer's hash choose the slot");
  const auto key = reinterpret_cast<uintptr_t>(instance);
  PlacementProbe& probe = m_placementProbes[(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 58];
  if (probe.instance == instance) return probe.identity;
  qeTransform placed;
  instance->BuildPlacementTransform(placed);
  const qeTransform identity;
  probe.instance = instance;
  probe.identity = SameBits(placed, identity);
  return probe.identity;
}

void qeRenderer::XForgetPlacementProbes() {
  for (PlacementProbe& probe : m_placementProbes) probe = PlacementProbe{};
  // The filing memos are answers of the same pass.
  XForgetFilingMemos();
}

void qeRenderer::XForgetFilingMemos() {
  for (ColorMemo& memo : m_colorMemos) memo = ColorMemo{};
  for (FilterMemo& memo : m_filterMemos) memo = FilterMemo{};
  for (PadMemo& memo : m_padMemos) memo = PadMemo{};
}

bool qeRenderer::XFilterPasses(uint32_t classKey, uint32_t itemKey) {
  static_assert(kFilterMemos == 16, "four bits of the pair's hash choose the slot");
  FilterMemo& memo = m_filterMemos[((classKey * 2654435761u) ^ (itemKey * 40503u)) * 2654435761u >> 28];
  if (memo.valid && memo.classKey == classKey && memo.itemKey == itemKey) return memo.passes;
  const bool passes = m_display->Lookup(classKey, itemKey);
  memo = {classKey, itemKey, passes, true};
  return passes;
}

qeInstPad* qeRenderer::XPadOf(const qeInstVia* instance, const qeLibStack* stack, int32_t layer) {
  // qeInstVia::GetPad reads of the instance its padstack, span and side
  // only: every pin and via of a padstack on one side asks the same.
  const int32_t span = instance->GetSpanIndex();
  const bool mirrored = instance->IsMirrored();
  static_assert(kPadMemos == 256, "eight bits of the key's hash choose the slot");
  const uint64_t hash = (reinterpret_cast<uintptr_t>(stack) >> 4) * 0x9E3779B97F4A7C15ull ^
                        (static_cast<uint64_t>(static_cast<uint32_t>(layer)) << 2 | static_cast<uint64_t>(mirrored)) *
                            0xC2B2AE3D27D4EB4Full ^
                        static_cast<uint64_t>(static_cast<uint32_t>(span)) * 0x165667B19E3779F9ull;
  PadMemo& memo = m_padMemos[(hash * 0x9E3779B97F4A7C15ull) >> 56];
  if (memo.stack == stack && memo.layer == layer && memo.span == span && memo.mirrored == mirrored) return memo.pad;
  qeInstPad* pad = instance->GetPad(layer);
  memo = {stack, layer, span, mirrored, pad};
  return pad;
}

bool qeRenderer::XComposeChain(qeTransform& T) const {
  bool mirrored = false;
  for (int32_t i = 0; i < m_instances.GetCount(); ++i) {
    const qePcbInst* instance = m_instances.GetAt(i);
    if (instance == nullptr) continue;
    instance->BuildPlacementTransform(T);
    mirrored ^= instance->IsMirrored();
  }
  return mirrored;
}

bool qeRenderer::XOnChain(const qePcbLib* item) const {
  for (int32_t i = 0; i < m_instances.GetCount(); ++i)
    if (m_instances.GetAt(i) != nullptr && m_instances.GetAt(i)->GetLibItem() == item) return true;
  return false;
}

// ----------------------------------------------------------------- filing

void qeRenderer::BuildDisplayLists() {
  XEmptyDisplayLists();
  m_filedTransforms = 0;
  m_chainCached.clear();
  XForgetPlacementProbes();
  if (m_board == nullptr || m_board->GetLayerManager() == nullptr || m_display == nullptr) return;
  m_pinLabelMode = static_cast<int32_t>(m_display->GetOption(QE_OPT_PIN_LABEL_KIND));
  BuildDrawOrder();
  BuildLayerLists();
  Truncate(m_instances);
  CollectVisibleObjects(m_display->IsShowHiddenObjects());
}

void qeRenderer::CollectVisibleObjects(bool showHidden) {
  if (m_view == nullptr || m_display == nullptr) return;
  const qeContainerVector<qeCadPcb*>& objects = m_display->GetVisibleObjects();
  if (m_cullIndex != nullptr && m_cullIndex->IsFor(*m_display)) {
    // Only the objects whose packed box meets the world rectangle, in list
    // order: the same objects pass the tests below as in the plain walk.
    m_cullIndex->Find(m_worldRect, m_culled);
    const int32_t found = static_cast<int32_t>(m_culled.size());
    auto at = [&](int32_t k) { return objects.GetAt(m_culled[static_cast<size_t>(k)]); };
    // The list's slot of an object is asked for before the object: the
    // found objects lie apart in the list, a line of slots each.
    const int32_t slotAhead = 2 * kFileAhead[0];
    for (int32_t k = 0; k < found; ++k) {
      if (k + slotAhead < found) __builtin_prefetch(&objects.GetAt(m_culled[static_cast<size_t>(k + slotAhead)]));
      if (k + kFileAhead[0] < found) PrefetchObject(at(k + kFileAhead[0]));
      for (int32_t stage = 0; stage < 3; ++stage)
        if (k + kFileAhead[stage + 1] < found) PrefetchComponentParts(at(k + kFileAhead[stage + 1]), stage);
      m_filingObject = at(k);
      m_filingPath = m_cullIndex->GetPath(m_culled[static_cast<size_t>(k)]);
      m_filingLabels = m_cullIndex->GetLabels(m_culled[static_cast<size_t>(k)]);
      CollectVisibleObject(at(k), showHidden);
    }
    m_filingObject = nullptr;
    m_filingPath = nullptr;
    m_filingLabels = nullptr;
    return;
  }
  const int32_t count = objects.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    // The objects lie scattered in memory: their flags and boxes are asked
    // for a few objects ahead.
    if (i + kPrefetchAhead < count) PrefetchObject(objects.GetAt(i + kPrefetchAhead));
    CollectVisibleObject(objects.GetAt(i), showHidden);
  }
}

void qeRenderer::CollectVisibleObject(qeCadPcb* object, bool showHidden) {
  if (object == nullptr || (object->GetFlags() & qeObjCad::FLAG_HIDDEN) != 0) return;
  if (!Overlaps(object->GetBoundBox(), m_worldRect)) return;
  const uint32_t type = object->GetTypeCode();
  if (type == QE_TYPE_INSTCOMP) {
    auto* component = static_cast<qeInstComp*>(object);
    if (component->GetLibItem() != nullptr) CollectComponent(component, showHidden);
    return;
  }
  if (type == QE_TYPE_INSTPIN || type == QE_TYPE_INSTVIA) {
    m_instances.Add(static_cast<qePcbInst*>(object));
    CollectPadstack(static_cast<qeInstVia*>(object));
    m_instances.RemoveAt(m_instances.GetCount() - 1);
    return;
  }
  const int32_t layer = object->GetLayer();
  qeColor color;
  if (!XFilingColor(object, layer, color)) return;
  if (type == QE_TYPE_PCBLABEL && object == m_filingObject) {
    m_filedLabel = m_filingLabels;
    m_filedLabelEntry = 0;
  }
  XFileObject(object, m_typeOrder.Lookup(type) + m_layerOrder.Lookup(static_cast<uint32_t>(layer)), color, false);
}

void qeRenderer::CollectComponent(qeInstComp* component, bool showHidden) {
  qePcbLib* item = component->GetLibItem();
  if (item != nullptr && item->GetTypeCode() == QE_TYPE_LIBCOMP && !XOnChain(item)) {
    m_instances.Add(component);
    CollectLibraryChildren(static_cast<qeLibComp*>(item), showHidden);
    m_instances.RemoveAt(m_instances.GetCount() - 1);
  }
  if (m_display == nullptr) return;
  qeTransform C;
  const bool mirrored = XComposeChain(C);
  // A component placed on the board itself has no placement above it and C
  // is the identity: its labels and pins, tens of thousands on a large
  // board, are tested by their boxes as the identity maps them.
  const bool unplaced = m_instances.GetCount() == 0;
  auto mapped = [&](const qeRect& box) {
    return unplaced && IsFiniteRect(box) ? IdentityMappedRect(box) : C.GetTransformedRect(box);
  };
  const uint32_t labelType = QE_TYPE_PCBLABEL;
  const qeContainerVector<qePcbGfx*>& labels = component->GetLabels();
  // The component's packed labels, one head per entry of its labels, when
  // it is the object filed from the cull index.
  const qePackedPathPoint* packed = component == m_filingObject ? m_filingLabels : nullptr;
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    qePcbGfx* gfx = labels.GetAt(i);
    if (gfx == nullptr || gfx->GetTypeCode() != QE_TYPE_PCBLABEL) continue;
    const auto* label = static_cast<const qePcbLabel*>(gfx);
    if (!XFilterPasses(labelType, LabelSubKey(*label))) continue;
    if (!Overlaps(mapped(gfx->GetBoundBox()), m_worldRect)) continue;
    const uint32_t layer = MirrorSwap(static_cast<uint32_t>(gfx->GetLayer()), mirrored);
    if (!m_visibleLayerSet.Lookup(layer)) continue;
    qeColor color;
    if (!XFilingColor(gfx, static_cast<int32_t>(layer), color)) continue;
    m_filedLabel = packed;
    m_filedLabelEntry = i;
    XFileObject(gfx, m_typeOrder.Lookup(labelType) + m_layerOrder.Lookup(layer), color, true);
  }
  if (XFilterPasses(QE_TYPE_PCBDIM, kAnyItem)) {
    const qeContainerVector<qePcbGfx*>& dims = component->GetDimensions();
    for (int32_t i = 0; i < dims.GetCount(); ++i) {
      qePcbGfx* gfx = dims.GetAt(i);
      if (gfx == nullptr) continue;
      if (!Overlaps(mapped(gfx->GetBoundBox()), m_worldRect)) continue;
      const uint32_t layer = MirrorSwap(static_cast<uint32_t>(gfx->GetLayer()), mirrored);
      if (!m_visibleLayerSet.Lookup(layer)) continue;
      qeColor color;
      if (!XFilingColor(gfx, static_cast<int32_t>(layer), color)) continue;
      XFileObject(gfx, m_typeOrder.Lookup(QE_TYPE_PCBDIM) + m_layerOrder.Lookup(layer), color, true);
    }
  }
  const qeContainerVector<qeInstPin*>& pins = component->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr || !Overlaps(mapped(pin->GetBoundBox()), m_worldRect)) continue;
    m_instances.Add(pin);
    CollectPadstack(pin);
    m_instances.RemoveAt(m_instances.GetCount() - 1);
  }
}

void qeRenderer::CollectLibraryChildren(qeLibComp* item, bool showHidden) {
  if (item == nullptr || m_display == nullptr) return;
  qeTransform C;
  const bool mirrored = XComposeChain(C);
  bool outlineFiled = false;
  const bool skipDimensions = (m_board->GetDesignKind() & kDimensionsIgnoredKind) != 0;
  const qeContainerVector<qeCadPcb*>& children = item->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t type = child->GetTypeCode();
    if (type == QE_TYPE_NETSEGGUIDE) continue;
    if (type == QE_TYPE_PCBDIM && skipDimensions) continue;
    if (!Overlaps(C.GetTransformedRect(child->GetBoundBox()), m_worldRect)) continue;
    if (!showHidden && ((child->GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0 || child->IsOwnerHighlighted())) continue;
    switch (type) {
      case QE_TYPE_NETTRACE:
      case QE_TYPE_NETFILL:
      case QE_TYPE_PCBSHAPE:
      case QE_TYPE_PCBLABEL:
      case QE_TYPE_PCBDIM:
      case QE_TYPE_NETTEAR: {
        const uint32_t layer = MirrorSwap(static_cast<uint32_t>(child->GetLayer()), mirrored);
        if (!m_visibleLayerSet.Lookup(layer)) break;
        if (type == QE_TYPE_PCBLABEL && static_cast<const qePcbLabel*>(child)->GetLabelKind() != 1) break;
        const uint32_t filterType = type == QE_TYPE_NETTRACE || type == QE_TYPE_NETTEAR ? QE_TYPE_NETSEG : type;
        const uint32_t subKey = type == QE_TYPE_PCBLABEL ? 1u : kAnyItem;
        if (!XFilterPasses(filterType, subKey)) break;
        qeColor color;
        if (!XFilingColor(child, static_cast<int32_t>(layer), color)) break;
        int32_t key = m_typeOrder.Lookup(filterType) + m_layerOrder.Lookup(layer);
        const bool outline = type == QE_TYPE_PCBSHAPE && !outlineFiled && (layer & 0xFFFFF000u) == kPlacementGroup;
        if (outline) key = m_layerOrder.Lookup(layer) + 85;
        qeDrawPackage* filed = XFileObject(child, key, color, true);
        if (outline) {
          // Its component's label is drawn with it.
          outlineFiled = true;
          qePcbInst* inner = m_instances.GetCount() > 0 ? m_instances.GetAt(m_instances.GetCount() - 1) : nullptr;
          filed->owner = inner != nullptr && inner->GetTypeCode() == QE_TYPE_INSTCOMP ? inner : nullptr;
        }
        break;
      }
      case QE_TYPE_INSTVIA:
        m_instances.Add(static_cast<qePcbInst*>(child));
        CollectPadstack(static_cast<qeInstVia*>(child));
        m_instances.RemoveAt(m_instances.GetCount() - 1);
        break;
      case QE_TYPE_INSTCOMP:
        CollectComponent(static_cast<qeInstComp*>(child), showHidden);
        break;
      default:
        break;
    }
  }
}

void qeRenderer::CollectPadstack(qeInstVia* instance) {
  if (instance == nullptr || m_display == nullptr) return;
  const qePcbLib* item = instance->GetLibItem();
  if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBSTACK) return;
  const auto* stack = static_cast<const qeLibStack*>(item);
  const uint32_t type = instance->GetTypeCode();
  const qeInstComp* component = OwnerComponent(instance);
  int32_t restrict = 0;
  if (type == QE_TYPE_INSTPIN && component != nullptr) {
    const int32_t layer = component->GetLayer();
    if (layer != 1 && layer != static_cast<int32_t>(kBottom)) restrict = layer;
  }
  int32_t count = m_visibleLayers.GetCount();
  if (count > 1) {
    // The chain ends with the instance itself; its box is in its owner's
    // coordinates, so it is mapped by the placements above it (a pin's
    // component, composed already for the component's own children).
    const int32_t above = m_instances.GetCount() - 1;
    const qeTransform& T = above > 0 ? XChainTransform(above) : m_toPixel;
    const qeRect box = T.GetTransformedRect(instance->GetBoundBox());
    if (std::fabs(box.x2 - box.x1) < 4 && std::fabs(box.y2 - box.y1) < 4) count = 1;
  }
  const bool filterPasses = XFilterPasses(type, kAnyItem);
  bool padFiled = false;
  bool anyAllowed = false;
  qeColor firstColor;
  int32_t firstKey = 0;
  uint32_t firstLayer = 0;
  double widest = -1.0;
  qeDrawPackage* last = nullptr;
  int32_t lastLayer = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t d = m_visibleLayers.GetAt(i);
    if (restrict != 0 && d != static_cast<uint32_t>(restrict)) continue;
    if (!filterPasses) {
      qeColor probe;
      anyAllowed = anyAllowed || XFilingColor(instance, static_cast<int32_t>(d), probe);
      continue;
    }
    const uint32_t padLayer = m_alternatePads.GetAt(i) ? (d | kAlternatePadBits) : d;
    qeInstPad* pad = XPadOf(instance, stack, static_cast<int32_t>(padLayer));
    if (pad == nullptr) continue;
    if (d < 4096) {
      const double w = pad->GetWidth();
      if (!(w > widest)) continue;
      widest = w;
    }
    qeLibPad* libPad = pad->GetLibPad();
    if (libPad == nullptr) continue;
    qeColor color;
    if (!XFilingColor(instance, static_cast<int32_t>(d), color)) continue;
    const int32_t key = m_typeOrder.Lookup(type) + (m_overlay ? m_keyBase : m_layerOrder.Lookup(d));
    m_instances.Add(pad);
    last = XFileObject(libPad, key, color, true);
    lastLayer = static_cast<int32_t>(d);
    m_instances.RemoveAt(m_instances.GetCount() - 1);
    if (!padFiled) {
      padFiled = true;
      firstColor = color;
      firstKey = key;
      firstLayer = d;
    }
  }
  (void)anyAllowed;

  // The hole.
  const qeInstHole* holeEntry = stack->GetHole();
  qeLibHole* hole = holeEntry != nullptr ? holeEntry->GetLibHole() : nullptr;
  const bool holeFilter = XFilterPasses(QE_TYPE_INSTHOLE, kAnyItem);
  if (holeFilter && hole != nullptr && (padFiled || instance->GetSpanIndex() == 0)) {
    // The net is read only for the overlay: the plain pass has no other use
    // for the instance's line that holds it.
    auto state = [&](uint32_t bit) {
      const qeCadNet* net = instance->GetDesignNet();
      return (instance->GetFlags() & bit) != 0 || (component != nullptr && (component->GetFlags() & bit) != 0) ||
             (net != nullptr && (net->GetFlags() & bit) != 0);
    };
    const bool selected = m_overlay && state(qeObjCad::FLAG_SELECTED);
    const bool hovered = m_overlay && state(16);
    qeColor color;
    if (padFiled)
      color = firstColor;
    else if (selected)
      color = m_select;
    else if (hovered)
      color = m_hover;
    else
      m_display->GetColor(static_cast<uint32_t>(m_display->GetActiveLayer()), QE_CLASS_LAYER, color);
    if (instance->IsPlated()) {
      color.Darken();
    } else {
      color = selected ? m_select : hovered ? m_hover : qeColor(kMagenta);
    }
    if (m_colorMode == kColorGray)
      color.ToGray();
    else if (m_colorMode == kColorBlackAndWhite)
      color.ToBlackAndWhite();
    if (m_onPaper) color = InkOnPaper(color);
    int32_t key;
    const int32_t holeOrder = m_typeOrder.Lookup(QE_TYPE_INSTHOLE);
    if (m_overlay) {
      key = holeOrder + m_keyBase;
    } else {
      key = m_layerOrder.Lookup(0) + holeOrder;
      if (padFiled && firstKey < key) key = holeOrder + m_layerOrder.Lookup(firstLayer);
    }
    m_instances.Add(const_cast<qeInstHole*>(holeEntry));
    last = XFileObject(hole, key, color, true);
    m_instances.RemoveAt(m_instances.GetCount() - 1);
    lastLayer = 0;  // a hole counts as layer 0
  }
  if (type == QE_TYPE_INSTPIN && last != nullptr && lastLayer < 4096) {
    if ((stack->GetKindFlags() & kStackPlatedLabelOnly) == 0 || instance->IsPlated()) last->owner = instance;
  }
}

// ---------------------------------------------------------------- drawing

void qeRenderer::DrawDisplayLists() {
  if (m_view == nullptr || m_display == nullptr || m_painter == nullptr) return;
  const uint32_t style = m_display->GetObjectStyle();
  const bool filled = style == 2;
  const int lineType = style == 0 ? QE_LINE_OUTLINE : style == 1 ? QE_LINE_CENTER : QE_LINE_FILLED;
  const uint32_t textStyle = m_display->GetTextStyle();
  const int textLineType = textStyle == 0 ? QE_LINE_OUTLINE : textStyle == 1 ? QE_LINE_CENTER : QE_LINE_FILLED;
  for (auto it = m_displayLists.GetLastIterator(); it.GetNode() != nullptr; it--) {
    const qeContainerVector<qeDrawPackage*>* list = it.GetNode()->value;
    if (list == nullptr) continue;
    const int32_t fill = std::min(m_displayListFill.Lookup(it.GetKey()), list->GetCount());
    if (fill <= 0) continue;
    // The pool's packages, side by side in the list's array.
    const qeDrawPackage* const* packages = &list->GetAt(0);
    const GeometryReach reach = packages[0] != nullptr ? ReachOf(packages[0]->object) : GeometryReach{};
    const bool ownersRead = packages[0] != nullptr && XOwnersRead(*packages[0]);
    const auto found = m_listPaths.find(it.GetKey());
    // A key that files no packed path (pads, drills, shapes) has an empty
    // list of them: the cursors then answer at once.
    const std::vector<FiledPath>* paths =
        found != m_listPaths.end() && !found->second.empty() ? &found->second : nullptr;
    // The packed paths of the packages, found by one cursor per distance
    // ahead (each asks for ascending indices).
    struct Cursor {
      const std::vector<FiledPath>* paths;
      size_t at = 0;
      const FiledPath* Find(int32_t k) {
        if (paths == nullptr) return nullptr;
        while (at < paths->size() && (*paths)[at].index < k) ++at;
        return at < paths->size() && (*paths)[at].index == k ? &(*paths)[at] : nullptr;
      }
      const qePackedPathPoint* Get(int32_t k) {
        const FiledPath* filed = Find(k);
        return filed != nullptr ? filed->path : nullptr;
      }
    };
    Cursor objectAhead{paths}, pointedAhead{paths}, lateAhead{paths}, current{paths};
    // Only a kind whose drawer reads past the object's first lines (labels,
    // traces, shapes) has its pointed memory asked for.
    const bool pointed = reach.bytes > 0;
    for (int32_t i = 0; i < fill; ++i) {
      // Packages, the objects they name (and the related object: a
      // placement outline's drawer reads its component) and what their
      // drawers read further are fetched ahead of drawing, each stage
      // reading what the one before asked for some packages earlier. A
      // package drawn from its packed path needs the path alone.
      if (i + 2 * kPrefetchAhead < fill) __builtin_prefetch(packages[i + 2 * kPrefetchAhead]);
      if (i + kPrefetchAhead + kPrefetchAhead / 2 < fill && packages[i + kPrefetchAhead + kPrefetchAhead / 2] != nullptr) {
        const qeDrawPackage* ahead = packages[i + kPrefetchAhead + kPrefetchAhead / 2];
        // Its composed transform too: each pin's is its own, in the blocks
        // in filing order, and a pad or drill at fit reads little else.
        if (ahead->transform != nullptr) PrefetchBytes(ahead->transform, static_cast<int32_t>(sizeof(qeTransform)));
        if (const FiledPath* filed = objectAhead.Find(i + kPrefetchAhead + kPrefetchAhead / 2); filed != nullptr) {
          // A packed label's head and first points (the rest follow in
          // memory order).
          if (filed->label >= 0)
            PrefetchBytes(filed->path, 4 * 64);
          else
            PrefetchBytes(filed->path, 2 * 64);
        } else {
          PrefetchObject(ahead->object);
          if (ownersRead) PrefetchObject(ahead->owner);
          PrefetchMember(ahead->object, reach);
        }
      }
      if (pointed) {
        if (i + kPrefetchAhead < fill && packages[i + kPrefetchAhead] != nullptr &&
            pointedAhead.Get(i + kPrefetchAhead) == nullptr)
          PrefetchPointed(packages[i + kPrefetchAhead]->object, reach, false);
        if (i + kPrefetchAhead / 2 < fill && packages[i + kPrefetchAhead / 2] != nullptr &&
            lateAhead.Get(i + kPrefetchAhead / 2) == nullptr)
          PrefetchPointed(packages[i + kPrefetchAhead / 2]->object, reach, true);
      }
      const FiledPath* filed = current.Find(i);
      const qeDrawPackage* package = packages[i];
      if (package == nullptr || package->object == nullptr) continue;
      if (filed != nullptr && filed->label >= 0 && package->setup == m_setupSerial) {
        if (const qePackedPathPoint* packed = FindPackedLabel(filed->path, filed->label, package->object);
            packed != nullptr) {
          XDrawPackedLabel(packed, textLineType, package->GetColor(),
                           package->transform != nullptr ? *package->transform : m_toPixel);
          continue;
        }
      }
      if (filed != nullptr && filed->label < 0 && package->setup == m_setupSerial && package->transform == nullptr &&
          XDrawTracePath(filed->path, lineType, package->GetColor()))
        continue;
      XDrawPackage(*package, filled, lineType, textLineType);
    }
  }
}

bool qeRenderer::XOwnersRead(const qeDrawPackage& first) const {
  // A key's packages are nearly all of one kind and size, told by the first:
  // a placement outline reads its component for the component's label, a
  // pad or drill its pin for the pin's label, and neither when the label
  // cannot be drawn (at fit view a board's pads are single pixels). This
  // only chooses what is asked for ahead.
  if (first.object == nullptr || first.owner == nullptr || m_display == nullptr) return false;
  switch (first.object->GetTypeCode()) {
    case QE_TYPE_PCBSHAPE:
      return m_display->IsComponentLabelOn() && !AreComponentLabelsTooSmall();
    case QE_TYPE_LIBPAD: {
      const auto* pad = static_cast<const qeLibPad*>(first.object);
      return m_display->IsPinLabelOn() &&
             (XPixelSize(m_toPixel, pad->GetWidth()) >= kMinPadPixels ||
              XPixelSize(m_toPixel, pad->GetHeight()) >= kMinPadPixels);
    }
    case QE_TYPE_LIBHOLE:
      return m_display->IsPinLabelOn() &&
             XPixelSize(m_toPixel, static_cast<const qeLibHole*>(first.object)->size.width) >= kMinPadPixels;
    default:
      return true;
  }
}

void qeRenderer::XDrawPackage(const qeDrawPackage& package, bool filled, int lineType, int textLineType) {
  qeTransform composed;
  const qeTransform* filed = nullptr;
  if (package.setup != 0 && package.setup == m_setupSerial) {
    filed = package.transform != nullptr ? package.transform : &m_toPixel;
  } else {
    composed = m_toPixel;
    for (int32_t i = 0; i < package.instances.GetCount(); ++i)
      if (package.instances.GetAt(i) != nullptr) package.instances.GetAt(i)->BuildPlacementTransform(composed);
    filed = &composed;
  }
  const qeTransform& T = *filed;
  const qeObjCad* object = package.object;
  const qeColor color = package.GetColor();
  switch (object->GetTypeCode()) {
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGGUIDE:
      DrawSegment(*static_cast<const qeNetSeg*>(object), lineType, color, T);
      break;
    case QE_TYPE_NETSEGARC:
      DrawSegmentArc(*static_cast<const qeNetSegArc*>(object), lineType, color, T);
      break;
    case QE_TYPE_NETTRACE:
      DrawTrace(*static_cast<const qeNetTrace*>(object), lineType, color, T);
      break;
    case QE_TYPE_NETFILL:
      // A plane under the pointer or selected (by a click inside it, an
      // area, Select All or its net) is marked by its edge: the overlay
      // lies over every layer, so painted whole in the mark's colour it
      // would cover every trace, pad and text on the board. The layer
      // picture under the edge still shows the plane in its own colour.
      if (IsSelectedOrHovered(object))
        DrawFillEdge(*static_cast<const qeNetFill*>(object), color, T);
      else
        DrawFill(*static_cast<const qeNetFill*>(object), filled, lineType, color, T);
      break;
    case QE_TYPE_NETTEAR: {
      const qeGfxShape* shape = static_cast<const qeNetTear*>(object)->GetShape();
      if (shape != nullptr) DrawGfxShape(*shape, lineType == QE_LINE_FILLED, lineType, color, color, T);
      break;
    }
    case QE_TYPE_GBRSHAPE:
      DrawGerberFlash(*static_cast<const qeGbrShape*>(object), filled, lineType, color, T);
      break;
    case QE_TYPE_GBRPOLYGON: {
      const qeGfxShape& shape = *static_cast<const qeGbrPolygon*>(object);
      DrawGfxShape(shape, shape.filled && filled, lineType, color, color, T);
      break;
    }
    case QE_TYPE_GBRLINE:
      DrawGerberLine(*static_cast<const qeGbrLine*>(object), lineType, color, T);
      break;
    case QE_TYPE_PCBDIM:
    case QE_TYPE_PCBSHAPE:
    case QE_TYPE_PCBLABEL: {
      const auto* gfx = static_cast<const qePcbGfx*>(object);
      for (auto it = gfx->GetIterator(); it.GetNode() != nullptr;) {
        const qePcbGfx* child = it.GetNext();
        if (child == nullptr || !Overlaps(T.GetTransformedRect(child->GetBoundBox()), m_pixelRect)) continue;
        XDrawGraphic(child, package, filled, lineType, textLineType, T);
      }
      XDrawGraphic(object, package, filled, lineType, textLineType, T);
      break;
    }
    case QE_TYPE_LIBPAD:
      DrawPad(static_cast<const qeLibPad*>(object), filled, color, T, package.owner);
      break;
    case QE_TYPE_LIBHOLE:
      DrawHole(static_cast<const qeLibHole*>(object), filled, color, T, package.owner);
      break;
    default:
      break;
  }
}

void qeRenderer::XDrawGraphic(const qeObjCad* object, const qeDrawPackage& package, bool filled, int lineType,
                              int textLineType, const qeTransform& T) {
  const qeColor color = package.GetColor();
  switch (object->GetTypeCode()) {
    case QE_TYPE_PCBSHAPE: {
      const qeInstComp* component = package.owner != nullptr && package.owner->GetTypeCode() == QE_TYPE_INSTCOMP
                                        ? static_cast<const qeInstComp*>(package.owner)
                                        : nullptr;
      DrawShape(*static_cast<const qePcbShape*>(object), filled, lineType, color, color, T, component);
      break;
    }
    case QE_TYPE_PCBLABEL:
      DrawLabel(*static_cast<const qePcbLabel*>(object), textLineType, color, T);
      break;
    case QE_TYPE_PCBDIM:
      DrawDimension(*static_cast<const qePcbDim*>(object), lineType, textLineType, color, T);
      break;
    default:
      break;
  }
}

void qeRenderer::DrawBoardFill() {
  if (m_overlay || m_display == nullptr || m_board == nullptr || m_painter == nullptr || m_view == nullptr) return;
  m_painter->SetAlpha(255);
  qeColor color;
  m_display->GetColor(static_cast<uint32_t>(m_display->GetActiveLayer()), QE_CLASS_LAYER, color);
  const int64_t brightness = static_cast<int32_t>(m_display->GetOption(QE_OPT_BRIGHTNESS));
  auto scale = [&](int byte) {
    const int64_t v = byte * brightness / 100;
    return v < 0 ? byte : static_cast<int>(std::min<int64_t>(v, 255));
  };
  color = qeColor(scale(color.GetRed()), scale(color.GetGreen()), scale(color.GetBlue()));
  const qeContainerVector<qePcbShape*>& outlines = m_view->GetBoardOutlineShapes();
  for (int32_t i = 0; i < outlines.GetCount(); ++i) {
    const qePcbShape* shape = outlines.GetAt(i);
    if (shape == nullptr) continue;
    qeTransform T = m_toPixel;
    const qeObject* owner = shape->GetOwner();
    if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto* component = static_cast<const qeInstComp*>(owner);
      if (component->GetLibItem() == nullptr) continue;
      component->BuildPlacementTransform(T);
    }
    DrawGfxShape(*shape, true, QE_LINE_FILLED, color, color, T);
  }
  m_painter->SetAlpha(204);
}

}  // namespace qeLibrary
