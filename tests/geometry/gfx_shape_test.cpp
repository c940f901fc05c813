/*
 * Exercises qeGfxShape through its life: building outlines from kind, size and position, editing
 * and copying, picking, and archive round trips. Small helpers create either a sized shape, whose
 * outline is generated, or a free one, whose vertices are supplied; the tests then compare
 * vertices, bounds, void counts and hit results with values worked out by hand. Outlines and voids
 * are handed to the shape as raw pointers and are not deleted here. Changing kind or size does not
 * by itself refresh the outline, so UpdateOutline() has to follow such an edit before the vertices
 * are checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeTransform.h"
#include "polygon_test_util.h"

using namespace qeLibrary;
using polytest::SameVertices;

namespace {

// Stands between two vertices of an outline and turns the step between them into an arc: x and y
// are the centre, r the radius, and the neighbours are the arc's ends. With the same vertex on
// both sides, as in {2, 1}, Arc(1, 1, 1), {2, 1}, it makes a full circle.
qePoint Arc(double x, double y, double r) { return qePoint(x, y, 0, r); }

constexpr double kDiag = 0.70710678118654752;  // cos 45 degrees

// A closed box with up-to-date bounds, for voids.
qePolygon* NewBox(double x1, double y1, double x2, double y2) {
  // The heap copy is meant for AddVoid(), which takes it over; the callers keep no pointer to
  // delete.
  qePolygon* p = new qePolygon(polytest::Box(x1, y1, x2, y2));
  p->UpdateBounds();
  return p;
}

// Builds a shape from kind, size and centre. UpdateOutline() comes last because it reads the three
// fields set before it. The caller owns the result and wraps it in a unique_ptr.
qeGfxShape* Sized(int32_t kind, double w, double h, double x = 0, double y = 0) {
  qeGfxShape* s = new qeGfxShape;
  s->kind = kind;
  s->size = qeSize(w, h);
  s->position = qePoint(x, y);
  s->UpdateOutline();
  return s;
}

// Builds a shape from explicit vertices and leaves kind at 0, so there is no size to regenerate it
// from. The polygon belongs to the shape once SetOutline() has it, which is why its bounds are
// updated first.
qeGfxShape* Free(std::initializer_list<qePoint> points, double width = 0, int32_t filled = 1) {
  qeGfxShape* s = new qeGfxShape;
  qePolygon* p = new qePolygon;
  polytest::Fill(*p, points);
  p->UpdateBounds();
  s->SetOutline(p);
  s->width = width;
  s->filled = filled;
  return s;
}

// One row of the outline table: the inputs for Sized() and the vertices expected back.
struct OutlineCase {
  const char* name;
  int32_t kind;
  double w, h, x, y;
  std::vector<qePoint> outline;
};

}  // namespace

// Size is the full extent and position the centre, so the 4 by 2 rectangle at (1, 1) runs from x =
// 1 - 2 to 1 + 2 and from y = 1 - 1 to 1 + 1.
TEST(GfxShape, OutlineOfEveryKind) {
  // Some rows pin down less obvious rules. The circle takes its radius from the width alone, 2 / 2
  // = 1, and ignores the height of 9. The 2 by 6 oblong puts its arc centres at (6 - 2) / 2 = 2
  // from the middle; with equal sides that distance is 0, and the repeated vertices stay in the
  // list. The triangle and the cross reach only half as far as their size: the 8 wide cross ends
  // at x = -2 and 2.
  const OutlineCase cases[] = {
      {"circle", 256, 2, 9, 1, 1, {{2, 1}, Arc(1, 1, 1), {2, 1}}},
      {"rectangle", 512, 4, 2, 1, 1, {{3, 2}, {3, 0}, {-1, 0}, {-1, 2}, {3, 2}}},
      {"hexagon", 768, 4, 2, 0, 0, {{-1, 1}, {-2, 0}, {-1, -1}, {1, -1}, {2, 0}, {1, 1}, {-1, 1}}},
      {"oblong tall", 1024, 2, 6, 0, 0,
       {{-1, -2}, Arc(0, -2, 1), {1, -2}, {1, 2}, Arc(0, 2, 1), {-1, 2}, {-1, -2}}},
      {"oblong wide", 1024, 6, 2, 0, 0,
       {{-2, 1}, Arc(-2, 0, 1), {-2, -1}, {2, -1}, Arc(2, 0, 1), {2, 1}, {-2, 1}}},
      {"oblong square", 1024, 2, 2, 0, 0,
       {{0, 1}, Arc(0, 0, 1), {0, -1}, {0, -1}, Arc(0, 0, 1), {0, 1}, {0, 1}}},
      {"octagon", 1280, 8, 4, 0, 0,
       {{-2, 2}, {-4, 1}, {-4, -1}, {-2, -2}, {2, -2}, {4, -1}, {4, 1}, {2, 2}, {-2, 2}}},
      {"diamond", 1536, 4, 2, 0, 0, {{0, 1}, {-2, 0}, {0, -1}, {2, 0}, {0, 1}}},
      {"triangle", 1792, 4, 4, 0, 0, {{0, 1}, {-1, -1}, {1, -1}, {0, 1}}},
      {"cross", 2048, 8, 4, 0, 0, {{-2, 0}, {2, 0}, {0, 0}, {0, 1}, {0, -1}}},
      {"line", 2304, 4, 2, 1, 0, {{-1, -1}, {3, 1}}},
      {"free", 0, 4, 2, 0, 0, {}},
      {"unknown", 999, 4, 2, 0, 0, {}},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<qeGfxShape> s(Sized(c.kind, c.w, c.h, c.x, c.y));
    // A free or unknown kind must still get a polygon here, only one without vertices.
    ASSERT_NE(s->GetOutline(), nullptr);
    EXPECT_TRUE(SameVertices(*s->GetOutline(), c.outline));
    EXPECT_EQ(s->GetVoids().GetCount(), 0);
  }
}

TEST(GfxShape, RingKeepsOneInnerCircleHoweverOftenBuilt) {
  // For a ring, width is the outer diameter and height the inner one: 4 and 2 give radii 2 and 1.
  // The inner circle is stored as void 0.
  std::unique_ptr<qeGfxShape> ring(Sized(QE_SHAPE_RING, 4, 2, 1, 1));
  EXPECT_TRUE(SameVertices(*ring->GetOutline(), {{3, 1}, Arc(1, 1, 2), {3, 1}}));
  ASSERT_EQ(ring->GetVoids().GetCount(), 1);
  EXPECT_TRUE(SameVertices(*ring->GetVoids().GetAt(0), {{2, 1}, Arc(1, 1, 1), {2, 1}}));

  // Building again, and inflating (which rebuilds), reuse the inner circle.
  ring->AddVoid(NewBox(5, 5, 6, 6));
  // The added box must stay as void 1 while void 0 is rewritten. Inflate() adds 0.5 to both
  // diameters, 4 to 4.5 and 2 to 2.5, so the radii become 2.25 and 1.25; the hole grows along with
  // the rim.
  ring->UpdateOutline();
  ring->Inflate(0.5);
  ASSERT_EQ(ring->GetVoids().GetCount(), 2);
  EXPECT_TRUE(SameVertices(*ring->GetVoids().GetAt(0), {{2.25, 1}, Arc(1, 1, 1.25), {2.25, 1}}));
  EXPECT_TRUE(SameVertices(*ring->GetOutline(), {{3.25, 1}, Arc(1, 1, 2.25), {3.25, 1}}));

  // Without a void vector a ring builds nothing.
  qePolygon scratch = polytest::Box(0, 0, 1, 1);
  // The scratch box starts with vertices, so a count of 0 shows that the target is emptied and not
  // merely left alone.
  ring->BuildOutline(&scratch, nullptr);
  EXPECT_EQ(scratch.GetCount(), 0);
}

TEST(GfxShape, NewShapeAndBounds) {
  qeGfxShape s;
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.GetOutline(), nullptr);
  EXPECT_EQ(s.flagOne, 1);
  EXPECT_EQ(s.filled, 1);
  EXPECT_EQ(s.width, 0);
  s.width = 2;
  EXPECT_TRUE(s.GetBoundRect().IsEmpty());  // nothing to grow

  // The bounds cover voids as well as the outline, even a void lying outside it, and then grow by
  // half the width. Outline and void together span -2 to 7 in x and -1 to 6 in y; adding 0.5 on
  // each side gives -2.5 to 7.5 and -1.5 to 6.5.
  std::unique_ptr<qeGfxShape> rect(Sized(QE_SHAPE_RECT, 4, 2));
  rect->AddVoid(NewBox(5, 5, 7, 6));
  rect->width = 1;
  const qeRect b = rect->GetBoundRect();
  EXPECT_DOUBLE_EQ(b.GetMinX(), -2.5);
  EXPECT_DOUBLE_EQ(b.GetMinY(), -1.5);
  EXPECT_DOUBLE_EQ(b.GetMaxX(), 7.5);
  EXPECT_DOUBLE_EQ(b.GetMaxY(), 6.5);
}

// Both flags are set away from their initial value of 1, so a Reset() that restored defaults would
// be noticed.
TEST(GfxShape, ResetKeepsFlags) {
  std::unique_ptr<qeGfxShape> s(Sized(QE_SHAPE_RECT, 4, 2, 1, 1));
  s->parameters.Add(3.5);
  s->AddVoid(NewBox(0, 0, 1, 1));
  s->filled = 0;
  s->flagOne = 7;
  s->width = 1;
  s->Reset();
  EXPECT_EQ(s->kind, 0);
  EXPECT_EQ(s->parameters.GetCount(), 0);
  EXPECT_EQ(s->size.width, 0);
  EXPECT_EQ(s->position.x, 0);
  EXPECT_EQ(s->width, 0);
  EXPECT_EQ(s->GetOutline(), nullptr);
  EXPECT_EQ(s->GetVoids().GetCount(), 0);
  EXPECT_EQ(s->filled, 0);
  EXPECT_EQ(s->flagOne, 7);
}

TEST(GfxShape, InflateSizedAndFree) {
  // On a sized shape the amount is added to the size, so each side moves by half of it: diameter 1
  // becomes 1.2 and the radius 0.6.
  std::unique_ptr<qeGfxShape> circle(Sized(QE_SHAPE_CIRCLE, 1, 1));
  circle->Inflate(0.2);
  EXPECT_DOUBLE_EQ(circle->size.width, 1.2);
  EXPECT_TRUE(SameVertices(*circle->GetOutline(), {{0.6, 0}, Arc(0, 0, 0.6), {0.6, 0}}));

  // On a free outline each edge moves out by the full amount instead: 1 + 2 * 0.2 = 1.4, with the
  // lower left corner at -0.2.
  std::unique_ptr<qeGfxShape> square(Free({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  square->Inflate(0.2);
  const qeRect b = square->GetOutline()->GetBounds();
  EXPECT_NEAR(b.GetWidth(), 1.4, 1e-9);
  EXPECT_NEAR(b.GetHeight(), 1.4, 1e-9);
  EXPECT_NEAR(b.GetMinX(), -0.2, 1e-9);

  circle->Inflate(1e-7);  // below the tolerance: nothing
  EXPECT_DOUBLE_EQ(circle->size.width, 1.2);
}

// DetectKind() works backwards from vertices to kind and size. It accepts only outlines centred on
// the origin; for others kind and size stay 0.
TEST(GfxShape, DetectKind) {
  struct Case {
    const char* name;
    std::vector<qePoint> outline;
    int32_t kind;
    double w, h;
  };
  // The circle is given a negative radius, yet its size must come out as 2 * 1.5 = 3. The line
  // that returns to its start has three vertices with a plain corner in the middle, so it must
  // pass neither as a line nor as a circle.
  const Case cases[] = {
      {"line", {{-2, -1}, {2, 1}}, QE_SHAPE_LINE, 4, 2},
      {"circle", {{1.5, 0}, Arc(0, 0, -1.5), {1.5, 0}}, QE_SHAPE_CIRCLE, 3, 3},
      {"rectangle", {{2, 1}, {2, -1}, {-2, -1}, {-2, 1}, {2, 1}}, QE_SHAPE_RECT, 4, 2},
      {"oblong", {{-1, -2}, Arc(0, -2, 1), {1, -2}, {1, 2}, Arc(0, 2, 1), {-1, 2}, {-1, -2}},
       QE_SHAPE_OBLONG, 2, 6},
      {"rectangle off centre", {{6, 6}, {6, 4}, {4, 4}, {4, 6}, {6, 6}}, 0, 0, 0},
      {"line off centre", {{0, 0}, {2, 2}}, 0, 0, 0},
      {"line back on itself", {{1, 0}, {0, 0}, {1, 0}}, 0, 0, 0},
      {"triangle", {{0, 1}, {-1, -1}, {1, -1}, {0, 1}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeGfxShape s;
    qePolygon* p = new qePolygon;
    for (const qePoint& v : c.outline) p->AddPoint(v, false);
    s.SetOutline(p);
    s.DetectKind();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_DOUBLE_EQ(s.size.width, c.w);
    EXPECT_DOUBLE_EQ(s.size.height, c.h);
    // Detection only labels the shape; the outline keeps its vertex count whether or not a kind
    // was found.
    EXPECT_EQ(s.GetOutline()->GetCount(), static_cast<int32_t>(c.outline.size()));
  }
}

// The stroke is centred on the outline, so the hole's edge lies half the width inside it: for the
// 4 by 2 rectangle with width 0.5, x = 2 - 0.25 = 1.75 and y = 1 - 0.25 = 0.75. Afterwards the
// shape is free and has no width.
TEST(GfxShape, WidthBecomesVoid) {
  std::unique_ptr<qeGfxShape> rect(Sized(QE_SHAPE_RECT, 4, 2));
  rect->width = 0.5;
  rect->ConvertWidthToVoid();
  EXPECT_EQ(rect->kind, 0);
  EXPECT_EQ(rect->width, 0);
  ASSERT_EQ(rect->GetVoids().GetCount(), 1);
  EXPECT_TRUE(SameVertices(*rect->GetVoids().GetAt(0),
                           {{1.75, 0.75}, {1.75, -0.75}, {-1.75, -0.75}, {-1.75, 0.75}, {1.75, 0.75}}));

  // Radius 2 / 2 = 1 less half the width, 0.25, leaves 0.75. The height of 7 plays no part.
  std::unique_ptr<qeGfxShape> circle(Sized(QE_SHAPE_CIRCLE, 2, 7));
  circle->width = 0.5;
  circle->ConvertWidthToVoid();
  ASSERT_EQ(circle->GetVoids().GetCount(), 1);
  EXPECT_TRUE(SameVertices(*circle->GetVoids().GetAt(0), {{0.75, 0}, Arc(0, 0, 0.75), {0.75, 0}}));

  // A stroke as wide as the shape leaves it solid; kinds without an inner
  // outline just lose the width.
  std::unique_ptr<qeGfxShape> thick(Sized(QE_SHAPE_RECT, 4, 2));
  // The inner height would be 2 - 2 = 0, so no void may be added, while the closed five-vertex
  // outline remains.
  thick->width = 2;
  thick->ConvertWidthToVoid();
  EXPECT_EQ(thick->GetVoids().GetCount(), 0);
  EXPECT_EQ(thick->GetOutline()->GetCount(), 5);
  std::unique_ptr<qeGfxShape> line(Sized(QE_SHAPE_LINE, 4, 2));
  line->width = 1;
  line->ConvertWidthToVoid();
  EXPECT_EQ(line->kind, 0);
  EXPECT_EQ(line->GetVoids().GetCount(), 0);

  // An unbuilt sized shape keeps its area as the free outline.
  qeGfxShape unbuilt;
  // UpdateOutline() is deliberately not called: the conversion has to create the outline itself
  // before kind drops to 0, since afterwards nothing could regenerate it.
  unbuilt.kind = QE_SHAPE_DIAMOND;
  unbuilt.size = qeSize(4, 2);
  unbuilt.width = 0.5;
  unbuilt.ConvertWidthToVoid();
  ASSERT_NE(unbuilt.GetOutline(), nullptr);
  EXPECT_EQ(unbuilt.GetOutline()->GetCount(), 5);
  EXPECT_EQ(unbuilt.GetVoids().GetCount(), 1);
}

TEST(GfxShape, OutlineWithVoidsIsOneKeyhole) {
  std::unique_ptr<qeGfxShape> s(Free({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  s->AddVoid(NewBox(4, 4, 6, 6));
  qePolygon joined;
  EXPECT_EQ(s->GetOutlineWithVoids(&joined), 1);
  // Outline, hole and the bridge: more than the outline alone.
  EXPECT_GT(joined.GetCount(), 9);
  // The hole must survive the joining: its middle is outside the single polygon, while a point
  // between hole and rim is inside.
  EXPECT_FALSE(joined.ContainsPoint(qePoint(5, 5)));
  EXPECT_TRUE(joined.ContainsPoint(qePoint(2, 2)));

  // Both a missing target and a shape without an outline are reported as -1.
  EXPECT_EQ(s->GetOutlineWithVoids(nullptr), -1);
  qeGfxShape empty;
  EXPECT_EQ(empty.GetOutlineWithVoids(&joined), -1);
}

// The numbers and the voids share one record behind the shape, yet each
// edit reaches only its own side: emptying or assigning the numbers keeps
// the voids (and a reference to their list), and a copy replaces both.
TEST(GfxShape, NumbersAndVoidsStayApart) {
  std::unique_ptr<qeGfxShape> s(Sized(QE_SHAPE_RECT, 4, 2));
  const qeContainerVector<qePolygon*>& voids = s->GetVoids();
  EXPECT_EQ(voids.GetCount(), 0);
  s->AddVoid(NewBox(0, 0, 1, 1));
  // Fetched again after the first void was added; this is the reference that must stay valid
  // through the edits of the numbers below.
  const qeContainerVector<qePolygon*>& held = s->GetVoids();
  s->parameters.Add(1.5);
  s->parameters.RemoveAll();
  qeGfxShape none;
  // The source has neither numbers nor voids, so this checks that its lack of voids is not carried
  // over with the empty list.
  s->parameters = none.parameters;
  EXPECT_EQ(s->parameters.GetCount(), 0);
  ASSERT_EQ(held.GetCount(), 1);
  EXPECT_EQ(&held, &s->GetVoids());
  EXPECT_DOUBLE_EQ(held.GetAt(0)->GetBounds().GetMaxX(), 1);

  // Numbers assigned into a shape with voids, and voids added after them.
  std::unique_ptr<qeGfxShape> numbered(Sized(QE_SHAPE_RECT, 2, 2));
  numbered->parameters.Add(7);
  numbered->parameters.Add(8);
  // The voids are added to the source after the assignment, so a record shared between the two
  // shapes would show up as a count other than 1.
  s->parameters = numbered->parameters;
  numbered->AddVoid(NewBox(2, 2, 3, 3));
  numbered->AddVoid(NewBox(4, 4, 5, 5));
  EXPECT_EQ(s->GetVoids().GetCount(), 1);
  ASSERT_EQ(s->parameters.GetCount(), 2);
  EXPECT_EQ(s->parameters.GetAt(1), 8);

  // A copy takes the other's numbers and clones of its voids, its own gone.
  s->CopyFrom(*numbered);
  ASSERT_EQ(s->GetVoids().GetCount(), 2);
  // Each shape needs polygons of its own; with a shared pointer, changing or deleting a void
  // through one shape would reach the other.
  EXPECT_NE(s->GetVoids().GetAt(0), numbered->GetVoids().GetAt(0));
  EXPECT_DOUBLE_EQ(s->GetVoids().GetAt(1)->GetBounds().GetMinX(), 4);
  ASSERT_EQ(s->parameters.GetCount(), 2);
  EXPECT_EQ(s->parameters.GetAt(0), 7);

  // A ring with numbers keeps its inner circle beside them, rebuilt in place.
  std::unique_ptr<qeGfxShape> ring(Sized(QE_SHAPE_RING, 4, 2));
  // The number is added after the ring was built, so the rebuild has to find its inner circle
  // again in a record that now holds both.
  ring->parameters.Add(3);
  ring->size = qeSize(6, 2);
  ring->UpdateOutline();
  ASSERT_EQ(ring->GetVoids().GetCount(), 1);
  EXPECT_EQ(ring->parameters.GetAt(0), 3);
  ring->Reset();
  EXPECT_EQ(ring->GetVoids().GetCount(), 0);
  EXPECT_EQ(ring->parameters.GetCount(), 0);
}

TEST(GfxShape, TransformAndCopies) {
  std::unique_ptr<qeGfxShape> s(Sized(QE_SHAPE_RECT, 4, 2, 1, 1));
  s->AddVoid(NewBox(0, 0, 1, 1));
  s->width = 0.5;
  s->parameters.Add(2.5);

  std::unique_ptr<qeGfxShape> copy(s->Clone());
  qeTransform t;
  // A mirrored scale shows that the width uses the magnitude of the factor: 0.5 * 2 = 1, not -1.
  // The vertices keep the sign, so (3, 2) goes to (-6, 4), and the void's x range of 0 to 1
  // becomes -2 to 0.
  t.Scale(-2, 2);
  s->Transform(t);
  EXPECT_DOUBLE_EQ(s->width, 1);
  EXPECT_EQ(s->kind, QE_SHAPE_RECT);
  // Kind, size and position therefore still describe the shape as it was before the transform, and
  // no longer match its outline.
  EXPECT_DOUBLE_EQ(s->position.x, 1);  // kind, size and position stay
  EXPECT_TRUE(SameVertices(*s->GetOutline(), {{-6, 4}, {-6, 0}, {2, 0}, {2, 4}, {-6, 4}}));
  EXPECT_DOUBLE_EQ(s->GetVoids().GetAt(0)->GetBounds().GetMinX(), -2);

  // The clone is deep: untouched by the transform.
  EXPECT_DOUBLE_EQ(copy->width, 0.5);
  EXPECT_EQ(copy->parameters.GetAt(0), 2.5);
  EXPECT_TRUE(SameVertices(*copy->GetOutline(), {{3, 2}, {3, 0}, {-1, 0}, {-1, 2}, {3, 2}}));
  EXPECT_NE(copy->GetVoids().GetAt(0), s->GetVoids().GetAt(0));
}

// ---------------------------------------------------------------- picking

TEST(GfxShapeHit, TwentyPixelMinimum) {
  // A zero-width stroke at 2 pixels per unit is picked 20 pixels (10 units)
  // wide: 9 pixels off hits, 11 pixels off misses.
  struct Case {
    const char* name;
    std::vector<qePoint> outline;
    qePoint nine, eleven;  // points 9 and 11 pixels from the stroke
  };
  // Half of the 10 unit stroke is 5 units, so each first point lies 4.5 units away and each second
  // one 5.5. For the arc of radius 5 they sit on the 45 degree ray at 5 + 4.5 = 9.5 and 5 + 5.5 =
  // 10.5 from the centre.
  const Case cases[] = {
      {"point", {{0, 0}}, {4.5, 0}, {0, 5.5}},
      {"segment", {{0, 0}, {10, 0}}, {5, 4.5}, {5, -5.5}},
      {"open chain", {{0, 0}, {10, 0}, {10, 10}}, {14.5, 5}, {15.5, 5}},
      {"arc", {{5, 0}, Arc(0, 0, 5), {0, 5}}, {9.5 * kDiag, 9.5 * kDiag}, {10.5 * kDiag, 10.5 * kDiag}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeGfxShape s;
    qePolygon* p = new qePolygon;
    for (const qePoint& v : c.outline) p->AddPoint(v, false);
    p->UpdateBounds();
    s.SetOutline(p);
    s.filled = 0;
    qeContainerVector<qePoint> scratch;
    int32_t n = 0;
    // The scratch vector lets the arc row be tested as a curve; n receives the number of points
    // used for it.
    EXPECT_TRUE(s.HitTestPoint(c.nine, &scratch, n, false, 2));
    EXPECT_FALSE(s.HitTestPoint(c.eleven, &scratch, n, false, 2));
  }
}

TEST(GfxShapeHit, PointTests) {
  qeContainerVector<qePoint> scratch;
  int32_t n = 0;
  std::unique_ptr<qeGfxShape> open(Free({{0, 0}, {10, 0}, {10, 10}}, 0, 0));
  // The last argument is the scale in pixels per unit. At 2 the minimum reaches 5 units to each
  // side, so a point 4 away hits; -1 switches the minimum off, and a stroke of zero width then
  // misses.
  EXPECT_TRUE(open->HitTestPoint(qePoint(5, 4), nullptr, n, false, 2));
  EXPECT_FALSE(open->HitTestPoint(qePoint(5, 4), nullptr, n, false, -1));
  // The inside test answers by containment even for an open outline.
  EXPECT_TRUE(open->HitTestPoint(qePoint(8, 2), nullptr, n, true, -1));

  // A wide stroke beats the minimum: 30 pixels at scale 2 is 15 units.
  open->width = 15;
  // Half of 15 is 7.5, so 7 units off hits and 8 misses.
  EXPECT_TRUE(open->HitTestPoint(qePoint(5, -7), nullptr, n, false, 2));
  EXPECT_FALSE(open->HitTestPoint(qePoint(5, -8), nullptr, n, false, 2));

  // Filled closed outlines hit inside only.
  std::unique_ptr<qeGfxShape> square(Free({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  EXPECT_TRUE(square->HitTestPoint(qePoint(5, 5), nullptr, n, false, 2));
  EXPECT_FALSE(square->HitTestPoint(qePoint(5, -1), nullptr, n, false, 2));
  // Unfilled, only the stroke (here 20 pixels = 5 units wide) is hit.
  square->filled = 0;
  // The stroke reaches 2.5 units to each side; the middle is 5 units from every edge, while the
  // second point is only 1 away.
  EXPECT_FALSE(square->HitTestPoint(qePoint(5, 5), nullptr, n, false, 4));
  EXPECT_TRUE(square->HitTestPoint(qePoint(5, -1), nullptr, n, false, 4));

  // Without a scratch vector an arc centre is an ordinary corner.
  std::unique_ptr<qeGfxShape> arc(Free({{5, 0}, Arc(0, 0, 5), {0, 5}}, 0.2, 0));
  // The point is about 5.006 from the centre, within half the width, 0.1, of the radius. The count
  // above 10 shows that the arc was split into short segments.
  EXPECT_TRUE(arc->HitTestPoint(qePoint(3.54, 3.54), &scratch, n, false, -1));
  EXPECT_GT(n, 10);
  // The path now runs straight from (5, 0) through (0, 0) to (0, 5), so the point on the curve
  // misses and (2.5, 0), on the first leg, hits.
  EXPECT_FALSE(arc->HitTestPoint(qePoint(3.54, 3.54), nullptr, n, false, -1));
  EXPECT_TRUE(arc->HitTestPoint(qePoint(2.5, 0), nullptr, n, false, -1));

  qeGfxShape none;
  EXPECT_FALSE(none.HitTestPoint(qePoint(0, 0), nullptr, n, true, 1));
}

TEST(GfxShapeHit, RectangleTests) {
  qeContainerVector<qePoint> scratch;
  int32_t n = 0;
  std::unique_ptr<qeGfxShape> square(Free({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  // Rectangles are given as left, top, right, bottom with y pointing up, so the second number is
  // the larger y.
  EXPECT_TRUE(square->HitTestRect(qeRect(4, 6, 6, 4), nullptr, n));  // inside
  EXPECT_TRUE(square->HitTestRect(qeRect(-5, 15, 15, -5), nullptr, n));  // around
  EXPECT_FALSE(square->HitTestRect(qeRect(11, 5, 12, 4), nullptr, n));

  // Stroked: the width counts, with no on-screen minimum.
  std::unique_ptr<qeGfxShape> line(Free({{0, 0}, {10, 0}, {10, 10}}, 2, 0));
  // Width 2 reaches y = 1 above the first segment: a rectangle from 0.5 to 0.9 touches the stroke,
  // one starting at 1.5 does not.
  EXPECT_TRUE(line->HitTestRect(qeRect(4, 0.9, 5, 0.5), nullptr, n));
  EXPECT_FALSE(line->HitTestRect(qeRect(4, 2.5, 5, 1.5), nullptr, n));
  EXPECT_FALSE(line->HitTestRect(qeRect(2, 8, 3, 7), nullptr, n));  // inside the chain's corner

  std::unique_ptr<qeGfxShape> arc(Free({{5, 0}, Arc(0, 0, 5), {0, 5}}, 0.4, 0));
  // The stroke covers distances 4.8 to 5.2 from the centre. The first rectangle's near corner is
  // at about 4.81; the second's farthest corner is only at about 2.83.
  EXPECT_TRUE(arc->HitTestRect(qeRect(3.4, 3.8, 3.8, 3.4), &scratch, n));
  EXPECT_FALSE(arc->HitTestRect(qeRect(1, 2, 2, 1), &scratch, n));

  // An outline of a single vertex is hit when the rectangle contains that point.
  std::unique_ptr<qeGfxShape> dot(Free({{1, 1}}));
  EXPECT_TRUE(dot->HitTestRect(qeRect(0, 2, 2, 0), nullptr, n));
  EXPECT_FALSE(dot->HitTestRect(qeRect(3, 2, 4, 0), nullptr, n));
}

// ---------------------------------------------------------------- archive

TEST(GfxShapeArchive, RoundTripAndFloatGate) {
  // The negative coordinate and the flag values other than 1 make sure that fields left at their
  // defaults would be noticed.
  std::unique_ptr<qeGfxShape> s(Sized(QE_SHAPE_RING, 4, 2, 1, -1));
  s->parameters.Add(0.25);
  s->parameters.Add(-3);
  s->flagOne = 5;
  s->filled = 0;
  s->width = 0.125;

  qeArchiveString out;
  out.SetVersion(20190324);
  s->Write(out);
  // kind, count, 2 values, size, position, 2 flags, outline (count + 3
  // points), void count, one void, width.
  EXPECT_EQ(out.GetLength(), 4 + 4 + 16 + 16 + 32 + 8 + (4 + 96) + 4 + (4 + 96) + 8);

  {
    qeArchiveString in;
    in.Load(out.GetData(), out.GetLength());
    in.SetVersion(20190324);
    qeGfxShape back;
    // Without this void, a Read() that appended to the list instead of replacing it would still
    // give the right count.
    back.AddVoid(NewBox(0, 0, 1, 1));  // replaced by the record
    back.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(back.kind, QE_SHAPE_RING);
    ASSERT_EQ(back.parameters.GetCount(), 2);
    EXPECT_EQ(back.parameters.GetAt(1), -3);
    EXPECT_EQ(back.flagOne, 5);
    EXPECT_EQ(back.filled, 0);
    EXPECT_EQ(back.width, 0.125);
    EXPECT_EQ(back.position.y, -1);
    EXPECT_TRUE(SameVertices(*back.GetOutline(), {{3, -1}, Arc(1, -1, 2), {3, -1}}));
    ASSERT_EQ(back.GetVoids().GetCount(), 1);
    // Rebuilding the ring read from the record keeps one inner circle.
    back.UpdateOutline();
    EXPECT_EQ(back.GetVoids().GetCount(), 1);
  }
}

TEST(GfxShapeArchive, OldRecordsHoldFloats) {
  // A record of archive version 20190323: parameters, size, position and
  // width as 4-byte floats.
  qeArchiveString a;
  // The fields follow in order: kind, one parameter, width and height, four position values, the
  // two flags, an outline count of 0, a void count of 0 and the stroke width. The fractions used
  // are exact in a float, so exact comparison after widening is valid.
  a << int32_t{512} << int32_t{1} << 1.5f << 4.0f << 2.0f << 1.0f << 2.0f << 0.0f << 0.0f
    << int32_t{1} << int32_t{1} << int32_t{0} << int32_t{0} << 0.25f;
  qeArchiveString in;
  in.Load(a.GetData(), a.GetLength());
  in.SetVersion(20190323);
  qeGfxShape s;
  s.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(s.parameters.GetAt(0), 1.5);
  EXPECT_EQ(s.size.width, 4);
  EXPECT_EQ(s.position.y, 2);
  EXPECT_EQ(s.width, 0.25);
  // An outline count of 0 is read back as no outline at all, not as an empty polygon.
  EXPECT_EQ(s.GetOutline(), nullptr);

  // The optional reader: a zero word leaves the pointer alone.
  qeArchiveString opt;
  // Two optional entries in a row: a zero word with nothing after it, then a nonzero word followed
  // by a full record.
  opt << uint32_t{0} << uint32_t{1};
  s.Write(opt);
  qeArchiveString optIn;
  optIn.Load(opt.GetData(), opt.GetLength());
  optIn.SetVersion(20190324);
  qeGfxShape* p = nullptr;
  qeReadOptionalGfxShape(optIn, p);
  EXPECT_EQ(p, nullptr);
  // Reads on from where the first call stopped, so that call must have consumed just its one word.
  // The shape is allocated by the reader and deleted by the caller.
  qeReadOptionalGfxShape(optIn, p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 512);
  delete p;
}

TEST(GfxShapeArchive, HugeVoidCountFailsCleanly) {
  qeArchiveString a;
  // Everything up to the void count is a valid empty shape; the count then claims the largest
  // int32_t value although no data follows. The reader has to mark the archive as failed and leave
  // the shape without voids.
  a << int32_t{0} << int32_t{0} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << int32_t{1} << int32_t{1}
    << int32_t{0} << int32_t{0x7fffffff};
  qeArchiveString in;
  in.Load(a.GetData(), a.GetLength());
  in.SetVersion(20190324);
  qeGfxShape s;
  s.Read(in);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(s.GetVoids().GetCount(), 0);
}
