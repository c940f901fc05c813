#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qeRasterMask.h"
#include "polygon_test_util.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// A mask whose grid units equal world units: world (0, 0) .. (w, h).
std::unique_ptr<qeRasterMask> UnitMask(int32_t w, int32_t h) {
  auto mask = std::make_unique<qeRasterMask>(w, h, qeRect(0, 0, w, h));
  EXPECT_EQ(mask->GetScale(), 1);
  return mask;
}

// Columns of row y that hold `value`, as "a-b" runs ("" for none).
std::string Row(const qeRasterMask& m, int32_t y, uint8_t value) {
  std::string out;
  for (int32_t x = 0; x < m.GetWidth(); ++x) {
    if (m.GetCell(x, y) != value || (x > 0 && m.GetCell(x - 1, y) == value)) continue;
    int32_t end = x;
    while (end + 1 < m.GetWidth() && m.GetCell(end + 1, y) == value) ++end;
    if (!out.empty()) out += ",";
    out += std::to_string(x) + "-" + std::to_string(end);
  }
  return out;
}

int32_t CountCells(const qeRasterMask& m, uint8_t value) {
  int32_t n = 0;
  for (int32_t i = 0; i < m.GetCellCount(); ++i) n += m.GetCells()[i] == value ? 1 : 0;
  return n;
}

qeGfxShape* Sized(int32_t kind, double w, double h, double x, double y, double width = 0) {
  qeGfxShape* s = new qeGfxShape;
  s->kind = kind;
  s->size = qeSize(w, h);
  s->position = qePoint(x, y);
  s->width = width;
  s->UpdateOutline();
  return s;
}

}  // namespace

TEST(RasterMask, ResetMapsTheWorldRectangle) {
  qeRasterMask m(100, 100, qeRect(0, 0, 10, 5));
  EXPECT_EQ(m.GetScale(), 10);
  const qePoint c = m.GetTransform().GetTransformedPoint(qePoint(5, 2.5));
  EXPECT_NEAR(c.x, 50, 1e-9);
  EXPECT_NEAR(c.y, 50, 1e-9);
  EXPECT_NEAR(m.GetArea().GetWidth(), 10, 1e-9);
  EXPECT_NEAR(m.GetArea().GetHeight(), 10, 1e-9);
  EXPECT_NEAR(m.GetArea().GetMinY(), -2.5, 1e-9);
  EXPECT_EQ(m.GetLabel(), 2);
  EXPECT_EQ(CountCells(m, 0), 100 * 100);
}

TEST(RasterMask, SizesAreBounded) {
  qeTest::MsgCapture reports;
  qeRasterMask m(8, 8, qeRect(0, 0, 8, 8));
  m.SetCell(3, 3, false);
  // Refused sizes leave the mask as it was; a zero side is silently ignored.
  for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{
           {qeRasterMask::MAX_SIDE + 1, 4}, {4, -1}, {16384, 16384}, {0, 5}}) {
    EXPECT_FALSE(m.Reset(w, h, qeRect(0, 0, 1, 1)));
    EXPECT_EQ(m.GetWidth(), 8);
    EXPECT_EQ(m.GetCell(3, 3), 2);
  }
  EXPECT_EQ(reports.count(), 3u);
  EXPECT_FALSE(m.Reset(4, 4, qeRect(1, 1, 1, 1)));  // a rectangle with no extent
  EXPECT_TRUE(m.Reset(4, 4, qeRect(0, 0, 1, 1)));
  EXPECT_EQ(m.GetCellCount(), 16);

  qeRasterMask unsized;
  EXPECT_EQ(unsized.GetCells(), nullptr);
  std::unique_ptr<qeGfxShape> s(Sized(QE_SHAPE_RECT, 2, 2, 0, 0));
  unsized.AddShape(s.get(), true);  // harmless
  EXPECT_FALSE(unsized.TestShape(s.get()));
}

TEST(RasterMask, DiscOfRadiusThree) {
  auto m = UnitMask(20, 20);
  m->DrawCircle(10, 10, 3, true, false);
  const char* rows[] = {"", "9-11", "8-12", "7-13", "7-13", "7-13", "8-12", "9-11", ""};
  for (int32_t y = 6; y <= 14; ++y) EXPECT_EQ(Row(*m, y, 2), rows[y - 6]) << "row " << y;

  // The outline of a small circle, and a radius under a cell: one cell.
  auto o = UnitMask(20, 20);
  o->DrawCircle(10, 10, 0, true, true);
  EXPECT_EQ(CountCells(*o, 3), 1);
  EXPECT_EQ(o->GetCell(10, 10), 3);
  o->DrawCircle(10, 10, 4, false, false);
  EXPECT_EQ(o->GetCell(15, 10), 2);  // centred one column right
  EXPECT_EQ(o->GetCell(11, 14), 2);
  EXPECT_EQ(o->GetCell(11, 10), 0);  // hollow
}

TEST(RasterMask, BresenhamLine) {
  auto m = UnitMask(10, 10);
  m->DrawLine(0, 0, 5, 2);
  EXPECT_EQ(CountCells(*m, 2), 5);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}})
    EXPECT_EQ(m->GetCell(x, y), 2) << x << "," << y;
  EXPECT_EQ(m->GetCell(5, 2), 0);  // the end cell is not set

  // Steep, reversed and clipped lines.
  auto s = UnitMask(10, 10);
  s->DrawLine(2, 6, 1, 1);
  EXPECT_EQ(CountCells(*s, 2), 5);
  EXPECT_EQ(s->GetCell(2, 6), 2);
  auto c = UnitMask(10, 10);
  c->DrawLine(-100, 5, 100, 5);
  EXPECT_EQ(Row(*c, 5, 2), "0-9");
  c->DrawLine(3, 3, 3, 3);  // a single point sets its cell
  EXPECT_EQ(c->GetCell(3, 3), 2);
}

TEST(RasterMask, PolygonFill) {
  auto m = UnitMask(10, 10);
  qeContainerVector<qePoint> square;
  for (qePoint p : {qePoint(0, 0), qePoint(4, 0), qePoint(4, 4), qePoint(0, 4)}) square.Add(p);
  m->FillPolygon(square, 4, 0, 0, 4, 4, false);
  EXPECT_EQ(Row(*m, 0, 2), "");  // no crossing in row 0
  for (int32_t y = 1; y <= 3; ++y) EXPECT_EQ(Row(*m, y, 2), "0-3");
  EXPECT_EQ(Row(*m, 4, 2), "");

  // Even-odd: a frame drawn as one list with a bridge leaves its inside.
  auto f = UnitMask(12, 12);
  qeContainerVector<qePoint> frame;
  for (qePoint p : {qePoint(0, 0), qePoint(10, 0), qePoint(10, 10), qePoint(0, 10), qePoint(0, 0),
                    qePoint(3, 3), qePoint(3, 7), qePoint(7, 7), qePoint(7, 3), qePoint(3, 3)})
    frame.Add(p);
  f->FillPolygon(frame, 10, 0, 0, 10, 10, true);
  EXPECT_EQ(Row(*f, 5, 3), "0-2,7-9");

  // Bounds collapsed to one cell set just that cell.
  auto one = UnitMask(5, 5);
  one->FillPolygon(square, 4, 2, 3, 2, 3, false);
  EXPECT_EQ(CountCells(*one, 2), 1);
  EXPECT_EQ(one->GetCell(2, 3), 2);
}

TEST(RasterMask, CapsuleFilledAndBoundary) {
  auto m = UnitMask(30, 30);
  m->DrawCapsule(10, 15, 20, 15, 2, true);  // radius 3 cells
  EXPECT_EQ(m->GetPointCount(), 11);        // two half circles of 5 points, closed
  EXPECT_EQ(m->GetCell(15, 15), 2);
  EXPECT_EQ(m->GetCell(15, 17), 2);
  EXPECT_EQ(m->GetCell(15, 13), 2);
  EXPECT_EQ(m->GetCell(15, 19), 0);
  EXPECT_EQ(m->GetCell(22, 15), 2);  // round end
  EXPECT_EQ(m->GetCell(24, 15), 0);

  auto b = UnitMask(30, 30);
  b->DrawCapsule(10, 10, 10, 20, 2, false);  // vertical, boundary only
  EXPECT_EQ(b->GetCell(10, 15), 0);
  EXPECT_EQ(b->GetCell(13, 15), 2);
  EXPECT_EQ(b->GetCell(7, 15), 2);
}

TEST(RasterMask, TinyShapeIsOneCell) {
  qeRasterMask m(100, 100, qeRect(0, 0, 10, 10));  // 10 cells per unit
  std::unique_ptr<qeGfxShape> dot(Sized(QE_SHAPE_RECT, 0.125, 0.125, 2.0625, 3.0625));
  m.AddShape(dot.get(), true);
  EXPECT_EQ(CountCells(m, 2), 1);
  EXPECT_EQ(m.GetCell(20, 30), 2);
}

TEST(RasterMask, PaintedRegionWithVoid) {
  qeRasterMask m(100, 100, qeRect(0, 0, 100, 100));
  std::unique_ptr<qeGfxShape> fill(Sized(QE_SHAPE_RECT, 60, 60, 50, 50));
  qePolygon* hole = new qePolygon(polytest::Box(40, 40, 60, 60));
  hole->UpdateBounds();
  fill->AddVoid(hole);
  const uint8_t label = m.BeginRegion();
  m.AddShape(fill.get(), true);
  EXPECT_EQ(m.GetCell(30, 30), label);
  EXPECT_EQ(m.GetCell(50, 50), label + 1);
  EXPECT_EQ(m.GetCell(5, 5), 0);

  // Another shape of the same region does not paint over the hole.
  std::unique_ptr<qeGfxShape> over(Sized(QE_SHAPE_RECT, 80, 80, 50, 50));
  m.AddShape(over.get(), true);
  EXPECT_EQ(m.GetCell(50, 50), label + 1);
  EXPECT_EQ(m.GetCell(15, 15), label);

  // Candidates: inside the region, in the hole, outside.
  std::unique_ptr<qeGfxShape> inside(Sized(QE_SHAPE_RECT, 6, 6, 25, 25));
  std::unique_ptr<qeGfxShape> inHole(Sized(QE_SHAPE_RECT, 6, 6, 50, 50));
  std::unique_ptr<qeGfxShape> outside(Sized(QE_SHAPE_RECT, 6, 6, 95, 95));
  EXPECT_TRUE(m.TestShape(inside.get()));
  EXPECT_FALSE(m.TestShape(inHole.get()));
  EXPECT_FALSE(m.TestShape(outside.get()));
  // Testing paints nothing.
  EXPECT_EQ(m.GetCell(95, 95), 0);
}

TEST(RasterMask, ShapeMostlyInsideFailsPastTenCellsOut) {
  qeRasterMask m(100, 100, qeRect(0, 0, 100, 100));
  std::unique_ptr<qeGfxShape> fill(Sized(QE_SHAPE_RECT, 40, 100, 20, 50));  // columns 0..40
  m.AddShape(fill.get(), true);
  // A long thin pad whose trace starts at its right end, 26 columns past
  // the region's edge: more than 10 cells out before the inside ones count.
  std::unique_ptr<qeGfxShape> pad(Sized(QE_SHAPE_RECT, 60, 4, 38, 50));
  EXPECT_FALSE(m.TestShape(pad.get()));
  std::unique_ptr<qeGfxShape> padIn(Sized(QE_SHAPE_RECT, 30, 4, 20, 50));
  EXPECT_TRUE(m.TestShape(padIn.get()));

  // A single-vertex outline traces nothing and is answered yes.
  qeGfxShape dot;
  qePolygon* p = new qePolygon;
  p->AddPoint(qePoint(95, 95), true);
  dot.SetOutline(p);
  EXPECT_TRUE(m.TestShape(&dot));
}

TEST(RasterMask, CirclesAndRings) {
  qeRasterMask m(100, 100, qeRect(0, 0, 100, 100));
  // A stroked, unfilled circle paints its ring and leaves the inside a hole.
  std::unique_ptr<qeGfxShape> circle(Sized(QE_SHAPE_CIRCLE, 40, 40, 50, 50, 6));
  m.AddShape(circle.get(), false);
  EXPECT_EQ(m.GetCell(50, 50), 3);
  EXPECT_EQ(m.GetCell(50, 70), 2);  // on the circle
  EXPECT_EQ(m.GetCell(50, 80), 0);

  // A ring shape (kind 2560): its inner circle is a void.
  qeRasterMask r(100, 100, qeRect(0, 0, 100, 100));
  std::unique_ptr<qeGfxShape> ring(Sized(QE_SHAPE_RING, 60, 20, 50, 50));
  r.AddShape(ring.get(), true);
  EXPECT_EQ(r.GetCell(50, 50), 3);
  EXPECT_EQ(r.GetCell(50, 70), 2);
  EXPECT_EQ(r.GetCell(50, 90), 0);

  // A filled disc is one disc of radius r + width / 2.
  qeRasterMask d(100, 100, qeRect(0, 0, 100, 100));
  std::unique_ptr<qeGfxShape> disc(Sized(QE_SHAPE_CIRCLE, 20, 20, 50, 50, 4));
  d.AddShape(disc.get(), true);
  EXPECT_EQ(d.GetCell(50, 50), 2);
  EXPECT_EQ(d.GetCell(50, 61), 2);
  EXPECT_EQ(d.GetCell(50, 63), 0);
}

TEST(RasterMask, StrokedOutlinesAndArcs) {
  qeRasterMask m(100, 100, qeRect(0, 0, 100, 100));
  // An open chain of a line and a quarter arc, 4 units wide, not filled.
  qeGfxShape s;
  qePolygon* p = new qePolygon;
  polytest::Fill(*p, {{10, 50}, {50, 50}, qePoint(50, 70, 0, 20), {70, 70}});
  p->UpdateBounds();
  s.SetOutline(p);
  s.width = 4;
  m.AddShape(&s, false);
  EXPECT_EQ(m.GetCell(30, 50), 2);
  EXPECT_EQ(m.GetCell(30, 52), 2);
  EXPECT_EQ(m.GetCell(30, 56), 0);
  EXPECT_EQ(m.GetCell(64, 56), 2);  // on the arc (radius 20 about (50, 70))
  EXPECT_EQ(m.GetCell(58, 62), 0);  // inside the arc's circle
  EXPECT_TRUE(m.TestShape(&s));
}

TEST(RasterMask, LabelsNeverReachTheUnpaintedValue) {
  qeRasterMask m(4, 4, qeRect(0, 0, 4, 4));
  std::unique_ptr<qeGfxShape> cell(Sized(QE_SHAPE_RECT, 0.5, 0.5, 0.5, 0.5));
  std::vector<int> seen;
  for (int region = 0; region < 300; ++region) {
    const uint8_t label = m.BeginRegion();
    seen.push_back(label);
    ASSERT_GE(label, 2);
    ASSERT_LE(label, 254);
    ASSERT_EQ(label % 2, 0);
    m.AddShape(cell.get(), true);
    ASSERT_EQ(m.GetCell(0, 0), label);
    ASSERT_TRUE(m.TestShape(cell.get()));
  }
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[125], 254);
  EXPECT_EQ(seen[126], 2);  // the 127th region starts over on a cleared grid
  EXPECT_EQ(CountCells(m, 0), 15);

  EXPECT_FALSE(m.SetLabel(0));
  EXPECT_FALSE(m.SetLabel(255));
  EXPECT_FALSE(m.SetLabel(7));
  EXPECT_TRUE(m.SetLabel(200));
  EXPECT_EQ(m.GetLabel(), 200);
}

TEST(RasterMask, ExtremeShapesStayInTheGrid) {
  qeRasterMask m(50, 50, qeRect(0, 0, 50, 50));
  // A disc far larger than the grid covers it; a stroke through it from
  // far away, and a huge arc, paint without leaving it.
  std::unique_ptr<qeGfxShape> disc(Sized(QE_SHAPE_CIRCLE, 1e12, 1e12, 25, 25));
  m.AddShape(disc.get(), true);
  EXPECT_EQ(CountCells(m, 2), 50 * 50);

  qeRasterMask s(50, 50, qeRect(0, 0, 50, 50));
  qeGfxShape stroke;
  qePolygon* p = new qePolygon;
  polytest::Fill(*p, {{-1e15, 25}, {1e15, 25.5}, qePoint(1e15, -1e15, 0, 1e15), {2e15, -1e15}});
  p->UpdateBounds();
  stroke.SetOutline(p);
  stroke.width = 1;
  s.AddShape(&stroke, false);
  EXPECT_EQ(s.GetCell(10, 25), 2);
  EXPECT_EQ(s.GetCell(10, 40), 0);

  std::unique_ptr<qeGfxShape> wide(Sized(QE_SHAPE_LINE, 40, 0, 25, 25, 1e9));
  s.AddShape(wide.get(), false);
  EXPECT_EQ(CountCells(s, 2), 50 * 50);
}
