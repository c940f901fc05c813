// qeRenderView: what a draw state reads of the design view it draws for.
//
// The view sits above the renderer, so the renderer declares this interface
// and the view implements it. A draw state keeps a pointer only; it never
// owns the view. Several draw states read one view from their own threads
// while a paint runs, so every call must be safe to make concurrently and
// must not change the view (the view changes nothing a paint reads while
// the paint runs).
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeDisplayDB;
class qeObjCad;
class qePainterDC;
class qePcbShape;

class qeRenderView {
 public:
  virtual ~qeRenderView() = default;

  // The view's display settings: 0 the one drawing uses, 1 the second.
  // Null when the view has none at that index.
  virtual qeDisplayDB* GetDisplayDB(int32_t index) const = 0;
  // Pixels per design unit of the current zoom.
  virtual double GetZoomScale() const = 0;
  // The current (active) layer id.
  virtual int32_t GetCurrentLayer() const = 0;
  // The world rectangle the view shows (two opposite corners, not in order).
  virtual qeRect GetViewRect() const = 0;
  // Draws the view's grid into the painter when the first display settings
  // ask for it ("Display Grid"); otherwise nothing.
  virtual void DrawGrid(qePainterDC& painter) const = 0;
  // The layer's number after the stack-up's enabled layers are renumbered;
  // 0 when the stack-up does not map it.
  virtual int32_t GetMappedLayer(uint32_t layer) const = 0;
  // True when the objects are exactly the nets selected in the parts and
  // nets browser's net list; false when the view has no main frame.
  virtual bool IsNetListSelection(const qeContainerLinear<qeObjCad*>& objects) const = 0;
  // The board outline shapes the view collected after the design was read.
  virtual const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const = 0;
};

class qeLibComp;

// The board's own shapes on the board-outline layer, in list order: what a
// view hands its draw states as GetBoardOutlineShapes once a design is read
// (the board's fill under the layers is drawn from them). Replaces the
// vector's content.
void qeCollectBoardOutlineShapes(const qeLibComp* board, qeContainerVector<qePcbShape*>& shapes);

}  // namespace qeLibrary
