// Bridges across area borders, the removal of dangling port routing and of
// objects of foreign nets, the guide exceptions of the final update and the
// completion report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qePcbLayer.h"
#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "routing_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Keeps the messages that begin with the information prefix and cuts the prefix off, so that tests
// can compare exact lines while other kinds of report do not disturb the count.
std::vector<std::string> Infos(const MsgCapture& log) {
  std::vector<std::string> lines;
  const std::string prefix = "Information ";
  for (const Report& r : log.reports())
    if (r.message.compare(0, prefix.size(), prefix) == 0) lines.push_back(r.message.substr(prefix.size()));
  return lines;
}

// Segments and arcs among the board's children, in order.
std::vector<qeNetSeg*> Segments(const qeLibBoard& board) {
  std::vector<qeNetSeg*> out;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* c = children.GetAt(i);
    const uint32_t code = c != nullptr ? c->GetTypeCode() : 0;
    // Arcs and wires count as segments here but guides do not, and a null child gets code 0 and is
    // passed over.
    if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC)
      out.push_back(static_cast<qeNetSeg*>(c));
  }
  return out;
}

// Compares addresses without reading through the pointer, so it can also be asked about an object
// the engine has already deleted.
bool OnBoard(const qeLibBoard& board, const qeCadPcb* object) {
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) == object) return true;
  return false;
}

// Two areas, 0 to 100 and 100 to 200 (ports at 2, 98, 102 and 198), on a
// target with the engine over it.
struct Border {
  TestBoard target;
  TestBoard reference;
  // Declared after the boards, so it is destroyed before them. It is default-made and given its
  // boards directly, which leaves its maps and counts for each test to fill by hand.
  qePairPcb engine;
  explicit Border(int areas = 2) {
    engine.m_pTarBoard = &target.board;
    engine.m_pRefBoard = &reference.board;
    for (int i = 0; i < areas; ++i) engine.m_vecAreas.push_back(qeRect(100.0 * i, 100, 100.0 * (i + 1), 0));
  }
  // Adds a segment and enters it under its port. The caller must give a port that matches one end
  // of the segment, and the order of the calls is the order in which the pairing meets them.
  qeNetSeg* Port(double port, double x1, double y1, double x2, double y2, const char* net = "N", int32_t layer = 1) {
    qeNetSeg* s = AddSeg(target.board, x1, y1, x2, y2, net, layer);
    engine.m_mapPorts[port].push_back(s);
    return s;
  }
  // Puts an arc on the board without entering it under a port, so a test can use it merely to give
  // a net an arc or register it itself.
  qeNetSegArc* Arc(double x1, double y1, double x2, double y2, const char* net) {
    auto* arc = new qeNetSegArc();
    arc->SetNetName(net);
    arc->SetLayer(1);
    arc->Set(x1, y1, x2, y2);
    arc->width = 0.3;
    arc->SetCenter(qePoint((x1 + x2) / 2, y1 - 5));
    target.board.AddChild(arc);
    return arc;
  }
  // The driver's fill of the segments by net before the pairing.
  void Connect() {
    // The lists by net have to be filled first, since a net containing an arc is bridged by
    // stricter rules. Pairing then comes before bridging, because the bridges are drawn between
    // paired port segments.
    for (qeNetSeg* s : Segments(target.board)) engine.m_mapNetSegs[s->GetNetName()].push_back(s);
    engine.PairPortSegments();
    engine.CreateBridges();
  }
  // Relies on new children being appended: the caller notes the number of segments before
  // connecting, and whatever lies beyond that number is a bridge.
  std::vector<qeNetSeg*> Added(size_t before) {
    std::vector<qeNetSeg*> all = Segments(target.board);
    return std::vector<qeNetSeg*>(all.begin() + static_cast<long>(before), all.end());
  }
};

}  // namespace

TEST(PairBridges, StraightAnd45DegreeGapsAcrossOneBorder) {
  struct Case {
    const char* name;
    double rightY;
    bool arcInNet;
    int32_t rightLayer;
    bool forward;
    bool bridged;
  };
  // The gap between the ports is 102 - 98 = 4 wide, so a rise of 4, from 50 to 54, is exactly 45
  // degrees and still bridged, while a rise of 5 is too steep. A net with an arc gets straight
  // bridges only.
  const Case cases[] = {
      {"straight", 50, false, 1, true, true},
      {"45 degrees", 54, false, 1, true, true},
      {"too steep", 55, false, 1, true, false},
      {"sloped in a net with an arc", 54, true, 1, true, false},
      {"straight in a net with an arc", 50, true, 1, true, true},
      {"other layer", 50, false, 2, true, false},
      {"sweep from the right", 54, false, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Border b;
    b.engine.m_bSweepForward = c.forward;
    qeNetSeg* left = b.Port(98, 90, 50, 98, 50);
    qeNetSeg* right = b.Port(102, 102, c.rightY, 110, c.rightY, "N", c.rightLayer);
    if (c.arcInNet) b.Arc(20, 80, 30, 80, "N");
    const size_t before = Segments(b.target.board).size();
    b.Connect();
    const auto added = b.Added(before);
    if (!c.bridged) {
      EXPECT_TRUE(added.empty());
      continue;
    }
    ASSERT_EQ(added.size(), 1u);
    const qeNetSeg* bridge = added[0];
    EXPECT_EQ(bridge->GetTypeCode(), QE_TYPE_NETSEG);
    // The bridge runs from the left port to the right one in each bridged row, also when the sweep
    // comes from the right, and takes its width from the left segment.
    EXPECT_EQ(bridge->start.x, 98);
    EXPECT_EQ(bridge->start.y, 50);
    EXPECT_EQ(bridge->end.x, 102);
    EXPECT_EQ(bridge->end.y, c.rightY);
    EXPECT_STREQ(bridge->GetNetName(), "N");
    EXPECT_EQ(bridge->GetLayer(), 1);
    EXPECT_DOUBLE_EQ(bridge->width, left->width);
    // Both matched segments stay.
    EXPECT_TRUE(OnBoard(b.target.board, left));
    EXPECT_TRUE(OnBoard(b.target.board, right));
  }
}

TEST(PairBridges, ArcOnThePortGivesAStraightBridgeOnTheTargetNet) {
  Border b;
  qeNetSegArc* arc = b.Arc(90, 50, 98, 50, "N");
  // The arc is entered under its port by hand, because the helper that made it only adds it to the
  // board.
  b.engine.m_mapPorts[98].push_back(arc);
  b.Port(102, 102, 50, 110, 50);
  const size_t before = Segments(b.target.board).size();
  b.Connect();
  const auto added = b.Added(before);
  ASSERT_EQ(added.size(), 1u);
  // The bridge is a plain segment although its left partner is an arc; what it takes over from the
  // arc is net and width, here 0.3.
  EXPECT_EQ(added[0]->GetTypeCode(), QE_TYPE_NETSEG);
  EXPECT_EQ(added[0]->start.x, 98);
  EXPECT_EQ(added[0]->end.x, 102);
  EXPECT_DOUBLE_EQ(added[0]->width, 0.3);
  // Linked like any routing clone: the target's design net of its name.
  ASSERT_NE(added[0]->GetNet(), nullptr);
  EXPECT_STREQ(added[0]->GetNet()->GetNetName(), "N");
}

TEST(PairBridges, CrossingJoinsFirstMatchDiagonalsAndOrder) {
  {
    SCOPED_TRACE("joining lines that cross on one layer");
    Border b;
    // A falls from 60 to 52 while B climbs from 50 to 58, so after 2.5 of the 4 units both lines
    // are at 55. Neither bridge is drawn, and both are recorded as crossed.
    b.Port(98, 90, 60, 98, 60, "A");
    b.Port(98, 90, 50, 98, 50, "B");
    b.Port(102, 102, 52, 110, 52, "A");
    b.Port(102, 102, 58, 110, 58, "B");
    const size_t before = Segments(b.target.board).size();
    b.Connect();
    EXPECT_TRUE(b.Added(before).empty());
    EXPECT_EQ(b.engine.m_mapCrossedBridges.size(), 2u);
  }
  {
    SCOPED_TRACE("the same lines on two layers");
    Border b;
    // A falls from 60 to 56 and B climbs from 56 to 60, so the lines meet at 58 in the middle of
    // the gap. They lie on different layers, so both bridges are drawn.
    b.Port(98, 90, 60, 98, 60, "A", 1);
    b.Port(98, 90, 56, 98, 56, "B", 2);
    b.Port(102, 102, 56, 110, 56, "A", 1);
    b.Port(102, 102, 60, 110, 60, "B", 2);
    const size_t before = Segments(b.target.board).size();
    b.Connect();
    EXPECT_EQ(b.Added(before).size(), 2u);
  }
  {
    SCOPED_TRACE("two of A on the first port, one on the second: the first in port order");
    Border b;
    qeNetSeg* upper = b.Port(98, 90, 60, 98, 60, "A");
    qeNetSeg* lower = b.Port(98, 90, 40, 98, 40, "A");
    qeNetSeg* facing = b.Port(102, 102, 60, 110, 60, "A");
    b.Connect();
    // Uses count before the index operator, which would itself add an entry for a segment that has
    // no partner.
    EXPECT_EQ(b.engine.m_mapPortPairs.count(upper), 1u);
    EXPECT_EQ(b.engine.m_mapPortPairs[upper], facing);
    EXPECT_EQ(b.engine.m_mapPortPairs.count(lower), 0u);
  }
  {
    SCOPED_TRACE("a diagonal port segment: matched, no bridge, still counts as paired");
    Border b;
    // Both segments slant, but their port ends are level at y 50, a gap the straight case would
    // bridge. It is the slant of the port segments that prevents it here.
    b.Port(98, 90, 42, 98, 50);
    qeNetSeg* diagonal = b.Port(102, 102, 50, 110, 58);
    const size_t before = Segments(b.target.board).size();
    b.Connect();
    EXPECT_TRUE(b.Added(before).empty());
    EXPECT_TRUE(OnBoard(b.target.board, diagonal));
  }
}

TEST(PairDanglingPorts, StubsWhoseNetStopsInsideTheirArea) {
  struct Case {
    const char* name;
    bool onRightOfA;  // the net crosses area A
    bool onLeftOfB;   // the facing port carries the net
    bool deleted;
  };
  // A stub goes only when both conditions hold: its net does not reach the area's other port, and
  // the facing port beyond the border carries it. Missing from both, the net may end inside the
  // area.
  const Case cases[] = {
      {"stops in A, present beyond", false, true, true},
      {"crosses A", true, true, false},
      {"not needed beyond", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Border b;
    // A stub entering area A at its left port: (2, 30) to (20, 30) on to a
    // vertical piece, where the removal stops.
    qeNetSeg* stub = b.Port(2, 2, 30, 20, 30);
    qeNetSeg* vertical = AddSeg(b.target.board, 20, 30, 20, 40);
    if (c.onRightOfA) b.Port(98, 90, 70, 98, 70);
    // Another net on B's left so that port exists either way.
    if (c.onLeftOfB) b.Port(102, 102, 70, 110, 70, "N", 2);
    b.Port(102, 102, 10, 110, 10, "OTHER");
    b.engine.RemoveDanglingPortRouting();
    EXPECT_EQ(OnBoard(b.target.board, stub), !c.deleted);
    EXPECT_TRUE(OnBoard(b.target.board, vertical));
    const auto& port = b.engine.m_mapPorts[2];
    // The port list has to drop the stub together with the board, or later steps would follow a
    // pointer to a deleted object.
    EXPECT_EQ(std::find(port.begin(), port.end(), stub) != port.end(), !c.deleted);
  }
  {
    SCOPED_TRACE("matched across A's left border: kept");
    Border b(3);
    qeNetSeg* stub = b.Port(102, 102, 30, 120, 30);
    b.Port(202, 202, 40, 220, 40);
    // Without this entry the stub would go, since its net is missing at 198 and present at 202.
    // The recorded partner across the left border is what keeps it.
    b.engine.m_mapPortPairs[stub] = AddSeg(b.target.board, 90, 30, 98, 30);
    b.engine.RemoveDanglingPortRouting();
    EXPECT_TRUE(OnBoard(b.target.board, stub));
  }
  {
    SCOPED_TRACE("B's right port, net on A's right, not on B's left");
    Border b;
    // The mirror image of the first row: the stub enters area B from its right port, its net is
    // missing at B's left port 102 and present at A's right port 98, so it is removed.
    qeNetSeg* stub = b.Port(198, 180, 30, 198, 30);
    b.Port(98, 90, 30, 98, 30);
    b.engine.RemoveDanglingPortRouting();
    EXPECT_FALSE(OnBoard(b.target.board, stub));
  }
}

TEST(PairForeignNets, RemovalLinesOrderAndNetManager) {
  Border b;
  qeLibBoard& t = b.target.board;
  qeMgrNet* nets = t.GetNetManager();
  ASSERT_NE(nets, nullptr);
  for (const char* name : {"KEEP", "VREF1", "b", "B", "a"}) {
    auto* net = new qeCadNet();
    net->SetNetName(name);
    nets->AddNet(net);
  }
  // KEEP is the one name the target knows, so objects on the other nets are foreign, and so is the
  // segment whose net name is empty.
  b.engine.m_mapTarNetNames["KEEP"] = true;
  qeInstVia* via = AddVia(t, 10, 10, "VREF1");
  for (int i = 0; i < 10; ++i) AddSeg(t, 10.0 * i, 20, 10.0 * i + 5, 20, "b");
  AddSeg(t, 0, 30, 5, 30, "B");
  AddSeg(t, 0, 40, 5, 40, "a");
  AddSeg(t, 0, 50, 5, 50, "");
  qeNetSeg* kept = AddSeg(t, 0, 60, 5, 60, "KEEP");
  // The guide carries a foreign net too, but it must stay on the board and produce no line.
  auto* guide = new qeNetSegGuide();
  guide->SetNetName("VREF1");
  guide->Set(0, 70, 5, 70);
  t.AddChild(guide);

  MsgCapture log;
  b.engine.RemoveForeignNetObjects();
  const auto lines = Infos(log);
  // One line per removed object, 1 via + 10 + 1 + 1 + 1 segments = 14, then one line for each of
  // the five distinct net names, however many objects the net had.
  ASSERT_EQ(lines.size(), 14u + 5u);
  EXPECT_EQ(lines[0], "PairPcb (remove item) - not found the net name of the via object: VREF1");
  EXPECT_EQ(lines[1], "PairPcb (remove item) - not found the net name of the seg object: b");
  EXPECT_EQ(lines[13], "PairPcb (remove item) - not found the net name of the seg object: ");
  const std::vector<std::string> removed(lines.begin() + 14, lines.end());
  // The names come in byte order: the empty one first, then capitals before small letters, so B
  // and VREF1 stand ahead of a and b, and b and B are separate nets.
  const std::vector<std::string> expected = {
      "PairPcb (remove item) - Delete source net: ", "PairPcb (remove item) - Delete source net: B",
      "PairPcb (remove item) - Delete source net: VREF1", "PairPcb (remove item) - Delete source net: a",
      "PairPcb (remove item) - Delete source net: b"};
  EXPECT_EQ(removed, expected);
  EXPECT_FALSE(OnBoard(t, via));
  EXPECT_TRUE(OnBoard(t, kept));
  EXPECT_TRUE(OnBoard(t, guide));
  EXPECT_EQ(Segments(t).size(), 1u);
  // The nets must leave the net manager as well as the board; KEEP is checked afterwards to show
  // that the removal was selective.
  for (const char* gone : {"VREF1", "b", "B", "a"}) EXPECT_EQ(nets->FindNet(gone), nullptr) << gone;
  EXPECT_NE(nets->FindNet("KEEP"), nullptr);
  // The final update relinks the board: nothing points at a net taken out.
  t.XGenerateNetTrace(nullptr);
  t.XGenerateGuide(nullptr, nullptr);
  t.XLinkCadNet();
  t.XUpdateBoundBox();
  t.XUpdateQuadTree();
  EXPECT_EQ(qeCheckBoardConsistency(t), "");

  // Nothing foreign is left for the check to log.
  log.Clear();
  b.engine.CheckNetNames();
  EXPECT_TRUE(Infos(log).empty());
  // An object added after the removal is reported by the check, with wording that differs from the
  // removal's line because nothing is deleted here.
  AddVia(t, 1, 1, "LATE");
  b.engine.CheckNetNames();
  ASSERT_EQ(Infos(log).size(), 1u);
  EXPECT_EQ(Infos(log)[0], "PairPcb - not found the net name of the via object: LATE");
}

TEST(PairGuideExceptions, GroundAndMappedFillNets) {
  Border b;
  auto fill = [&](const char* net) {
    auto* f = new qeNetFill();
    f->SetNetName(net);
    b.reference.board.AddChild(f);
  };
  // The same net has two fills, yet the expected log holds one line for it, so a net is taken up
  // just once.
  fill("RVCC");
  fill("RVCC");
  fill("UNMAPPED");
  fill("EMPTYMAP");
  b.engine.m_mapNetMap["RVCC"] = "VCC";
  b.engine.m_mapNetMap["EMPTYMAP"] = "";
  qeTextMap2<bool> skip;
  // An entry from an earlier run must not survive, so the collection has to empty the map before
  // filling it.
  skip["STALE"] = true;
  MsgCapture log;
  b.engine.CollectGuideExceptions(skip);
  std::vector<std::string> names;
  for (const auto& [name, value] : skip) names.push_back(static_cast<const char*>(name));
  // GROUND appears although no fill has that net, while the fill net without a mapping and the one
  // mapped to an empty name add nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"GROUND", "VCC"}));
  EXPECT_EQ(Infos(log), std::vector<std::string>{"Except guide  ref:RVCC -> tar:VCC"});

  // With no reference board the map is still emptied and then stays empty, without even GROUND.
  b.engine.m_pRefBoard = nullptr;
  b.engine.CollectGuideExceptions(skip);
  EXPECT_TRUE(skip.empty());
}

TEST(PairReport, TraceAndPlaceLines) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> netPins;  // target nets and their pins
    std::vector<std::string> guides;                   // one guide per entry
    int ref, paired, tar;
    const char* trace;
    const char* place;
  };
  // A net with n pins needs n - 1 connections: 3 and 2 pins give 2 + 1 = 3, and with one guide
  // left (3 - 1) / 3 is 66.67 percent. For the parts, 36 of 38 is 94.74 percent. With totals of
  // zero the report gives 0.00 instead of dividing.
  const Case cases[] = {
      {"one guide left",
       {{"A", 3}, {"B", 2}},
       {"A"},
       40,
       36,
       38,
       "Complete Trace - total pin count:3, total guide count:1, route progress:66.67",
       "Complete Place Reference:40 Target:36/38 (94.74)"},
      {"all routed",
       {{"A", 6}, {"B", 6}},
       {},
       1,
       1,
       1,
       "Complete Trace - total pin count:10, total guide count:0, route progress:100.00",
       "Complete Place Reference:1 Target:1/1 (100.00)"},
      {"no pins, guides of a pinless net ignored",
       {{"A", 0}},
       {"A"},
       0,
       0,
       0,
       "Complete Trace - total pin count:0, total guide count:0, route progress:0.00",
       "Complete Place Reference:0 Target:0/0 (0.00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Border b;
    double y = 0;
    for (const auto& [net, pins] : c.netPins) {
      b.engine.m_mapTarNetNames[net.c_str()] = true;
      // A net with no pins gets a name but no part, which makes its guide the one the report has
      // to ignore. Raising y keeps the parts apart.
      if (pins > 0) b.target.Comp("U" + net, "P", "G", TestBoard::Numbered(pins, net, true), 0, y += 10);
    }
    for (const std::string& net : c.guides) {
      auto* guide = new qeNetSegGuide();
      guide->SetNetName(net.c_str());
      guide->Set(0, 0, 1, 1);
      b.target.board.AddChild(guide);
    }
    b.engine.m_nRefCompCount = c.ref;
    b.engine.m_nTarCompCount = c.tar;
    for (int i = 0; i < c.paired; ++i) {
      auto* comp = new qeInstComp();
      b.target.board.AddChild(comp);
      // The report uses the number of pairs and not their partners, so mapping a part to itself is
      // enough.
      b.engine.m_mapRefToTar[comp] = comp;
    }
    MsgCapture log;
    b.engine.ReportCompletion();
    EXPECT_EQ(Infos(log), (std::vector<std::string>{c.trace, c.place}));
  }
}

namespace {

// Target parts with a surface pad on the top layer only.
struct PinBoard : Border {
  qeLibStack* smd = nullptr;
  PinBoard() {
    // Layer 2 exists although the stack has no pad there, so a test can run routing across a pin
    // on a layer where the pin has no copper.
    for (int32_t id : {1, 2, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      target.doc.layers.AddLayer(layer);
    }
    auto* pad = new qeLibPad();
    pad->SetName("ROUND");
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(1, 1);
    // The outline is derived from kind and size, so it is updated after both are set and before
    // the pad takes the shape and works out its bounds.
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    target.doc.library.AddPad(pad);
    smd = new qeLibStack();
    smd->SetName("SMD");
    auto* top = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    top->SetLayer(1);
    smd->AddPad(top);
    target.doc.library.AddStack(smd);
  }
  // A one-pin part at (x, y) on the net.
  void Part(double x, double y, const char* net) {
    auto* comp = new qeInstComp();
    comp->SetRefDes("R");
    comp->SetPosition(qePoint(x, y));
    // The via is just a means to get a pin with this stack: the pin is copied from it, and the via
    // is then deleted without having been on the board.
    auto* via = static_cast<qeInstVia*>(smd->CreateInstance(x, y, 0, false, false));
    qeInstPin* pin = via->CreatePinCopy();
    delete via;
    pin->SetNetName(net);
    pin->SetPinNumber("1");
    comp->AddPin(pin);
    comp->SetBoundBox(qeRect(x - 1, y + 1, x + 1, y - 1));
    target.board.AddChild(comp);
    // Set again once the part is on the board, so that the box is 2 by 2 around (x, y) whatever
    // adding the part did to it.
    comp->SetBoundBox(qeRect(x - 1, y + 1, x + 1, y - 1));
    // The engine did not collect the parts itself, so they are entered in its list by hand for the
    // step that walks it.
    engine.m_vecTarComp.push_back(comp);
  }
};

}  // namespace

TEST(PairMismatchNets, WrongNetRoutingLeavesPinsUpToItsVia) {
  PinBoard b;
  qeLibBoard& t = b.target.board;
  b.Part(10, 10, "B");
  b.Part(40, 10, "C");
  b.Part(70, 10, "");
  // Net A from the pin of B to a via that another A segment also meets.
  qeNetSeg* wrong = AddSeg(t, 10, 10, 20, 10, "A");
  qeNetSeg* chain = AddSeg(t, 20, 10, 20, 20, "A");
  qeInstVia* busyVia = AddVia(t, 20, 20, "A");
  qeNetSeg* beyond = AddSeg(t, 20, 20, 30, 30, "A");
  qeNetSeg* inner = AddSeg(t, 10, 10, 10, 0, "A", 2);  // no pad on layer 2
  qeNetSeg* own = AddSeg(t, 10, 10, 0, 10, "B");
  // Starts at (9, 11), a corner of the part's box from 9 to 11, so lying within the box is not
  // enough; an end must meet the pin.
  qeNetSeg* passing = AddSeg(t, 9, 11, 0, 11, "A");  // near, not ending on the pin
  // Both ends on pins of other nets: collected and deleted once.
  qeNetSeg* both = AddSeg(t, 10, 10, 40, 10, "D");
  // Pin and segment both have an empty net name, which counts as no mismatch, so the segment
  // stays.
  qeNetSeg* empty = AddSeg(t, 70, 10, 80, 10, "");
  // One of the doomed segments is also entered under a port, to show that the removal takes it out
  // of the port lists as well.
  b.engine.m_mapPorts[20].push_back(chain);
  b.engine.RemoveMismatchNetObjects();
  for (const qeCadPcb* gone : std::vector<const qeCadPcb*>{wrong, chain, both}) EXPECT_FALSE(OnBoard(t, gone));
  for (const qeCadPcb* stays : std::vector<const qeCadPcb*>{busyVia, beyond, inner, own, passing, empty})
    EXPECT_TRUE(OnBoard(t, stays));
  EXPECT_TRUE(b.engine.m_mapPorts[20].empty());
}
