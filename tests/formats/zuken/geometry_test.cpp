// Vertex lists, arcs, tangent arcs, the placement transform and the plane
// angles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenNumber.h"
#include "formats/zuken/qeZukenTokenizer.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"

using namespace qeLibrary;

namespace {

// The first node named `name` of a pcf text.
struct Doc {
  // Held by value so that the nodes stay alive as long as the Doc. The tests keep raw node
  // pointers into this tree, so the Doc has to outlive them.
  qeZukenTree tree;
  // The body supplies just the children of the pcf root, so one Doc can hold a line and a surface
  // side by side. A constructor cannot use ASSERT_TRUE, which returns from the function, so a
  // tokenizer failure is recorded and the test runs on.
  explicit Doc(const std::string& body) {
    qeZukenTokenizer t;
    EXPECT_TRUE(t.Tokenize("(pcf " + body + ")\n", QE_ZUKEN_PCF, tree, {}, nullptr));
  }
  qeZukenNode* operator[](const char* name) const { return tree.GetRoot()->Find(name); }
};

// The radius is compared too, and r defaults to 0, so a plain point must not carry one. Arc
// centres hold a signed radius: positive for counter-clockwise, negative for clockwise.
void ExpectPoint(const qePoint& p, double x, double y, const char* what, double r = 0) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
  EXPECT_NEAR(p.r, r, 1e-9) << what;
}

}  // namespace

TEST(ZukenNumbers, ConversionsAreSafe) {
  struct Case {
    const char* text;
    double real;
    int32_t integer;
  };
  // The integer is read from the text, not from the double: "1e3" is 1000 as a real but 1 as an
  // integer, since reading stops at the e. Fractions are cut toward zero (-2.25 gives -2) and
  // values outside 32 bits stick to the nearest limit. Text without a leading number, the words
  // nan and inf, and a real that overflows give 0.
  const Case cases[] = {
      {"1.5", 1.5, 1},           {"  -2.25mm", -2.25, -2}, {"+3", 3, 3},        {"abc", 0, 0},
      {"", 0, 0},                {"nan", 0, 0},            {"inf", 0, 0},       {"1e999", 0, 1},
      {"99999999999", 99999999999.0, 2147483647},           {"-99999999999", -99999999999.0, -2147483647 - 1},
      {"--1", 0, 0},             {"1e3", 1000, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qeZukenToDouble(c.text), c.real) << c.text;
    EXPECT_EQ(qeZukenToInt(c.text), c.integer) << c.text;
  }
  EXPECT_EQ(qeZukenAngleToInt(45.9), 45);
  EXPECT_EQ(qeZukenAngleToInt(-45.9), -45);
  // 1e300 does not fit an integer, so the whole turns have to go before the conversion; the result
  // must match that of the angle already reduced by fmod.
  EXPECT_EQ(qeZukenAngleToInt(1e300), qeZukenAngleToInt(std::fmod(1e300, 360.0)));
  EXPECT_EQ(qeZukenAngleToInt(std::nan("")), 0);
}

TEST(ZukenGeometry, PlaneAngles) {
  // The corner is the middle argument; the outer two give the directions of its arms.
  EXPECT_NEAR(qeZukenCornerAngle(qePoint(1, 0), qePoint(0, 0), qePoint(0, 1)), 90, 1e-9);
  EXPECT_EQ(qeZukenCornerAngle(qePoint(1, 0), qePoint(0, 0), qePoint(1, 0)), 0);
  // A straight corner whose cosine rounds below -1 is 180, not NaN.
  const double straight = qeZukenCornerAngle(qePoint(0.1, 0.1), qePoint(0.2, 0.2), qePoint(0.3, 0.3));
  EXPECT_FALSE(std::isnan(straight));
  // The arc cosine is very steep near -1: a rounding error of 1e-16 in the cosine moves the angle
  // by about 1e-6 degrees, hence the wider tolerance.
  EXPECT_NEAR(straight, 180, 1e-6);
  EXPECT_NEAR(qeZukenAngleAtVertex(qePoint(1, 0), qePoint(0, 0), qePoint(-1, 1)), 135, 1e-9);
  // The directed angle runs counter-clockwise from the first arm to the second, so a quarter turn
  // clockwise reads 270 where the plain corner angle would be 90.
  EXPECT_NEAR(qeZukenDirectedAngle(qePoint(1, 0), qePoint(0, 0), qePoint(0, -1)), 270, 1e-9);
  EXPECT_NEAR(qeZukenDirection(qePoint(0, 0), qePoint(0, -2)), 270, 1e-9);
  EXPECT_NEAR(qeZukenDirection(qePoint(0, 0), qePoint(-1, 1)), 135, 1e-9);
  ExpectPoint(qeZukenPointTowards(qePoint(1, 1), qePoint(1, 1), 2), 3, 1, "towards itself goes along +x");
  ExpectPoint(qeZukenPointAtAngle(qePoint(0, 0), 2, 90), 0, 2, "at angle");
  EXPECT_NEAR(qeZukenDistance(qePoint(0, 0), qePoint(3, 4)), 5, 1e-12);
}

TEST(ZukenGeometry, PlacementTransform) {
  qePoint p(10, 5);
  // The point is changed in place: the origin is subtracted first, (10, 5) - (10, 0) = (0, 5),
  // then the rotation is undone by turning -90 degrees, which gives (5, 0). Turning before
  // subtracting would give another point.
  qeZukenToLocal(90, qePoint(10, 0), p);
  ExpectPoint(p, 5, 0, "quarter turn");
  qePoint huge(1, 0);
  qeZukenToLocal(1e12 + 90, qePoint(0, 0), huge);  // whole turns dropped, no NaN
  EXPECT_FALSE(std::isnan(huge.x));
  // The leading true switches the placement off, so its origin and angle must have no effect.
  // PlacementAppliesToEveryPoint passes false there to have it applied.
  stZukenPlacement inactive{true, qePoint(10, 0), 90};
  qePoint kept(3, 4);
  qeZukenPlace(&inactive, kept);
  ExpectPoint(kept, 3, 4, "inactive placement");
}

TEST(ZukenGeometry, TangentArcCases) {
  // Outputs of the calls below: begin, centre and end of the arc. They are reused, so each case
  // has to overwrite what the one before left.
  qePoint b, c, e;
  // A right-angled corner of radius 1.
  qeZukenTangentArc(qePoint(0, 10), qePoint(0, 0), qePoint(10, 0), 1, b, c, e);
  // The arc starts radius / tan(half the corner angle) from the corner: 1 / tan(45) = 1, so begin
  // is (0, 1) and end is (1, 0).
  ExpectPoint(b, 0, 1, "begin on the segment to P");
  ExpectPoint(c, 1, 1, "centre (a left turn: counter-clockwise)", 1);
  ExpectPoint(e, 1, 0, "end on the segment to N");
  // Collinear neighbours: begin and end on the corner, the centre t away.
  qeZukenTangentArc(qePoint(-5, 0), qePoint(0, 0), qePoint(5, 0), 2, b, c, e);
  EXPECT_NEAR(b.x, 0, 1e-9);
  EXPECT_NEAR(e.x, 0, 1e-9);
  // On a straight corner the tangent length shrinks to 0 and the centre lies one radius from the
  // corner. Just the distance is checked, so the test leaves open on which side it lies.
  EXPECT_NEAR(std::hypot(c.x, c.y), 2, 1e-9);
  // The previous point on the corner: angle 0, u = 0.
  qeZukenTangentArc(qePoint(0, 0), qePoint(0, 0), qePoint(5, 0), 2, b, c, e);
  ExpectPoint(b, 0, 0, "begin");
  ExpectPoint(e, 0, 0, "end");
  EXPECT_NEAR(std::hypot(c.x, c.y), 2, 1e-9);
}

TEST(ZukenGeometry, LineAndSurfaceVertexLists) {
  Doc d("(line (geometry (line (vertex (pt 0 0 (width 0.3)) (pt 10 0) (pt 10 10)))))"
        "(surface (outlineWidth 0.4) (vertex (pt 0 0) (pt 10 0) (pt 10 10) (pt 0 10))"
        " (openShape (vertex (pt 2 2) (pt 4 2) (pt 4 4))))");
  qeZukenNode* outer = d["line"];
  qeZukenLine ignored;
  ignored.Read(outer, nullptr);  // the figure item holds a geometry: not read
  EXPECT_FALSE(ignored.vertices);
  qeZukenLine line;
  // The inner line is the one that holds the vertex list; the outer one merely wraps the geometry.
  line.Read(outer->Find("geometry")->Find("line"), nullptr);
  ASSERT_TRUE(line.vertices);
  ASSERT_EQ(line.vertices->GetCount(), 3);
  EXPECT_DOUBLE_EQ(line.vertices->GetItems()[0]->begin->width, 0.3);
  qeGfxShape shape;
  ASSERT_TRUE(qeZukenLineToShape(*line.vertices, shape));
  EXPECT_EQ(shape.GetOutline()->GetCount(), 3);  // open
  EXPECT_EQ(shape.filled, 0);
  // The first point is the one that states a width, and the shape takes over that 0.3.
  EXPECT_DOUBLE_EQ(shape.width, 0.3);

  qeZukenSurface surface;
  surface.Read(d["surface"], nullptr);
  ASSERT_TRUE(surface.vertices);
  // Every corner becomes a tangent arc of radius outlineWidth / 2.
  ASSERT_EQ(surface.vertices->GetCount(), 4);
  for (const auto& item : surface.vertices->GetItems()) {
    EXPECT_EQ(item->kind, 1);
    // The radius is signed by the turn direction, so its size is compared: 0.4 / 2 = 0.2.
    EXPECT_NEAR(std::fabs(item->centre->r), 0.2, 1e-12);
  }
  ASSERT_EQ(surface.voids.size(), 1u);
  EXPECT_EQ(surface.voids[0]->vertices->GetCount(), 3);  // open shapes keep plain corners
  qeGfxShape filled;
  ASSERT_TRUE(qeZukenSurfaceToShape(&surface, &filled));
  EXPECT_EQ(filled.GetOutline()->GetCount(), 13);  // 4 arcs of 3 vertices, closed
  ASSERT_EQ(filled.GetVoids().GetCount(), 1);
  // Three plain corners plus the repeated first one that closes the void.
  EXPECT_EQ(filled.GetVoids().GetAt(0)->GetCount(), 4);
  EXPECT_FALSE(qeZukenSurfaceToShape(nullptr, &filled));
}

TEST(ZukenGeometry, TangentCornersFindTheirNeighbours) {
  // First child a tangent corner: its previous point is the last child; the
  // last a tangent corner: its next point is the first. An arc neighbour
  // gives its end (previous) or begin (next).
  Doc d("(line (vertex (pt 0 0 (tarc ON (r 1))) (pt 10 0) (arc CCW (begin (pt 10 10)) (center 0 1) (end (pt 10 12)) (r 1))"
        " (pt 0 10 (tarc SIMPLE (r 1)))))");
  qeZukenLine line;
  line.Read(d["line"], nullptr);
  ASSERT_TRUE(line.vertices);
  const auto& items = line.vertices->GetItems();
  ASSERT_EQ(items.size(), 4u);
  // Corner (0, 0) between (0, 10) and (10, 0): begin toward (0, 10).
  ExpectPoint(items[0]->begin->point, 0, 1, "first corner begin");
  ExpectPoint(items[0]->end->point, 1, 0, "first corner end");
  EXPECT_DOUBLE_EQ(items[0]->begin->width, 0.0);
  // The arc: centre 1 above its begin, counter-clockwise.
  ExpectPoint(*items[2]->centre, 10, 11, "arc centre", 1);
  // Corner (0, 10) between the arc's end (10, 12) and the first point (0, 0).
  EXPECT_NEAR(items[3]->end->point.x, 0, 1e-9);
  // The arms toward (10, 12) and (0, 0) meet at about 101.3 degrees, so the end lies 1 /
  // tan(50.65) = 0.82 below the corner, near y = 9.18.
  EXPECT_LT(items[3]->end->point.y, 10);
  EXPECT_GT(items[3]->end->point.y, 9);
  // The begin lies on the segment toward the arc's end (10, 12).
  const qePoint& begin = items[3]->begin->point;
  // Cross product with the direction (10, 2) from the corner to the arc's end: it is zero exactly
  // when begin lies on that line.
  EXPECT_NEAR((begin.y - 10) * 10, (begin.x - 0) * 2, 1e-9);
}

TEST(ZukenGeometry, VertexEdgeCases) {
  struct Case {
    const char* name;
    const char* body;  // a "line" node
    bool ok;
    int count;
  };
  // A malformed plain point or arc is dropped and the rest of the list survives, even if nothing
  // is left: that is a list with count 0. A tangent corner that cannot be worked out rejects the
  // whole list, as does a vertex node without children.
  const Case cases[] = {
      {"tarc OFF is only recorded", "(line (vertex (pt 0 0) (pt 5 5 (tarc OFF (r 1))) (pt 9 0)))", true, 3},
      {"short pt skipped", "(line (vertex (pt 0 0) (pt 5) (pt 9 0)))", true, 2},
      {"arc with centre direction (0, 0) skipped",
       "(line (vertex (pt 0 0) (arc CW (begin (pt 1 0)) (center 0 0) (end (pt 2 0)) (r 1))))", true, 1},
      {"arc without end skipped", "(line (vertex (arc CW (begin (pt 1 0)) (center 1 0) (r 1))))", true, 0},
      {"tangent corner without radius fails", "(line (vertex (pt 0 0) (pt 5 5 (tarc ON)) (pt 9 0)))", false, 0},
      {"tangent corner with a short neighbour fails", "(line (vertex (pt 0) (pt 5 5 (tarc ON (r 1))) (pt 9 0)))", false, 0},
      {"no children", "(line (vertex))", false, 0},
  };
  for (const Case& c : cases) {
    Doc d(c.body);
    qeZukenLine line;
    line.Read(d["line"], nullptr);
    EXPECT_EQ(static_cast<bool>(line.vertices), c.ok) << c.name;
    if (line.vertices) {
      EXPECT_EQ(line.vertices->GetCount(), c.count) << c.name;
    }
  }
  Doc tarc("(line (vertex (pt 1 2 (tarc OFF (r 0.5)) (width 0.25) (spline S1) (smooth SM) (fillet (type T) (length 2)))))");
  qeZukenLine line;
  line.Read(tarc["line"], nullptr);
  ASSERT_TRUE(line.vertices);
  const stZukenPoint& p = *line.vertices->GetItems()[0]->begin;
  ASSERT_TRUE(p.tarc);
  // The OFF word and the radius are kept as read, while the point stays a plain corner.
  EXPECT_EQ(p.tarc->text, "OFF");
  EXPECT_DOUBLE_EQ(p.tarc->radius, 0.5);
  EXPECT_DOUBLE_EQ(p.width, 0.25);
  EXPECT_EQ(*p.spline, "S1");
  EXPECT_EQ(*p.smooth, "SM");
  EXPECT_EQ(p.fillet->type, "T");
  EXPECT_DOUBLE_EQ(p.fillet->length, 2);
}

TEST(ZukenGeometry, ArcCentresAndClosing) {
  Doc d("(surface (vertex (arc CW (begin (pt 0 0)) (center 3 4) (end (pt 12 16)) (r 10))))"
        "(line (vertex (pt 0 0) (pt 1 0)))");
  qeZukenSurface surface;
  surface.Read(d["surface"], nullptr);
  ASSERT_TRUE(surface.vertices);
  // The center node gives a direction, not a position: (3, 4) has length 5 and is stretched to the
  // radius 10, so the centre is begin + (6, 8). CW makes the radius negative.
  ExpectPoint(*surface.vertices->GetItems()[0]->centre, 6, 8, "centre 6 and 8 away", -10);
  qePolygon single;
  // The last argument asks for closing. The arc contributes begin, centre and end, which is
  // already the whole polygon.
  qeZukenVerticesToPolygon(*surface.vertices, single, true);
  EXPECT_EQ(single.GetCount(), 3);  // one full arc: no closing vertex
  qeZukenLine line;
  line.Read(d["line"], nullptr);
  qePolygon closed;
  // With the same flag, two plain points do get the first one appended: 2 + 1 = 3.
  qeZukenVerticesToPolygon(*line.vertices, closed, true);
  EXPECT_EQ(closed.GetCount(), 3);  // first vertex repeated
}

TEST(ZukenGeometry, PlacementAppliesToEveryPoint) {
  Doc d("(line (vertex (pt 10 5) (arc CCW (begin (pt 10 5)) (center 1 0) (end (pt 12 5)) (r 1))))");
  stZukenPlacement placement{false, qePoint(10, 0), 90};
  qeZukenLine line;
  line.Read(d["line"], &placement);
  ASSERT_TRUE(line.vertices);
  ExpectPoint(line.vertices->GetItems()[0]->begin->point, 5, 0, "point");
  // The centre is (11, 5) before placement. Less the origin that is (1, 5), and turned by -90
  // degrees it is (5, -1). A turn keeps the orientation, so the radius stays +1.
  ExpectPoint(*line.vertices->GetItems()[1]->centre, 5, -1, "centre", 1);
}
