// qeEventManager: carries one selection or navigation event to the open
// design views and to the cross-probe channel.
//
// It holds nothing between calls: callers make one on the stack for one
// call. Every operation works on the frame of the source view (or of the
// view that shows the design) and the design views that frame lists. With
// two documents open, a selection in one view is translated by names (never
// by coordinates) into the matching objects of the other, so a board and its
// schematic follow each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeLibBoard;
class qeObjCad;
class qePCBView;
class qeSchInst;
class qeSchSheet;
class qeSchematic;
class qePcbLayer;
class qeViewFrame;

class qeEventManager {
 public:
  virtual ~qeEventManager() = default;

  // Posts the cross-probe request for the selection and selects the
  // matching objects in every other open view (an empty selection clears
  // them). Nothing while the frame's Cross Probe is off.
  void SynchronizeSelection(qePCBView* source, const qeContainerLinear<qeObjCad*>* selection, uint8_t flag);
  // The open design view (not being destroyed) that shows the board or
  // schematic; null when none.
  qePCBView* FindViewOfDesign(const qeObjCad* design, qeViewFrame* frame);
  // The object of the target view's design that corresponds to `object` of
  // the source view: components and instances by reference designator,
  // nets by name (each net once per `handledNets`), pins by owner and pin
  // name. Null when nothing matches.
  qeObjCad* FindMatchingObject(qePCBView* target, qePCBView* source, qeObjCad* object, bool powerSymbols,
                               qeContainerMap<qeString, bool>* handledNets);
  // The rectangle a view zooms to for the object; false (rect unchanged)
  // for a kind it does not handle.
  bool GetObjectRect(qeRect& rect, qeObjCad* object, qePCBView* view);
  // Shows the sheet whole in the view of its schematic.
  void ShowSheet(qeSchSheet* sheet, qeViewFrame* frame);
  // Active Layer Only on for a conductor layer, off for a display layer.
  void ShowLayer(qePcbLayer* layer, qeViewFrame* frame);
  // Brings the design's view to the front (a board with all layers shown).
  void ShowSchematic(qeSchematic* schematic, qeViewFrame* frame);
  void ShowBoard(qeLibBoard* board, qeViewFrame* frame);
  // Removes the sheet from its schematic and from the view that shows it;
  // when the view showed a sheet beyond the new count, it shows the last.
  void RemoveSheet(qeSchSheet* sheet, qeViewFrame* frame);
  // Removes an imported Gerber layer with its objects from its board and
  // view; other boards are left alone. `last` ends a batch of removals.
  void RemoveLayer(qePcbLayer* layer, bool last, qeViewFrame* frame);

 private:
  // The reference designator of a component or instance; empty for others.
  static qeString XComponentName(const qeObjCad* object);
  // The net name the object leads to (see FindMatchingObject).
  static qeString XNetName(const qeObjCad* object, bool powerSymbols);
  qeObjCad* XFindComponent(qePCBView* target, const qeString& name);
  static qeObjCad* XFindNet(qePCBView* target, qePCBView* source, const qeString& name);
  qeObjCad* XFindPin(qePCBView* target, qeObjCad* pin);

  // The instances of one schematic by reference designator, as the
  // schematic's own search finds them from one sheet (that sheet's first,
  // then the first in sheet order). Built once for the target view of a
  // synchronisation, so each name costs a lookup instead of a walk of the
  // sheets; only while SynchronizeSelection runs.
  struct stInstanceIndex {
    const qeSchematic* schematic = nullptr;
    int32_t sheet = 0;
    std::unordered_map<std::string, qeSchInst*> byName;
  };
  void XBuildInstanceIndex(const qeSchematic& schematic, int32_t sheet);
  std::unique_ptr<stInstanceIndex> m_instanceIndex;
  // The layer step of ShowLayer and ShowBoard on the view of the board.
  static void XShowLayerView(qePCBView& view, qeViewFrame& frame, bool keepFind);
};

}  // namespace qeLibrary
