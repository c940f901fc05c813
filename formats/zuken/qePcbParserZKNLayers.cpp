// Layers: the conductive, non-conductive and footprint layers of the
// technology container, the kind layers, layer references and the design
// parameters.
#include <vector>

#include "formats/zuken/qePcbParserZKN.h"
#include "formats/zuken/qeZukenNumber.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// The comparison is exact and case-sensitive, so an empty or unlisted keyword gives false.
bool IsPositiveType(std::string_view type) {
  return type == "POSI" || type == "POSINEGA" || type == "FULLSURF" || type == "NOWIRE";
}

// Undefined layers that fit below the next class (0x20000000).
constexpr int32_t kMaxUndefined = static_cast<int32_t>((0x20000000u - QE_ZUKEN_UNDEFINED_CLASS) / 0x10000u);

// Changes the ASCII letters a to z and leaves every other byte as it is, so the result does not
// depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// The order matters. The first step gives every non-conductive layer the undefined class, the
// second overwrites that for the layers a conductive layer refers to, and the third compares layer
// numbers with the count the second has set. A failing step stops the ones after it.
bool qePcbParserZKN::BindLayers() {
  if (m_technology == nullptr) return false;
  return BindNonConductiveLayers() && BindConductiveLayers() && BindFootprintLayers();
}

bool qePcbParserZKN::BindNonConductiveLayers() {
  qeZukenNode* section = m_technology != nullptr ? m_technology->Find("nonConductiveLayer") : nullptr;
  if (section == nullptr) return false;
  qeZukenNode::List layers;
  section->CollectAll("layer", layers);
  // The undefined class is a starting value: BindConductiveLayers replaces it where a "refer"
  // names the layer, and CreateKindLayers gives the layers that still have it a number of their
  // own.
  for (const qeZukenNode* layer : layers)
    if (layer->GetChildCount() > 0)
      GetLayerTable().nonConductive[std::string(layer->GetValueView(0))] = QE_ZUKEN_UNDEFINED_CLASS;
  return true;
}

// Ids come from the place in the file, not from the number written there: four entries get 1, 2, 3
// and 4094. The written number goes into the table key.
bool qePcbParserZKN::BindConductiveLayers() {
  qeZukenNode* section = m_technology != nullptr ? m_technology->Find("conductiveLayer") : nullptr;
  if (section == nullptr) return false;
  qeZukenNode::List entries;
  section->CollectAll("layerNumber", entries);
  const int32_t n = static_cast<int32_t>(entries.size());
  if (n > QE_ZUKEN_MAX_CONDUCTIVE) {
    // Layer numbers run out at 4094 (the bottom): more layers cannot be
    // told apart on the board.
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBPARSERZKN_TOOMANYLAYERS_D", static_cast<int>(n));
    return false;
  }
  qeZukenLayerTable& table = GetLayerTable();
  // The count is taken while it is still -1; a later call leaves both counts alone, although it
  // still adds its layers.
  if (table.conductiveCount == -1) {
    table.conductiveCount = n;
    m_conductiveCount = n;
  }
  for (int32_t i = 0; i < n; ++i) {
    qeZukenNode* entry = entries[static_cast<size_t>(i)];
    // An entry without a value makes no layer but keeps its place, so the ids of the layers after
    // it do not shift.
    if (entry->GetChildCount() == 0) continue;
    const std::string name = "conductive-" + std::string(entry->GetValueView(0));
    auto* layer = new qePcbLayer(pBoard);
    const qeZukenNode* type = entry->Find("type");
    layer->SetPositive(type != nullptr && IsPositiveType(type->GetValueView(0)));
    const uint32_t id = i == n - 1 ? QE_ZUKEN_BOTTOM : static_cast<uint32_t>(i + 1);
    // The table key uses the number as written, and FindFootprintLayerCode builds the same key
    // from a footprint map's text. A change to the prefix has to be made in both places.
    table.conductive[name] = id;
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(qeString(name.c_str()));
    pMgrLayer->AddLayer(layer);

    // The first layer's number is 1 even when it is also the last, so on a one-layer board the
    // referring layers carry 1 while the layer itself has the bottom id.
    const uint32_t number = i == 0 ? 1u : (i == n - 1 ? QE_ZUKEN_BOTTOM : static_cast<uint32_t>(i + 1));
    qeZukenNode::List refers;
    entry->CollectAll("refer", refers);
    for (qeZukenNode* refer : refers) {
      if (refer->GetChildCount() <= 1 || refer->GetValueView(0).empty()) continue;
      const qeZukenNode* kind = refer->GetChild(1);
      if (kind->GetChildCount() == 0) continue;
      // The kind fills the upper bits and the layer number the low twelve: on a four-layer board a
      // kind referred to by the third layer gets its kind code | 3, by the last one its kind code
      // | 4094. A name referred to twice keeps the later code.
      const uint32_t code = table.GetKindCode(kind->GetValueView(0)) | number;
      table.nonConductive[std::string(refer->GetValueView(0))] = code;
    }
  }
  return true;
}

bool qePcbParserZKN::BindFootprintLayers() {
  if (m_technology == nullptr || m_technology->Find("footprintLayer") == nullptr) return false;
  qeZukenNode::List maps;
  m_technology->CollectAll("map", maps);
  static const char* const kSides[] = {"A", "B", "A_THRU", "B_THRU"};
  qeZukenNode* kept[4] = {};
  for (qeZukenNode* map : maps) {
    // A later map for the same side replaces an earlier one, so at most one map per side is bound.
    for (int s = 0; s < 4; ++s)
      if (map->GetChildCount() > 0 && map->GetValueView(0) == kSides[s]) kept[s] = map;
  }
  for (int s = 0; s < 4; ++s)
    if (kept[s] != nullptr) BindCorrespondences(kept[s], *GetLayerTable().GetFootMap(kSides[s]), kSides[s]);
  return true;
}

// Fills the table that leads from a footprint layer's name to a board layer. For a conductive
// target the text is the layer's number, otherwise it is the layer's name; ResolveLayer relies on
// the flag to tell them apart.
bool qePcbParserZKN::BindCorrespondences(qeZukenNode* map, qeZukenLayerTable::FootMap& footMap,
                                         std::string_view side) {
  qeZukenNode::List entries;
  map->CollectAll("correspondence", entries);
  const bool thru = side == "A_THRU";
  const bool named = thru || side == "A";
  for (qeZukenNode* entry : entries) {
    const qeZukenNode* foot = entry->Find("footLayer");
    const std::string footName = foot != nullptr ? std::string(foot->GetValueView(0)) : std::string();
    const qeZukenNode* board = entry->Find("boardLayer");
    const qeZukenNode* p = board != nullptr ? board->GetFirstChild() : nullptr;
    if (p == nullptr || p->GetChildCount() == 0) continue;
    stFootLayerMap target;
    if (p->IsNamed("conductive")) {
      target.conductive = true;
      target.text = std::string(p->GetValueView(0));
      if (named) {
        const int32_t number = qeZukenToInt(target.text);
        // Slot 0 is the first layer, 1 the last and 2 any other: with four conductive layers, 1
        // goes to slot 0, 4 to slot 1, and 2 and 3 share slot 2, where the later entry stays.
        const int which = number == 1 ? 0 : (number == m_conductiveCount ? 1 : 2);
        m_footNames[thru ? 0 : 1][which] = footName;
      }
    } else {
      // Where the value is the word "type", the layer's name sits one level deeper, as the value
      // of that "type" node.
      target.text = p->GetValueView(0) == "type" ? std::string(p->GetFirstChild()->GetValueView(0))
                                                  : std::string(p->GetValueView(0));
    }
    if (!footName.empty() && !target.text.empty()) footMap[footName] = target;
  }
  return true;
}

// Rewrites the kind and name step by step until they name a board layer, then looks up the code.
// Zero stands for "no layer", so code is 0 whenever the result is false.
bool qePcbParserZKN::ResolveLayer(qeZukenNode* entry, std::string_view kind, std::string_view name, uint32_t& code,
                                  const stZukenSide* side) {
  code = 0;
  if (entry == nullptr) return false;
  qeZukenNode* reference = entry;  // the node whose first child is the layer reference
  std::string k(kind), t(name);
  // A wrapper hides the real reference one level down: for an entry holding drawOf, footLayer and
  // X nested in that order, the kind becomes "footLayer" and the name X, and the steps below go on
  // with those.
  if (k == "drawOf" || k == "infoOf") {
    qeZukenNode* wrap = entry->GetFirstChild();
    if (wrap == nullptr) return false;
    reference = wrap;
    k = std::string(wrap->GetValueView(0));
    t = wrap->GetFirstChild() != nullptr ? std::string(wrap->GetFirstChild()->GetValueView(0)) : std::string();
  }
  if (k == "footLayer") {
    // The same footprint layer may lead to different board layers on each side, so it cannot be
    // resolved without a side.
    if (side == nullptr) return false;
    const char* word = side->through ? (side->top ? "A_THRU" : "B_THRU") : (side->top ? "A" : "B");
    const qeZukenLayerTable::FootMap& map = *GetLayerTable().GetFootMap(word);
    const auto it = map.find(t);
    if (it == map.end() || it->second.text.empty()) return false;
    k = it->second.conductive ? "conductive" : "nonConductive";
    t = it->second.text;
  } else if (k == "systemLayer" && t == "type") {
    const qeZukenNode* system = reference->GetFirstChild();
    const qeZukenNode* type = system != nullptr ? system->GetFirstChild() : nullptr;
    if (type == nullptr || type->GetFirstChild() == nullptr) return false;
    t = std::string(type->GetValueView(0));
  }
  code = GetLayerTable().ResolveCode(t, k);
  if (code == 0) return false;
  // Moves the layer number of a bottom-side item to the top while keeping its kind: the low twelve
  // bits become 1, so 4094 turns into 1. Undefined layers are left out.
  if (side != nullptr && side->forceTop && !side->top && (code & ~0xFFFu) < QE_ZUKEN_UNDEFINED_CLASS)
    code = (code & ~0xFFFu) | 1u;
  return true;
}

// Takes the side in either case and returns 0 for an unknown side, an unlisted name or a target
// that has no layer.
uint32_t qePcbParserZKN::FindFootprintLayerCode(std::string_view side, std::string_view name) {
  const std::string word = Upper(std::string(side));
  qeZukenLayerTable& table = GetLayerTable();
  const qeZukenLayerTable::FootMap* map = table.GetFootMap(word);
  if (map == nullptr) return 0;
  const auto it = map->find(name);
  if (it == map->end() || it->second.text.empty()) return 0;
  // A conductive entry is found as a layer reference finds it (by
  // "conductive-" and its number, the last layer being 4094).
  if (it->second.conductive) {
    const std::string key = "conductive-" + it->second.text;
    const auto found = table.conductive.find(key);
    return found == table.conductive.end() ? 0 : table.ResolveCode(it->second.text, "conductive");
  }
  const auto found = table.nonConductive.find(it->second.text);
  return found == table.nonConductive.end() ? 0 : found->second;
}

bool qePcbParserZKN::CreateKindLayers() {
  qeZukenLayerTable& table = GetLayerTable();
  // Entries added by this step (renamed undefined layers) make no layer.
  const std::vector<std::pair<std::string, uint32_t>> entries(table.nonConductive.begin(), table.nonConductive.end());
  for (const auto& [name, id] : entries) {
    auto* layer = new qePcbLayer(pBoard);
    const std::string full = table.GetLayerName(id);
    // The name is cut at its first underscore: "UNDEFINED_ALL" gives the kind "UNDEFINED" and the
    // suffix "ALL".
    const size_t cut = full.find('_');
    const std::string kindPart = full.substr(0, cut);
    const std::string suffix = cut == std::string::npos ? std::string() : full.substr(cut + 1);
    std::string layerName = full;
    uint32_t layerId = id;
    if (kindPart == "UNDEFINED") {
      // The undefined class counts up in steps of 0x10000; past 0x1FFFF000
      // the ids would wrap into other classes (even conductive ones).
      if (table.undefinedCount >= kMaxUndefined) {
        // The layer has not been handed to pMgrLayer yet, so it must be deleted here.
        delete layer;
        continue;
      }
      layerName = !suffix.empty() && suffix != "ALL" ? name + "_" + suffix : name;
      // The first undefined layer gets the class value itself, the third gets it plus 0x20000.
      layerId = QE_ZUKEN_UNDEFINED_CLASS + static_cast<uint32_t>(table.undefinedCount) * 0x10000u;
      ++table.undefinedCount;
      // The table keeps the name in the file's own spelling, which later lookups use; the
      // upper-case form goes to the layer object alone.
      table.nonConductive[layerName] = layerId;
      layerName = Upper(layerName);
    }
    layer->SetName(qeString(layerName.c_str()));
    layer->SetLayer(static_cast<int32_t>(layerId));
    pMgrLayer->AddLayer(layer);
  }
  for (const char* kind : {"BOARD_FIGURE", "LAYOUT_AREA", "COMP_GROUP", "COMP_GROUP_B"}) {
    auto* layer = new qePcbLayer(pBoard);
    layer->SetName(qeString(kind));
    layer->SetLayer(static_cast<int32_t>(table.GetKindCode(kind)));
    pMgrLayer->AddLayer(layer);
  }
  return true;
}

bool qePcbParserZKN::BindParameters() {
  qeZukenNode* section = GetSection("parameter");
  // The section is optional: without it the parameters keep their values and the call still
  // succeeds.
  if (section == nullptr) return true;
  if (qeZukenNode* dim = section->Find("dimensionParameters"); dim != nullptr) {
    const auto number = [dim](const char* keyword) {
      // The string needs a name of its own because the view below points into it.
      const qeString value = GetKeywordValue(dim, keyword, 0);
      const std::string_view text(static_cast<const char*>(value));
      return std::string_view(keyword) == "arrowAngle" ? qeZukenToDouble(text) : qeZukenToLength(text);
    };
    const auto flag = [dim](const char* keyword) {
      return IsFlagOn(std::string_view(static_cast<const char*>(GetKeywordValue(dim, keyword, 0))));
    };
    m_dimension.arrowLength = number("arrowLength");
    m_dimension.arrowAngle = number("arrowAngle");
    m_dimension.dotDiameter = number("dotDiameter");
    m_dimension.textFrameOffset = number("textFrameOffset");
    m_dimension.arrowOffset = number("arrowOffset");
    m_dimension.dimAssistOffset = number("dimAssistOffset");
    m_dimension.dimLineWidth = number("dimLineWidth");
    m_dimension.drawTextFrame = flag("drawTextFrame");
    m_dimension.textClip = flag("textClip");
    m_dimension.standard = static_cast<const char*>(GetKeywordValue(dim, "standard", 0));
  }
  qeZukenNode* layers = section->Find("layerParameters");
  if (layers == nullptr) return true;
  qeZukenNode::List entries;
  layers->CollectAll("layer", entries);
  // Priorities go to layers pMgrLayer already holds, so BindLayers and CreateKindLayers have to
  // run first.
  for (qeZukenNode* entry : entries) {
    const qeZukenNode* first = entry->GetFirstChild();
    if (first == nullptr) continue;
    uint32_t id = 0;
    if (first->IsNamed("conductive")) {
      const int32_t number = qeZukenToInt(first->GetValueView(0));
      if (number <= 0) continue;
      // The last layer is known by its bottom id: with four conductive layers, number 4 becomes
      // 4094 and 3 stays 3.
      id = number == m_conductiveCount ? QE_ZUKEN_BOTTOM : static_cast<uint32_t>(number);
    } else if (!ResolveLayer(entry, first->GetName(), first->GetValueView(0), id, nullptr)) {
      continue;
    }
    if (id == 0) continue;
    // The priority is the layer's spare number; its order is its place in
    // the stack-up and stays.
    if (qePcbLayer* layer = pMgrLayer->FindLayer(id); layer != nullptr)
      layer->SetValue(qeZukenToInt(std::string_view(static_cast<const char*>(GetKeywordValue(entry, "priority", 0)))));
  }
  return true;
}

}  // namespace qeLibrary
