/*
 * Lists the board's layers for a view and gives the ones left on consecutive display numbers.
 * SetDesign fills the list from the board's layer manager and then calls RebuildLayerMap, which
 * asks the manager again rather than using that list. The rebuilt map replaces the published one
 * under the lock, and the number lookups search their own reference to it after the lock is
 * released. Only the default-material flag goes through the archive here.
 */
#include "view/qeLayerStackupDB.h"

#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kBottom = 4094;
// The class is the top four bits of the id: 0x60000001 >> 28 gives 6.
constexpr uint32_t kClassShift = 28;
constexpr uint32_t kUnstackedClass = 0x6;

uint32_t IdOf(const qePcbLayer& layer) { return static_cast<uint32_t>(layer.GetLayer()); }

}  // namespace

qeLayerStackupDB::qeLayerStackupDB()
    : m_materials(std::make_unique<std::map<qeString, qeMaterial*>>()),
      m_map(std::make_shared<const LayerMap>()) {}

qeLayerStackupDB::~qeLayerStackupDB() {
  // The map holds plain pointers, so the materials are deleted here before the map itself goes.
  if (m_materials)
    for (auto& [name, material] : *m_materials) delete material;
}

void qeLayerStackupDB::SetDesign(const qeLibBoard* board, const qeDisplayDB* display) {
  if (board == nullptr) return;
  m_board = const_cast<qeLibBoard*>(board);
  m_display = display;
  const qeMgrLayer* manager = board->GetLayerManager();
  if (manager == nullptr) return;
  // Built apart and swapped in when complete; the early returns above leave the previous list as
  // it was.
  StackList stack;
  for (auto it = manager->GetLayerIterator(); it.GetNode() != nullptr; it++) {
    qePcbLayer* layer = it.GetNode()->value;
    if (it.GetNode()->key == 0 || layer == nullptr || IdOf(*layer) >= 0x10000000u) continue;
    stack.push_back(layer);
  }
  m_stack.swap(stack);
  RebuildLayerMap();
}

void qeLayerStackupDB::RebuildLayerMap() {
  m_layerTexts.clear();
  auto map = std::make_shared<LayerMap>();
  const qeMgrLayer* manager = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  const int32_t n = manager != nullptr ? manager->GetConductorLayerCount() : 0;
  // k counts only the layers kept, i all of them. With four layers and layer 2 off, ids 1, 3 and
  // 4094 get 1, 2 and 3; with all four on, 4094 maps to itself.
  int32_t k = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const uint32_t id = (i == n && n > 1) ? kBottom : static_cast<uint32_t>(i);
    const qePcbLayer* layer = manager->FindLayer(id);
    if (layer == nullptr || (IdOf(*layer) >> kClassShift) == kUnstackedClass || layer->IsExcluded()) continue;
    ++k;
    (*map)[id] = (k == n && n > 1) ? kBottom : static_cast<uint32_t>(k);
  }
  // Render threads may be reading the old map: they keep it alive until
  // they let go, and the next reader takes this one.
  std::shared_ptr<const LayerMap> published = std::move(map);
  {
    std::lock_guard<std::mutex> hold(m_mapLock);
    // After the swap the local pointer holds the old map, so freeing it happens outside the lock.
    m_map.swap(published);
  }
  // The old map goes here, or with its last reader.
}

std::shared_ptr<const qeLayerStackupDB::LayerMap> qeLayerStackupDB::XMap() const {
  std::lock_guard<std::mutex> hold(m_mapLock);
  return m_map;
}

int32_t qeLayerStackupDB::GetMappedLayer(uint32_t layer) const {
  const std::shared_ptr<const LayerMap> map = XMap();
  auto it = map->find(layer);
  return it == map->end() ? 0 : static_cast<int32_t>(it->second);
}

uint32_t qeLayerStackupDB::GetLayerOfNumber(uint32_t number) const {
  const std::shared_ptr<const LayerMap> map = XMap();
  // The map is keyed by id, so the reverse lookup scans it. Display numbers do not repeat, so the
  // first match is the only one.
  for (const auto& [id, shown] : *map)
    if (shown == number) return id;
  return 0;
}

int32_t qeLayerStackupDB::GetMapCount() const { return static_cast<int32_t>(XMap()->size()); }

bool qeLayerStackupDB::IsLayerExcluded(uint32_t layer) const {
  for (const qePcbLayer* entry : m_stack) {
    if (IdOf(*entry) != layer) continue;
    return (IdOf(*entry) >> kClassShift) == kUnstackedClass || entry->IsExcluded();
  }
  return false;
}

qePcbLayer* qeLayerStackupDB::GetStackLayer(int32_t position) const {
  if (position < 0 || position >= static_cast<int32_t>(m_stack.size())) return nullptr;
  return m_stack[static_cast<size_t>(position)];
}

void qeLayerStackupDB::Write(qeArchive& archive) const {
  if (archive.GetVersion() != 0) archive << static_cast<uint8_t>(m_defaultMaterial ? 1 : 0);
}

void qeLayerStackupDB::Read(qeArchive& archive) {
  // Version 0 archives carry no flag byte; reading one would consume data that belongs to whatever
  // follows.
  if (archive.GetVersion() == 0) return;
  uint8_t flag = 0;
  archive >> flag;
  m_defaultMaterial = flag != 0;
}

// The cast works on a pointer, so another stack-up type gives null instead of an exception.
qeLayerStackupDB* qeStackupOf(const qePCBView& view) { return dynamic_cast<qeLayerStackupDB*>(&view.GetStackup()); }

}  // namespace qeLibrary
