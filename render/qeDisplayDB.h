// qeDisplayDB: how one view shows its design. Which object classes (the
// class filter it inherits) and which layers are shown, the display options,
// the active layer and sheet, the colour of every layer and of every object
// class on a layer, the schematic item colours, net colours by name, and the
// board objects that currently pass all filters. The colour part can be
// saved to and loaded from a ".qec" colour file.
//
// Nothing here reports an error while drawing reads it: an absent option
// reads 0, an absent flag false, a layer without colour map black with alpha
// 0xCC. The database is changed on the user-interface thread only.
#pragma once

#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeObjectFilter.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qeGfxLabel.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

// Layer ids the display settings know by number (the bottom conductor
// layer, QE_LAYER_BOTTOM, comes with the labels of the geometry).
constexpr uint32_t QE_LAYER_OUTLINE_GROUP = 0x10001000;
constexpr uint32_t QE_LAYER_GUIDE = 0x60001000;
constexpr uint32_t QE_LAYER_DRAFTING_2 = 0x60002000;
constexpr uint32_t QE_LAYER_USER_DRAFTING = 0x60004000;
constexpr uint32_t QE_LAYER_DEFAULT_DRAFTING = 0x60005000;
constexpr uint32_t QE_LAYER_GENERAL = 0xE0000000;
// Class key of a layer's own colour.
constexpr uint32_t QE_CLASS_LAYER = 0xFFFFFFFF;

// Display options by number.
enum qeDisplayOption : uint32_t {
  QE_OPT_GRID = 0,
  QE_OPT_ACTIVE_LAYER_ONLY = 1,
  QE_OPT_USED_LAYER_ONLY = 2,
  QE_OPT_ACTIVE_TO_FRONT = 3,
  QE_OPT_COMP_LABEL_KIND = 4,
  QE_OPT_COMP_LABEL_ON = 5,
  QE_OPT_PIN_LABEL_KIND = 6,
  QE_OPT_PIN_LABEL_ON = 7,
  QE_OPT_NET_LABEL_KIND = 8,
  QE_OPT_NET_LABEL_ON = 9,
  QE_OPT_OBJECT_STYLE = 10,
  QE_OPT_TEXT_STYLE = 11,
  QE_OPT_GRAYSCALE = 12,
  QE_OPT_PICK_BY_OUTLINE = 13,
  QE_OPT_GRADIENT = 14,
  QE_OPT_BRIGHTNESS = 15,
  QE_OPT_REFERENCE_VIEW = 16,
  QE_OPT_REFERENCE_COUNT = 17,
  QE_OPT_REFERENCE_SIDE = 18,
  QE_OPT_LABEL_SIZE = 19,
  QE_OPT_INPUT_SHAPES = 20,
  QE_OPT_MIRROR = 21,
};

// One board layer as the display reset needs it.
struct stDisplayLayer {
  qeString name;
  bool inactive = false;
  uint32_t reference = 0;  // layer whose visibility a non-conductor layer follows; 0 none
};
using qeDisplayLayerMap = qeContainerMap<uint32_t, stDisplayLayer>;

// One entry of the PADS Layout display list.
struct stPadsDisplayItem {
  int32_t group = 0;
  int32_t index = 0;
  bool visible = false;
};

// What the display settings need of the view that owns them. The view
// implements it; the settings keep a pointer and never own it.
class qeDisplayOwner {
 public:
  virtual ~qeDisplayOwner() = default;
  virtual bool HasBoard() const = 0;
  virtual bool HasSchematic() const = 0;
  // The board's objects in list order.
  virtual void GetBoardObjects(qeContainerVector<qeCadPcb*>& objects) const = 0;
  // The sub-kind the class filter is asked with: a label's kind, a shape's
  // kind, a Gerber flash's aperture kind (1 round, 2 rectangle, 3 oblong, 4
  // polygon or macro, else 0), 1 for a filled Gerber polygon; 0 otherwise.
  virtual int32_t GetDisplayKind(const qeCadPcb& object) const = 0;
  // The stack-up switches the layer off or it is no stack layer.
  virtual bool IsLayerExcluded(uint32_t layer) const = 0;
};

class qeDisplayDB : public qeObjectFilter {
 public:
  qeDisplayDB();
  ~qeDisplayDB() override;

  void Write(qeArchive& archive) const override;
  // Reads the same fields on top of the current content. A hostile count
  // fails the archive (reported) and the rest is not read; the caller
  // checks HasFailed.
  void Read(qeArchive& archive) override;
  // Empties the class filter and every map.
  void Clear() override;
  void CopyFrom(const qeDisplayDB* other);

  void SetOwner(const qeDisplayOwner* owner) { m_owner = owner; }
  const qeDisplayOwner* GetOwner() const { return m_owner; }
  void SetAutoUpdate(bool on) { m_autoUpdate = on; }
  bool GetAutoUpdate() const { return m_autoUpdate; }

  // ------------------------------------------------------------- options
  uint32_t GetOption(uint32_t number) const { return m_options.Lookup(number); }
  void SetOption(uint32_t number, uint32_t value) { m_options.SetAt(number, value); }
  bool IsDisplayGrid() const { return GetOption(QE_OPT_GRID) == 1; }
  void ToggleDisplayGrid() { XToggle(QE_OPT_GRID); }
  bool IsActiveLayerOnly() const { return GetOption(QE_OPT_ACTIVE_LAYER_ONLY) == 1; }
  bool IsAllLayerView() const { return GetOption(QE_OPT_ACTIVE_LAYER_ONLY) != 1; }
  void ToggleActiveLayerOnly();
  void SetActiveLayerOnly(uint32_t value);
  bool IsUsedLayerOnly() const { return GetOption(QE_OPT_USED_LAYER_ONLY) == 1; }
  bool IsActiveLayerToFront() const { return GetOption(QE_OPT_ACTIVE_TO_FRONT) == 1; }
  uint32_t GetComponentLabelKind() const { return GetOption(QE_OPT_COMP_LABEL_KIND); }
  bool IsComponentLabelOn() const { return GetOption(QE_OPT_COMP_LABEL_ON) != 0; }
  uint32_t GetPinLabelKind() const { return GetOption(QE_OPT_PIN_LABEL_KIND); }
  bool IsPinLabelOn() const { return GetOption(QE_OPT_PIN_LABEL_ON) != 0; }
  bool IsNetLabelOn() const { return GetOption(QE_OPT_NET_LABEL_ON) != 0; }
  void SetAllLabelsOn(bool on);
  bool AreAllLabelsOn() const { return IsComponentLabelOn() && IsPinLabelOn() && IsNetLabelOn(); }
  uint32_t GetObjectStyle() const { return GetOption(QE_OPT_OBJECT_STYLE); }
  uint32_t GetTextStyle() const { return GetOption(QE_OPT_TEXT_STYLE); }
  bool IsGrayscaleView() const { return GetOption(QE_OPT_GRAYSCALE) == 1; }
  void ToggleGrayscaleView() { XToggle(QE_OPT_GRAYSCALE); }
  bool IsPickByOutline() const { return GetOption(QE_OPT_PICK_BY_OUTLINE) == 1; }
  bool IsGradientBackground() const { return GetOption(QE_OPT_GRADIENT) == 1; }
  void SetBoardBrightness(int32_t percent);
  uint32_t GetBoardBrightness() const { return GetOption(QE_OPT_BRIGHTNESS); }
  uint32_t IsReferenceLayerView() const { return GetOption(QE_OPT_REFERENCE_VIEW); }
  bool IsInputShapeView() const { return GetOption(QE_OPT_INPUT_SHAPES) == 1; }
  void SetMirrorView(bool on) { SetOption(QE_OPT_MIRROR, on ? 1 : 0); }
  bool IsMirrorView() const { return GetOption(QE_OPT_MIRROR) == 1; }

  // ------------------------------------------------------ layers, sheets
  int32_t GetActiveLayer() const { return m_activeLayer; }
  void SetActiveLayer(int32_t layer) { m_activeLayer = layer; }
  int32_t GetPreviewLayer() const { return m_previewLayer; }
  void SetPreviewLayer(int32_t layer) { m_previewLayer = layer; }
  int32_t GetLayerCount() const { return m_layerCount; }
  void SetLayerCount(int32_t count) { m_layerCount = count; }
  uint32_t GetDraftingLayer() const { return m_draftingLayer; }
  void SetDraftingLayer(uint32_t layer) { m_draftingLayer = layer; }
  int32_t GetSheetCount() const { return m_sheetCount; }
  void SetSheetCount(int32_t count) { m_sheetCount = count; }
  int32_t GetActiveSheet() const { return m_activeSheet; }
  void SetActiveSheet(int32_t sheet) { m_activeSheet = sheet; }

  bool GetLayerVisible(uint32_t layer) const;
  void SetLayerVisible(uint32_t layer, bool visible);
  void ToggleLayerVisible(uint32_t layer);
  bool GetLayerSelectable(uint32_t layer) const;
  void SetLayerSelectable(uint32_t layer, bool selectable);
  void SetForcedLayer(uint32_t layer, bool forced);
  // The layer's flag in the toggle set of the active-layer view.
  bool IsForcedLayer(uint32_t layer) const { return m_forcedLayers.Lookup(layer); }
  // Whether any further layer is forced visible beside the active one.
  bool HasForcedLayers() const;
  void SetSchematicItemsVisible(bool visible);
  void SetSchematicGraphicsVisible(bool visible);
  void SetAllLayersVisible(bool visible);
  bool IsLayerVisible(uint32_t layer) const;
  bool IsInReferenceRange(uint32_t layer) const;
  void SetLayerMapping(uint32_t layer, uint32_t target);
  uint32_t GetLayerMapping(uint32_t layer) const;
  int32_t NextActiveLayer();
  int32_t PrevActiveLayer();
  void SetAllObjectClassesVisible(bool visible);
  // Iterators from the smallest key; they change nothing.
  qeFlagMap::Iterator GetLayerVisibilityIterator() const { return m_layerVisible.GetIterator(); }
  qeUIntMap::Iterator GetLayerLinkIterator() const { return m_layerMapping.GetIterator(); }
  // The further layers forced visible (a flag each; false entries are off).
  qeFlagMap::Iterator GetForcedLayerIterator() const { return m_forcedLayers.GetIterator(); }

  // Rebuilds the list of board objects that pass every filter.
  void UpdateVisibleObjects();
  const qeContainerVector<qeCadPcb*>& GetVisibleObjects() const { return m_visibleObjects; }
  // Changes whenever the list is emptied or rebuilt, to a number no list of
  // any database had before: whoever keeps something made from the list
  // can tell that it is out of date.
  uint64_t GetVisibleObjectsSerial() const { return m_visibleSerial; }

  // -------------------------------------------------------------- colours
  // The class colour of the layer (value 0 when the class is absent), or
  // black with alpha 0xCC when the layer has no colour map.
  void GetColor(uint32_t layer, uint32_t classKey, qeColor& color) const;
  void SetColor(uint32_t layer, uint32_t classKey, const qeColor& color);
  void SetPcbItemColor(uint32_t layer, uint32_t classKey, const qeColor& color);
  bool HasColorMap(uint32_t layer) const { return m_colorMaps.Lookup(layer) != nullptr; }
  const qeLayerColorMap& GetColorMaps() const { return m_colorMaps; }
  void SetNetColor(const qeString& name, const qeColor& color);
  // Null when the net has no colour.
  const qeColor* GetNetColor(const qeString& name) const { return m_netColors.Lookup(name); }
  uint32_t GetNetState(const qeString& name) const { return m_netStates.Lookup(name); }
  void SetNetState(const qeString& name, uint32_t state) { m_netStates.SetAt(name, state); }
  // Whether any net has a state: drawing looks names up only then.
  bool HasNetStates() const { return m_netStates.GetCount() > 0; }
  // The schematic item colours, made from scheme 0 when absent.
  qeColorMap* GetGeneralColors();
  void ResetGeneralColors(int32_t scheme);
  void GetContrastColor(int32_t& red, int32_t& green, int32_t& blue) const;
  int32_t GetHighlightGreyFlags() const { return m_highlightGrey; }
  void SetHighlightGreyFlags(int32_t flags) { m_highlightGrey = flags; }
  int32_t GetBrowserGreyFlags() const { return m_browserGrey; }
  void SetBrowserGreyFlags(int32_t flags) { m_browserGrey = flags; }
  bool IsShowHiddenObjects() const { return m_showHidden; }
  void SetShowHiddenObjects(bool show) { m_showHidden = show; }

  // ----------------------------------------------------- whole database
  void ResetForDesign(int32_t layerCount, const qeDisplayLayerMap& layers);
  void ResetForSchematic(int32_t sheetCount);
  void OnLayerRemoved(uint32_t layer);
  void FillPadsDisplayItems(qeContainerVector<stPadsDisplayItem>& items) const;

  // The ".qec" colour file. A path without extension gets "qec"; any other
  // extension than "qec" is refused. Refusals and failures show "Invalid
  // File." and leave the file (export) or the database (import) as it was;
  // both answer whether they succeeded.
  bool WriteColorFile(qeString path) const;
  bool ReadColorFile(qeString path);

 private:
  void XToggle(uint32_t option) { SetOption(option, GetOption(option) == 0 ? 1 : 0); }
  // A conductor number equal to the count stands for the bottom layer.
  uint32_t XNumber(uint32_t layer) const;
  void XWriteColorMaps(qeArchive& archive) const;
  void XDeleteColorMaps();
  void XDeleteNetColors();
  void XSetDesignColors(uint32_t layer);
  void XSetDesignVisibility(uint32_t layer, const stDisplayLayer& info);
  bool XIsListed(const qeCadPcb& object) const;
  // Empties the visible list and gives it a new serial.
  void XClearVisibleObjects();

  qeContainerVector<qeCadPcb*> m_visibleObjects;
  uint64_t m_visibleSerial = 0;
  int32_t m_activeLayer = 1;
  int32_t m_previewLayer = -1;
  int32_t m_layerCount = 0;
  qeUIntMap m_options;
  uint32_t m_draftingLayer = QE_LAYER_DEFAULT_DRAFTING;
  qeFlagMap m_layerVisible;
  qeFlagMap m_layerSelectable;
  qeUIntMap m_layerMapping;
  qeFlagMap m_forcedLayers;
  qeNameUIntMap m_netStates;
  qeNameColorMap m_netColors;   // owns the colours
  qeLayerColorMap m_colorMaps;  // owns the inner maps
  int32_t m_highlightGrey = 1;
  int32_t m_browserGrey = 0;
  const qeDisplayOwner* m_owner = nullptr;
  bool m_showHidden = true;
  int32_t m_sheetCount = 0;
  int32_t m_activeSheet = 1;
  bool m_autoUpdate = false;
};

// Reads a colour-map set (layer count, then per layer its id and class map)
// into `maps`, which owns its inner maps: an entry read again replaces and
// frees the earlier map, a class count of 0 or less gives no map. False,
// with the archive failed, when a count does not fit what is left.
bool qeReadColorMapSet(qeArchive& archive, qeLayerColorMap& maps);
void qeDeleteColorMapSet(qeLayerColorMap& maps);

}  // namespace qeLibrary
