/*
 * Keeps four separate tables keyed by layer id: the layers, their texts, the apertures and the
 * aperture macros. Layers are held as plain pointers, so each path that replaces or drops an entry
 * also deletes the layer it displaces. Changing or removing a layer touches the layer table alone;
 * its aperture lists follow only through their own move and remove calls. Write and Read go
 * through the tables in the same order, which has to stay matched.
 */
#include "model/qeMgrLayer.h"

#include "foundation/qeArchive.h"
#include "model/qeGbrAperture.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kNoLayerId = 0;
constexpr uint32_t kEveryInnerLayer = 4095;
// The top four bits of a layer id: 0x60005000 leaves 0x60000000 under this mask, so it is no
// conductor layer, while 3 leaves 0.
constexpr uint32_t kClassBits = 0xF0000000u;

}  // namespace

qeMgrLayer::~qeMgrLayer() {
  for (auto it = m_layers.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  m_layers.RemoveAll();
  delete m_texts;
  m_apertures.RemoveAll();
  m_macros.RemoveAll();
}

void qeMgrLayer::AddLayer(qePcbLayer* layer) {
  if (layer == nullptr) return;
  layer->SetManager(this);
  const uint32_t id = static_cast<uint32_t>(layer->GetLayer());
  // Looked up before SetAt, which overwrites the entry and with it the last pointer to the old
  // layer.
  qePcbLayer* before = m_layers.Lookup(id);
  if (m_layers.SetAt(id, layer) == nullptr) {
    delete layer;  // the manager took it over but could not keep it
    return;
  }
  // Adding a layer again under its own id finds itself here and must survive.
  if (before != nullptr && before != layer) delete before;
}

void qeMgrLayer::RemoveLayer(qePcbLayer* layer) {
  if (layer == nullptr) return;
  // The id is read while the layer still exists; the entry goes only if it holds this very layer,
  // so another one under the same id stays registered.
  const uint32_t id = static_cast<uint32_t>(layer->GetLayer());
  if (m_layers.Lookup(id) == layer) m_layers.RemoveKey(id);
  delete layer;
}

bool qeMgrLayer::ChangeLayerId(uint32_t oldId, uint32_t newId) {
  qePcbLayer* layer = m_layers.Lookup(oldId);
  if (layer == nullptr) return false;
  // Without this return, the RemoveKey below would drop the entry just set.
  if (oldId == newId) return true;
  qePcbLayer* occupant = m_layers.Lookup(newId);
  if (occupant != nullptr && occupant != layer) return false;
  // The new entry is made before the old one goes, so a failure here leaves the layer registered
  // under oldId.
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
    // The key rules out 0 and 4095, but the class bits are tested on the id stored in the layer.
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
  // A missing map is written as count 0, so the reader finds the same layout either way.
  archive << (m_texts != nullptr ? m_texts->GetCount() : 0);
  if (m_texts != nullptr) {
    for (auto it = m_texts->GetIterator(); it.GetNode() != nullptr; it++) {
      archive << it.GetNode()->key;
      archive.WriteString(it.GetNode()->value);
    }
  }
  m_apertures.Write(archive);
  m_macros.Write(archive);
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
      // When an id occurs twice, the later layer wins.
      if (before != nullptr && before != layer) delete before;
    }
  }
  // Older archives end after the layers; reading on would consume data that belongs to something
  // else.
  if (archive.GetVersion() <= QE_VERSION_LAYER_MAPS_AFTER) return;

  const int32_t texts = archive.ReadCount(6);  // id and text length
  // With no texts the map stays null and the loop below does not run, so m_texts is never used
  // unset.
  if (texts > 0 && m_texts == nullptr) m_texts = new TextMap();
  for (int32_t i = 0; i < texts && !archive.HasFailed(); ++i) {
    uint32_t id = 0;
    qeString text;
    archive >> id;
    archive.ReadString(text);
    m_texts->SetAt(id, text);
  }
  m_apertures.Read(archive);
  m_macros.Read(archive);
}

// ---- Apertures ------------------------------------------------------------

void qeMgrLayer::SetLayerText(uint32_t id, const qeString& text) {
  if (m_texts == nullptr) m_texts = new TextMap();
  m_texts->SetAt(id, text);
}

void qeMgrLayer::AddAperture(uint32_t layerId, qeGbrAperture* aperture) {
  if (aperture != nullptr) m_apertures.Add(layerId, aperture);
}

void qeMgrLayer::AddApertureMacro(uint32_t layerId, qeGbrAperture* macro) {
  if (macro != nullptr) m_macros.Add(layerId, macro);
}

void qeMgrLayer::AddDefaultApertureMacro(uint32_t layerId) { m_macros.AddDefaultMacro(layerId); }

const qeMgrLayer::ApertureList* qeMgrLayer::GetApertures(uint32_t layerId) const {
  return m_apertures.GetList(layerId);
}

const qeMgrLayer::ApertureList* qeMgrLayer::GetApertureMacros(uint32_t layerId) const {
  return m_macros.GetList(layerId);
}

// Each map decides for itself: the apertures can move while the macros stay because the target id
// already has a macro list.
void qeMgrLayer::MoveApertureLists(uint32_t from, uint32_t to) {
  m_apertures.MoveList(from, to);
  m_macros.MoveList(from, to);
}

void qeMgrLayer::RemoveApertureLists(uint32_t layerId) {
  m_apertures.RemoveList(layerId);
  m_macros.RemoveList(layerId);
}

}  // namespace qeLibrary
