// Pad, hole and thermal primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenShapes.h"
#include "formats/zuken/qeZukenTokenizer.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Checks how single pad, hole and thermal primitives become outlines, pen widths, sizes and voids.
// Shape wraps the text of one primitive as (pcf (geometry ...)), tokenizes it and reads the first
// child of geometry; ok, error and shape then hold the result. In an outline, an entry with r
// other than 0 is an arc centre standing between the two ends of its arc, so the expected counts
// depend on the number of arcs.
struct Shape {
  qeZukenTree tree;
  qeGfxShape shape;
  std::string error;
  bool ok = false;
  explicit Shape(const std::string& primitive, const stZukenPlacement* placement = nullptr) {
    qeZukenTokenizer t;
    EXPECT_TRUE(t.Tokenize("(pcf (geometry " + primitive + "))\n", QE_ZUKEN_PCF, tree, {}, nullptr));
    ok = qeZukenReadShape(tree.GetRoot()->Find("geometry")->GetFirstChild(), shape, placement, &error);
  }
  // Dereferences the outline, so it suits only a shape that has one: an accepted meshplane still
  // has a null outline.
  const qePolygon& outline() const { return *shape.GetOutline(); }
  const qePoint& at(int i) const { return outline().GetAt(i); }
};

void ExpectPoint(const qePoint& p, double x, double y, double r, const std::string& what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
  EXPECT_NEAR(p.r, r, 1e-9) << what;
}

// The direction of a void's first edge, in whole degrees.
int VoidAngle(const qeGfxShape& shape, int index) {
  const qePolygon* v = shape.GetVoids().GetAt(index);
  const qePoint& a = v->GetAt(0);
  const qePoint& b = v->GetAt(1);
  // Rounding comes before folding, so 44.9999 counts as 45. atan2 gives -180 to 180, and the next
  // line turns -135 into 225.
  int angle = static_cast<int>(std::lround(std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.141592653589793));
  return (angle + 360) % 360;
}

}  // namespace

TEST(ZukenShapes, Circle) {
  Shape s("(circle 0.5 (pt 1 2))");
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.outline().GetCount(), 3);
  ExpectPoint(s.at(0), 0.5, 2, 0, "start");
  ExpectPoint(s.at(1), 1, 2, 0.5, "centre");
  ExpectPoint(s.at(2), 0.5, 2, 0, "end");
  EXPECT_DOUBLE_EQ(s.shape.size.width, 1);
  EXPECT_EQ(s.shape.kind, QE_SHAPE_CIRCLE);
  EXPECT_EQ(s.shape.filled, 1);
  stZukenPlacement placement{false, qePoint(10, 0), 90};
  // The placement is taken back out of the coordinates: (10, 5) less the origin (10, 0) is (0, 5),
  // and turning that by -90 degrees gives (5, 0).
  Shape placed("(circle 0.5 (pt 10 5))", &placement);
  ExpectPoint(placed.at(1), 5, 0, 0.5, "placed centre");
}

TEST(ZukenShapes, OblongAngles) {
  struct Case {
    const char* name;
    const char* pts;
    double angle;
    bool error;
  };
  // Level and slanted oblongs run from the left end to the right end whatever the point order, so
  // both orders of (0 0) and (4 4) give 45. Upright ones run from the second point to the first. A
  // level oblong given left to right sets the error text but is still read, so ok and error are
  // checked apart.
  const Case cases[] = {
      {"right to left", "(pt 4 0) (pt 0 0)", 0, false},
      {"left to right reports", "(pt 0 0) (pt 4 0)", 0, true},
      {"upwards", "(pt 0 0) (pt 0 4)", 270, false},
      {"downwards", "(pt 0 4) (pt 0 0)", 90, false},
      {"slanted, right end first", "(pt 4 4) (pt 0 0)", 45, false},
      {"slanted, left to right", "(pt 0 0) (pt 4 4)", 45, false},
      {"slanted down, left to right", "(pt 0 4) (pt 4 0)", 315, false},
  };
  for (const Case& c : cases) {
    Shape s(std::string("(oblong ") + c.pts + " (width 2))");
    ASSERT_TRUE(s.ok) << c.name;
    EXPECT_EQ(s.error.empty(), !c.error) << c.name;
    ASSERT_EQ(s.outline().GetCount(), 7) << c.name;
    // A (first point) lies on the left straight edge; B - A runs along the angle.
    const qePoint& a = s.at(0);
    const qePoint& b = s.at(1);
    const double run = std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.141592653589793;
    EXPECT_NEAR(std::fmod(run + 360, 360), c.angle, 1e-6) << c.name;
    EXPECT_EQ(s.shape.kind, QE_SHAPE_OBLONG) << c.name;
  }
  Shape straight("(oblong (pt 4 0) (pt 0 0) (width 2))");
  ExpectPoint(straight.at(0), 0, 1, 0, "A");
  ExpectPoint(straight.at(1), 4, 1, 0, "B");
  ExpectPoint(straight.at(2), 4, 0, -1, "right arc centre");
  // The 4 between the end points plus a radius of 1 at each end.
  EXPECT_DOUBLE_EQ(straight.shape.size.width, 6);
  EXPECT_DOUBLE_EQ(straight.shape.size.height, 2);
  EXPECT_EQ(Shape("(oblong (pt 0 0) (pt 1 0) (pt 2 0) (width 1))").ok, false);
  EXPECT_EQ(Shape("(oblong (pt 0 0 0) (pt 1 0) (width 1))").ok, false);
}

TEST(ZukenShapes, RectanglesAndHoles) {
  Shape plain("(rectangle (pt 0 0) (width 4) (height 2))");
  ASSERT_EQ(plain.outline().GetCount(), 5);
  ExpectPoint(plain.at(0), -2, 1, 0, "top left");
  ExpectPoint(plain.at(2), 2, -1, 0, "bottom right");
  EXPECT_DOUBLE_EQ(plain.shape.width, 0);
  EXPECT_EQ(plain.shape.filled, 0);
  Shape pen("(rectangle (pt 0 0) (width 4) (height 2) (outlineWidth 0.2) (fillWidth 0.1))");
  // Four corners of arc start, centre and arc end plus the closing point make 13. Half the outline
  // width moves the path from x = -2 to -1.9 and from y = 1 to 0.9; the corner radius of 0.1 then
  // starts the arc at y = 0.8.
  ASSERT_EQ(pen.outline().GetCount(), 13);
  ExpectPoint(pen.at(0), -1.9, 0.8, 0, "path 0.1 inside");
  ExpectPoint(pen.at(1), -1.8, 0.8, -0.1, "corner arc");
  EXPECT_DOUBLE_EQ(pen.shape.width, 0.2);
  EXPECT_EQ(pen.shape.filled, 1);
  Shape turned("(rectangle (pt 0 0) (width 4) (height 2) (rAngle 90))");
  // A positive angle turns counterclockwise: (-2, 1) becomes (-1, -2).
  ExpectPoint(turned.at(0), -1, -2, 0, "turned top left");

  Shape zero("(squareHole (pt 0 0) (width 4) (height 2) (r 0))");
  EXPECT_EQ(zero.outline().GetCount(), 13);  // rounded form with zero radii
  Shape flat("(squareHole (pt 0 0) (width 4) (height 0) (r 0))");
  EXPECT_EQ(flat.outline().GetCount(), 5);  // plain rectangle
  // The radius exceeds half the height, so the short sides keep no straight piece. The arcs keep
  // radius 1.5 and are not cut down to 1.
  Shape ends("(squareHole (pt 0 0) (width 4) (height 2) (r 1.5))");
  ASSERT_EQ(ends.outline().GetCount(), 7);  // both short sides arcs
  EXPECT_NEAR(ends.at(2).r, -1.5, 1e-12);
  Shape rounded("(squareHole (pt 0 0) (width 4) (height 2) (r 0.5) (holeAngle 90))");
  ASSERT_EQ(rounded.outline().GetCount(), 13);
  // Before the turn this is (-1.5, 1), the end of the top left corner on the top edge.
  ExpectPoint(rounded.at(0), -1, -1.5, 0, "turned first point");
  ExpectPoint(rounded.at(12), -1, -1.5, 0, "closing point repeats it");
}

TEST(ZukenShapes, DonutOvalLineSurfaceAndOthers) {
  Shape donut("(donut (pt 1 1) (out 2) (in 1))");
  ASSERT_TRUE(donut.ok);
  ExpectPoint(donut.at(1), 1, 1, 2, "outer centre");
  ASSERT_EQ(donut.shape.GetVoids().GetCount(), 1);
  EXPECT_NEAR(donut.shape.GetVoids().GetAt(0)->GetAt(1).r, 1, 1e-12);
  Shape oval("(oval (pt 0 0) (width 1) (height 3) (ovalAngle 0))");
  ASSERT_TRUE(oval.ok);
  EXPECT_DOUBLE_EQ(oval.shape.size.width, 3);
  EXPECT_FALSE(Shape("(oval (width 1) (height 3))").ok);
  Shape line("(line (vertex (pt 0 0 (width 0.2)) (pt 3 4)))");
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.shape.filled, 0);
  // The pen width comes from the list inside the first point. The size below is the bare y extent,
  // without the pen.
  EXPECT_DOUBLE_EQ(line.shape.width, 0.2);
  EXPECT_DOUBLE_EQ(line.shape.size.height, 4);
  Shape surface("(surface (fillWidth 0.1) (vertex (pt 0 0) (pt 2 0) (pt 2 2)))");
  ASSERT_TRUE(surface.ok);
  EXPECT_EQ(surface.shape.filled, 1);
  EXPECT_EQ(surface.outline().GetCount(), 4);
  EXPECT_FALSE(Shape("(surface (vertex))").ok);
  Shape mesh("(meshplane (whatever 1))");
  EXPECT_TRUE(mesh.ok);
  EXPECT_EQ(mesh.shape.GetOutline(), nullptr);
  EXPECT_FALSE(Shape("(circle)").ok);
}

TEST(ZukenShapes, ThermalBridges) {
  Shape four("(roundThermal (pt 0 0) (out 2) (in 1) (bridgeWidth 0.5) (bridgeAngle 45) (nBridge 4))");
  ASSERT_TRUE(four.ok);
  ASSERT_EQ(four.shape.GetVoids().GetCount(), 5);  // the inner ring and four bridges
  // Bridges start at bridgeAngle and stand 360 / 4 = 90 apart. Void 0 is the ring, hence i + 1
  // below.
  const int expected[] = {45, 135, 225, 315};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(VoidAngle(four.shape, i + 1), expected[i]);
  Shape seven("(squareThermal (pt 0 0) (out 2) (in 1) (bridgeWidth 0.5) (nBridge 7))");
  ASSERT_EQ(seven.shape.GetVoids().GetCount(), 8);
  EXPECT_EQ(VoidAngle(seven.shape, 2), 51);  // 360 / 7 in integers
  // The truncated step is multiplied, so the seventh bridge stands at 6 * 51 = 306, not near the
  // exact 308.6.
  EXPECT_EQ(VoidAngle(seven.shape, 7), 306);
  EXPECT_EQ(seven.outline().GetCount(), 5);
  // Must exist before the next Shape, because the message is issued while that constructor reads
  // the primitive.
  qeTest::MsgCapture capture;
  Shape hostile("(roundThermal (pt 0 0) (out 2) (in 1) (bridgeWidth 0.5) (nBridge 99999999))");
  EXPECT_TRUE(hostile.ok);
  EXPECT_EQ(hostile.shape.GetVoids().GetCount(), 1);  // built without bridges
  EXPECT_TRUE(capture.Contains("99999999 bridges"));
  // 1e300 fits no integer type, and converting such a double is undefined in C++. The check covers
  // the ring and two bridges, not their direction.
  Shape huge("(roundThermal (pt 0 0) (out 2) (in 1) (bridgeAngle 1e300) (nBridge 2))");
  EXPECT_EQ(huge.shape.GetVoids().GetCount(), 3);
}
