// The fill step of the guide generator as it was first written, trying every
// node for every fill and shape and walking every node for every join: the
// reference the indexed step is checked and timed against; and the random
// nets both are run on.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "model/qeGuideGenerator.h"
#include "model/qeInstVia.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"

namespace qeTest {

// Merges the nodes that each fill connects into one group, fill by fill and in list order, and
// builds the random nets to run such a merge on. A first pass joins nodes through ties, a second
// through the filled shapes, either by the node's own point or by one of its traces. Nodes are
// changed in place, so the result depends on the order of fills, shapes and nodes. FillNet owns
// the geometry, and its Merged method runs a merge of this signature on a fresh copy of the nodes,
// so that two merges can be compared node by node.
inline void MergeFillsByEveryNode(const std::vector<qeLibrary::qeGuideNode*>& nodes,
                                  const qeLibrary::qeContainerVector<qeLibrary::qeNetFill*>& fills,
                                  int32_t layerCount, qeLibrary::qeContainerVector<qeLibrary::qePoint>& scratch1,
                                  qeLibrary::qeContainerVector<qeLibrary::qePoint>& scratch2) {
  using namespace qeLibrary;
  constexpr int32_t kFlattenSegments = 30;
  auto spanHas = [](const qeGuideNode& n, int32_t layer) { return n.firstLayer <= layer && layer <= n.lastLayer; };
  // A tie on the fill itself is tested against the node's rect straight away. A tie on a shape
  // counts only when the node's point also lies in that shape's box.
  auto touchesTies = [](const qeNetFill& fill, const qeGuideNode& node) {
    const qePoint at(node.x, node.y);
    for (int32_t t = 0; t < fill.GetTies().GetCount(); ++t) {
      const qeNetTie* tie = fill.GetTies().GetAt(t);
      if (tie != nullptr && qeIsRectOverlapping(tie->GetBoundBox(), node.rect)) return true;
    }
    for (int32_t s = 0; s < fill.GetShapes().GetCount(); ++s) {
      const qeNetShape* shape = fill.GetShapes().GetAt(s);
      if (shape == nullptr || !qeIsPointInRect(at, shape->GetBoundBox())) continue;
      for (int32_t t = 0; t < shape->GetTies().GetCount(); ++t) {
        const qeNetTie* tie = shape->GetTies().GetAt(t);
        if (tie != nullptr && qeIsRectOverlapping(tie->GetBoundBox(), node.rect)) return true;
      }
    }
    return false;
  };
  for (int32_t f = 0; f < fills.GetCount(); ++f) {
    const qeNetFill* fill = fills.GetAt(f);
    if (fill == nullptr) continue;
    int32_t layer = fill->GetLayer();
    // LAYER_BOTTOM is a marker, not a place in the stack. It is turned into the last layer number
    // here so that it can be compared with a node's first and last layer.
    if (layer == qeInstVia::LAYER_BOTTOM) layer = layerCount;
    // The fill has no group until its first join. fillGroup means nothing while hasGroup is false,
    // because 0 is also a real group number.
    bool hasGroup = false;
    int32_t fillGroup = 0;
    // Moves the counted members of the node's group into the fill's group. Members with a count
    // below 1 stay behind, except the node itself when takesPart is set. With fill group 2, a
    // member of group 5 with count 1 ends with count 2, group 2 and viaOnly 0.
    auto join = [&](qeGuideNode* node, bool takesPart) {
      // Kept as a copy because the loop may rewrite node->group. Comparing with the live field
      // would lose the members that come after the node in the list.
      const int32_t nodeGroup = node->group;
      for (qeGuideNode* n : nodes) {
        if (n->group != nodeGroup) continue;
        if (n->count >= 1 || (n == node && takesPart)) {
          n->count++;
          n->viaOnly = 0;
          if (hasGroup) n->group = fillGroup;
        }
      }
      // The first group joined gives the fill its group, so its members are counted up above
      // without changing group.
      if (!hasGroup) {
        hasGroup = true;
        fillGroup = nodeGroup;
      }
    };
    const qeRect fillBox = fill->GetBoundBox();
    for (qeGuideNode* node : nodes) {
      if ((hasGroup && node->group == fillGroup) || !spanHas(*node, layer)) continue;
      if (!qeIsPointInRect(qePoint(node->x, node->y), fillBox)) continue;
      if (touchesTies(*fill, *node)) join(node, true);
    }
    for (int32_t s = 0; s < fill->GetShapes().GetCount(); ++s) {
      const qeNetShape* shape = fill->GetShapes().GetAt(s);
      if (shape == nullptr || shape->GetOutline() == nullptr) continue;
      const qePolygon& outline = *shape->GetOutline();
      const qeRect bounds = outline.GetBounds();
      // Minus one means not flattened yet. The outline is flattened into scratch1 at most once per
      // shape, when a first node needs it, and stays there for the nodes that follow.
      int32_t outlineCount = -1;
      for (qeGuideNode* node : nodes) {
        // Nodes already in the fill's group are passed over, but an open end is still tested
        // against each shape. If it connects, join runs over the group again and raises its counts
        // once more.
        if (!(node->count == qeGuideNode::OPEN_END || !hasGroup || node->group != fillGroup)) continue;
        if (!spanHas(*node, layer)) continue;
        const qePoint at(node->x, node->y);
        bool connected = false;
        bool inside = false;
        if (qeIsPointInRect(at, bounds)) {
          if (outlineCount < 0) outline.FlattenArcs(kFlattenSegments, &scratch1, outlineCount);
          inside = qeIsPointInPointList(at, scratch1, 0, outlineCount);
          connected = inside;
        }
        // Traces are tried only when the node's own point is not inside. A connection found this
        // way leaves inside false, so join does not count a node whose count is below 1.
        if (!connected) {
          for (const qeNetTrace* trace : node->traces) {
            // The layers are compared as stored, without the mapping used for node spans, so a
            // fill on LAYER_BOTTOM meets traces that carry the same marker.
            if (trace->GetLayer() != fill->GetLayer()) continue;
            if (!qeIsRectOverlapping(trace->GetBounds(), bounds)) continue;
            if (outlineCount < 0) outline.FlattenArcs(kFlattenSegments, &scratch1, outlineCount);
            int32_t traceCount = 0;
            // Traces go to scratch2, since scratch1 must keep the outline for the remaining traces
            // and nodes.
            trace->FlattenArcs(kFlattenSegments, &scratch2, traceCount);
            if (qeArePointListsOverlapping(scratch1, outlineCount, scratch2, traceCount)) {
              connected = true;
              break;
            }
          }
        }
        if (connected) join(node, inside);
      }
    }
  }
}

// A random net for the fill step.
using namespace qeLibrary;

struct FillCase {
  const char* name;
  // groups must be at least 1, as group numbers are drawn from 0 to groups - 1.
  int pads, traces, fills, groups;
  bool lattice;  // integer places: nodes on shape edges and corners
  bool longTrace;  // one trace across the board
  double extent = 1000;  // the board's side
};

// Holds the three node fields that join writes, so equal lists mean equal merges. PrintTo lets
// GoogleTest show a node that differs.
struct MergedNode {
  int32_t count, group, viaOnly;
  bool operator==(const MergedNode&) const = default;
  friend void PrintTo(const MergedNode& n, std::ostream* out) {
    *out << "{count " << n.count << ", group " << n.group << ", via only " << n.viaOnly << "}";
  }
};

// A net of pads, trace ends and fills on four layers, in random places,
// groups and layer spans; the fills hold boxes and triangles and ties on
// the fill and on its shapes.
class FillNet {
 public:
  // Everything is drawn from the one generator in a fixed sequence of steps, so adding or moving a
  // draw changes the rest of the net for a given seed.
  FillNet(const FillCase& c, std::mt19937& random) {
    std::uniform_real_distribution<double> coord(0, c.extent);
    // Both ends are included: an extent of 1000 gives steps 0 to 40, which place() turns into
    // coordinates 0 to 1000.
    std::uniform_int_distribution<int> grid(0, static_cast<int>(c.extent / 25));
    std::uniform_int_distribution<int> layer(1, 4), coin(0, 1), die(0, 5);
    std::uniform_int_distribution<int> group(0, c.groups - 1);
    std::uniform_real_distribution<double> size(5, 150);
    auto place = [&]() {
      return c.lattice ? qePoint(grid(random) * 25.0, grid(random) * 25.0) : qePoint(coord(random), coord(random));
    };
    for (int i = 0; i < c.pads; ++i) {
      qeGuideNode n;
      const qePoint at = place();
      n.x = at.x;
      n.y = at.y;
      n.firstLayer = layer(random);
      n.lastLayer = coin(random) != 0 ? 4 : n.firstLayer;
      n.count = 1 + die(random) % 3;
      n.group = group(random);
      n.viaOnly = die(random) == 0 ? 1 : 0;
      n.rect = qeRect(at.x - 3, at.y - 3, at.x + 3, at.y + 3);
      nodes.push_back(n);
    }
    for (int t = 0; t < c.traces; ++t) {
      auto trace = std::make_unique<qeNetTrace>();
      const qePoint from = place();
      qePoint at = from;
      trace->AddPoint(at, true);
      const int bends = 1 + die(random) % 3;
      for (int b = 0; b < bends; ++b) {
        // Each bend moves by -70 to 75 on either axis, so a trace can run off the board.
        at = qePoint(at.x + size(random) - 75, at.y + size(random) - 75);
        trace->AddPoint(at, true);
      }
      if (c.longTrace && t == 0) trace->AddPoint(qePoint(at.x + c.extent * 0.9, at.y - c.extent * 0.9), true);
      const int32_t l = layer(random);
      trace->SetLayer(l == 4 && coin(random) != 0 ? qeCadPcb::LAYER_BOTTOM : l);
      for (const qePoint& end : {trace->GetAt(0), trace->GetAt(trace->GetCount() - 1)}) {
        // One end in three on a pad's place, the others open or closed.
        qeGuideNode n;
        if (die(random) < 2 && c.pads > 0) {
          // The index relies on the pads being the first entries of nodes. The copy brings the
          // pad's group, layer span and viaOnly; count, place and rect are set anew.
          n = nodes[static_cast<size_t>(random() % static_cast<unsigned>(c.pads))];
          n.count = 1;
        } else {
          n.count = coin(random) != 0 ? qeGuideNode::OPEN_END : qeGuideNode::CLOSED_END;
          n.group = group(random);
          n.firstLayer = n.lastLayer = trace->GetLayer() == qeCadPcb::LAYER_BOTTOM ? 4 : trace->GetLayer();
        }
        n.x = end.x;
        n.y = end.y;
        n.rect = qeRect(end.x - 1, end.y - 1, end.x + 1, end.y + 1);
        // The node holds a plain pointer to the trace. Moving the unique_ptr into traces below
        // does not move the trace itself, so the pointer stays good.
        n.traces.insert(trace.get());
        nodes.push_back(n);
      }
      traces.push_back(std::move(trace));
    }
    for (int f = 0; f < c.fills; ++f) {
      auto* fill = new qeNetFill();
      const int32_t l = layer(random);
      fill->SetLayer(l == 4 && coin(random) != 0 ? qeCadPcb::LAYER_BOTTOM : l);
      const int shapes = 1 + die(random) % 3;
      for (int s = 0; s < shapes; ++s) {
        const qePoint at = place();
        const double w = size(random) * (die(random) == 0 ? 4 : 1), h = size(random);
        auto* outline = new qePolygon();
        outline->AddPointXY(at.x, at.y, true);
        outline->AddPointXY(at.x + w, at.y, true);
        outline->AddPointXY(at.x + w, at.y + h, true);
        if (coin(random) != 0) outline->AddPointXY(at.x, at.y + h, true);  // a box, else a triangle
        outline->Close();
        auto* shape = new qeNetShape();
        shape->SetOutline(outline);
        shape->XUpdateBoundBox();
        if (die(random) == 0) shape->AddTie(Tie(place(), random));
        fill->AddShape(shape);
      }
      if (die(random) == 0) fill->AddTie(Tie(place(), random));
      auto* outline = new qePolygon();
      for (const qePoint& p : {qePoint(0, 0), qePoint(c.extent, 0), qePoint(c.extent, c.extent), qePoint(0, c.extent)})
        outline->AddPointXY(p.x, p.y, true);
      outline->Close();
      fill->SetOutline(outline);
      fill->XUpdateBoundBox();
      owned.emplace_back(fill);
      fills.Add(fill);
    }
  }

  // The spoke runs 0 to 19 units along each axis from the given point. The layer is 1 whatever the
  // fill's layer, which the tie test above does not look at.
  static qeNetTie* Tie(const qePoint& at, std::mt19937& random) {
    auto* tie = new qeNetTie();
    tie->SetLayer(1);
    auto* spoke = new qeGfxLine();
    spoke->start = at;
    spoke->end = qePoint(at.x + static_cast<double>(random() % 20), at.y + static_cast<double>(random() % 20));
    tie->AddSpoke(spoke);
    tie->XUpdateBoundBox();
    return tie;
  }

  template <class Merge>
  std::vector<MergedNode> Merged(Merge&& merge) const {
    std::vector<qeGuideNode> copy = nodes;
    std::vector<qeGuideNode*> list;
    // The list points into copy, so copy must not grow or shrink until the merge is done.
    for (qeGuideNode& n : copy) list.push_back(&n);
    qeContainerVector<qePoint> scratch1, scratch2;
    // The 4 matches the layers 1 to 4 that the constructor draws.
    merge(list, fills, 4, scratch1, scratch2);
    std::vector<MergedNode> out;
    for (const qeGuideNode& n : copy) out.push_back({n.count, n.group, n.viaOnly});
    return out;
  }

  std::vector<qeGuideNode> nodes;
  std::vector<std::unique_ptr<qeNetTrace>> traces;
  // Owns the fills; the container below lists the same pointers in the form a merge takes.
  std::vector<std::unique_ptr<qeNetFill>> owned;
  qeContainerVector<qeNetFill*> fills;
};

}  // namespace qeTest
