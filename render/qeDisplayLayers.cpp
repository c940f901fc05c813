// Layer visibility, the active layer and sheet, removed layers and the list
// of visible board objects.
#include <algorithm>
#include <atomic>
#include <vector>

#include "model/qeTypeCodes.h"
#include "render/qeDisplayDB.h"

namespace qeLibrary {

namespace {

bool IsDrafting(uint32_t layer) { return (layer >> 28) == 6; }
bool IsConductorNumber(uint32_t layer) { return layer >= 1 && layer <= QE_LAYER_BOTTOM; }

// A design has at most this many conductor layers; a larger count read from
// a damaged archive must not make the layer walks run for billions of steps.
int32_t WalkLimit(int32_t count) { return std::clamp(count, 0, static_cast<int32_t>(QE_LAYER_BOTTOM)); }

}  // namespace

uint32_t qeDisplayDB::XNumber(uint32_t layer) const {
  // Count 0 (no design yet) must not turn layer 0 into the bottom layer.
  if (m_layerCount > 1 && layer == static_cast<uint32_t>(m_layerCount)) return QE_LAYER_BOTTOM;
  return layer;
}

bool qeDisplayDB::GetLayerVisible(uint32_t layer) const { return m_layerVisible.Lookup(XNumber(layer)); }

void qeDisplayDB::SetLayerVisible(uint32_t layer, bool visible) {
  m_layerVisible.SetAt(XNumber(layer), visible);
  UpdateVisibleObjects();
}

void qeDisplayDB::ToggleLayerVisible(uint32_t layer) { SetLayerVisible(layer, !GetLayerVisible(layer)); }

bool qeDisplayDB::GetLayerSelectable(uint32_t layer) const {
  return m_layerSelectable.Lookup(XNumber(layer));
}

void qeDisplayDB::SetLayerSelectable(uint32_t layer, bool selectable) {
  m_layerSelectable.SetAt(XNumber(layer), selectable);
}

void qeDisplayDB::SetForcedLayer(uint32_t layer, bool forced) { m_forcedLayers.SetAt(XNumber(layer), forced); }

bool qeDisplayDB::HasForcedLayers() const {
  for (auto it = m_forcedLayers.GetIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value) return true;
  return false;
}

void qeDisplayDB::SetSchematicItemsVisible(bool visible) {
  for (uint32_t kind = 0; kind <= 8; ++kind) m_layerVisible.SetAt(kind, visible);
}

void qeDisplayDB::SetSchematicGraphicsVisible(bool visible) {
  for (uint32_t kind : {10u, 11u, 12u}) m_layerVisible.SetAt(kind, visible);
}

void qeDisplayDB::SetAllLayersVisible(bool visible) {
  for (auto it = m_layerVisible.GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t layer = it.GetKey();
    if (IsDrafting(layer)) {
      if ((layer & 0xFFFFF000u) == QE_LAYER_USER_DRAFTING) it.GetNode()->value = visible;
    } else if (m_owner == nullptr || !m_owner->IsLayerExcluded(layer)) {
      it.GetNode()->value = visible;
    }
  }
  UpdateVisibleObjects();
}

void qeDisplayDB::SetLayerMapping(uint32_t layer, uint32_t target) {
  m_layerMapping.SetAt(layer, target);
  UpdateVisibleObjects();
}

uint32_t qeDisplayDB::GetLayerMapping(uint32_t layer) const { return m_layerMapping.Lookup(layer); }

bool qeDisplayDB::IsLayerVisible(uint32_t layer) const {
  layer = XNumber(layer);
  if (layer == static_cast<uint32_t>(m_previewLayer)) return true;
  if (IsDrafting(layer) || !IsActiveLayerOnly()) return m_layerVisible.Lookup(layer);
  // The general pseudo-layer and every layer that maps onto it are always
  // shown.
  if (layer == QE_LAYER_GENERAL) return true;
  if (layer < 1 || layer > 4095) layer = m_layerMapping.Lookup(layer);
  if (m_forcedLayers.Lookup(layer) || layer == QE_LAYER_GENERAL ||
      layer == static_cast<uint32_t>(m_activeLayer))
    return true;
  if (layer == 0) return m_layerSelectable.Lookup(0);
  return IsReferenceLayerView() != 0 && IsInReferenceRange(layer);
}

bool qeDisplayDB::IsInReferenceRange(uint32_t layer) const {
  if (m_owner != nullptr && m_owner->IsLayerExcluded(layer)) return false;
  const int32_t steps = static_cast<int32_t>(std::min<uint32_t>(GetOption(QE_OPT_REFERENCE_COUNT), QE_LAYER_BOTTOM)) + 1;
  const uint32_t side = GetOption(QE_OPT_REFERENCE_SIDE);
  const int64_t start = m_activeLayer == static_cast<int32_t>(QE_LAYER_BOTTOM) ? m_layerCount : m_activeLayer;
  auto matches = [&](int64_t number) {
    const uint32_t id = (number == m_layerCount && m_layerCount != 1) ? QE_LAYER_BOTTOM
                                                                       : static_cast<uint32_t>(number);
    return id == layer;
  };
  if (side == 0 || side == 2)
    for (int64_t n = start, i = 0; i < steps && n >= 1; ++i, --n)
      if (matches(n)) return true;
  if (side == 1 || side == 2)
    for (int64_t n = start, i = 0; i < steps && n <= m_layerCount; ++i, ++n)
      if (matches(n)) return true;
  return false;
}

int32_t qeDisplayDB::NextActiveLayer() {
  if (m_activeSheet >= m_sheetCount) m_activeSheet = 1;
  else ++m_activeSheet;
  for (int32_t i = 0; i < WalkLimit(m_layerCount); ++i) {
    int64_t n = m_activeLayer == static_cast<int32_t>(QE_LAYER_BOTTOM) ? m_layerCount : m_activeLayer;
    if (++n > m_layerCount) n = 1;
    m_activeLayer = (n == m_layerCount && m_layerCount != 1) ? static_cast<int32_t>(QE_LAYER_BOTTOM)
                                                              : static_cast<int32_t>(n);
    if (!IsActiveLayerOnly() || m_layerSelectable.Lookup(m_activeLayer)) break;
  }
  UpdateVisibleObjects();
  return m_activeLayer;
}

int32_t qeDisplayDB::PrevActiveLayer() {
  if (m_activeSheet <= 1) m_activeSheet = m_sheetCount;
  else --m_activeSheet;
  for (int32_t i = 0; i < WalkLimit(m_layerCount); ++i) {
    int64_t n = m_activeLayer == static_cast<int32_t>(QE_LAYER_BOTTOM) ? m_layerCount : m_activeLayer;
    --n;
    if (n <= 0) n = m_layerCount;
    m_activeLayer = (n == m_layerCount && m_layerCount != 1) ? static_cast<int32_t>(QE_LAYER_BOTTOM)
                                                              : static_cast<int32_t>(n);
    if (!IsActiveLayerOnly() || m_layerSelectable.Lookup(m_activeLayer)) break;
  }
  UpdateVisibleObjects();
  return m_activeLayer;
}

void qeDisplayDB::SetAllObjectClassesVisible(bool visible) {
  for (auto it = GetMap().GetIterator(); it.GetNode() != nullptr;) {
    qeFlagMap* inner = it.GetNext();
    if (inner == nullptr) continue;
    for (auto in = inner->GetIterator(); in.GetNode() != nullptr; in++) in.GetNode()->value = visible;
  }
  m_showHidden = visible;
  m_layerVisible.SetAt(QE_LAYER_GUIDE, visible);
  m_layerVisible.SetAt(QE_LAYER_DRAFTING_2, visible);
  UpdateVisibleObjects();
}

// ----------------------------------------------------------- removed layer

void qeDisplayDB::OnLayerRemoved(uint32_t layer) {
  if (m_layerCount <= 0) return;
  const uint32_t w = XNumber(layer);
  if (!IsConductorNumber(w)) {
    // A layer outside the conductor numbering (silk, drawing, drill...):
    // only its own entries go; the conductor count and numbers stay.
    m_layerVisible.RemoveKey(w);
    m_layerSelectable.RemoveKey(w);
    m_forcedLayers.RemoveKey(w);
    delete m_colorMaps.RemoveKey(w);
    UpdateVisibleObjects();
    return;
  }
  const int32_t count = --m_layerCount;
  if (count == 1) m_activeLayer = 1;
  else if (count <= m_activeLayer) m_activeLayer = static_cast<int32_t>(QE_LAYER_BOTTOM);
  const uint32_t removedNumber = w == QE_LAYER_BOTTOM ? static_cast<uint32_t>(count + 1) : w;
  auto shift = [&](uint32_t n) -> uint32_t {
    if (!IsConductorNumber(n)) return n;
    if (n == QE_LAYER_BOTTOM) return count == 1 ? 1 : n;
    if (n > removedNumber) n -= 1;
    else if (n == static_cast<uint32_t>(count) && count != 1) n = QE_LAYER_BOTTOM;
    return n;
  };
  // Flags keyed by conductor number: the remaining ones are numbered
  // afresh from 1, the last becoming the bottom layer.
  auto renumberFlags = [&](qeFlagMap& map) {
    map.RemoveKey(w);
    std::vector<std::pair<uint32_t, bool>> conductors;
    for (auto it = map.GetIterator(); it.GetNode() != nullptr;) {
      const uint32_t key = it.GetKey();
      const bool flag = it.GetNext();
      if (IsConductorNumber(key)) conductors.emplace_back(key, flag);
    }
    for (const auto& entry : conductors) map.RemoveKey(entry.first);
    for (size_t i = 0; i < conductors.size(); ++i) {
      uint32_t number = static_cast<uint32_t>(i + 1);
      if (i + 1 == conductors.size() && number >= 2) number = QE_LAYER_BOTTOM;
      map.SetAt(number, conductors[i].second);
    }
  };
  renumberFlags(m_layerVisible);
  renumberFlags(m_layerSelectable);
  renumberFlags(m_forcedLayers);
  qeUIntMap mapping;
  for (auto it = m_layerMapping.GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t key = it.GetKey();
    const uint32_t target = it.GetNext();
    if (target != w) mapping.SetAt(key, shift(target));
  }
  m_layerMapping = mapping;
  delete m_colorMaps.RemoveKey(w);
  qeLayerColorMap colours;
  for (auto it = m_colorMaps.GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t key = it.GetKey();
    colours.SetAt(shift(key), it.GetNext());
  }
  m_colorMaps = colours;
  UpdateVisibleObjects();
}

// --------------------------------------------------------- visible objects

bool qeDisplayDB::XIsListed(const qeCadPcb& object) const {
  uint32_t type = object.GetTypeCode();
  if (type == QE_TYPE_NETTRACE) type = QE_TYPE_NETSEG;
  const bool layered = type == QE_TYPE_NETSEG || type == QE_TYPE_NETFILL || type == QE_TYPE_PCBSHAPE ||
                       type == QE_TYPE_PCBLABEL || type == QE_TYPE_PCBDIM || type == QE_TYPE_NETTEAR ||
                       type == QE_TYPE_GBRLINE || type == QE_TYPE_GBRPOLYGON || type == QE_TYPE_GBRSHAPE;
  if (!layered) return true;
  if (!IsLayerVisible(static_cast<uint32_t>(object.GetLayer()))) return false;
  const int32_t kind = m_owner->GetDisplayKind(object);
  uint32_t key = QE_FILTER_ALL_ITEMS;
  switch (type) {
    case QE_TYPE_PCBLABEL:
      if (kind != 1) return false;
      key = 1;
      break;
    case QE_TYPE_PCBSHAPE:
      if ((kind == 0x10001 || kind == 0x10000) && !IsInputShapeView()) return false;
      break;
    case QE_TYPE_GBRPOLYGON:
      type = QE_TYPE_PCBSHAPE;
      key = kind != 0 ? 4 : 5;
      break;
    case QE_TYPE_GBRLINE:
      type = QE_TYPE_PCBSHAPE;
      key = 5;
      break;
    case QE_TYPE_GBRSHAPE:
      type = QE_TYPE_PCBSHAPE;
      key = (kind >= 1 && kind <= 4) ? static_cast<uint32_t>(kind) : QE_FILTER_ALL_ITEMS;
      break;
    default:
      break;
  }
  return Lookup(type, key);
}

void qeDisplayDB::XClearVisibleObjects() {
  // One counter for every database, so that a database made at the address
  // of a deleted one never repeats a serial of it.
  static std::atomic<uint64_t> serials{0};
  m_visibleObjects.RemoveAll();
  m_visibleSerial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {
constexpr int32_t kListAhead = 16;
}  // namespace

void qeDisplayDB::UpdateVisibleObjects() {
  if (!m_autoUpdate) return;
  XClearVisibleObjects();
  if (m_owner == nullptr || !m_owner->HasBoard()) return;
  qeContainerVector<qeCadPcb*> objects;
  m_owner->GetBoardObjects(objects);
  const int32_t count = objects.GetCount();
  // Room for every object at once: grown by doubling, the list of a board
  // of millions would be copied at each step and end up to twice its size.
  m_visibleObjects.SetCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    // The objects lie apart in memory and each is read at its type and its
    // layer, a cache line apart: the ones some places ahead are asked for
    // while this one is tested.
    if (i + kListAhead < count) {
      const char* ahead = reinterpret_cast<const char*>(objects.GetAt(i + kListAhead));
      if (ahead != nullptr) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
    }
    qeCadPcb* object = objects.GetAt(i);
    if (object == nullptr) continue;
    const uint32_t type = object->GetTypeCode();
    if (type == QE_TYPE_NETSEG || type == QE_TYPE_NETSEGGUIDE || type == QE_TYPE_NETSEGARC) continue;
    if (!m_showHidden &&
        ((object->GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0 || object->IsOwnerHighlighted()))
      continue;
    if (XIsListed(*object)) m_visibleObjects.Add(object);
  }
  // A few layers shown: no more room kept than doubling would have left.
  if (m_visibleObjects.GetCount() < count / 2) m_visibleObjects.SetCapacity(m_visibleObjects.GetCount());
}

}  // namespace qeLibrary
