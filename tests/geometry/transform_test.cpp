/*
 * Checks 3 x 3 transforms, free point rotations and moves, and unit factors. Operations on a
 * transform multiply its matrix from the right, so the last one called acts first on a point. Next
 * to the matrix, a transform keeps an angle and scale that follow the calls and are checked
 * separately. Many comparisons are exact on purpose, and the last test goes down to single bits,
 * which means a faster path must reproduce the plain matrix product and not merely come close.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"

using namespace qeLibrary;

TEST(Transform, CompositionPostMultiplies) {
  qeTransform a;
  a.Translate(10, 0);
  a.Rotate(90);
  // The turn acts first, (1, 0) to (0, 1), and then the move gives (10, 1). In the reverse order
  // below, the move gives (11, 0) and the turn (0, 11).
  const qePoint p = a.GetTransformedPoint(qePoint(1, 0));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 1);

  qeTransform b;
  b.Rotate(90);
  b.Translate(10, 0);
  const qePoint q = b.GetTransformedPoint(qePoint(1, 0));
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 11);

  // Place at (5, 5), mirrored, turned: the object's own (1, 0) turns first,
  // then mirrors, then moves.
  qeTransform place;
  place.Translate(5, 5);
  place.Scale(-1, 1);
  place.Rotate(90);
  const qePoint r = place.GetTransformedPoint(qePoint(1, 0));
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
}

TEST(Transform, QuarterTurnIsExact) {
  qeTransform t;
  t.Rotate(90);
  // The matrix is stored row by row: entries 0, 1, 3 and 4 turn and scale, 2 and 5 move.
  EXPECT_EQ(t.m[0], 0);
  EXPECT_EQ(t.m[1], -1);
  EXPECT_EQ(t.m[3], 1);
  EXPECT_EQ(t.m[4], 0);
  const qePoint p = t.GetTransformedPoint(qePoint(1, 0));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 1);

  qeTransform h;
  h.Rotate(45);
  // Sine and cosine are rounded to six places. A turn is therefore not exactly length-preserving:
  // 0.707107 squared and doubled is about 1.0000006.
  EXPECT_EQ(h.m[0], 0.707107);
  EXPECT_EQ(h.m[3], 0.707107);

  qeTransform twice;
  twice.Rotate(30);
  twice.Rotate(30);
  EXPECT_EQ(twice.angle, 60);
  qeTransform back;
  back.Rotate(-90);
  // The angle adds up as given and is not brought into 0 to 360; GetInverse does that for its own
  // result, giving 270 for a turn of 90.
  EXPECT_EQ(back.angle, -90);
}

TEST(Transform, MirrorTurnsArcDirection) {
  qeTransform t;
  t.Scale(-1, 1);
  qePoint arc(2, 3, 7, 5), plain(2, 3);
  t.TransformPoint(arc);
  t.TransformPoint(plain);
  t.TransformPoint(nullptr);
  EXPECT_EQ(arc.x, -2);
  EXPECT_EQ(arc.y, 3);
  EXPECT_EQ(arc.z, 7);
  // A mirror flips the sign of r, which holds the arc's direction, while z passes through.
  // GetScaleX reports the size of the scale without its sign.
  EXPECT_EQ(arc.r, -5);
  EXPECT_EQ(plain.r, 0);
  EXPECT_EQ(t.GetScaleX(), 1);
}

TEST(Transform, InverseMapsPointsAndRadiiBack) {
  qeTransform t;
  t.Translate(3, -4);
  t.Rotate(30);
  t.Scale(2.5);
  qePoint p(1.5, -7, 0, 4);
  const qePoint original = p;
  // The radius grows with the scale, 4 x 2.5 = 10. Coming back within 1e-12 needs the inverse of
  // the stored entries; because of the rounded sines, turning by the opposite angle need not be
  // that close.
  t.TransformPoint(p);
  EXPECT_EQ(p.r, 10);
  t.InverseTransformPoint(p);
  EXPECT_NEAR(p.x, original.x, 1e-12);
  EXPECT_NEAR(p.y, original.y, 1e-12);
  EXPECT_EQ(p.r, 4);
  EXPECT_EQ(t.GetInverse().scaleX, 0.4);

  qeTransform r90;
  r90.Rotate(90);
  EXPECT_EQ(r90.GetInverse().angle, 270);
  EXPECT_EQ(r90.GetInverse().scaleX, 1);
  qeTransform r30;
  r30.Rotate(-30);
  EXPECT_EQ(r30.GetInverse().angle, 30);

  qeTransform flat;
  // A zero scale flattens the plane and has no inverse, so the identity is returned.
  flat.Scale(0, 1);
  const qeTransform inv = flat.GetInverse();
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(inv.m[i], identity[i]);
}

TEST(Transform, RectAndSetMatrix) {
  qeTransform t;
  t.Rotate(90);
  const qeRect r = t.GetTransformedRect(qeRect(0, 0, 2, 1));
  // The turned corners span x from -1 to 0 and y from 0 to 2, and the result comes back ordered.
  EXPECT_EQ(r.x1, -1);
  EXPECT_EQ(r.y1, 0);
  EXPECT_EQ(r.x2, 0);
  EXPECT_EQ(r.y2, 2);

  qeTransform s;
  s.Scale(2);
  // The last two arguments are the move: x = 1 + 2 + 5 = 8 and y = 3 + 4 + 6 = 13. The recorded
  // scale stays at 2, since only the matrix is replaced.
  s.SetMatrix(1, 2, 3, 4, 5, 6);
  const qePoint p = s.GetTransformedPoint(qePoint(1, 1));
  EXPECT_EQ(p.x, 8);
  EXPECT_EQ(p.y, 13);
  EXPECT_EQ(s.scaleX, 2);
}

TEST(Transform, FreeRotationsAndMoves) {
  qePoint p(1, 0, 0, 3);
  qeRotatePoint(p, 90);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 1);
  // A turn leaves the radius and its sign alone.
  EXPECT_EQ(p.r, 3);
  qePoint q(6, 5);
  qeRotatePointAboutXY(q, 180, 5, 5);
  EXPECT_EQ(q.x, 4);
  EXPECT_EQ(q.y, 5);
  qePoint s(6, 5);
  qeRotatePointAbout(s, -90, qePoint(5, 5));
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.y, 4);
  qeMovePoint(s, 1, 2);
  EXPECT_EQ(s.x, 6);
  EXPECT_EQ(s.y, 6);
}

TEST(Units, NineByNineFactorTable) {
  // Unit sizes in basic units (1/38,100,000 inch), all exact integers.
  const double size[9] = {38100, 1500000, 38100000, 15000000, 381000, 1500, 381000, 15, 1};
  for (int from = 0; from < 9; ++from) {
    for (int to = 0; to < 9; ++to) {
      double expected = size[from] / size[to];  // correctly rounded ratio
      // These four factors are decimals cut short, not the nearest double to the ratio, so the
      // exact comparison needs them spelled out.
      if (to == QE_UNIT_INCH && from == QE_UNIT_MM) expected = 0.039370078740157;
      if (to == QE_UNIT_INCH && from == QE_UNIT_CENTI) expected = 0.393700787401574;
      if (to == QE_UNIT_INCH && from == QE_UNIT_MICRON) expected = 3.9370078740157e-05;
      if (to == QE_UNIT_INCH && from == QE_UNIT_TNANO) expected = 3.9370078740157e-07;
      EXPECT_EQ(qeGetUnitFactor(from, to), expected) << from << " -> " << to;
    }
  }
  // 38100 / 1500000 = 0.0254.
  EXPECT_EQ(qeGetUnitFactor(0, 1), 0.0254);
  EXPECT_EQ(qeGetUnitFactor(1, 8), 1500000);
  EXPECT_EQ(qeGetUnitFactor(4, 6), 1);
  // An unknown unit on either side gives 1, the same as two equal units, so the result alone does
  // not reveal a bad code.
  EXPECT_EQ(qeGetUnitFactor(2, 9), 1);
  EXPECT_EQ(qeGetUnitFactor(-1, 2), 1);
  EXPECT_STREQ(qeGetUnitName(QE_UNIT_MICRON), "MICRON");
  EXPECT_STREQ(qeGetUnitName(9), "");
}

namespace {

// The full product M x A, term by term in the composing operations' order.
void FullProduct(double m[9], const double a[9]) {
  // The product is built aside because each row of m is still read while its new entries are
  // formed.
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = m[i * 3] * a[j] + m[i * 3 + 1] * a[3 + j] + m[i * 3 + 2] * a[6 + j];
  std::memcpy(m, r, sizeof r);
}

}  // namespace

// Unturned, unscaled and moving placements give every number's bits as the
// full product does, signs of zeros, infinities and NaNs included: drawing
// compares transforms bit by bit and a pixel follows from each.
TEST(Transform, IdentityStepsKeepEveryBitOfTheFullProduct) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::array<double, 9>> matrices = {
      {1, 0, 0, 0, 1, 0, 0, 0, 1},
      {0.25, 0, 512.5, 0, -0.25, 300.75, 0, 0, 1},   // a view's y flip
      {-0.25, 0, 12, 0, -0.25, -7, 0, 0, 1},          // mirrored
      {0, 0.5, 3, -0.5, 0, 4, 0, 0, 1},               // a quarter turn
      {-0.0, 1, 2, 1, -0.0, 3, 0, 0, 1},              // negative zeros
      {0.5, 0, -0.0, 0, 0.5, -0.0, -0.0, -0.0, 1},
      {inf, 0, 1, 0, 1, 1, 0, 0, 1},
      {1, 0, nan, 0, 1, 2, 0, 0, 1},
      {1e308, -1e308, 1e300, 3, 4, 5, 0, 0, 1},
  };
  struct Step {
    const char* name;
    std::array<double, 9> a;
    // A plain function pointer takes only lambdas without captures, which is why the infinite move
    // below spells out its value instead of using the local inf.
    void (*apply)(qeTransform&);
  };
  // Each matrix must match what the call multiplies by, down to the sign of zero: a turn by 0 has
  // -sin 0 = -0.0 in entry 1. Even steps that look idle can change a matrix: with inf in entry 0,
  // inf x 0 turns entry 1 into NaN, so a shortcut may not simply skip them.
  const Step steps[] = {
      {"turn 0", {1, -0.0, 0, 0, 1, 0, 0, 0, 1}, [](qeTransform& t) { t.Rotate(0); }},
      {"turn 360", {1, -0.0, 0, 0, 1, 0, 0, 0, 1}, [](qeTransform& t) { t.Rotate(360); }},
      {"scale 1", {1, 0, 0, 0, 1, 0, 0, 0, 1}, [](qeTransform& t) { t.Scale(1, 1); }},
      {"move", {1, 0, 12.5, 0, 1, -3.25, 0, 0, 1}, [](qeTransform& t) { t.Translate(12.5, -3.25); }},
      {"move 0", {1, 0, 0, 0, 1, 0, 0, 0, 1}, [](qeTransform& t) { t.Translate(0, 0); }},
      {"move -0", {1, 0, -0.0, 0, 1, -0.0, 0, 0, 1}, [](qeTransform& t) { t.Translate(-0.0, -0.0); }},
      {"move far", {1, 0, 1e308, 0, 1, -1e308, 0, 0, 1}, [](qeTransform& t) { t.Translate(1e308, -1e308); }},
      {"move inf", {1, 0, inf, 0, 1, 0, 0, 0, 1}, [](qeTransform& t) { t.Translate(std::numeric_limits<double>::infinity(), 0); }},
  };
  for (const auto& start : matrices) {
    for (const Step& step : steps) {
      qeTransform t;
      // Only the matrix is overwritten; the angle and scale keep their defaults, so a step cannot
      // rely on them to describe the entries.
      std::copy(start.begin(), start.end(), t.m);
      double expected[9];
      std::copy(start.begin(), start.end(), expected);
      FullProduct(expected, step.a.data());
      step.apply(t);
      for (int k = 0; k < 9; ++k) {
        // Compared as integers, because as doubles -0.0 equals 0.0 and a NaN never equals itself.
        // Copying the bytes reads the bits without breaking the aliasing rules.
        uint64_t got, want;
        std::memcpy(&got, &t.m[k], sizeof got);
        std::memcpy(&want, &expected[k], sizeof want);
        EXPECT_EQ(got, want) << step.name << ", entry " << k << " of a matrix starting " << start[0] << ", " << start[1];
      }
    }
  }
}
