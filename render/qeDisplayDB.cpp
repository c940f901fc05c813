// Construction, options, colours and whole-database operations of the
// display settings.
#include "render/qeDisplayDB.h"

#include <algorithm>

namespace qeLibrary {

namespace {

// Plain ints keep the scheme tables constant data; ResetGeneralColors turns an entry into a
// qeColor only when it stores it.
struct Rgb {
  int r, g, b;
};

// Schematic item colours 0..14 of the two schemes.
constexpr Rgb kSchemes[2][15] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 255}, {0, 0, 173}, {128, 0, 64}, {255, 0, 255}, {255, 0, 0},
     {255, 0, 0}, {0, 64, 128}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 255},
     {255, 96, 96}},
    {{0, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 255, 255}, {240, 200, 40}, {240, 200, 40},
     {240, 200, 40}, {0, 255, 255}, {255, 0, 255}, {0, 0, 0}, {0, 255, 0}, {0, 255, 0},
     {0, 255, 0}, {255, 255, 255}, {255, 0, 0}},
};

}  // namespace

// Seeds the options whose start value is set here, such as brightness (15) at 20. An option left
// out, such as QE_OPT_MIRROR, reads 0. Clear drops these values without seeding them again.
qeDisplayDB::qeDisplayDB() {
  const uint32_t initial[21][2] = {{1, 0},  {2, 0},  {12, 0}, {0, 1},  {18, 0}, {17, 1}, {16, 0},
                                   {13, 0}, {20, 0}, {3, 0},  {5, 1},  {4, 0},  {7, 1},  {6, 0},
                                   {9, 1},  {8, 0},  {19, 1}, {10, 2}, {11, 2}, {14, 1}, {15, 20}};
  for (const auto& option : initial) m_options.SetAt(option[0], option[1]);
  m_forcedLayers.RemoveAll();
  m_autoUpdate = true;
}

qeDisplayDB::~qeDisplayDB() {
  XDeleteColorMaps();
  XDeleteNetColors();
}

void qeDisplayDB::XDeleteColorMaps() { qeDeleteColorMapSet(m_colorMaps); }

// GetNext hands out the value and steps on, so the colour can be deleted inside the loop. A null
// entry, which reading an archive can store, is harmless to delete. RemoveAll must follow, or the
// map would keep dangling pointers.
void qeDisplayDB::XDeleteNetColors() {
  for (auto it = m_netColors.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_netColors.RemoveAll();
}

// Frees the inner maps, then the entries that pointed to them. ReadColorFile uses it for its
// temporary set too, so it must not rely on any database state.
void qeDeleteColorMapSet(qeLayerColorMap& maps) {
  for (auto it = maps.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  maps.RemoveAll();
}

// Empties the containers only: active layer, sheet numbers, grey flags, owner and auto-update keep
// their values. Emptying the visible list also changes its serial, so anything built from the old
// list can tell it is out of date.
void qeDisplayDB::Clear() {
  RemoveAll();
  m_options.RemoveAll();
  m_layerVisible.RemoveAll();
  m_layerSelectable.RemoveAll();
  m_layerMapping.RemoveAll();
  m_forcedLayers.RemoveAll();
  m_netStates.RemoveAll();
  XDeleteNetColors();
  XDeleteColorMaps();
  XClearVisibleObjects();
}

// The test for itself must come before Clear, which would otherwise empty the source. Colours and
// inner maps are duplicated rather than shared, because each database deletes its own. Owner and
// auto-update stay as they are here, and the visible list is rebuilt at the end from the copied
// settings.
void qeDisplayDB::CopyFrom(const qeDisplayDB* other) {
  if (other == nullptr || other == this) return;
  Clear();
  m_activeLayer = other->m_activeLayer;
  m_previewLayer = other->m_previewLayer;
  m_layerCount = other->m_layerCount;
  m_options = other->m_options;
  qeObjectFilter::CopyFrom(other);
  m_forcedLayers = other->m_forcedLayers;
  m_layerVisible = other->m_layerVisible;
  m_layerSelectable = other->m_layerSelectable;
  m_layerMapping = other->m_layerMapping;
  for (auto it = other->m_netColors.GetIterator(); it.GetNode() != nullptr;) {
    // The key has to be read before GetNext, which moves the iterator to the following entry.
    const qeString name = it.GetKey();
    const qeColor* color = it.GetNext();
    m_netColors.SetAt(name, color != nullptr ? new qeColor(*color) : nullptr);
  }
  for (auto it = other->m_colorMaps.GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t layer = it.GetKey();
    const qeColorMap* map = it.GetNext();
    // A layer with a null map is left out, which HasColorMap and GetColor treat the same as an
    // absent one.
    if (map != nullptr) m_colorMaps.SetAt(layer, new qeColorMap(*map));
  }
  m_netStates = other->m_netStates;
  m_highlightGrey = other->m_highlightGrey;
  m_browserGrey = other->m_browserGrey;
  m_showHidden = other->m_showHidden;
  m_sheetCount = other->m_sheetCount;
  m_activeSheet = other->m_activeSheet;
  UpdateVisibleObjects();
}

// ------------------------------------------------------------------ options

void qeDisplayDB::ToggleActiveLayerOnly() {
  // Any value other than 0 toggles to 0, and 0 to 1. SetOption alone leaves the visible list
  // untouched, hence the rebuild.
  XToggle(QE_OPT_ACTIVE_LAYER_ONLY);
  UpdateVisibleObjects();
}

void qeDisplayDB::SetActiveLayerOnly(uint32_t value) {
  SetOption(QE_OPT_ACTIVE_LAYER_ONLY, value);
  UpdateVisibleObjects();
}

// Switches the three flags that AreAllLabelsOn tests; the label kinds stay as chosen.
void qeDisplayDB::SetAllLabelsOn(bool on) {
  for (uint32_t option : {QE_OPT_COMP_LABEL_ON, QE_OPT_PIN_LABEL_ON, QE_OPT_NET_LABEL_ON})
    SetOption(option, on ? 1 : 0);
}

void qeDisplayDB::SetBoardBrightness(int32_t percent) {
  // Clamping happens while the number is still signed: -5 becomes 0 and 80 becomes 50, whereas a
  // negative cast first would wrap to a huge value.
  SetOption(QE_OPT_BRIGHTNESS, static_cast<uint32_t>(std::clamp(percent, 0, 50)));
}

// ------------------------------------------------------------------ colours

void qeDisplayDB::GetColor(uint32_t layer, uint32_t classKey, qeColor& color) const {
  // Reads and writes both go through XNumber, so with 4 layers a colour set for layer 4 is stored
  // and found under the bottom layer.
  const qeColorMap* map = m_colorMaps.Lookup(XNumber(layer));
  if (map == nullptr) {
    color = qeColor(0, 0, 0);
    return;
  }
  color = map->Lookup(classKey);
}

void qeDisplayDB::SetColor(uint32_t layer, uint32_t classKey, const qeColor& color) {
  layer = XNumber(layer);
  qeColorMap* map = m_colorMaps.Lookup(layer);
  // The first colour of a layer creates its map, which m_colorMaps then owns.
  if (map == nullptr) {
    map = new qeColorMap;
    m_colorMaps.SetAt(layer, map);
  }
  map->SetAt(classKey, color);
}

void qeDisplayDB::SetPcbItemColor(uint32_t layer, uint32_t classKey, const qeColor& color) {
  if (layer != QE_LAYER_GENERAL) {
    SetColor(layer, classKey, color);
    return;
  }
  // Board items live on layer 0 and layer 1; the visibility map's flags
  // name which of the two receive the colour.
  for (auto it = m_layerVisible.GetIterator(); it.GetNode() != nullptr;)
    SetColor(it.GetNext() ? 1 : 0, classKey, color);
}

void qeDisplayDB::SetNetColor(const qeString& name, const qeColor& color) {
  qeColor* stored = m_netColors.Lookup(name);
  // Covers a name that is absent and one stored with a null colour. An existing colour is
  // overwritten in place, so a pointer from GetNetColor stays valid and shows the new value.
  if (stored == nullptr) {
    stored = new qeColor(0u);
    m_netColors.SetAt(name, stored);
  }
  *stored = color;
}

// The map returned still belongs to m_colorMaps: Clear deletes it, as does reading an archive that
// holds this layer again, so callers must not keep it across either.
qeColorMap* qeDisplayDB::GetGeneralColors() {
  if (m_colorMaps.Lookup(QE_LAYER_GENERAL) == nullptr) ResetGeneralColors(0);
  return m_colorMaps.Lookup(QE_LAYER_GENERAL);
}

void qeDisplayDB::ResetGeneralColors(int32_t scheme) {
  // Any scheme number other than 1 selects the first table, so the index stays in range.
  const Rgb* colours = kSchemes[scheme == 1 ? 1 : 0];
  for (uint32_t key = 0; key < 15; ++key)
    SetColor(QE_LAYER_GENERAL, key, qeColor(colours[key].r, colours[key].g, colours[key].b));
}

// Picks black or white, whichever stands out from the background. White is the answer without an
// owner or a design.
void qeDisplayDB::GetContrastColor(int32_t& red, int32_t& green, int32_t& blue) const {
  red = green = blue = 255;
  if (m_owner == nullptr) return;
  qeColor background;
  if (m_owner->HasBoard()) {
    GetColor(0, 0, background);
  } else if (m_owner->HasSchematic()) {
    const qeColorMap* general = m_colorMaps.Lookup(QE_LAYER_GENERAL);
    if (general != nullptr) background = general->Lookup(9);
  } else {
    return;
  }
  // Each weighted part is truncated before adding: white gives 150 + 28 + 76 = 254, so black is
  // chosen; pure red gives 76, so white is chosen.
  const int32_t luminance = static_cast<int32_t>(0.59 * background.GetGreen()) +
                            static_cast<int32_t>(0.11 * background.GetBlue()) +
                            static_cast<int32_t>(0.3 * background.GetRed());
  const int32_t v = luminance > 127 ? 0 : 255;
  red = green = blue = v;
}

// ----------------------------------------------------------------- resets

void qeDisplayDB::XSetDesignColors(uint32_t layer) {
  qeColorMap* map = m_colorMaps.Lookup(layer);
  if (map == nullptr) {
    map = new qeColorMap;
    m_colorMaps.SetAt(layer, map);
  }
  // An existing map is emptied but kept, so class colours set earlier do not survive the reset,
  // while pointers to the map remain valid.
  map->RemoveAll();
  qeColor own;
  // Masks off the low 12 bits, so 0x10001234 falls in the group 0x10001000.
  const uint32_t group = layer & 0xFFFFF000u;
  if (layer == 0x10002001) own = qeColor(192, 192, 192);
  else if (layer == 0x10002FFE) own = qeColor(153, 50, 204);
  else if (layer == 0x1000D001) own = qeColor(219, 219, 112);
  else if (layer == 0x1000DFFE) own = qeColor(50, 204, 153);
  else if (group == QE_LAYER_OUTLINE_GROUP) own = qeColor(255, 255, 255);
  else if (layer == QE_LAYER_BOTTOM) own = qeColor(223, 46, 52);
  else if (layer == 2) own = qeColor(10, 61, 9);
  else if (layer == 0) own = qeColor(0, 117, 245);
  else if (layer == 1) own = qeColor(38, 128, 38);
  else own.SetFromPalette(layer);
  map->SetAt(QE_CLASS_LAYER, own);
  map->SetAt(0, qeColor(0, 0, 0));
  map->SetAt(1, qeColor(255, 255, 0));
  map->SetAt(2, qeColor(255, 255, 0));
  map->SetAt(3, qeColor(255, 0, 0));
  map->SetAt(4, qeColor(255, 255, 255));
  map->SetAt(8, qeColor(0, 255, 0));
  map->SetAt(7, qeColor(255, 255, 255));
  if (layer == 1) map->SetAt(5, qeColor(235, 171, 102));
  if (layer == QE_LAYER_BOTTOM) map->SetAt(6, qeColor(245, 243, 149));
}

void qeDisplayDB::XSetDesignVisibility(uint32_t layer, const stDisplayLayer& info) {
  // Ids whose top four bits are 0 are plain layer numbers; visibility and selection both follow
  // the inactive flag.
  if ((layer >> 28) == 0) {
    m_layerVisible.SetAt(layer, !info.inactive);
    m_layerSelectable.SetAt(layer, !info.inactive);
    if (layer == 0) m_layerMapping.SetAt(0, QE_LAYER_GENERAL);
    return;
  }
  const uint32_t group = layer & 0xFFFFF000u;
  if (group == QE_LAYER_OUTLINE_GROUP) {
    m_layerVisible.SetAt(layer, true);
    m_layerSelectable.SetAt(layer, true);
    m_layerMapping.SetAt(layer, QE_LAYER_GENERAL);
    return;
  }
  // Upper-casing a copy makes the comparison with the two pad names ignore case.
  qeString upper = info.name;
  upper.MakeUpper();
  const bool shown = group == 0x10002000 || group == 0x1000D000 || upper == "PAD_1" || upper == "PAD_2";
  m_layerVisible.SetAt(layer, shown);
  m_layerSelectable.SetAt(layer, false);
  // In a shown group the low 12 bits tell the side: 0x10002001 maps to layer 1, 0x10002FFE to the
  // bottom layer. Otherwise the layer's reference is used, but only if no mapping exists yet, so
  // one made before the reset is kept.
  if (shown && (layer & 0xFFF) == 1) m_layerMapping.SetAt(layer, 1);
  else if (shown && (layer & 0xFFF) == 0xFFE) m_layerMapping.SetAt(layer, QE_LAYER_BOTTOM);
  else if (info.reference != 0 && !m_layerMapping.Contains(layer)) m_layerMapping.SetAt(layer, info.reference);
}

// RemoveAll empties the class filter, not the layer maps: a layer missing from `layers` keeps its
// earlier flags, mapping and colours unless set by number below.
void qeDisplayDB::ResetForDesign(int32_t layerCount, const qeDisplayLayerMap& layers) {
  RemoveAll();
  const std::pair<uint32_t, uint32_t> classes[] = {
      {0x01020104, 2},  {0x01020202, ~0u}, {0x01020421, ~0u}, {0x01020424, ~0u}, {0x01020411, ~0u},
      {0x01020414, ~0u}, {0x01020203, ~0u}, {0x01020205, ~0u}, {0x01020104, 1},  {0x01020101, ~0u},
      {0x01020103, ~0u}, {0x01020104, 7},  {0x01020207, ~0u}, {0x01020201, ~0u}, {0x01020102, ~0u},
      {0x01020503, ~0u}, {0x01020501, ~0u}, {0x01020502, ~0u}, {0x01020103, 1},  {0x01020103, 2},
      {0x01020103, 3},  {0x01020103, 4},  {0x01020103, 5}};
  for (const auto& [type, key] : classes) SetAt(type, key, true);
  UpdateVisibleObjects();
  m_layerCount = layerCount;
  for (auto it = layers.GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t layer = it.GetKey();
    const stDisplayLayer info = it.GetNext();
    XSetDesignColors(layer);
    XSetDesignVisibility(layer, info);
  }
  // These fixed settings must follow the loop, which may have stored other flags for the same ids:
  // layer 0 ends up visible even if marked inactive, yet not selectable.
  m_layerVisible.SetAt(0, true);
  m_layerVisible.SetAt(QE_LAYER_GUIDE, false);
  SetColor(QE_LAYER_GUIDE, QE_CLASS_LAYER, qeColor(255, 255, 255));
  m_layerVisible.SetAt(QE_LAYER_DRAFTING_2, true);
  m_layerSelectable.SetAt(0, false);
  m_highlightGrey = 1;
  m_browserGrey = 0;
  m_showHidden = true;
  // Rebuilt last, so that the list reflects the final layer flags.
  UpdateVisibleObjects();
}

void qeDisplayDB::ResetForSchematic(int32_t sheetCount) {
  RemoveAll();
  // Here the layer visibility map is keyed by schematic item kind. Kind 9, whose colour
  // GetContrastColor takes as the background, gets no flag.
  for (uint32_t kind = 0; kind <= 12; ++kind)
    if (kind != 9) m_layerVisible.SetAt(kind, true);
  m_layerCount = 0;
  m_sheetCount = sheetCount;
  ResetGeneralColors(0);
  m_highlightGrey = 1;
  m_browserGrey = 0;
  m_showHidden = true;
}

void qeDisplayDB::FillPadsDisplayItems(qeContainerVector<stPadsDisplayItem>& items) const {
  items.RemoveAll();
  auto add = [&items](int32_t group, int32_t index, bool visible) {
    items.Add(stPadsDisplayItem{group, index, visible});
  };
  add(0, 2, Lookup(0x01020202, QE_FILTER_ALL_ITEMS));
  add(0, 0, Lookup(0x01020421, QE_FILTER_ALL_ITEMS));
  add(0, 1, Lookup(0x01020203, QE_FILTER_ALL_ITEMS));
  const bool top = GetLayerVisible(0x10002001), bottom = GetLayerVisible(0x10002FFE);
  add(0, 7, top);
  add(0, 8, bottom);
  // Entries 4, 5 and 13 are one answer for both sides: visible as soon as either side is.
  const bool silk = top || bottom;
  add(0, 4, silk);
  add(0, 5, silk);
  add(0, 13, silk);
  add(0, 9, silk && Lookup(0x01020104, 2));
  add(0, 3, Lookup(0x01020411, QE_FILTER_ALL_ITEMS));
  for (int32_t index : {6, 10, 11, 12}) add(0, index, false);
  for (int32_t i = 1; i <= std::min(m_layerCount, static_cast<int32_t>(QE_LAYER_BOTTOM)); ++i) {
    // The last of several layers is asked for as the bottom layer: with 4 layers, entries 1 to 3
    // use their own number and entry 4 uses QE_LAYER_BOTTOM. A single layer stays layer 1.
    const uint32_t layer = (i == m_layerCount && m_layerCount != 1) ? QE_LAYER_BOTTOM : i;
    add(1, i, IsLayerVisible(layer));
  }
}

}  // namespace qeLibrary
