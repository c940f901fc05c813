// Layer fields of the ".qea" reader: numbers, quoted user-layer names and
// class words with a side or layer-number suffix.
#include <charconv>

#include "formats/qea/qePcbParserMXE.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kPlaneKeepout = 0x10014000;
constexpr uint32_t kUserLayerFamily = 0x11000000;

// Digits with at most one '.' and an optional leading '-'; empty counts.
bool IsNumber(std::string_view v) {
  bool dot = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '-' && i == 0) continue;
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int32_t ToInt(std::string_view v) {
  int32_t value = 0;
  std::from_chars(v.data(), v.data() + v.size(), value);
  return value;
}

}  // namespace

qePcbLayer* qePcbParserMXE::FindOrCreateLayer(const qeString& name, uint32_t id) {
  if (pMgrLayer == nullptr) return nullptr;
  if (qePcbLayer* layer = pMgrLayer->FindLayer(id)) return layer;  // never renamed
  auto* layer = new qePcbLayer(pBoard);
  layer->SetName(name);
  layer->SetLayer(static_cast<int32_t>(id));
  pMgrLayer->AddLayer(layer);
  return pMgrLayer->FindLayer(id);
}

uint32_t qePcbParserMXE::ResolveLayer(const qeString& field) {
  return ResolveLayer(std::string_view(static_cast<const char*>(field)));
}

uint32_t qePcbParserMXE::ResolveLayer(std::string_view field) {
  if (IsNumber(field)) return static_cast<uint32_t>(BottomAware(ToInt(field)));
  if (!field.empty() && field.front() == '"') {
    nUserLayer += 1;
    while (!field.empty() && field.front() == '"') field.remove_prefix(1);
    while (!field.empty() && field.back() == '"') field.remove_suffix(1);
    const qeString name(std::string(field).c_str());
    if (pMgrLayer != nullptr) {
      const uint32_t id = pMgrLayer->GetLayerIdByName(name);
      if (pMgrLayer->FindLayer(id) != nullptr && (id & 0x0F000000) == 0x01000000) return id;
    }
    const uint32_t id = kUserLayerFamily | static_cast<uint32_t>(nUserLayer);
    FindOrCreateLayer(name, id);
    return id;
  }

  const size_t cut = field.find('_');
  const std::string_view word = field.substr(0, cut);
  const auto found = mapLayerWord.find(word);
  const uint32_t v = found == mapLayerWord.end() ? 0 : found->second;
  if (v < 4096) return v;
  // Most fields name a layer made by an earlier one: its name is only
  // composed when the layer is still to be made.
  auto missing = [this](uint32_t id) { return pMgrLayer != nullptr && pMgrLayer->FindLayer(id) == nullptr; };
  if (cut == std::string_view::npos) {
    if (missing(v)) FindOrCreateLayer(mapLayerName.Lookup(v), v);
    return v;
  }
  std::string_view suffix = field.substr(cut + 1);
  suffix = suffix.substr(0, suffix.find('_'));  // parts beyond the second are ignored
  uint32_t n = 0;
  if (!suffix.empty() && IsNumber(suffix)) {
    n = static_cast<uint32_t>(BottomAware(ToInt(suffix)));
  } else {
    const auto side = mapLayerWord.find(suffix);
    n = side == mapLayerWord.end() ? 0 : side->second;
  }
  n &= 0xFFF;
  if (v == kPlaneKeepout) return v | n;
  if (n == 1 || n == 4094) {
    // Fabrication layers come in pairs: naming one side makes both.
    if (missing(v | 1) || missing(v | 4094)) {
      const qeString name = mapLayerName.Lookup(v);
      qeString top(name), bottom(name);
      top += " Top";
      bottom += " Bottom";
      FindOrCreateLayer(top, v | 1);
      FindOrCreateLayer(bottom, v | 4094);
    }
    return v | n;
  }
  if (missing(v | n)) {
    qeString layerName(mapLayerName.Lookup(v));
    layerName += std::string(suffix).c_str();
    FindOrCreateLayer(layerName, v | n);
  }
  return v | n;
}

}  // namespace qeLibrary
