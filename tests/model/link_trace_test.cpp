// The trace step: which segments chain into one trace, the outline through
// them, and the links of segments to their traces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library_fixtures.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTraceBuilder.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Builds a small two-layer board and runs the trace builder over hand-placed segments and vias of
// net "N". The Seg, Arc and ViaAt helpers add an object both to the board and to the list passed
// to the builder, so a test places its geometry first and calls Build afterwards. Build replaces
// the traces of the previous run and returns how many came out. The tests then check the outline
// points, the order of the segments in a trace and the link from a segment back to its trace.
class TraceBuilder : public ::testing::Test {
 protected:
  TraceBuilder() {
    board.SetConductorLayers(2);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 1, 1);
    board.library->AddPad(pad);
    stack = MakeStack("Through", pad, {1, 4094});
    board.library->AddStack(stack);
  }
  // The body runs before the members are destroyed, so the traces go while the board and the
  // segment list still exist.
  ~TraceBuilder() override { Clear(); }

  void Clear() {
    for (qeNetTrace* t : traces) delete t;
    traces.clear();
  }

  // The defaults give neighbouring segments the same width and layer, so they chain unless a test
  // changes one of the two.
  qeNetSeg* Seg(double x1, double y1, double x2, double y2, double width = 1, int32_t layer = 1) {
    auto* s = new qeNetSeg();
    s->SetStart(x1, y1);
    s->SetEnd(x2, y2);
    s->width = width;
    s->SetLayer(layer);
    s->SetNetName("N");
    board.AddChild(s);
    segments.Add(s);
    return s;
  }
  // The fourth number of the centre point is the radius; its sign gives the direction from start
  // to end.
  qeNetSegArc* Arc(double x1, double y1, double x2, double y2, qePoint centre) {
    auto* s = new qeNetSegArc();
    s->SetStart(x1, y1);
    s->SetEnd(x2, y2);
    s->SetCenter(centre);
    s->width = 1;
    s->SetLayer(1);
    board.AddChild(s);
    segments.Add(s);
    return s;
  }
  void ViaAt(double x, double y) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    board.AddChild(via);
    vias.Add(via);
  }
  // Clearing first makes the returned size count this run alone. Trace pointers kept from an
  // earlier Build dangle afterwards.
  size_t Build(bool rounding = false) {
    Clear();
    qeTraceBuilder(rounding).BuildNet("N", segments, &vias, traces);
    return traces.size();
  }

  TestBoard board;
  qeLibStack* stack = nullptr;
  qeContainerVector<qeNetSeg*> segments;
  qeContainerVector<qeInstVia*> vias;
  // Owned here: BuildNet fills it and Clear deletes what it holds.
  std::vector<qeNetTrace*> traces;
};

}  // namespace

TEST_F(TraceBuilder, ThreeJoinedSegmentsAreOneTrace) {
  qeNetSeg* a = Seg(10, 0, 20, 0);
  qeNetSeg* b = Seg(0, 0, 10, 0);  // chain order is not child order
  qeNetSeg* c = Seg(20, 0, 20, 10);
  ASSERT_EQ(Build(), 1u);
  const qeNetTrace& t = *traces[0];
  // Three segments have six ends; the two shared joints appear once each, which leaves four
  // points.
  ASSERT_EQ(t.GetCount(), 4);
  const double xs[] = {0, 10, 20, 20};
  const double ys[] = {0, 0, 0, 10};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(t.GetAt(i).x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(t.GetAt(i).y, ys[i]) << i;
  }
  ASSERT_EQ(t.GetSegments().GetCount(), 3);
  // The list follows the chain from (0, 0), so b comes first although a was added first.
  EXPECT_EQ(t.GetSegments().GetAt(0), b);
  EXPECT_EQ(t.GetSegments().GetAt(1), a);
  EXPECT_EQ(t.GetSegments().GetAt(2), c);
  for (qeNetSeg* s : {a, b, c}) {
    EXPECT_EQ(s->GetTrace(), &t);
    EXPECT_EQ(s->GetFlags() & 0x80u, 0u);
  }
  EXPECT_STREQ(t.GetNetName(), "N");
  EXPECT_EQ(t.GetLayer(), 1);
}

TEST_F(TraceBuilder, ChainsEndAtViasWidthChangesAndJunctions) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> segs;  // x1 y1 x2 y2 width
    bool viaAtSecondJoint;
    size_t traces;
  } cases[] = {
      {"via at the second joint", {{0, 0, 10, 0, 1}, {10, 0, 20, 0, 1}, {20, 0, 30, 0, 1}}, true, 2},
      {"width change", {{0, 0, 10, 0, 1}, {10, 0, 20, 0, 2}}, false, 2},
      {"T junction", {{0, 0, 10, 0, 1}, {10, 0, 20, 0, 1}, {10, 0, 10, 10, 1}}, false, 3},
      {"other layer", {{0, 0, 10, 0, 1}, {10, 0, 20, 0, -1}}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    segments.RemoveAll();
    vias.RemoveAll();
    // The sign of the fifth number picks the layer: -1 means width 1 on layer 4094, 1 means width
    // 1 on layer 1.
    for (const auto& s : c.segs)
      Seg(s[0], s[1], s[2], s[3], std::fabs(s[4]), s[4] < 0 ? 4094 : 1);
    // The via splits the row at x = 20: the segments from 0 to 20 form one trace, the last one
    // another.
    if (c.viaAtSecondJoint) ViaAt(20, 0);
    EXPECT_EQ(Build(), c.traces);
  }
}

TEST_F(TraceBuilder, RoundingJoinsNearbyEnds) {
  // The facing ends are 0.003 apart: different points when compared exactly, one joint when
  // rounded.
  Seg(0, 0, 100.004, 0);
  Seg(100.001, 0, 200, 0);
  EXPECT_EQ(Build(false), 2u);
  ASSERT_EQ(Build(true), 1u);
  EXPECT_EQ(traces[0]->GetCount(), 3);
}

TEST_F(TraceBuilder, ArcsContributeTheirCentre) {
  Seg(0, 0, 10, 0);
  // The chain enters the arc at (10, 0), its stored end, so it is walked backwards and the radius
  // changes from 10 to -10. The outline is start, joint, centre, far end.
  Arc(20, 10, 10, 0, qePoint(10, 10, 0, 10));  // drawn from its far end
  ASSERT_EQ(Build(), 1u);
  const qeNetTrace& t = *traces[0];
  ASSERT_EQ(t.GetCount(), 4);
  EXPECT_DOUBLE_EQ(t.GetAt(1).x, 10);
  EXPECT_DOUBLE_EQ(t.GetAt(2).r, -10);  // reversed direction
  EXPECT_DOUBLE_EQ(t.GetAt(3).x, 20);
}

TEST_F(TraceBuilder, OutlineNeedsSharedEnds) {
  qeNetSeg* a = Seg(0, 0, 10, 0);
  // A gap from x = 10 to x = 50 leaves the two without a common end, so no outline can run through
  // them.
  qeNetSeg* apart = Seg(50, 0, 60, 0);
  qeNetTrace scratch;
  EXPECT_FALSE(qeTraceBuilder(false).BuildOutline({a, apart}, scratch));
}

TEST_F(TraceBuilder, RebuildRelinksEverySegment) {
  qeNetSeg* a = Seg(0, 0, 10, 0);
  qeNetSeg* b = Seg(10, 0, 20, 0);
  Build();
  const qeNetTrace* first = a->GetTrace();
  ASSERT_NE(first, nullptr);
  b->width = 2;  // the rebuild splits the chain
  ASSERT_EQ(Build(), 2u);
  EXPECT_NE(a->GetTrace(), b->GetTrace());
  // The second Build deleted the trace that first points to, and a new one may get the same
  // address. The links are therefore compared with the new traces, not with first.
  EXPECT_TRUE(a->GetTrace() == traces[0] || a->GetTrace() == traces[1]);
  EXPECT_TRUE(b->GetTrace() == traces[0] || b->GetTrace() == traces[1]);
}
