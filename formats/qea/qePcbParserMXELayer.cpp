// Layer fields of the ".qea" reader: numbers, quoted user-layer names and
// class words with a side or layer-number suffix.
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kPlaneKeepout = 0x10014000;
constexpr uint32_t kUserLayerFamily = 0x11000000;

}  // namespace

qePcbLayer* qePcbParserMXE::FindOrCreateLayer(const qeString& name, uint32_t id) {
  if (pMgrLayer == nullptr) return nullptr;
  if (qePcbLayer* layer = pMgrLayer->FindLayer(id)) return layer;  // never renamed
  auto* layer = new qePcbLayer();
  layer->SetName(name);
  layer->SetLayer(static_cast<int32_t>(id));
  pMgrLayer->AddLayer(layer);
  return pMgrLayer->FindLayer(id);
}

uint32_t qePcbParserMXE::ResolveLayer(const qeString& field) {
  if (field.IsNumber()) {
    const int32_t value = field.GetLength() == 0 ? 0 : qeString(field).ToInt();
    return static_cast<uint32_t>(BottomAware(value));
  }
  if (field.GetLength() > 0 && static_cast<const char*>(field)[0] == '"') {
    nUserLayer += 1;
    qeString name(field);
    name.Trim('"', '"');
    if (pMgrLayer != nullptr) {
      const uint32_t id = pMgrLayer->GetLayerIdByName(name);
      if (pMgrLayer->FindLayer(id) != nullptr && (id & 0x0F000000) == 0x01000000) return id;
    }
    const uint32_t id = kUserLayerFamily | static_cast<uint32_t>(nUserLayer);
    FindOrCreateLayer(name, id);
    return id;
  }

  qeContainerVector<qeString> parts;
  field.Split('_', &parts);
  const uint32_t v = parts.GetCount() > 0 ? mapLayerWord.Lookup(parts.GetAt(0)) : 0;
  if (v < 4096) return v;
  const qeString name = mapLayerName.Lookup(v);
  if (parts.GetCount() < 2) {
    FindOrCreateLayer(name, v);
    return v;
  }
  const qeString& suffix = parts.GetAt(1);
  uint32_t n = 0;
  if (suffix.GetLength() > 0 && suffix.IsNumber())
    n = static_cast<uint32_t>(BottomAware(qeString(suffix).ToInt()));
  else
    n = mapLayerWord.Lookup(suffix);
  n &= 0xFFF;
  if (v == kPlaneKeepout) return v | n;
  if (n == 1 || n == 4094) {
    // Fabrication layers come in pairs: naming one side makes both.
    qeString top(name), bottom(name);
    top += " Top";
    bottom += " Bottom";
    FindOrCreateLayer(top, v | 1);
    FindOrCreateLayer(bottom, v | 4094);
    return v | n;
  }
  qeString layerName(name);
  layerName += suffix;
  FindOrCreateLayer(layerName, v | n);
  return v | n;
}

}  // namespace qeLibrary
