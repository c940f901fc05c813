// The operations of the intermediate PADS objects that the binding uses.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>
#include <utility>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "model/qeInstPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbGraphicShape.h"

using namespace qeLibrary;

namespace {

// Fields are in the order the tables write them: {5, 5} is a straight corner, {5, 0, true, -90, 5}
// an arc with centre (5, 0), sweep -90 and radius 5.
struct Corner {
  double x, y;
  bool arc = false;
  double sweep = 0, radius = 0;
};

// Builds a piece on the heap and hands it to the caller, who deletes it. Only type and corners are
// set, so a test that depends on the width must assign dWidth itself.
qePadsPiece* Piece(const char* type, std::initializer_list<Corner> corners) {
  auto* p = new qePadsPiece;
  p->strType = type;
  for (const Corner& c : corners) {
    auto* k = new qePadsCorner;
    k->dX = c.x;
    k->dY = c.y;
    k->bArc = c.arc;
    k->dSweepAngle = c.sweep;
    k->dRadius = c.radius;
    p->vecCorner.Add(k);
  }
  return p;
}

// Flattens a polygon into {x, y, r} triples that gtest can compare and print. A vertex with r = 0
// is a plain point; otherwise x, y is an arc centre and the sign of r gives the direction,
// negative for clockwise.
std::vector<std::array<double, 3>> Vertices(const qePolygon& polygon) {
  std::vector<std::array<double, 3>> out;
  // GetNext returns the current point and also advances, so the loop has no increment of its own.
  // An empty polygon gives an empty vector.
  for (auto it = polygon.GetPointIterator(); it.GetNode() != nullptr;) {
    const qePoint p = it.GetNext();
    out.push_back({p.x, p.y, p.r});
  }
  return out;
}

// The two corners of a circle are the ends of a diameter: (10, 0) and (0, 0) give centre (5, 0)
// and radius 5, written as start, centre, start. With a zero sweep the neighbouring corners decide
// the sign: going from (0, 0) round (5, 0) to (5, 5) is clockwise, to (5, -5) counter-clockwise.
// Without a preceding corner the radius stays positive.
TEST(PadsObjects, PiecePolygons) {
  using V = std::vector<std::array<double, 3>>;
  struct Case {
    const char* name;
    qePadsPiece* piece;
    // An empty list means that the corner count does not suit the type and no vertex may come out.
    V vertices;
  } cases[] = {
      {"circle, second corner left: clockwise", Piece("CIRCLE", {{10, 0}, {0, 0}}), {{10, 0, 0}, {5, 0, -5}, {10, 0, 0}}},
      {"circle, vertical diameter", Piece("COPCIR", {{0, 0}, {0, 8}}), {{0, 0, 0}, {0, 4, 4}, {0, 0, 0}}},
      {"circle of one corner", Piece("CIRCLE", {{1, 1}}), {}},
      {"circle of three corners", Piece("KPTCIR", {{1, 1}, {2, 2}, {3, 3}}), {}},
      {"seg", Piece("SEG", {{0, 0}, {5, 5}}), {{0, 0, 0}, {5, 5, 0}, {0, 0, 0}}},
      {"seg of three", Piece("SEG", {{0, 0}, {5, 5}, {6, 6}}), {}},
      {"open with a clockwise arc", Piece("OPEN", {{0, 0}, {5, 0, true, -90, 5}, {5, 5}}),
       {{0, 0, 0}, {5, 0, -5}, {5, 5, 0}}},
      {"zero sweep turning right is clockwise", Piece("OPEN", {{0, 0}, {5, 0, true, 0, 5}, {5, 5}}),
       {{0, 0, 0}, {5, 0, -5}, {5, 5, 0}}},
      {"zero sweep turning left is counter-clockwise", Piece("OPEN", {{0, 0}, {5, 0, true, 0, 5}, {5, -5}}),
       {{0, 0, 0}, {5, 0, 5}, {5, -5, 0}}},
      {"zero sweep first keeps counter-clockwise", Piece("OPEN", {{5, 0, true, 0, 5}, {5, 5}}),
       {{5, 0, 5}, {5, 5, 0}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePolygon polygon;
    // The stale point proves that ToPolygon replaces what the polygon held, even where the
    // expected result is empty.
    polygon.AddPointXY(99, 99, true);
    c.piece->ToPolygon(0, 0, &polygon);
    EXPECT_EQ(Vertices(polygon), c.vertices);
    // The checks in this loop are EXPECT, not ASSERT, so a failing case still reaches this delete.
    delete c.piece;
  }
  qePadsPiece* moved = Piece("OPEN", {{1, 2}});
  qePolygon polygon;
  // The offset is added to each coordinate: 1 + 10 = 11 and 2 + 20 = 22.
  moved->ToPolygon(10, 20, &polygon);
  EXPECT_EQ(Vertices(polygon), (V{{11, 22, 0}}));
  // A null target must be accepted; returning without a crash is the whole check.
  moved->ToPolygon(0, 0, nullptr);
  delete moved;
}

TEST(PadsObjects, PiecesToShapesAndFills) {
  qePadsPiece* closed = Piece("COPCLS", {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  closed->dWidth = 2;
  qePadsPiece* open = Piece("COPOPN", {{0, 0}, {10, 0}, {10, 10}});
  open->dWidth = 3;
  // Has the closed copper type but only two corners, so it encloses no area and must stay a stroke
  // of its own width.
  qePadsPiece* line = Piece("COPCLS", {{0, 0}, {10, 0}});
  line->dWidth = 4;
  qeNetFill fill;
  closed->AddToFill(&fill, 1);
  open->AddToFill(&fill, 1);
  line->AddToFill(&fill, 1);
  ASSERT_EQ(fill.GetShapes().GetCount(), 3);
  // Closed copper becomes a filled area and gives up its line width, here 2, while the open piece
  // keeps its 3 and stays unfilled.
  EXPECT_EQ(fill.GetShapes().GetAt(0)->filled, 1);
  EXPECT_EQ(fill.GetShapes().GetAt(0)->width, 0);
  EXPECT_EQ(fill.GetShapes().GetAt(1)->filled, 0);
  EXPECT_EQ(fill.GetShapes().GetAt(1)->width, 3);
  EXPECT_EQ(fill.GetShapes().GetAt(2)->width, 4);
  EXPECT_EQ(fill.GetShapes().GetAt(0)->GetOwner(), &fill);
  EXPECT_EQ(fill.GetLayer(), 1);
  EXPECT_EQ(fill.GetShapes().GetAt(0)->GetOutline()->GetCount(), 4);

  qePcbShape shape;
  // The same closed piece turned into a plain shape stays an unfilled outline and keeps its width,
  // unlike in AddToFill.
  closed->ToShape(&shape, 0x10002001);
  EXPECT_EQ(shape.GetLayer(), 0x10002001);
  EXPECT_EQ(shape.filled, 0);
  EXPECT_EQ(shape.width, 2);
  ASSERT_NE(shape.GetOutline(), nullptr);
  EXPECT_EQ(shape.GetOutline()->GetCount(), 4);
  closed->ToShape(nullptr, 1);
  delete closed;
  delete open;
  delete line;
}

TEST(PadsObjects, RestrictionFlagsAndStackNames) {
  // Each letter adds its own mask and the masks are ORed: R gives 0x4000f and V 0x40028, together
  // 0x4002f.
  EXPECT_EQ(qePadsPiece::RestrictionFlags("RV"), 0x4000fu | 0x40028u);
  EXPECT_EQ(qePadsPiece::RestrictionFlags(""), 0u);
  EXPECT_EQ(qePadsPiece::RestrictionFlags("PRCVTA"), 0x40070u | 0x4000fu | 0x40004u | 0x40028u | 0x40040u | 0x40002u);
  EXPECT_EQ(qePadsPiece::RestrictionFlags("rv"), 0u);
  qePadsDecal decal;
  decal.strName = "DIP8";
  // Every call uses up a number, so asking twice gives two names; the count starts at 1.
  EXPECT_EQ(std::string(decal.NextStackName()), "DIP8_1");
  EXPECT_EQ(std::string(decal.NextStackName()), "DIP8_2");
}

TEST(PadsObjects, LabelsToDrawnLabels) {
  struct Case {
    const char* visible;
    int32_t mode;
  } cases[] = {{"", 1}, {"VALUE", 1}, {"NAME", 2}, {"BOTH", 3}, {"FULL_NAME", 4}, {"FULL_BOTH", 5}, {"NONE", 0}};
  // An empty visibility counts as VALUE, and the modes are plain numbers, not bits to combine.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visible);
    qePadsLabel l;
    l.strVisible = c.visible;
    qeGfxLabel g;
    ASSERT_TRUE(l.ToGfxLabel(0, 0, &g));
    EXPECT_EQ(g.visible, c.mode);
  }
  qePadsLabel l;
  l.dX = 1;
  l.dY = 2;
  l.dHeight = 10;
  l.dWidth = 1;
  l.dRotation = 90;
  l.strMirror = "M";
  l.strHJust = "RIGHT";
  l.strVJust = "UP";
  l.strOrient = "ANGLED";
  l.strText = "Value";
  qeGfxLabel g;
  ASSERT_TRUE(l.ToGfxLabel(5, 5, &g));
  EXPECT_EQ(g.position.x, 6);
  EXPECT_EQ(g.position.y, 7);
  EXPECT_EQ(g.mirror, 1);
  // The spacing follows from the height: 10 * 0.20455 = 2.0455.
  EXPECT_DOUBLE_EQ(g.spacing, 10 * 0.20455);
  EXPECT_EQ(g.hJustify, QE_JUSTIFY_RIGHT);
  EXPECT_EQ(g.vJustify, QE_JUSTIFY_TOP);
  EXPECT_EQ(g.angleMode, 2);
  EXPECT_EQ(std::string(g.name), "Value");
  EXPECT_FALSE(l.ToGfxLabel(0, 0, nullptr));
}

TEST(PadsObjects, PadsAndPadstacks) {
  qeMgrPcbLib library;
  // The conversions below are not passed this object; they find it through
  // qePcbTransUtilPAD::Current(), so it must outlive them and live on this thread.
  qePcbTransUtilPAD util;
  util.pMgrPcbLib = &library;

  qePadsPad round;
  round.nLevel = -1;
  round.dSize = 60;
  qeInstPad* inner = round.MakeInstance(1, 4094, 0);
  ASSERT_NE(inner, nullptr);
  // Level -1 stands for the inner layers and lands on 4095, outside the 1 to 4094 range passed in.
  EXPECT_EQ(inner->GetLayer(), 4095);
  delete inner;
  qePadsPad thermal;
  // Same size as the round pad, so the shape alone is the reason that no instance is made.
  thermal.strShape = "RT";
  thermal.dSize = 60;
  EXPECT_EQ(thermal.MakeInstance(1, 4094, 0), nullptr);

  qePadsStack stack;
  stack.strName = "1";
  stack.dDrill = 30;
  stack.dSlotLength = 30;
  stack.bPlated = 1;
  // The first element spells out std::pair so that the list type can be deduced; the others may
  // then be bare braces. Level -2 ends up on layer 1, level 0 on 4094.
  for (const auto& [level, size] : {std::pair{-2, 60.0}, {-1, 0.0}, {0, 60.0}}) {
    auto* pad = new qePadsPad;
    pad->nLevel = level;
    pad->dSize = size;
    stack.vecPad.Add(pad);
  }
  qeLibStack lib;
  ASSERT_TRUE(stack.MakeLibStack(&lib, 0, "DIP8"));
  EXPECT_EQ(std::string(lib.GetName()), "DIP8_1");
  EXPECT_EQ(lib.GetKindFlags(), 0x2000000u | 0x20000u);
  EXPECT_NE(lib.GetHole(), nullptr);
  EXPECT_NE(lib.GetPad(1), nullptr);
  EXPECT_NE(lib.GetPad(4094), nullptr);
  EXPECT_EQ(lib.GetPad(4095), nullptr);  // size 0 makes no pad

  // blind holds the expected value of bit 2 itself, 0 or 2, so it compares directly with the
  // masked flags. Levels 0 to 0 and 1 to 6 of 6 both mean the full span 1 to 4094; the last level
  // of the board becomes 4094, while 3 of 6 stays 3.
  struct ViaCase {
    int32_t start, end, layers;
    uint32_t blind;
    int32_t first, last;
  } vias[] = {{0, 0, 6, 0, 1, 4094}, {1, 6, 6, 0, 1, 4094}, {2, 3, 6, 2, 2, 3}, {1, 3, 6, 2, 1, 3}};
  for (const ViaCase& c : vias) {
    SCOPED_TRACE(c.start * 10 + c.end);
    qePadsVia via;
    via.strName = "V";
    via.dDrill = 10;
    via.nStartLevel = c.start;
    via.nEndLevel = c.end;
    qeLibStack s;
    ASSERT_TRUE(via.MakeLibStack(&s, 0, c.layers));
    EXPECT_EQ(s.GetKindFlags() & 2u, c.blind);
    EXPECT_EQ(s.GetKindFlags() & 0x1000000u, 0x1000000u);
    // One buildup with exactly this span is enough; the stack may hold others.
    bool found = false;
    for (int32_t i = 0; i < s.GetBuildups().GetCount(); ++i)
      found = found || (s.GetBuildups().GetAt(i).first == c.first && s.GetBuildups().GetAt(i).last == c.last);
    EXPECT_TRUE(found);
  }
}

TEST(PadsObjects, OperationsWithoutCurrentUtilityAnswerNull) {
  qePadsPad round;
  round.dSize = 60;
  qeLibStack s;
  qePadsVia via;
  via.dDrill = 10;
  // A new thread has no current utility, whatever the test thread has. The join follows at once,
  // so the locals captured by reference outlive the thread.
  std::thread([&] {
    EXPECT_EQ(qePcbTransUtilPAD::Current(), nullptr);
    EXPECT_EQ(round.MakeInstance(1, 4094, 0), nullptr);
    EXPECT_FALSE(via.MakeLibStack(&s, 0, 2));
  }).join();
}

}  // namespace
