// qeTraceBuilder: chains the routed segments of one net into traces. A chain
// runs through joints where exactly two segment ends of the same width meet
// on one layer, and ends at pins, vias, junctions and free ends; its outline
// is the path through the chain with arcs kept as centre points.
#pragma once

#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeInstVia;
class qeNetSeg;
class qeNetTrace;

class qeTraceBuilder {
 public:
  // With `rounding`, end points are compared after rounding to 2 decimals
  // (BoardStation designs in mils).
  explicit qeTraceBuilder(bool rounding) : m_rounding(rounding) {}

  // Builds the traces of one net from its segments (straight, wire, arc and
  // guide) and its pins and vias. Every segment's trace link is cleared
  // first, so none names a trace of an earlier build; the segments of a new
  // trace link to it. New traces, named after the net, are appended to
  // `traces` and belong to the caller. Bit 0x80 serves as the visited mark
  // during the build; each segment ends with the bit it came with.
  void BuildNet(const qeString& netName, const qeContainerVector<qeNetSeg*>& segments,
                const qeContainerVector<qeInstVia*>* pads, std::vector<qeNetTrace*>& traces) const;

  // The outline, width and layer of a trace through the chain, in order;
  // false when two neighbours share no end point. Ends are compared the
  // way the chain was joined (rounded when rounding is on).
  bool BuildOutline(const std::vector<qeNetSeg*>& chain, qeNetTrace& trace) const;

 private:
  bool m_rounding;
};

}  // namespace qeLibrary
