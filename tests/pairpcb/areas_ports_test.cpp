// Areas and the cuts at their borders, the flip of same-orientation areas,
// the ports with their top-to-bottom order, the sweep direction and the
// removal of routing at reference parts without a partner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qePcbLayer.h"
#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"
#include "routing_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

using List = std::vector<qeCadPcb*>;
using Segs = std::vector<qeNetSeg*>;

struct Line {
  double x1, y1, x2, y2;
};
// Compares exactly, with no tolerance, so an expected line has to match the computed doubles bit
// for bit; a cut or flip that leaves a rounding error in a coordinate fails the test.
bool operator==(const Line& a, const Line& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }
std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
}
Line Of(const qeNetSeg* s) { return {s->start.x, s->start.y, s->end.x, s->end.y}; }
std::vector<Line> Lines(const Segs& segs) {
  std::vector<Line> out;
  for (const qeNetSeg* s : segs) out.push_back(Of(s));
  return out;
}

// A target with DICs whose areas the test sets; the engine over it.
struct Areas {
  // The engine holds plain pointers into the two boards. They are declared before it, so they are
  // destroyed after it; copying the struct would leave the copy's engine pointing at the source's
  // boards.
  TestBoard target;
  TestBoard reference;
  qePairPcb engine;
  Areas() {
    engine.m_pTarBoard = &target.board;
    engine.m_pRefBoard = &reference.board;
  }
  // Puts a part at (x, 50) and enters it where the engine looks for its DICs: the area lo to hi
  // over the full height 0 to 100, the orientation flag and the DIC list. The centre x is
  // independent of lo and hi, so a test can place a DIC off the middle of its area.
  qeInstComp* Dic(const std::string& ref, double x, double lo, double hi, bool same) {
    qeInstComp* dic = target.Comp(ref, "IC", "SOIC", TestBoard::Numbered(2, ref), x, 50);
    engine.m_mapTarDicArea[dic] = qeRect(lo, 100, hi, 0);
    engine.m_mapDicSameDir[dic] = same;
    engine.m_vecTarDic.push_back(dic);
    return dic;
  }
};

// The areas 0-50 and 50-100 meet at 50, and the cut lines lie 2 to either side, at 48 and 52. What
// falls between them is dropped: 40 to 60 becomes 40 to 48 and 52 to 60. Each piece keeps the
// direction of its source, and y follows the slope, so on the 45 degree line x 52 gives y 22 and x
// 48 gives y 18.
TEST(AreaDivision, CutsAtTheBorderOfTwoAreas) {
  const struct {
    const char* name;
    Line seg;
    std::vector<Line> listed;  // in list order
  } cases[] = {
      {"horizontal across", {40, 10, 60, 10}, {{52, 10, 60, 10}, {40, 10, 48, 10}}},
      {"45 degrees, start on the right", {60, 30, 40, 10}, {{60, 30, 52, 22}, {48, 18, 40, 10}}},
      {"only the right line", {49, 5, 60, 5}, {{52, 5, 60, 5}}},
      {"left of both", {30, 5, 47, 5}, {}},
      // Another slope stays on its line: y at 48 is 4, at 52 is 6.
      {"slope one half", {40, 0, 60, 10}, {{52, 6, 60, 10}, {40, 0, 48, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Areas a;
    // Same DICs at the centres of their areas keep them as they are.
    a.Dic("U1", 25, 0, 50, true);
    a.Dic("U2", 75, 50, 100, true);
    AddSeg(a.target.board, c.seg.x1, c.seg.y1, c.seg.x2, c.seg.y2);
    a.engine.DivideObjectsByArea();
    EXPECT_EQ(Lines(a.engine.m_listDividedSegs), c.listed);
    // A cut in two adds one segment to the board, while trimming changes the segment in place. The
    // segment that meets no cut line is not listed but still stays on the board, hence a count of
    // 1 for an empty list too.
    int32_t segs = 0;
    for (int32_t i = 0; i < a.target.board.GetChildren().GetCount(); ++i)
      segs += a.target.board.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_NETSEG;
    EXPECT_EQ(segs, c.listed.size() == 2 ? 2 : 1);
  }
}

// Borders at 50 and 100 put the cut lines at 48, 52, 98 and 102, so one segment from 40 to 140
// crosses both borders and a piece made by the first cut has to be cut again.
TEST(AreaDivision, CopyOfACutSegmentHasNoLinksOfItsSource) {
  Areas a;
  a.Dic("U1", 25, 0, 50, true);
  a.Dic("U2", 75, 50, 100, true);
  a.Dic("U3", 125, 100, 150, true);
  AddSeg(a.target.board, 40, 10, 140, 10);
  // Traces are built before the division; without them the null checks on the copies below would
  // prove nothing.
  a.target.board.XGenerateNetTrace(nullptr);
  a.engine.DivideObjectsByArea();
  // Cut at the first border to (40-48) with a copy (52-140); the copy is cut
  // again at the second border to (52-98), listed again, with its own copy
  // (102-140).
  EXPECT_EQ(Lines(a.engine.m_listDividedSegs),
            (std::vector<Line>{{52, 10, 98, 10}, {40, 10, 48, 10}, {102, 10, 140, 10}, {52, 10, 98, 10}}));
  // Both entries are the same object, which is why entry 0 already reads 52 to 98: the second cut
  // shortened it after it was first listed. Code that walks this list must expect duplicates.
  EXPECT_EQ(a.engine.m_listDividedSegs[0], a.engine.m_listDividedSegs[3]);
  // Entry 1 is the source segment itself, shortened to 40-48; its trace is left unchecked because
  // only the copies must come without links.
  for (size_t i = 0; i < a.engine.m_listDividedSegs.size(); ++i)
    if (i != 1) {
      EXPECT_EQ(a.engine.m_listDividedSegs[i]->GetTrace(), nullptr) << i;
    }
}

// Guards against endless cutting: each new copy could cross the left line again and yield another
// copy. One segment from 10 to 70 has to end as two board children and two list entries. No DIC is
// registered, so the areas set by hand are the ones used.
TEST(AreaDivision, OverlappingAreasEndTheCutting) {
  Areas a;
  // Areas out of order: after joining, the right cut line (2) lies left of
  // the left one (58), and a copy starting on the right line crosses the
  // left one again.
  a.engine.m_vecAreas = {qeRect(60, 100, 100, 0), qeRect(0, 100, 50, 0)};
  AddSeg(a.target.board, 10, 10, 70, 10);
  a.engine.DivideObjectsByArea();
  EXPECT_EQ(a.target.board.GetChildren().GetCount(), 2);
  EXPECT_EQ(a.engine.m_listDividedSegs.size(), 2u);
}

// Neighbouring reversed DICs share one area: 0-20, 20-40 and 40-60 become 0-60, while the
// same-orientation DIC keeps its own. In the second block the area 10-40 is mirrored about its DIC
// at 30, giving 2*30-40 = 20 to 2*30-10 = 50, and its right edge is then pulled to 60, where the
// next area starts.
TEST(AreaBuild, RevsRunsMergeAndSameAreasMirror) {
  {
    Areas a;
    a.Dic("U1", 10, 0, 20, false);
    a.Dic("U2", 30, 20, 40, false);
    a.Dic("U3", 50, 40, 60, false);
    a.Dic("U4", 75, 60, 90, true);
    a.engine.BuildAreas();
    ASSERT_EQ(a.engine.m_vecAreas.size(), 2u);
    EXPECT_EQ(a.engine.m_vecAreas[0].GetMinX(), 0);
    EXPECT_EQ(a.engine.m_vecAreas[0].GetMaxX(), 60);
    EXPECT_EQ(a.engine.m_vecAreas[1].GetMinX(), 60);
  }
  {
    Areas a;
    a.Dic("U1", 30, 10, 40, true);
    a.Dic("U2", 90, 60, 120, false);
    MsgCapture log;
    a.engine.BuildAreas();
    ASSERT_EQ(a.engine.m_vecAreas.size(), 2u);
    EXPECT_EQ(a.engine.m_vecAreas[0].GetMinX(), 20);
    // Joined edge to edge with the next area.
    EXPECT_EQ(a.engine.m_vecAreas[0].GetMaxX(), 60);
    // The report counts areas from 1 and shows the edges after mirroring and joining, so Area1
    // ends at 60 and not at 50.
    EXPECT_TRUE(log.Contains("Pairpcb - Area1: 20.000000:60.000000"));
    EXPECT_TRUE(log.Contains("Pairpcb - Area2: 60.000000:120.000000"));
  }
}

// ------------------------------------------------------------------ flip

struct Flip : Areas {
  // The DIC at 150 is the mirror axis, so x becomes 300 - x. The area 100-200 is set directly and
  // is wider than the DIC's own 140-160; its ports lie 2 inside the edges, at 102 and 198.
  Flip() {
    Dic("U1", 150, 140, 160, true);
    engine.m_vecAreas = {qeRect(100, 100, 200, 0)};
  }
};

// An end on a port lands on the opposite port, 102 to 198, and an end outside the area is first
// brought to the port: 90 is treated as 102 and also lands on 198. Ends between the ports are only
// mirrored, as 110 to 190. The sloped segment that starts on a port is removed, while the one
// starting at 110 stays.
TEST(AreaFlip, SnapClampMirrorAndRemoval) {
  const struct {
    const char* name;
    Line seg;
    bool stays;
    Line after;
  } cases[] = {
      {"snapped horizontal", {102, 40, 130, 40}, true, {198, 40, 170, 40}},
      {"snapped 45 degrees", {102, 40, 130, 68}, false, {}},
      {"mirrored only", {110, 40, 130, 40}, true, {190, 40, 170, 40}},
      {"mirrored only, sloped", {110, 40, 130, 60}, true, {190, 40, 170, 60}},
      {"clamped horizontal", {90, 40, 130, 40}, true, {198, 40, 170, 40}},
      {"right port snaps left", {198, 40, 198, 60}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flip f;
    qeNetSeg* seg = AddSeg(f.target.board, c.seg.x1, c.seg.y1, c.seg.x2, c.seg.y2);
    f.engine.m_listDividedSegs = {seg};
    const int32_t before = f.target.board.GetChildren().GetCount();
    f.engine.FlipObjects();
    // The segment is read only where it is expected to stay. A removed one must vanish from the
    // board and from the divided list alike, or the list would keep a pointer to an object no
    // longer there.
    if (c.stays) {
      EXPECT_EQ(Of(seg), c.after);
      EXPECT_EQ(f.engine.m_listDividedSegs.size(), 1u);
    } else {
      EXPECT_EQ(f.target.board.GetChildren().GetCount(), before - 1);
      EXPECT_TRUE(f.engine.m_listDividedSegs.empty());
    }
  }
}

// Both arcs have the same ends, which mirror to 180 and 190 inside the area; only the centre
// differs. The one whose centre would land at 205, beyond the edge at 200, is removed, so the ends
// alone do not decide.
TEST(AreaFlip, ArcsViasFillsAndSameWayConnectors) {
  Flip f;
  auto* outside = new qeNetSegArc();
  outside->Set(120, 40, 110, 50);
  outside->SetCenter(qePoint(95, 40, 0, 15));  // mirrors to 205
  f.target.board.AddChild(outside);
  auto* inside = new qeNetSegArc();
  inside->Set(120, 40, 110, 50);
  inside->SetCenter(qePoint(110, 40, 0, 10));
  f.target.board.AddChild(inside);
  qeInstVia* via = AddVia(f.target.board, 120, 40);
  auto* fill = new qeNetFill();
  auto* outline = new qePolygon();
  for (const auto& [x, y] : {std::pair{110.0, 10.0}, {130.0, 10.0}, {130.0, 20.0}, {110.0, 20.0}})
    outline->AddPointXY(x, y, true);
  fill->SetOutline(outline);
  f.target.board.AddChild(fill);
  const int32_t before = f.target.board.GetChildren().GetCount();
  f.engine.FlipObjects();
  EXPECT_EQ(fill->GetOutline()->GetAt(0).x, 190);
  EXPECT_EQ(fill->GetOutline()->GetAt(1).x, 170);
  // The left edge now comes from the points that were on the right, 300 - 130 = 170. A box not
  // refreshed after the outline moved would still start at 110.
  EXPECT_EQ(fill->GetBoundBox().GetMinX(), 170);
  EXPECT_EQ(via->GetOrigin().x, 180);
  EXPECT_EQ(inside->start.x, 180);
  EXPECT_EQ(inside->end.x, 190);
  EXPECT_EQ(inside->GetCenter().x, 190);
  // The radius changes sign, since mirroring about a vertical line reverses the way an arc turns.
  EXPECT_EQ(inside->GetCenter().r, -10);
  EXPECT_EQ(f.target.board.GetChildren().GetCount(), before - 1);  // the outside arc went whole

  // With connectors facing the same way the flip moves nothing, even though the area holds a
  // same-orientation DIC.
  Flip same;
  same.engine.m_bSameDirConn = true;
  qeInstVia* still = AddVia(same.target.board, 120, 40);
  same.engine.FlipObjects();
  EXPECT_EQ(still->GetOrigin().x, 120);
}

// ----------------------------------------------------------------- ports

struct Ports : Areas {
  // Three areas side by side with borders at 50 and 100, which gives the inner ports 48, 52, 98
  // and 102 used below.
  Ports() { engine.m_vecAreas = {qeRect(0, 100, 50, 0), qeRect(50, 100, 100, 0), qeRect(100, 100, 150, 0)}; }
  // Adds the segment to the board and to the divided list, standing in for a run of the division.
  // The call order is the list order, which matters where two segments tie.
  qeNetSeg* Divided(double x1, double y1, double x2, double y2, int32_t layer = 1) {
    qeNetSeg* seg = AddSeg(target.board, x1, y1, x2, y2, "N", layer);
    engine.m_listDividedSegs.push_back(seg);
    return seg;
  }
  // Looks up by the exact double and, as operator[] does, inserts an empty entry when there is
  // none. A check that a port is absent therefore has to use count(), not this.
  const Segs& Port(double x) { return engine.m_mapPorts[x]; }
};

// An end 5e-5 off a port still counts as on it, one 1e-4 off does not. A segment with both ends on
// ports of one area is entered at both, like the one from 52 to 98. The one from 98 to 102 touches
// two areas and goes to the first of them only, so port 102 gets no entry at all.
TEST(PortList, GroupingByTheFirstAreaWithAnEndOnAPort) {
  Ports p;
  qeNetSeg* in = p.Divided(40, 10, 48 + 5e-5, 10);
  qeNetSeg* out = p.Divided(40, 12, 48 + 1e-4, 12);
  qeNetSeg* span = p.Divided(52, 20, 98, 20);
  qeNetSeg* twoAreas = p.Divided(98, 30, 102, 30);
  p.engine.m_listDividedSegs.push_back(span);  // listed twice, in a port once
  MsgCapture log;
  p.engine.GeneratePortList();
  EXPECT_EQ(p.Port(48), Segs{in});
  EXPECT_EQ(p.Port(52), Segs{span});
  // The segment at y 30 comes before the one at y 20 although it was listed later: a port is
  // ordered by height, not by list position.
  EXPECT_EQ(p.Port(98), (Segs{twoAreas, span}));
  EXPECT_EQ(p.engine.m_mapPorts.count(102), 0u);
  for (const auto& [x, segs] : p.engine.m_mapPorts) EXPECT_EQ(std::count(segs.begin(), segs.end(), out), 0) << x;
  // The number in brackets is the count of segments at the port; it stays 2 although one of them
  // was listed twice.
  EXPECT_TRUE(log.Contains("Pairpcb - port position: 98.000000(2)"));
}

TEST(PortList, TopToBottomWithEqualAndVerticalSegmentsKept) {
  Ports p;
  qeNetSeg* y10 = p.Divided(40, 10, 48, 10);
  qeNetSeg* y30 = p.Divided(40, 30, 48, 30);
  // Starts at y 0 but meets the port at y 20; its place in the order comes from the end on the
  // port.
  qeNetSeg* y20 = p.Divided(30, 0, 48, 20);
  qeNetSeg* y20b = p.Divided(40, 20, 48, 20, 2);          // same y at the port, other layer
  qeNetSeg* vertical = p.Divided(48, 15, 48, 25, 1);      // keyed by its end on the port: 15... or 25
  qeNetSeg* vertical2 = p.Divided(48, 40, 48.00001, 60);  // nearly vertical, an ordinary key
  p.engine.GeneratePortList();
  // The two segments at y 20 tie and keep their list order. The vertical one stands between 20 and
  // 10, which fits its lower end at 15 and not the upper one at 25. The nearly vertical one comes
  // first with either end, as 40 and 60 are both above 30.
  EXPECT_EQ(p.Port(48), (Segs{vertical2, y30, y20, y20b, vertical, y10}));
}

TEST(SweepDirection, ConnectorsDecideInOrder) {
  {
    Ports p;
    qeInstComp* left = p.target.Comp("J1", "CONN", "HDR", TestBoard::Numbered(2, "J1"), -30, 50);
    qeInstComp* inLast = p.target.Comp("J2", "CONN", "HDR", TestBoard::Numbered(2, "J2"), 120, 50);
    // The null entry stands for a connector position without a part; the decision has to step over
    // it and still reach the last one.
    p.engine.m_vecTarConn = {left, nullptr, inLast};
    p.engine.DecideSweepDirection();
    EXPECT_FALSE(p.engine.m_bSweepForward);
  }
  {
    Ports p;
    qeInstComp* inLast = p.target.Comp("J2", "CONN", "HDR", TestBoard::Numbered(2, "J2"), 120, 50);
    qeInstComp* ref = p.reference.Comp("J9", "CONN", "HDR", TestBoard::Numbered(2, "J9"), 120, 50);
    p.engine.m_vecTarConn = {inLast};
    // The edge mark is kept by reference part, so the target connector needs its partner here
    // before the mark can be found. With its only connector left out, the sweep runs forward.
    p.engine.m_mapTarToRef[inLast] = ref;
    p.engine.m_mapEdgeConn[ref] = true;  // edge connectors do not count
    p.engine.DecideSweepDirection();
    EXPECT_TRUE(p.engine.m_bSweepForward);
  }
  {
    Ports p;
    p.engine.m_vecTarConn = {p.target.Comp("J3", "CONN", "HDR", TestBoard::Numbered(2, "J3"), 200, 50)};
    p.engine.DecideSweepDirection();
    EXPECT_TRUE(p.engine.m_bSweepForward);  // right of both
    // The same engine is asked again: the new answer must replace the earlier true and not build
    // on it.
    p.engine.m_vecTarConn = {p.target.Comp("J4", "CONN", "HDR", TestBoard::Numbered(2, "J4"), 75, 50)};
    p.engine.DecideSweepDirection();
    EXPECT_FALSE(p.engine.m_bSweepForward);  // between the first and the last
  }
}

}  // namespace

// ------------------------------------------------ routing at unpaired parts

namespace {

// Reference parts with real pads: a surface pad on the top layer only.
struct Unpaired {
  TestBoard target;
  TestBoard reference;
  qePairPcb engine;
  qeLibStack* smd = nullptr;

  // Builds the reference library from the inside out: shape, pad, pad instance, stack. The shape's
  // outline and the pad's box are worked out only after kind and size are set. The four numbers
  // are the left and right edges of the target and reference outlines, which decide how reference
  // positions map onto the target.
  explicit Unpaired(double tx1 = 0, double tx2 = 100, double rx1 = 0, double rx2 = 100) {
    for (int32_t id : {1, 2, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      reference.doc.layers.AddLayer(layer);
    }
    auto* pad = new qeLibPad();
    pad->SetName("ROUND");
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(1, 1);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    reference.doc.library.AddPad(pad);
    smd = new qeLibStack();
    smd->SetName("SMD");
    auto* top = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    // Layer 1 is the only layer with a pad, so routing on layer 2 that ends at a pin's position
    // does not belong to that pin.
    top->SetLayer(1);
    smd->AddPad(top);
    reference.doc.library.AddStack(smd);
    target.Outline(tx1, 0, tx2, 100);
    reference.Outline(rx1, 0, rx2, 100);
    engine.m_pTarBoard = &target.board;
    engine.m_pRefBoard = &reference.board;
  }
  // A two-pin part at x, y with pins 2 apart on nets net1 and net2.
  qeInstComp* Part(const std::string& ref, double x, double y, const char* net1, const char* net2) {
    auto* comp = new qeInstComp();
    comp->SetRefDes(ref.c_str());
    // The part's origin is the middle between its pins at x and x + 2.
    comp->SetPosition(qePoint(x + 1, y));
    int n = 1;
    for (const char* net : {net1, net2}) {
      // The via instance serves only to make the pin: the copy is taken first and the via deleted
      // at once, so the pin is all that goes into the part.
      auto* via = static_cast<qeInstVia*>(smd->CreateInstance(x + 2 * (n - 1), y, 0, false, false));
      qeInstPin* pin = via->CreatePinCopy();
      delete via;
      pin->SetNetName(net);
      pin->SetPinNumber(std::to_string(n++).c_str());
      comp->AddPin(pin);
    }
    comp->SetBoundBox(qeRect(x - 1, y + 1, x + 3, y - 1));
    reference.board.AddChild(comp);
    comp->SetBoundBox(qeRect(x - 1, y + 1, x + 3, y - 1));
    engine.m_vecRefComp.push_back(comp);
    return comp;
  }
  // Compares addresses and never reads through the pointer, so it may be asked about an object the
  // engine has already deleted.
  bool Has(const qeCadPcb* object) const {
    const auto& c = target.board.GetChildren();
    for (int32_t i = 0; i < c.GetCount(); ++i)
      if (c.GetAt(i) == object) return true;
    return false;
  }
};

// The outline 0-100 maps x to 100 - x. From the pin at 70 the search follows net S1 on layer 1
// through both segments to the via at (50, 20). That via stays because a segment on layer 2 still
// uses it, whereas the via at (68, 0) has nothing else and goes with its segment. A segment of
// another net stays even though it starts at the pin, and so does the routing of R2, which has a
// partner.
TEST(UnpairedRouting, ChainsFromThePinsGoUpToTheirVia) {
  Unpaired u;
  u.Part("R1", 30, 10, "S1", "S2");  // pins at 30 and 32: copied to 70 and 68
  qeInstComp* kept = u.Part("R2", 10, 10, "S3", "S3");
  qeInstComp* partner = u.target.Comp("R9", "R", "0603", TestBoard::Numbered(2, "S3"), 90, 10);
  u.engine.m_mapRefToTar[kept] = partner;
  qeLibBoard& t = u.target.board;
  qeNetSeg* s1a = AddSeg(t, 70, 10, 60, 10, "S1");
  qeNetSeg* s1b = AddSeg(t, 60, 10, 50, 20, "S1");
  qeInstVia* busyVia = AddVia(t, 50, 20, "S1");
  qeNetSeg* inner = AddSeg(t, 50, 20, 40, 20, "S1", 2);
  qeNetSeg* noPad = AddSeg(t, 70, 10, 80, 10, "S1", 2);  // the pin has no pad on layer 2
  qeNetSeg* other = AddSeg(t, 70, 10, 70, 30, "OTHER");
  qeNetSeg* s2 = AddSeg(t, 68, 10, 68, 0, "S2");
  qeInstVia* loneVia = AddVia(t, 68, 0, "S2");
  qeNetSeg* s3 = AddSeg(t, 90, 10, 95, 10, "S3");
  t.XUpdateBoundBox();
  t.XUpdateQuadTree();
  u.engine.RemoveUnpairedComponentRouting();
  EXPECT_FALSE(u.Has(s1a));
  EXPECT_FALSE(u.Has(s1b));
  EXPECT_FALSE(u.Has(s2));
  EXPECT_FALSE(u.Has(loneVia));
  for (const qeCadPcb* stays : std::vector<const qeCadPcb*>{busyVia, inner, noPad, other, s3})
    EXPECT_TRUE(u.Has(stays));
  EXPECT_EQ(qeCheckBoardConsistency(t), "");
}

// Each case gives the target x where routing of the pin at 0.5 must be found. With outlines 0-100
// that is 100 - 0.5 = 99.5. Outline centres at -20 and 52.5 lie on both sides of 0, and x just
// changes sign. In the last case 99.5 is mirrored once more about the target DIC at 40, giving 80
// - 99.5 = -19.5.
TEST(UnpairedRouting, WherePinsAreLookedFor) {
  const struct {
    const char* name;
    double tx1, tx2, rx1, rx2;
    bool sameDir;
    bool sameDic;
    double expected;  // target x of the reference pin at 0.5
  } cases[] = {
      {"mirrored about the target outline", 0, 100, 0, 100, false, false, 99.5},
      {"connectors the same way", 0, 100, 0, 100, true, false, 0.5},
      {"outline centres on both sides of 0", -50, 10, 5, 100, false, false, -0.5},
      // The centres' product is -1e-6, not below 0 by the tolerance: the
      // trace copy mirrors about the outline, and so does the search.
      {"centres a hair either side of 0", -1, 1.002, -1.002, 1, false, false, 0.002 - 0.5},
      {"inside the area of a same-orientation DIC", 0, 100, 0, 100, false, true, 2 * 40 - 99.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unpaired u(c.tx1, c.tx2, c.rx1, c.rx2);
    u.engine.m_bSameDirConn = c.sameDir;
    // The second pin's net S9 has no routing on the target, so only the pin at 0.5 can remove
    // anything.
    u.Part("R1", 0.5, 10, "S1", "S9");
    if (c.sameDic) {
      qeInstComp* dic = u.target.Comp("U1", "IC", "SOIC", TestBoard::Numbered(2, "D"), 40, 50);
      qeInstComp* refDic = u.reference.Comp("U9", "IC", "SOIC", TestBoard::Numbered(2, "D"), 60, 50);
      u.engine.m_vecTarDic = {dic};
      u.engine.m_mapTarToRef[dic] = refDic;
      // The area is kept by reference DIC and the orientation by target DIC, so the pair entry
      // above is needed to connect them. The area 0-20 in both directions contains the pin at
      // (0.5, 10).
      u.engine.m_mapRefDicArea[refDic] = qeRect(0, 20, 20, 0);
      u.engine.m_mapDicSameDir[dic] = true;
    }
    qeNetSeg* there = AddSeg(u.target.board, c.expected, 10, c.expected + 0.01, 30, "S1");
    // In the case with centres near 0 this start is only 0.002 from the expected -0.498 and must
    // still be left alone, so the search cannot use a wider touch distance. It may go only where
    // -0.5 is itself the expected place.
    qeNetSeg* plain = AddSeg(u.target.board, -0.5, 10, -0.51, 30, "S1");  // where a plain test would look
    u.engine.RemoveUnpairedComponentRouting();
    EXPECT_FALSE(u.Has(there));
    EXPECT_EQ(u.Has(plain), c.expected != -0.5);
  }
}

}  // namespace
