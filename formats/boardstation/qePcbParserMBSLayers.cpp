// Layer binding: which physical layer becomes the top, bottom and inner
// layers, which are power planes with which nets, and how a BoardStation
// layer name turns into a layer id.
#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "model/qeLibBoard.h"

namespace qeLibrary {

using mbstext::ContainsNoCase;
using mbstext::Upper;

namespace {

// The low twelve bits of a layer code hold the side and the bits above them the class: 0x13037001
// is class 0x13037000 on side 1. Side 1 is the top and 0xFFE, or 4094, the bottom.
constexpr uint32_t kSideMask = 0xFFF;
constexpr uint32_t kClassPad = 0x13037000;
constexpr uint32_t kClassPower = 0x10009000;
// The running count is added to this base, so the first unknown name gets 0x11000001.
constexpr uint32_t kUserLayerBase = 0x11000000;

// The tokens of a list value, each trimmed of the given characters.
std::vector<std::string> ListTokens(const std::string& value, std::string_view trim) {
  // Empty entries stay in the result, so callers test a token before looking at its first
  // character.
  std::vector<std::string> parts;
  mbstext::Split(value, ',', 0, "", parts);
  for (std::string& p : parts) p = std::string(mbstext::TrimSet(p, trim));
  return parts;
}

}  // namespace

// The id decides, not the name: if the id is taken, the existing layer and its name stay. Repeated
// calls are therefore harmless, which ResolveLayerName relies on.
void qePcbParserMBS::RegisterLayer(const std::string& name, uint32_t id) {
  qeMgrLayer& layers = Layers();
  if (layers.FindLayer(id) != nullptr) return;
  auto* layer = new qePcbLayer(pBoard);
  layer->SetName(name.c_str());
  layer->SetLayer(static_cast<int32_t>(id));
  layers.AddLayer(layer);
}

// Returns a coded id, the id of an existing layer or that of a newly made user layer. Looking up a
// name can thus add layers to the board, and the result may depend on what was registered before.
uint32_t qePcbParserMBS::ResolveLayerName(const std::string& name, int mode, const std::string& extra) {
  qeMgrLayer& layers = Layers();
  const eMbsTable table = mode == 0 ? eMbsTable::LayerName : eMbsTable::LayerNameNoSide;
  const uint32_t v = keywords.Lookup(table, name);
  const uint32_t cls = v & ~kSideMask;
  uint32_t side = v & kSideMask;
  // A side taken from the extra name only steers the branches below; it is not merged into the
  // returned code.
  if (side == 0 && !extra.empty()) side = layers.GetLayerIdByName(extra.c_str());
  // Pad and power codes are returned as they are, and no layer is registered for them.
  if (cls == kClassPad || cls == kClassPower) return v;
  // A code with a side but no class stands for a board layer, so a layer already bearing that name
  // takes precedence over the code.
  if (cls == 0 && side != 0) {
    const uint32_t id = layers.GetLayerIdByName(name.c_str());
    return id != qeMgrLayer::kNoLayer ? id : v;
  }
  if (v == 0 && side == 0) {
    // The name is searched first so that an unknown name gets one user layer: its second use finds
    // the layer registered by the first.
    const uint32_t id = layers.GetLayerIdByName(name.c_str());
    if (id != qeMgrLayer::kNoLayer) return id;
    ++nUserLayerCount;
    const uint32_t user = kUserLayerBase + static_cast<uint32_t>(nUserLayerCount);
    RegisterLayer(name, user);
    return user;
  }
  // A name ending in _1 or _2 is cut to its base, so SILK_2 gives SILK and both SILK_1 and SILK_2
  // can be registered from it.
  const size_t underscore = name.rfind('_');
  const std::string suffix = underscore == std::string::npos ? name : name.substr(underscore);
  std::string base = name;
  if (suffix == "_1" || suffix == "_2") base = name.substr(0, underscore);
  // Registers both sides together, so the opposite side exists even if only one is ever named.
  auto registerSides = [&]() {
    RegisterLayer(base + "_1", cls | 1);
    RegisterLayer(base + "_2", cls | 0xFFE);
  };
  if (mode == 0 && side != 0) {
    registerSides();
    return suffix.empty() ? cls : v;
  }
  if (side == 1 || side == 0xFFE) {
    registerSides();
    return v;
  }
  if (mode == 0) {
    RegisterLayer(name, v);
    return v;
  }
  // The table used in this mode may leave out the side, so the full table is asked whether the
  // name has one. If so both sides are registered, but the returned code stays without it.
  if ((keywords.Lookup(eMbsTable::LayerName, name) & kSideMask) != 0) registerSides();
  else RegisterLayer(name, v);
  return v;
}

// Needs the technology and geometry data to be in the store already. The steps build on each
// other: entries get names, artworks mark them as used, power nets are assigned, and only then are
// layers made. A false result still leaves the entries changed by the first three steps.
bool qePcbParserMBS::BindLayer() {
  std::vector<stXRF_MBS>& refs = store.layerRefs;
  // 1. Physical layers name their entries and sides.
  for (const stPHYLAY_MBS& p : store.physicalLayers) {
    // Layer numbers start at 1, so number 3 uses refs[2]; a number beyond the list appends an
    // entry.
    if (p.number < 1) continue;
    stXRF_MBS* e = nullptr;
    if (static_cast<size_t>(p.number) <= refs.size()) {
      e = &refs[static_cast<size_t>(p.number) - 1];
    } else {
      refs.push_back(stXRF_MBS());
      e = &refs.back();
      e->number = p.number;
    }
    for (const std::string& word : p.words) {
      const std::string w = Upper(word);
      if (ContainsNoCase(w, "PAD_1")) e->top = true;
      else if (ContainsNoCase(w, "PAD_2")) e->bottom = true;
      else if (ContainsNoCase(w, "SIGNAL_") || ContainsNoCase(w, "POWER_")) {
        // The first signal or power word names the entry and later ones are ignored. For the
        // description the last other word wins.
        if (e->name.empty()) {
          e->name = w;
          mapPhysicalLayerNumber[w] = e->number;
        }
      } else {
        e->description = w;
      }
    }
  }
  // 2. Without physical layers the first and last entries are the sides.
  if (store.physicalLayers.empty() && !refs.empty()) {
    // With a single entry both flags land on it, and step 6 then treats it as the top.
    refs.front().top = true;
    refs.back().bottom = true;
  }
  // 3. Artwork layer definitions.
  int artworks = 0;
  for (const stATTR_MBS& a : store.stackup.attributes) {
    if (a.code != static_cast<int32_t>(mbs::kArtworkLayerDefinition) || a.value.empty()) continue;
    const std::vector<std::string> tokens = ListTokens(a.value, "()\";\t ");
    stXRF_MBS* conductor = nullptr;
    size_t i = 0;
    // Looks for the first token that names a signal or power entry. The index lives outside the
    // loop and is advanced before the condition ends it, so the second loop starts just after the
    // conductor.
    for (; i < tokens.size() && conductor == nullptr; ++i) {
      if (!tokens[i].empty() && tokens[i][0] == '[') continue;
      const std::string tok = Upper(tokens[i]);
      auto it = mapPhysicalLayerNumber.find(tok);
      const int32_t n = it == mapPhysicalLayerNumber.end() ? 0 : it->second;
      if (n == 0 || n < 1 || static_cast<size_t>(n) > refs.size()) continue;
      stXRF_MBS& e = refs[static_cast<size_t>(n) - 1];
      if (ContainsNoCase(e.name, "SIGNAL_")) conductor = &e;
      else if (ContainsNoCase(e.name, "POWER_")) {
        e.powerPlane = true;
        conductor = &e;
      } else if (ContainsNoCase(tok, "PAD_1")) e.top = true;
      else if (ContainsNoCase(tok, "PAD_2")) e.bottom = true;
    }
    if (conductor == nullptr) continue;
    // The count decides in step 6 whether an unused entry is really unused or artworks were simply
    // not given.
    ++artworks;
    conductor->used = true;
    for (; i < tokens.size(); ++i) {
      if (!tokens[i].empty() && tokens[i][0] == '[') continue;
      const std::string tok = Upper(tokens[i]);
      if (tok == "PAD_1") conductor->top = true;
      else if (tok == "PAD_2") conductor->bottom = true;
      else {
        // With SIGNAL_1, PAD_1, POWER_2 the conductor SIGNAL_1 becomes the top, and POWER_2 is
        // linked to SIGNAL_1 and marked as used if its number is known.
        mapArtworkConductor[tok] = conductor->name;
        auto it = mapPhysicalLayerNumber.find(tok);
        const int32_t n = it == mapPhysicalLayerNumber.end() ? 0 : it->second;
        if (n >= 1 && static_cast<size_t>(n) <= refs.size()) refs[static_cast<size_t>(n) - 1].used = true;
      }
    }
  }
  // 4. Without a board geometry nothing is made.
  if (store.boardIndex < 0 || static_cast<size_t>(store.boardIndex) >= store.geometries.size()) return false;
  stGEO_MBS& board = store.geometries[static_cast<size_t>(store.boardIndex)];
  // 5. Power layers and their nets.
  size_t position = 0;
  for (stATTR_MBS& a : board.attributes) {
    // Changes the stored attribute itself, so later readers see the upper-case value.
    if (!a.value.empty()) mbstext::MakeUpper(a.value);
    if (a.value == "NO_POWER_LAYERS") break;
    if (a.code == static_cast<int32_t>(mbs::ePropPowerNetNames)) {
      // Nets go to the power entries in list order: GND,VCC over SIGNAL_1, POWER_1, POWER_2,
      // SIGNAL_2 gives GND to POWER_1 and VCC to POWER_2. Nets beyond the last power entry are
      // dropped.
      for (const std::string& tok : ListTokens(a.value, "\"'();\t ")) {
        while (position < refs.size() && !ContainsNoCase(refs[position].name, "POWER")) ++position;
        if (position >= refs.size()) break;
        refs[position].powerPlane = true;
        refs[position].powerNet = Upper(tok);
        ++position;
      }
      break;
    }
  }
  // Continues where the assignment stopped: the power entries left without a net are still planes
  // but count as unused.
  for (size_t i = position; i < refs.size(); ++i) {
    if (!ContainsNoCase(refs[i].name, "POWER")) continue;
    refs[i].powerPlane = true;
    refs[i].used = false;
  }
  // 6. One layer per entry.
  qeMgrLayer& layers = Layers();
  uint32_t inner = 1;
  for (stXRF_MBS& e : refs) {
    auto* layer = new qePcbLayer(pBoard);
    // Once any artwork was read, an unused entry is excluded. Without artworks each entry counts
    // as used, and the flag is set so that step 7 does not pass it over.
    if (!e.used) {
      if (artworks > 0) layer->SetExcluded(true);
      else e.used = true;
    }
    // Top wins if both flags are set. Inner ids start at 2 because the counter is raised first:
    // four entries with outer sides marked get 1, 2, 3 and 4094.
    const uint32_t id = e.top ? 1u : e.bottom ? 4094u : ++inner;
    mapLayerIdByNumber[e.number] = id;
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(e.name.c_str());
    layer->SetDescription(e.description.c_str());
    if (e.powerPlane) {
      layer->SetPlane(true);
      layer->SetPositive(false);
      layer->GetAttributes().SetAttribute("POWERNETNAME", e.powerNet.c_str());
    }
    layers.AddLayer(layer);
  }
  // 7. Conductor links of the artwork layers.
  for (const stXRF_MBS& e : refs) {
    if (!e.used) continue;
    qePcbLayer* own = layers.FindLayer(layers.GetLayerIdByName(e.name.c_str()));
    auto it = mapArtworkConductor.find(e.name);
    const std::string conductorName = it == mapArtworkConductor.end() ? std::string() : it->second;
    qePcbLayer* conductor = layers.FindLayer(layers.GetLayerIdByName(conductorName.c_str()));
    if (own == nullptr || conductor == nullptr) continue;
    // A plane linked to another plane is excluded; in other cases the layer's value is set to its
    // conductor's layer id.
    if (own->IsPlane() && conductor->IsPlane()) own->SetExcluded(true);
    else own->SetValue(conductor->GetLayer());
  }
  return true;
}

}  // namespace qeLibrary
