// qePcbFilter: the board's pick filter. On top of qeCadFilter it keeps the
// layers that take part in pad tests, the review a pick compares review
// comments against, the via-first switch, and, per kind of board object,
// the test whether one of the filter's pick points hits the object.
//
// Every point test runs over the pick points in order and is true at the
// first that hits; with no pick point it is false. "Hidden" is flag bit 8 of
// the object, or of its design net.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "model/qeCadFilter.h"

namespace qeLibrary {

class qeCadNet;
class qeCadPcb;
class qeGbrLine;
class qeGbrPolygon;
class qeGbrShape;
class qeInstVia;
class qeLibComp;
class qeNetFill;
class qeNetSeg;
class qeNetSegArc;
class qeNetSegGuide;
class qeObjCad;
class qePcbDim;
class qePcbLabel;
class qePcbReview;
class qePcbShape;

class qePcbFilter : public qeCadFilter {
 public:
  using Scratch = qeContainerVector<qePoint>;

  qePcbFilter() = default;
  ~qePcbFilter() override = default;

  // The base filter's clear, then no review and no layers.
  void Clear() override;

  // The flag stored for the layer; false when the layer is absent.
  bool GetLayerFlag(int32_t layerId) const { return layers.Lookup(layerId); }
  void SetLayerFlag(int32_t layerId, bool on) { layers.SetAt(layerId, on); }

  // The test of the object's type (see the table in the .cpp); false for
  // types never hit through this filter. `board` is the board whose
  // children a design net is searched among.
  bool HitObject(const qeObjCad* object, const qeLibComp* board, Scratch* scratch) const;

  // A design net is hit when one of the board's pins, vias or routed
  // segments of its name (any case) is hit.
  bool HitDesignNet(const qeCadNet* net, const qeLibComp* board, Scratch* scratch) const;
  bool HitDimension(const qePcbDim* dimension) const;
  bool HitBoardShape(const qePcbShape* shape) const;
  bool HitLabel(const qePcbLabel* label) const;
  // The pad shapes of the pin on the enabled layers, placed with the pin's
  // and the pad's transforms. Layers the board knows as conductor layers
  // count only within the pin's span.
  bool HitPin(const qeInstVia* pin, Scratch* scratch) const;
  // Pad circles on the enabled layers the via's span reaches.
  bool HitVia(const qeInstVia* via) const;
  // Straight segments and wires: within half the pick width (at least 20
  // pixels) of the centre line and inside the segment's box.
  bool HitSegment(const qeNetSeg* segment) const;
  bool HitGuide(const qeNetSegGuide* guide) const;
  // Inside the stroke outline of the arc (half circles at its ends, 20
  // segments per circle), flattened into the scratch vector.
  bool HitArc(const qeNetSegArc* arc, Scratch* scratch) const;
  // With the fill-outline flag: inside the outline polygon. Otherwise inside
  // the bounds of one of the first shape list's pieces and its outline
  // widened by half its width, and not deep inside one of its voids.
  bool HitFill(const qeNetFill* fill, Scratch* scratch) const;
  bool HitGerberShape(const qeGbrShape* flash) const;
  bool HitGerberPolygon(const qeGbrPolygon* region) const;
  bool HitGerberLine(const qeGbrLine* draw) const;

  // Layer id to flag: the layers that take part in pad tests.
  qeContainerMap<int32_t, bool> layers;
  // Not owned; null after construction and Clear.
  const qePcbReview* review = nullptr;
  // Non-zero: the picking tests vias before every other type.
  int32_t viaFirst = 0;
};

}  // namespace qeLibrary
