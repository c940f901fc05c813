// Joins loose outline pieces (lines and arcs that only together close an
// outline, as board outlines often arrive) into chains, end to end, and
// closes a chain whose last point falls back onto its first segment.
#pragma once

#include "foundation/qeContainerLinear.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

class qePolygonizer {
 public:
  qePolygonizer() = default;
  qePolygonizer(const qePolygonizer&) = delete;
  qePolygonizer& operator=(const qePolygonizer&) = delete;
  // Empties the pieces list; the pieces themselves are the caller's.
  virtual ~qePolygonizer();

  // Consumes the pieces list and appends one new polygon per chain to the
  // result, which the caller then owns. Returns the result list, or null
  // when it is null (the pieces then stay in the list).
  qeContainerLinear<qePolygon*>* Polygonize(double maxGap, qeContainerLinear<qePolygon*>* result);

  // One chain (a new polygon) grown from a piece already taken out of the
  // list.
  qePolygon* Chain(const qePolygon* first, double maxGap);

  // Takes the piece that continues the chain out of the list and hands it
  // back oriented to continue the chain's end (false) or its start (true; the
  // caller then reverses the chain before appending). piece is null when
  // none qualifies. A piece taken may be reversed in place.
  bool FindNext(const qePolygon* chain, double maxGap, qePolygon*& piece);

  // The open pieces still to be joined; the caller appends them here. Not
  // owned: joining copies their vertices.
  qeContainerLinear<qePolygon*> m_lstPieces;
};

}  // namespace qeLibrary
