// Symbol shapes turned into library pads and holes, rotated, and their arcs
// reversed.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "formats/manufacturing/qePcbParserODB.h"
#include "model/qeLibPad.h"
#include "model/qePcbGraphicShape.h"

using namespace qeLibrary;

namespace {

qePcbShape* Sized(int32_t kind, double w, double h, double x = 0, double y = 0) {
  auto* s = new qePcbShape;
  s->kind = kind;
  s->size = qeSize(w, h);
  s->UpdateOutline();
  s->position = qePoint(x, y);
  return s;
}

qePolygon* Square(double half) {
  auto* p = new qePolygon;
  p->AddPointXY(-half, -half, true);
  p->AddPointXY(half, -half, true);
  p->AddPointXY(half, half, true);
  p->AddPointXY(-half, half, true);
  return p;
}

qeRect Box(const qePolygon* p) { return p->GetBounds(); }

struct Convert : ::testing::Test {
  qePcbParserODB reader{qeFile("/nowhere/job")};
  qeLibPad pad;
};

TEST_F(Convert, RectangleIntoAnEmptyPad) {
  reader.SymbolToLibPad(&pad, Sized(512, 0.02, 0.03, 1, 2));
  ASSERT_EQ(pad.GetShapes().GetCount(), 1);
  const qeGfxShape* g = pad.GetShapes().GetAt(0);
  EXPECT_EQ(g->kind, 512);
  EXPECT_DOUBLE_EQ(g->size.width, 0.02);
  EXPECT_DOUBLE_EQ(g->size.height, 0.03);
  EXPECT_DOUBLE_EQ(g->position.x, 1);
  EXPECT_DOUBLE_EQ(g->position.y, 2);
  ASSERT_NE(g->GetOutline(), nullptr);
  EXPECT_NEAR(Box(g->GetOutline()).GetCenter().x, 1, 1e-12);
  EXPECT_NEAR(Box(g->GetOutline()).GetCenter().y, 2, 1e-12);
  EXPECT_NEAR(pad.GetBoundBox().GetWidth(), 0.02, 1e-12);
  reader.SymbolToLibPad(&pad, nullptr);  // nothing happens
  EXPECT_EQ(pad.GetShapes().GetCount(), 1);
}

TEST_F(Convert, ChildrenComeFirstAtTheSymbolsPlace) {
  qePcbShape* symbol = Sized(256, 0.01, 0.01, 10, 0);
  symbol->AddChild(Sized(512, 0.2, 0.1, 0.5, 0));
  auto* free = new qePcbShape;
  free->SetOutline(Square(0.1));
  free->position = qePoint(-0.5, 0);
  symbol->AddChild(free);
  reader.SymbolToLibPad(&pad, symbol);
  ASSERT_EQ(pad.GetShapes().GetCount(), 3);
  const qeGfxShape* a = pad.GetShapes().GetAt(0);
  const qeGfxShape* b = pad.GetShapes().GetAt(1);
  const qeGfxShape* own = pad.GetShapes().GetAt(2);
  EXPECT_EQ(a->kind, 512);
  EXPECT_DOUBLE_EQ(a->position.x, 10.5);
  EXPECT_NEAR(Box(a->GetOutline()).GetCenter().x, 10.5, 1e-12);
  EXPECT_EQ(b->kind, 0);
  EXPECT_NEAR(Box(b->GetOutline()).GetCenter().x, 9.5, 1e-12);
  EXPECT_EQ(own->kind, 256);
  EXPECT_DOUBLE_EQ(own->position.x, 10);
}

TEST_F(Convert, DonutKeepsItsHoleAndThermalItsStrokes) {
  reader.SymbolToLibPad(&pad, reader.MakeSymbolShape("donut_r40x20", "", 1000));
  ASSERT_EQ(pad.GetShapes().GetCount(), 1);
  const qeGfxShape* donut = pad.GetShapes().GetAt(0);
  EXPECT_DOUBLE_EQ(Box(donut->GetOutline()).GetWidth(), 40);
  ASSERT_EQ(donut->GetVoids().GetCount(), 1);
  EXPECT_DOUBLE_EQ(Box(donut->GetVoids().GetAt(0)).GetWidth(), 20);

  qeLibPad thermalPad;
  qePcbShape* thermal = reader.MakeSymbolShape("ths60x40x45x4x10", "", 1000);
  thermal->position = qePoint(100, 0);
  reader.SymbolToLibPad(&thermalPad, thermal);
  ASSERT_EQ(thermalPad.GetShapes().GetCount(), 5);
  for (int32_t i = 0; i < 4; ++i) {
    const qeGfxShape* arc = thermalPad.GetShapes().GetAt(i);
    ASSERT_NE(arc->GetOutline(), nullptr);
    EXPECT_EQ(arc->GetOutline()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(arc->GetOutline()->GetAt(1).x, 100);  // arc centre moved
    EXPECT_DOUBLE_EQ(arc->GetOutline()->GetAt(1).r, -25);
    EXPECT_DOUBLE_EQ(arc->width, 10);
    EXPECT_EQ(arc->filled, 0);
  }
  EXPECT_EQ(thermalPad.GetShapes().GetAt(4)->GetOutline(), nullptr);
  EXPECT_NEAR(thermalPad.GetBoundBox().GetWidth(), 60, 1e-9);
}

TEST_F(Convert, HoleTakesKindOrOutline) {
  qeLibHole round;
  reader.SymbolToLibHole(&round, Sized(256, 0.03, 0.03, 1, 1));
  EXPECT_EQ(round.kind, 256);
  EXPECT_DOUBLE_EQ(round.size.width, 0.03);
  EXPECT_DOUBLE_EQ(round.position.x, 1);
  ASSERT_NE(round.GetOutline(), nullptr);

  qeLibHole free;
  auto* symbol = new qePcbShape;
  symbol->SetOutline(Square(1));
  symbol->position = qePoint(5, 0);
  symbol->AddChild(Sized(256, 9, 9));  // children are not drilled
  reader.SymbolToLibHole(&free, symbol);
  EXPECT_EQ(free.kind, 0);
  EXPECT_NEAR(Box(free.GetOutline()).GetCenter().x, 5, 1e-12);
  EXPECT_NEAR(Box(free.GetOutline()).GetWidth(), 2, 1e-12);
}

TEST(OdbSymbolRotate, Angles) {
  struct Case {
    int32_t kind;
    double angle;
    int32_t kindAfter;
    double w, h;
    bool outlineTurned;
  };
  const std::vector<Case> cases = {
      {512, 90, 512, 30, 20, false},    {512, 270, 512, 30, 20, false}, {512, 180, 512, 20, 30, false},
      {512, 45, 0, 20, 30, true},       {512, -90, 0, 20, 30, true},    {512, 0, 512, 20, 30, false},
      {256, 45, 256, 20, 30, false},    {256, 90, 256, 20, 30, false},  {1024, 30, 0, 20, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " angle " << c.angle);
    std::unique_ptr<qePcbShape> shape(Sized(c.kind, 20, 30));
    const qeRect before = Box(shape->GetOutline());
    qePcbParserODB::RotateSymbolShape(shape.get(), c.angle);
    EXPECT_EQ(shape->kind, c.kindAfter);
    EXPECT_DOUBLE_EQ(shape->size.width, c.w);
    EXPECT_DOUBLE_EQ(shape->size.height, c.h);
    const qeRect after = Box(shape->GetOutline());
    EXPECT_EQ(std::abs(after.GetWidth() - before.GetWidth()) > 1e-9, c.outlineTurned);
  }
  // A free outline turns at 180 too; children turn with their parent,
  // their offsets from the symbol's origin with them; voids turn with the
  // outline.
  std::unique_ptr<qePcbShape> tri(new qePcbShape);
  auto* p = new qePolygon;
  p->AddPointXY(1, 0, true);
  p->AddPointXY(2, 0, true);
  p->AddPointXY(2, 1, true);
  tri->SetOutline(p);
  auto* hole = new qePolygon;
  hole->AddPointXY(1.5, 0.1, true);
  tri->AddVoid(hole);
  qePcbShape* child = Sized(512, 2, 4, 3, 0);
  tri->AddChild(child);
  qePcbParserODB::RotateSymbolShape(tri.get(), 180);
  EXPECT_NEAR(tri->GetOutline()->GetAt(0).x, -1, 1e-12);
  EXPECT_NEAR(tri->GetVoids().GetAt(0)->GetAt(0).x, -1.5, 1e-12);
  EXPECT_DOUBLE_EQ(child->size.width, 2);  // a sized child at 180 stays
  EXPECT_NEAR(child->position.x, -3, 1e-12);
  qePcbParserODB::RotateSymbolShape(tri.get(), 90);
  EXPECT_DOUBLE_EQ(child->size.width, 4);
  EXPECT_NEAR(child->position.x, 0, 1e-12);
  EXPECT_NEAR(child->position.y, -3, 1e-12);
  qePcbParserODB::RotateSymbolShape(nullptr, 90);
}

TEST(OdbSymbolRotate, ReverseArcs) {
  qePolygon circle;
  circle.AddPointXY(2, 0, true);
  circle.AddPoint(qePoint(0, 0, 0, -2), true);
  circle.AddPointXY(2, 0, true);
  qePcbParserODB::ReverseArcDirections(&circle);
  EXPECT_DOUBLE_EQ(circle.GetAt(1).r, 2);
  EXPECT_DOUBLE_EQ(circle.GetAt(0).r, 0);
  qePcbParserODB::ReverseArcDirections(&circle);
  EXPECT_DOUBLE_EQ(circle.GetAt(1).r, -2);
  qePcbParserODB::ReverseArcDirections(nullptr);
}

}  // namespace
