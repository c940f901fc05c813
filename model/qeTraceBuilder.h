// qeTraceBuilder: chains the routed segments of one net into traces. A chain
// runs through joints where exactly two segment ends of the same width meet
// on one layer, and ends at pins, vias, junctions and free ends; its outline
// is the path through the chain with arcs kept as centre points.
#pragma once

#include <cstddef>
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

  // The chains of a net's segments, each in order: chain k is the segments
  // from `ends[k - 1]` (0 for the first) to `ends[k]`.
  struct Chains {
    std::vector<qeNetSeg*> segments;
    std::vector<size_t> ends;
  };
  // BuildNet in two halves. PlanNet clears the segments' trace links and
  // finds the chains; it reads and writes only the net's own segments (and
  // reads its pins and vias), so different nets may be planned side by
  // side, one thread each. EmitNet then makes the traces of the chains, on
  // one thread, net after net, so the traces come (and are numbered) as
  // when each net is built in turn.
  void PlanNet(const qeContainerVector<qeNetSeg*>& segments, const qeContainerVector<qeInstVia*>* pads,
               Chains& chains) const;
  void EmitNet(const qeString& netName, const Chains& chains, std::vector<qeNetTrace*>& traces) const;

  // The outline, width and layer of a trace through the chain, in order;
  // false when two neighbours share no end point. Ends are compared the
  // way the chain was joined (rounded when rounding is on).
  bool BuildOutline(const std::vector<qeNetSeg*>& chain, qeNetTrace& trace) const;

 private:
  bool m_rounding;
};

}  // namespace qeLibrary
