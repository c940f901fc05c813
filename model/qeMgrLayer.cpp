#include "model/qeMgrLayer.h"

#include "foundation/qeArchive.h"
#include "model/qeGbrAperture.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kNoLayerId = 0;
constexpr uint32_t kEveryInnerLayer = 4095;
constexpr uint32_t kClassBits = 0xF0000000u;

}  // namespace

qeMgrLayer::~qeMgrLayer() {
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  m_layers.RemoveAll();
  delete m_texts;
  XDeleteApertureMap(m_apertures);
  XDeleteApertureMap(m_macros);
}

void qeMgrLayer::AddLayer(qePcbLayer* layer) {
  if (layer == nullptr) return;
  layer->SetManager(this);
  const uint32_t id = static_cast<uint32_t>(layer->GetLayer());
  qePcbLayer* before = m_layers.Lookup(id);
  if (m_layers.SetAt(id, layer) == nullptr) {
    delete layer;  // the manager took it over but could not keep it
    return;
  }
  if (before != nullptr && before != layer) delete before;
}

void qeMgrLayer::RemoveLayer(qePcbLayer* layer) {
  if (layer == nullptr) return;
  const uint32_t id = static_cast<uint32_t>(layer->GetLayer());
  if (m_layers.Lookup(id) == layer) m_layers.RemoveKey(id);
  delete layer;
}

bool qeMgrLayer::ChangeLayerId(uint32_t oldId, uint32_t newId) {
  qePcbLayer* layer = m_layers.Lookup(oldId);
  if (layer == nullptr) return false;
  if (oldId == newId) return true;
  qePcbLayer* occupant = m_layers.Lookup(newId);
  if (occupant != nullptr && occupant != layer) return false;
  if (m_layers.SetAt(newId, layer) == nullptr) return false;
  m_layers.RemoveKey(oldId);
  layer->SetLayer(static_cast<int32_t>(newId));
  return true;
}

int qeMgrLayer::GetConductorLayerCount() const {
  int count = 0;
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t key = it.GetNode()->key;
    const qePcbLayer* layer = it.GetNode()->value;
    if (key == kNoLayerId || key == kEveryInnerLayer || layer == nullptr) continue;
    if ((static_cast<uint32_t>(layer->GetLayer()) & kClassBits) == 0) ++count;
  }
  return count;
}

uint32_t qeMgrLayer::GetLayerIdByName(const qeString& name) const {
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* layer = it.GetNode()->value;
    if (layer != nullptr && layer->GetName() == name) return static_cast<uint32_t>(layer->GetLayer());
  }
  return kNoLayer;
}

uint32_t qeMgrLayer::GetLayerIdByDescription(const qeString& description) const {
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* layer = it.GetNode()->value;
    if (layer != nullptr && layer->GetDescription() == description)
      return static_cast<uint32_t>(layer->GetLayer());
  }
  return kNoLayer;
}

qeString qeMgrLayer::GetLayerName(uint32_t id) const {
  const qePcbLayer* layer = m_layers.Lookup(id);
  return layer != nullptr ? layer->GetName() : qeString("");
}

void qeMgrLayer::Write(qeArchive& archive) const {
  archive << m_layers.GetCount();
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    WriteOptionalObject(archive, it.GetNode()->value);
  }
  archive << (m_texts != nullptr ? m_texts->GetCount() : 0);
  if (m_texts != nullptr) {
    for (auto it = m_texts->GetIterator(); it.GetNode() != nullptr; it++) {
      archive << it.GetNode()->key;
      archive.WriteString(it.GetNode()->value);
    }
  }
  XWriteApertureMap(archive, m_apertures);
  XWriteApertureMap(archive, m_macros);
}

void qeMgrLayer::Read(qeArchive& archive) {
  if (archive.GetVersion() >= 1) {
    const int32_t count = archive.ReadCount(8);  // id and type code
    for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
      uint32_t id = 0;
      archive >> id;
      qePcbLayer* layer = nullptr;
      qeReadChild(archive, layer);
      qePcbLayer* before = m_layers.Lookup(id);
      if (m_layers.SetAt(id, layer) == nullptr) {
        delete layer;
        continue;
      }
      if (before != nullptr && before != layer) delete before;
    }
  }
  if (archive.GetVersion() <= QE_VERSION_LAYER_MAPS_AFTER) return;

  const int32_t texts = archive.ReadCount(6);  // id and text length
  if (texts > 0 && m_texts == nullptr) m_texts = new TextMap();
  for (int32_t i = 0; i < texts && !archive.HasFailed(); ++i) {
    uint32_t id = 0;
    qeString text;
    archive >> id;
    archive.ReadString(text);
    m_texts->SetAt(id, text);
  }
  XReadApertureMap(archive, m_apertures);
  XReadApertureMap(archive, m_macros);
}

// ---- Apertures ------------------------------------------------------------

void qeMgrLayer::AddAperture(uint32_t layerId, qeGbrAperture* aperture) {
  XAppend(m_apertures, layerId, aperture);
}

void qeMgrLayer::AddApertureMacro(uint32_t layerId, qeGbrAperture* macro) {
  XAppend(m_macros, layerId, macro);
}

void qeMgrLayer::AddDefaultApertureMacro(uint32_t layerId) {
  auto* macro = new qeGbrAperture();
  macro->kind = qeGbrAperture::KIND_CIRCLE;
  macro->name = "DEFAULT";
  macro->dcode = 0;
  XAppend(m_macros, layerId, macro);
}

const qeMgrLayer::ApertureList* qeMgrLayer::GetApertures(uint32_t layerId) const {
  return m_apertures != nullptr ? m_apertures->Lookup(layerId) : nullptr;
}

const qeMgrLayer::ApertureList* qeMgrLayer::GetApertureMacros(uint32_t layerId) const {
  return m_macros != nullptr ? m_macros->Lookup(layerId) : nullptr;
}

void qeMgrLayer::XAppend(ApertureMap*& map, uint32_t layerId, qeGbrAperture* aperture) {
  if (aperture == nullptr) return;
  if (map == nullptr) map = new ApertureMap();
  ApertureList* list = map->Lookup(layerId);
  if (list == nullptr) {
    list = new ApertureList();
    if (map->SetAt(layerId, list) == nullptr) {
      delete list;
      delete aperture;
      return;
    }
  }
  // A node that cannot be made is reported by the list; the aperture, given
  // to the manager, goes with it.
  if (list->AddTail(aperture) == nullptr) delete aperture;
}

void qeMgrLayer::XWriteApertureMap(qeArchive& archive, const ApertureMap* map) {
  archive << (map != nullptr ? map->GetCount() : 0);
  if (map == nullptr) return;
  for (auto it = map->GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    const ApertureList* list = it.GetNode()->value;
    archive << (list != nullptr ? list->GetCount() : 0);
    if (list == nullptr) continue;
    for (auto a = list->GetIterator(); a.GetNode() != nullptr; a++) {
      const qeGbrAperture* aperture = a.GetNode()->value;
      archive << uint32_t{aperture != nullptr ? 1u : 0u};
      if (aperture != nullptr) aperture->Write(archive);
    }
  }
}

void qeMgrLayer::XReadApertureMap(qeArchive& archive, ApertureMap*& map) {
  const int32_t entries = archive.ReadCount(8);  // id and list count
  if (entries > 0 && map == nullptr) map = new ApertureMap();
  for (int32_t i = 0; i < entries && !archive.HasFailed(); ++i) {
    uint32_t id = 0;
    archive >> id;
    const int32_t count = archive.ReadCount(4);  // a presence word each
    ApertureList* list = count > 0 ? new ApertureList() : nullptr;
    for (int32_t a = 0; a < count && !archive.HasFailed(); ++a) {
      uint32_t present = 0;
      archive >> present;
      qeGbrAperture* aperture = nullptr;
      if (present != 0) {
        aperture = new qeGbrAperture();
        aperture->Read(archive);
      }
      if (list->AddTail(aperture) == nullptr) delete aperture;
    }
    ApertureList* before = map->Lookup(id);
    if (map->SetAt(id, list) == nullptr) {
      XDeleteList(list);
      continue;
    }
    if (before != list) XDeleteList(before);
  }
}

void qeMgrLayer::XDeleteList(ApertureList* list) {
  if (list == nullptr) return;
  while (list->GetCount() > 0) delete list->RemoveHead();
  delete list;
}

void qeMgrLayer::XDeleteApertureMap(ApertureMap*& map) {
  if (map == nullptr) return;
  for (auto it = map->GetIterator(); it.GetNode() != nullptr; it++) XDeleteList(it.GetNode()->value);
  delete map;
  map = nullptr;
}

}  // namespace qeLibrary
