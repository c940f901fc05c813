// The reference routing copied onto the target: mirrored about the target
// outline's centre line (or the y axis), kept as it is when the connectors
// run the same way, nets found or made, inter-DIC nets, degenerate pieces
// and fills with holed pieces left behind, padstacks reused or brought over
// with their pads; and every clone free of links into the reference.
#include <gtest/gtest.h>

#include <set>

#include "geometry/qeUnits.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbLayer.h"
#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

// Registers one layer under a number that the objects carry in SetLayer, so that their layer
// references have something to resolve to.
void AddLayer(qeMgrLayer& layers, int32_t id) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(id);
  layers.AddLayer(layer);
}

// Builds a pad with one circle of the given size. The shape's outline is worked out before the pad
// takes the shape, and the pad's box only after that.
qeLibPad* MakePad(const char* name, double size) {
  auto* pad = new qeLibPad();
  pad->SetName(name);
  pad->SetUnit(QE_UNIT_MIL);
  auto* shape = new qeGfxShape();
  shape->kind = QE_SHAPE_CIRCLE;
  shape->size = qeSize(size, size);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  return pad;
}

// The stack holds an instance of the pad, not the pad itself. A stack cloned to another library
// therefore carries a link that must be pointed at that library's pad, which the clone tests check
// through GetLibItem.
qeLibStack* MakeStack(const char* name, qeLibPad* pad) {
  auto* stack = new qeLibStack();
  stack->SetName(name);
  stack->SetUnit(QE_UNIT_MIL);
  auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
  instance->SetLayer(1);
  stack->AddPad(instance);
  return stack;
}

// Adds a straight segment, or an arc whose centre lies midway in x and one unit below the start.
// The arc's radius is negative on purpose: mirroring reverses the direction of travel, and the
// tests see that as a change of sign.
qeNetSeg* Seg(TestBoard& b, const char* net, double x1, double y1, double x2, double y2, bool arc = false) {
  qeNetSeg* seg = arc ? new qeNetSegArc() : new qeNetSeg();
  seg->SetNetName(net);
  seg->SetLayer(1);
  seg->start = qePoint(x1, y1);
  seg->end = qePoint(x2, y2);
  seg->width = 0.2;
  if (arc) static_cast<qeNetSegArc*>(seg)->SetCenter(qePoint((x1 + x2) / 2, y1 - 1, 0, -1.5));
  seg->XUpdateBoundBox();
  b.board.AddChild(seg);
  return seg;
}

// The via is made by the padstack's own CreateInstance, so it arrives linked to a stack of the
// reference library. That link is what the copy has to exchange for one into the target library.
qeInstVia* Via(TestBoard& b, qeLibStack* stack, const char* net, double x, double y) {
  auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
  via->SetNetName(net);
  b.board.AddChild(via);
  via->XUpdateBoundBox();
  return via;
}

// The given point is the corner with the smallest x and y; the points run through the larger x
// first, and the closing point is not repeated.
qePolygon* Square(double x, double y, double s) {
  auto* p = new qePolygon();
  p->AddPointXY(x, y, true);
  p->AddPointXY(x + s, y, true);
  p->AddPointXY(x + s, y + s, true);
  p->AddPointXY(x, y + s, true);
  return p;
}

// The outline is a square of side 5 and its piece one of side 4 from the same corner, so bounds
// taken from the wrong one show up. With x = 40 the outline spans 40 to 45, the piece 40 to 44 and
// the optional hole 41 to 42.
qeNetFill* Fill(TestBoard& b, const char* net, double x, bool holedPiece) {
  auto* fill = new qeNetFill();
  fill->SetNetName(net);
  fill->SetLayer(1);
  fill->SetOutline(Square(x, 10, 5));
  auto* piece = new qeNetShape();
  piece->SetNetName(net);
  piece->SetLayer(1);
  piece->SetOutline(Square(x, 10, 4));
  if (holedPiece) piece->AddVoid(Square(x + 1, 11, 1));
  piece->XUpdateBoundBox();
  fill->AddShape(piece);
  fill->XUpdateBoundBox();
  b.board.AddChild(fill);
  return fill;
}

// A reference and a target board with what the tests share: outlines, layer 1, a padstack and the
// net SIG. Pad, stack and net go only to the reference, so the target has to find or make its own.
// With the default outlines, both 0 to 100, a mirrored x becomes 100 - x.
struct Copy {
  TestBoard ref, tar;
  qeLibPad* refPad = nullptr;
  qeLibStack* refStack = nullptr;
  Copy(double tx1 = 0, double tx2 = 100, double rx1 = 0, double rx2 = 100) {
    tar.Outline(tx1, 0, tx2, 80);
    ref.Outline(rx1, 0, rx2, 80);
    // Both boards need a layer 1 of their own: the clones must refer to the target's object, not
    // to the reference's layer of the same number.
    for (qeManagedBoard* doc : {&ref.doc, &tar.doc}) AddLayer(doc->layers, 1);
    refPad = MakePad("RND30", 30);
    ref.doc.library.AddPad(refPad);
    refStack = MakeStack("VIA30", refPad);
    ref.doc.library.AddStack(refStack);
    auto* net = new qeCadNet();
    net->SetNetName("SIG");
    ref.doc.nets.AddNet(net);
  }
  // Links nets and generates traces on the reference before the engine is made. Call it after all
  // reference routing has been added, as later objects would miss these links.
  std::unique_ptr<EngineOver> Engine() {
    ref.board.XLinkCadNet();
    ref.board.XGenerateNetTrace(nullptr);
    return std::make_unique<EngineOver>(tar, ref);
  }
  // Picks what CopyTraces added by leaving out outline shapes and components. The order of the
  // board's children is kept, and the tests index into the result, relying on clones following the
  // order of the reference routing.
  std::vector<qeCadPcb*> Routing() const {
    std::vector<qeCadPcb*> out;
    for (int32_t i = 0; i < tar.board.GetChildren().GetCount(); ++i) {
      qeCadPcb* c = tar.board.GetChildren().GetAt(i);
      if (c != nullptr && c->GetTypeCode() != QE_TYPE_PCBSHAPE && c->GetTypeCode() != QE_TYPE_INSTCOMP)
        out.push_back(c);
    }
    return out;
  }
};

TEST(PairTraceCopy, MirrorAxisCases) {
  struct Case {
    const char* name;
    double tx1, tx2, rx1, rx2;
    bool sameDir;
    double x1, x2;  // a segment from 1 to 3 ends here
    double axis;
  };
  // The axis is twice the position of the mirror line, so x becomes axis - x. Centres 10 and -5
  // lie on opposite sides and give axis 0, turning 1 into -1. Centres 50 and 50 give axis 100,
  // turning 1 into 99. With connectors the same way the axis is still 100, but the copy doesn't
  // use it and 1 stays 1.
  const Case cases[] = {
      {"centres on either side of the y axis", 0, 20, -10, 0, false, -1, -3, 0},
      {"both centres positive", 0, 100, 0, 100, false, 99, 97, 100},
      {"connectors the same way", 0, 100, 0, 100, true, 1, 3, 100},
  };
  for (const Case& c : cases) {
    Copy copy(c.tx1, c.tx2, c.rx1, c.rx2);
    Seg(copy.ref, "SIG", 1, 5, 3, 5);
    auto e = copy.Engine();
    e->engine.m_bSameDirConn = c.sameDir;
    e->engine.CopyTraces();
    EXPECT_DOUBLE_EQ(e->engine.CopyMirrorAxis(), c.axis) << c.name;
    const auto routing = copy.Routing();
    ASSERT_EQ(routing.size(), 1u) << c.name;
    const auto* seg = static_cast<const qeNetSeg*>(routing[0]);
    EXPECT_DOUBLE_EQ(seg->start.x, c.x1) << c.name;
    EXPECT_DOUBLE_EQ(seg->end.x, c.x2) << c.name;
    EXPECT_DOUBLE_EQ(seg->start.y, 5) << c.name;
  }
}

// One object of each kind goes through the same mirror about x = 50, and y stays as it was.
TEST(PairTraceCopy, ViaArcAndFillAreMirrored) {
  Copy copy;
  Via(copy.ref, copy.refStack, "SIG", 30, 12);
  Seg(copy.ref, "SIG", 10, 20, 14, 20, true);
  Fill(copy.ref, "SIG", 40, false);
  auto e = copy.Engine();
  e->engine.CopyTraces();
  const auto routing = copy.Routing();
  ASSERT_EQ(routing.size(), 3u);
  const auto* via = dynamic_cast<const qeInstVia*>(routing[0]);
  ASSERT_NE(via, nullptr);
  EXPECT_DOUBLE_EQ(via->GetOrigin().x, 70);
  EXPECT_DOUBLE_EQ(via->GetOrigin().y, 12);
  const auto* arc = dynamic_cast<const qeNetSegArc*>(routing[1]);
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->start.x, 90);
  EXPECT_DOUBLE_EQ(arc->end.x, 86);
  // The centre at 12 moves to 88 like the end points, while the radius goes from -1.5 to 1.5.
  // Without that change of sign the mirrored arc would bulge the other way round.
  EXPECT_DOUBLE_EQ(arc->GetCenter().x, 88);
  EXPECT_DOUBLE_EQ(arc->GetCenter().r, 1.5);
  const auto* fill = dynamic_cast<const qeNetFill*>(routing[2]);
  ASSERT_NE(fill, nullptr);
  // Mirroring swaps the sides: the outline from 40 to 45 becomes 55 to 60, and the piece from 40
  // to 44 becomes 56 to 60. The fill's own box must have been moved along with them.
  EXPECT_DOUBLE_EQ(fill->GetOutline()->GetBounds().GetMinX(), 55);
  EXPECT_DOUBLE_EQ(fill->GetShapes().GetAt(0)->GetOutline()->GetBounds().GetMaxX(), 60);
  EXPECT_DOUBLE_EQ(fill->GetBoundBox().GetMaxX(), 60);
}

// Seven routing objects go in and one comes out. Three are dropped for their net, two for their
// size and one for its hole.
TEST(PairTraceCopy, LeftBehind) {
  Copy copy;
  // Two paired DICs whose nets meet on LINK.
  std::vector<PinSpec> a = TestBoard::Numbered(40, "A"), b = TestBoard::Numbered(40, "B");
  // Index 4 on the first component and index 6 on the second get the same net, which is enough to
  // make it run between two DICs.
  a[4].net = "LINK";
  b[6].net = "LINK";
  qeInstComp* d1 = copy.ref.Comp("U1", "DRV", "QFP", a, 20, 40, "Driver IC");
  qeInstComp* d2 = copy.ref.Comp("U2", "DRV", "QFP", b, 60, 40, "Driver IC");
  qeInstComp* t1 = copy.tar.Comp("U501", "DRV", "QFP", TestBoard::Numbered(40, "TA"), 0, 0, "Driver IC");
  qeInstComp* t2 = copy.tar.Comp("U502", "DRV", "QFP", TestBoard::Numbered(40, "TB"), 0, 0, "Driver IC");
  Via(copy.ref, copy.refStack, "LINK", 30, 40);
  Seg(copy.ref, "LINK", 30, 40, 50, 40);
  Seg(copy.ref, "LINK", 31, 40, 31, 40);
  // The ends differ by 5e-5 in x and in y, so a plain test for equal points would let this segment
  // through.
  Seg(copy.ref, "A9", 31, 40, 31 + 5e-5, 40 - 5e-5);        // degenerate
  // The arc's centre is a full unit away, yet it is dropped too: the distance between its ends
  // decides.
  Seg(copy.ref, "A9", 31, 40, 31 + 5e-5, 40 - 5e-5, true);  // degenerate arc
  Fill(copy.ref, "A9", 10, true);                           // a holed piece
  Seg(copy.ref, "A9", 1, 2, 3, 4);                          // the one copied
  auto e = copy.Engine();
  // The state that CollectInterDicNets reads is set by hand: the geometry marked as a DIC, the
  // target DICs and their pairs. It has to be complete before the call.
  e->engine.m_mapRefDicGeom["QFP"] = true;
  e->engine.m_vecTarDic = {t1, t2};
  e->engine.RegisterPair(t1, d1);
  e->engine.RegisterPair(t2, d2);
  qePairPcb::qeSkipNets skip;
  e->engine.CollectInterDicNets(skip);
  ASSERT_EQ(skip.size(), 1u);
  // The net is listed once although both DICs have a pin on it, and the pin kept with it is the
  // one on the first pair's reference part.
  EXPECT_EQ(skip.begin()->second, d1->GetPins().GetAt(4));
  e->engine.CopyTraces();
  const auto routing = copy.Routing();
  ASSERT_EQ(routing.size(), 1u);
  // Start 1 mirrored to 99 identifies the survivor as the last segment added, not one of the
  // dropped ones.
  EXPECT_DOUBLE_EQ(static_cast<const qeNetSeg*>(routing[0])->start.x, 99);
}

// Every net object's links lie on the target (or are empty).
void ExpectTargetLinks(const qePcbNet& object, const Copy& copy, const char* what) {
  // Nets are compared by address, because a reference net of the same name would pass a comparison
  // by name. An empty net link is accepted; the layer must be exactly the target's layer 1.
  std::set<const void*> nets;
  for (int32_t i = 0; i < copy.tar.doc.nets.GetNets().GetCount(); ++i)
    nets.insert(copy.tar.doc.nets.GetNets().GetAt(i));
  EXPECT_TRUE(object.GetNet() == nullptr || nets.count(object.GetNet()) != 0) << what;
  EXPECT_EQ(object.GetLayerRef(), copy.tar.doc.layers.FindLayer(1)) << what;
}

TEST(PairTraceCopy, ClonesLinkOnlyToTheTarget) {
  Copy copy;
  // The target has a padstack of the first via's name; the second's comes
  // over with its pad.
  qeLibPad* ownPad = MakePad("RND20", 20);
  copy.tar.doc.library.AddPad(ownPad);
  qeLibStack* own = MakeStack("VIA20", ownPad);
  copy.tar.doc.library.AddStack(own);
  // The reference gets its own RND20 and VIA20 as separate objects. Equal names and different
  // addresses let the test tell a reused stack from a link left into the reference.
  qeLibPad* refPad20 = MakePad("RND20", 20);
  copy.ref.doc.library.AddPad(refPad20);
  qeLibStack* ref20 = MakeStack("VIA20", refPad20);
  copy.ref.doc.library.AddStack(ref20);
  Via(copy.ref, ref20, "SIG", 10, 10);
  // This net isn't registered in the reference's net list by the fixture, so the copy has only the
  // via's net name to go by.
  Via(copy.ref, copy.refStack, "NEWNET", 20, 10);
  Seg(copy.ref, "SIG", 10, 10, 20, 10);
  Seg(copy.ref, "SIG", 20, 10, 22, 12, true);
  qeNetFill* fill = Fill(copy.ref, "SIG", 40, false);
  auto* tie = new qeNetTie();
  tie->SetNetName("SIG");
  tie->SetLayer(1);
  fill->AddTie(tie);
  // The reference's own derived links, which a plain clone would carry.
  copy.ref.board.XLinkCadNet();
  copy.ref.board.Link(&copy.ref.board);
  // The cast is unchecked, so child 1 must stay a via. Adding other children ahead of the vias
  // means changing this index.
  tie->SetConnectedInstance(static_cast<qeInstVia*>(copy.ref.board.GetChildren().GetAt(1)));
  auto e = copy.Engine();
  const int32_t itemsBefore = copy.tar.doc.library.GetItems().GetCount();
  e->engine.CopyTraces();

  // VIA20 reused; VIA30 and its pad RND30 brought over.
  EXPECT_EQ(copy.tar.doc.library.GetItems().GetCount(), itemsBefore + 2);
  qeLibStack* via30 = copy.tar.doc.library.FindStack("VIA30");
  ASSERT_NE(via30, nullptr);
  ASSERT_NE(via30, copy.refStack);
  // The stack's clone is not enough: each pad instance in it must point at the target's RND30, or
  // it would still reach into the reference library.
  for (auto it = via30->GetPads().GetIterator(); it.GetNode() != nullptr; it++)
    EXPECT_EQ(it.GetNode()->value->GetLibItem(), copy.tar.doc.library.FindPad("RND30"));
  EXPECT_NE(copy.tar.doc.library.FindPad("RND30"), copy.refPad);
  // The new net exists on the target under its name.
  ASSERT_NE(copy.tar.doc.nets.FindNet("NEWNET"), nullptr);

  const auto routing = copy.Routing();
  ASSERT_EQ(routing.size(), 5u);
  const auto* v1 = static_cast<const qeInstVia*>(routing[0]);
  const auto* v2 = static_cast<const qeInstVia*>(routing[1]);
  EXPECT_EQ(v1->GetLibItem(), own);
  EXPECT_EQ(v2->GetLibItem(), via30);
  EXPECT_EQ(v1->GetDesignNet(), copy.tar.doc.nets.FindNet("SIG"));
  EXPECT_EQ(v2->GetDesignNet(), copy.tar.doc.nets.FindNet("NEWNET"));
  // Connections and traces are derived from one board's routing, so clones start without them,
  // here and for the segments below.
  EXPECT_EQ(v1->GetConnection(), nullptr);
  // Entries 2 and 3 are the straight segment and the arc, both read through the base class.
  for (size_t i = 2; i < 4; ++i) {
    const auto* seg = static_cast<const qeNetSeg*>(routing[i]);
    EXPECT_EQ(seg->GetTrace(), nullptr);
    EXPECT_EQ(seg->GetStartConnection(), nullptr);
    EXPECT_EQ(seg->GetEndConnection(), nullptr);
    EXPECT_EQ(seg->GetNet(), copy.tar.doc.nets.FindNet("SIG"));
    ExpectTargetLinks(*seg, copy, "segment");
  }
  const auto* copied = static_cast<const qeNetFill*>(routing[4]);
  ExpectTargetLinks(*copied, copy, "fill");
  // Pieces and ties carry net and layer links of their own, so relinking the fill alone would
  // leave these pointing at the reference.
  ExpectTargetLinks(*copied->GetShapes().GetAt(0), copy, "piece");
  ASSERT_EQ(copied->GetTies().GetCount(), 1);
  EXPECT_EQ(copied->GetTies().GetAt(0)->GetConnectedInstance(), nullptr);
  ExpectTargetLinks(*copied->GetTies().GetAt(0), copy, "tie");
  EXPECT_EQ(copied->GetOwner(), &copy.tar.board);
}

// Incomplete objects are still copied. Only the reasons tested in LeftBehind drop routing, not a
// missing padstack, library pad or outline.
TEST(PairTraceCopy, OddRoutingIsCopiedWithoutHarm) {
  Copy copy;
  // A via without padstack, a padstack whose pad names no library pad, a
  // fill without outline or pieces.
  auto* bare = new qeInstVia();
  bare->SetNetName("SIG");
  bare->SetPosition(qePoint(5, 5));
  copy.ref.board.AddChild(bare);
  auto* orphanStack = new qeLibStack();
  orphanStack->SetName("ORPHAN");
  auto* orphanPad = new qeInstPad();
  orphanPad->SetLayer(1);
  orphanPad->SetGeometryName("NOPAD");
  orphanStack->AddPad(orphanPad);
  copy.ref.doc.library.AddStack(orphanStack);
  Via(copy.ref, orphanStack, "SIG", 6, 6);
  auto* empty = new qeNetFill();
  empty->SetNetName("");
  copy.ref.board.AddChild(empty);
  auto e = copy.Engine();
  e->engine.CopyTraces();
  const auto routing = copy.Routing();
  ASSERT_EQ(routing.size(), 3u);
  EXPECT_EQ(static_cast<const qeInstVia*>(routing[0])->GetLibItem(), nullptr);
  // The position is mirrored from 5 to 95 even with no padstack to take a shape from.
  EXPECT_DOUBLE_EQ(static_cast<const qeInstVia*>(routing[0])->GetOrigin().x, 95);
  qeLibStack* orphan = copy.tar.doc.library.FindStack("ORPHAN");
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->GetPads().GetIterator().GetNode()->value->GetLibItem(), nullptr);
  // Derived data is rebuilt on the target before the consistency check, so these passes also have
  // to cope with the bare via and the empty fill.
  copy.tar.board.XGenerateNetTrace(nullptr);
  copy.tar.board.XLinkCadNet();
  copy.tar.board.XUpdateBoundBox();
  copy.tar.board.XUpdateQuadTree();
  EXPECT_EQ(qeCheckBoardConsistency(copy.tar.board), "");
}

}  // namespace
}  // namespace qeTest
