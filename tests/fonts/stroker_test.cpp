#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "fonts/CFontLib.h"
#include "fonts/FontClasses.h"
#include "fonts/FontTrig.h"
#include "foundation/qeString.h"
#include "test_font.h"

using namespace qeLibrary;
using qeTest::TestFont;

namespace {

// Fixed-pitch strokes of the test font at anchor (10, 20), charWidth 1,
// charHeight 2, spacing 0.5: "DD" is W = 2.5 wide, its first segment the
// diagonal of the first cell.
struct FixedStroke {
  int angle = 0, mirror = 0, angleMode = 0, hJustify = 1, vJustify = 64;
  std::string text = "DD";
};

CVectorFontMgr& Stroke(CVectorFontMgr& mgr, const FixedStroke& s) {
  static const TestFont font;
  mgr.StrokeWithFont(font, FontLayout::FixedPitch, qeString(s.text.c_str()), s.angle, s.mirror,
                     s.angleMode, s.hJustify, s.vJustify, 10, 20, 1, 2, 0.5);
  return mgr;
}

struct PlacementCase {
  const char* name;
  FixedStroke stroke;
  GlyphSegment first;  // the first segment as placed
  double xMin, yMin, xMax, yMax;  // the bounds, normalised
};

// The trig tables take pi as 3.141592, so turned texts land within 1e-5.
constexpr double kTol = 1e-5;

TEST(StrokerTest, JustificationTurnsSnapsAndMirror) {
  const PlacementCase cases[] = {
      {"left bottom", {0, 0, 0, 1, 64}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      {"centre middle", {0, 0, 0, 2, 32}, {8.75, 19, 9.75, 21}, 8.75, 19, 11.25, 21},
      {"right top", {0, 0, 0, 4, 16}, {7.5, 18, 8.5, 20}, 7.5, 18, 10, 20},
      {"unknown codes: left bottom", {0, 0, 0, 0, 0}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      // 180 reads upside down: turned to 360, a left text ends at the anchor.
      {"180 turned, left", {180, 0, 0, 1, 64}, {7.5, 18, 8.5, 20}, 7.5, 18, 10, 20},
      {"180 turned, centre", {180, 0, 0, 2, 32}, {8.75, 19, 9.75, 21}, 8.75, 19, 11.25, 21},
      {"180 turned, right top", {180, 0, 0, 4, 16}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      {"180 turned, codes 0 keep dx 0", {180, 0, 0, 0, 0}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      {"90 not turned", {90, 0, 0, 1, 64}, {10, 20, 8, 21}, 8, 20, 10, 22.5},
      {"270 turned to 450", {270, 0, 0, 1, 64}, {12, 17.5, 10, 18.5}, 10, 17.5, 12, 20},
      // Mode 3 never turns: drawn upside down about the anchor.
      {"180 mode 3", {180, 0, 3, 1, 64}, {10, 20, 9, 18}, 7.5, 18, 10, 20},
      // Mode 1 snaps to quarter turns first.
      {"mode 1: 45 -> 0", {45, 0, 1, 1, 64}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      {"mode 1: 46 -> 90", {46, 0, 1, 1, 64}, {10, 20, 8, 21}, 8, 20, 10, 22.5},
      {"mode 1: 135 -> 180 -> 360", {135, 0, 1, 1, 64}, {7.5, 18, 8.5, 20}, 7.5, 18, 10, 20},
      {"mode 1: 314 -> 270 -> 90", {314, 0, 1, 1, 64}, {12, 17.5, 10, 18.5}, 10, 17.5, 12, 20},
      {"mode 1: 315 -> 0", {315, 0, 1, 1, 64}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      // Mirror about the anchor's vertical; e = 360 - angle decides the turn.
      {"mirror at 0", {0, 1, 0, 1, 64}, {10, 20, 9, 22}, 7.5, 20, 10, 22},
      {"mirror at 90 turned to 270", {90, 1, 0, 1, 64}, {8, 17.5, 10, 18.5}, 8, 17.5, 10, 20},
      {"mirror at 270 not turned", {270, 1, 0, 1, 64}, {10, 20, 12, 21}, 10, 20, 12, 22.5},
      // Only 1 mirrors, and every mode but 1 and 3 behaves as 0.
      {"mirror 2 is no mirror", {0, 2, 0, 1, 64}, {10, 20, 11, 22}, 10, 20, 12.5, 22},
      {"mode 2 turns like 0", {180, 0, 2, 1, 64}, {7.5, 18, 8.5, 20}, 7.5, 18, 10, 20},
  };
  for (const PlacementCase& c : cases) {
    CVectorFontMgr mgr;
    Stroke(mgr, c.stroke);
    ASSERT_EQ(mgr.GetSegmentCount(), 2) << c.name;
    const GlyphSegment& s = mgr.GetSegment(0);
    EXPECT_NEAR(s.x1, c.first.x1, kTol) << c.name;
    EXPECT_NEAR(s.y1, c.first.y1, kTol) << c.name;
    EXPECT_NEAR(s.x2, c.first.x2, kTol) << c.name;
    EXPECT_NEAR(s.y2, c.first.y2, kTol) << c.name;
    EXPECT_NEAR(mgr.bounds.GetMinX(), c.xMin, kTol) << c.name;
    EXPECT_NEAR(mgr.bounds.GetMinY(), c.yMin, kTol) << c.name;
    EXPECT_NEAR(mgr.bounds.GetMaxX(), c.xMax, kTol) << c.name;
    EXPECT_NEAR(mgr.bounds.GetMaxY(), c.yMax, kTol) << c.name;
  }
}

// Strokes with angle a and b give the very same segments.
void ExpectSameStroke(FixedStroke a, int angleA, int angleB, const char* why) {
  CVectorFontMgr ma, mb;
  a.angle = angleA;
  Stroke(ma, a);
  a.angle = angleB;
  Stroke(mb, a);
  ASSERT_EQ(ma.GetSegmentCount(), mb.GetSegmentCount());
  for (int i = 0; i < ma.GetSegmentCount(); ++i) {
    EXPECT_EQ(ma.GetSegment(i).x1, mb.GetSegment(i).x1) << why << " " << angleA;
    EXPECT_EQ(ma.GetSegment(i).y1, mb.GetSegment(i).y1) << why << " " << angleA;
    EXPECT_EQ(ma.GetSegment(i).x2, mb.GetSegment(i).x2) << why << " " << angleA;
    EXPECT_EQ(ma.GetSegment(i).y2, mb.GetSegment(i).y2) << why << " " << angleA;
  }
}

TEST(StrokerTest, AnglesOutsideOneTurnAreFoldedFirst) {
  const int pairs[][2] = {{-90, 270}, {450, 90}, {-360, 0}, {360, 0},   {-1, 359},
                          {-361, 359}, {720, 0}, {-181, 179}, {INT_MIN, 232}, {INT_MAX, 127}};
  for (int mode : {0, 1, 3}) {
    FixedStroke s;
    s.angleMode = mode;
    s.hJustify = 2;
    for (const auto& p : pairs) ExpectSameStroke(s, p[0], p[1], "fold");
  }
}

TEST(StrokerTest, EmptyTextGivesNothing) {
  CVectorFontMgr mgr;
  FixedStroke s;
  s.text = "";
  EXPECT_EQ(Stroke(mgr, s).GetSegmentCount(), 0);
  EXPECT_TRUE(mgr.bounds.IsEmpty());
  CFontLib lib;
  EXPECT_EQ(lib.StrokeText(qeString(""), qeString("<PADS Stroke Font>"), 0, 0, 0, 2, 32, 5, 5, 1,
                           1, 0),
            0);
  ASSERT_NE(lib.manager, nullptr);
  EXPECT_TRUE(lib.manager->bounds.IsEmpty());
  // Blank characters draw nothing but the stroke still succeeds.
  s.text = "  \x01 ";
  EXPECT_EQ(Stroke(mgr, s).GetSegmentCount(), 0);
  EXPECT_TRUE(mgr.bounds.IsEmpty());
}

TEST(StrokerTest, BoundsStartFromTheFirstSegmentAndSkipZeroSegments) {
  static const TestFont font;
  CVectorFontMgr mgr;
  // The first segment is taken as stored, not put in order.
  mgr.StrokeWithFont(font, FontLayout::FixedPitch, qeString("R"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0);
  EXPECT_EQ(mgr.bounds.x1, 1);
  EXPECT_EQ(mgr.bounds.y1, 1);
  EXPECT_EQ(mgr.bounds.x2, 0);
  EXPECT_EQ(mgr.bounds.y2, 0);
  // 'Z' ends with a segment of zero length at the origin, which does not
  // pull the bounds down to (0, 0).
  mgr.StrokeWithFont(font, FontLayout::FixedPitch, qeString("Z"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0);
  ASSERT_EQ(mgr.GetSegmentCount(), 2);
  EXPECT_EQ(mgr.bounds.GetMinX(), 0.5);
  EXPECT_EQ(mgr.bounds.GetMinY(), 1);
  EXPECT_EQ(mgr.bounds.GetMaxX(), 1);
  // A later stroke replaces everything.
  mgr.StrokeWithFont(font, FontLayout::FixedPitch, qeString("g"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0);
  EXPECT_EQ(mgr.GetSegmentCount(), 1);
  EXPECT_EQ(mgr.bounds.GetMinY(), -0.5);
  mgr.Clear();
  EXPECT_EQ(mgr.GetSegmentCount(), 0);
  EXPECT_TRUE(mgr.bounds.IsEmpty());
  mgr.Clear();
  EXPECT_TRUE(mgr.bounds.IsEmpty());
}

TEST(StrokerTest, FontLibKeepsOnlyTheLastStroke) {
  CFontLib lib;
  EXPECT_EQ(lib.manager, nullptr);
  const int first = lib.StrokeText(qeString("ABC"), qeString("<PADS Stroke Font>"), 0, 0, 3, 1,
                                   64, 0, 0, 1, 1, 0);
  EXPECT_EQ(first, 3 + 18 + 17);
  const int second = lib.StrokeText(qeString("I"), qeString("<PADS Stroke Font>"), 0, 0, 3, 1,
                                    64, 0, 0, 1, 1, 0);
  EXPECT_EQ(second, 1);
  ASSERT_NE(lib.manager, nullptr);
  EXPECT_EQ(lib.manager->GetSegmentCount(), 1);
  // A caller may take the manager away once it has copied the segments.
  delete lib.manager;
  lib.manager = nullptr;
}

TEST(StrokerTest, StrokesOnSeveralThreadsAtOnce) {
  // Fonts are shared and stateless; each thread has its own manager.
  auto strokeAll = [](std::vector<double>* out) {
    for (int i = 0; i < 200; ++i) {
      CFontLib lib;
      const qeString font(i % 2 ? "<PADS Stroke Font>" : "zafont0");
      const int n = lib.StrokeText(qeString("R12 C3 U1"), font, i, i & 1, i % 4, 1 << (i % 3),
                                   16 << (i % 3), i, -i, 1.27, 1.5, 0.1);
      for (int k = 0; k < n; ++k) out->push_back(lib.manager->GetSegment(k).x2);
    }
  };
  std::vector<double> reference;
  strokeAll(&reference);
  std::vector<std::vector<double>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back(strokeAll, &r);
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, reference);
}

TEST(StrokerTest, WholeDegreeTables) {
  EXPECT_EQ(qeFontCosWholeDeg(0), 1);
  EXPECT_EQ(qeFontCosWholeDeg(90), 0);
  EXPECT_EQ(qeFontSinWholeDeg(90), 1);
  EXPECT_EQ(qeFontSinWholeDeg(180), 0.000001);
  EXPECT_EQ(qeFontCosWholeDeg(270), -0.000001);
  EXPECT_EQ(qeFontCosWholeDeg(240), -0.500001);
  EXPECT_EQ(qeFontSinWholeDeg(359), -0.017454);
  EXPECT_EQ(qeFontSinWholeDeg(360), 0);
  EXPECT_EQ(qeFontCosWholeDeg(360), 1);
  // Folding of the table functions: 361..720 -> 1..360, negatives -> 0..359.
  EXPECT_EQ(qeFontSinWholeDeg(720), qeFontSinWholeDeg(360));
  EXPECT_EQ(qeFontSinWholeDeg(450), 1);
  EXPECT_EQ(qeFontSinWholeDeg(-90), qeFontSinWholeDeg(270));
  EXPECT_EQ(qeFontSinWholeDeg(-360), qeFontSinWholeDeg(0));
  EXPECT_EQ(qeFontFoldTableAngle(INT_MIN), 232);
  EXPECT_EQ(qeFontFoldTableAngle(INT_MAX), 127);
}

// PADS layout: charWidth 1, charHeight 2, spacing 0.25, anchor (3, 4).
constexpr double kW = 1, kH = 2, kS = 0.25, kX = 3, kY = 4;

int StrokePads(CVectorFontMgr& mgr, const std::string& text, int hJustify = 1, int vJustify = 64,
               int angle = 0, int angleMode = 3) {
  return mgr.StrokeText(qeString(text.c_str()), qeString("<Romansim Stroke Font>"), angle, 0,
                        angleMode, hJustify, vJustify, kX, kY, kW, kH, kS);
}

double PadsRight(int code) {
  static const CPadsRomanFont font;
  return font.Entry(static_cast<unsigned char>(code))->xMax;
}

TEST(PadsLayoutTest, PenMovesPastEachGlyphThenAddsTheGap) {
  CVectorFontMgr mgr;
  // A, space, B: B's first segment is its stem at the pen.
  ASSERT_EQ(StrokePads(mgr, "A B"), 3 + 18);
  double pen = kX + PadsRight('A') * kW;
  pen = pen + kS;
  pen = pen + 0.31816 * kH;
  pen = pen + kS;
  EXPECT_EQ(mgr.GetSegment(3).x1, pen);
  EXPECT_EQ(mgr.GetSegment(3).x2, pen);

  // The gaps that differ from the spacing, each measured with a following
  // "I" (a stem at the pen).
  const struct {
    char c;
    double gap;
  } gaps[] = {{'%', 0.22727 * kH}, {'\'', 0.25 * kH},    {'<', 0.11364 * kH}, {'>', 0.11364 * kH},
              {'[', 0.22727 * kH}, {'\\', 0.27273 * kH}, {']', 0.22727 * kH}, {'_', 0.13636 * kH},
              {'`', 0.15909 * kH}, {'{', 0.18182 * kH},  {'}', 0.18182 * kH}, {'~', 0.11364 * kH},
              {'A', kS},           {'m', kS}};
  for (const auto& g : gaps) {
    const std::string text = std::string(1, g.c) + "I";
    const int n = StrokePads(mgr, text);
    EXPECT_EQ(mgr.GetSegment(n - 1).x1, (kX + PadsRight(g.c) * kW) + g.gap) << g.c;
  }
}

TEST(PadsLayoutTest, JustificationUsesTheDrawnWidth) {
  CVectorFontMgr left, centred, right, trailing;
  StrokePads(left, "A");
  const double w = PadsRight('A') * kW;  // one character: no gap
  EXPECT_DOUBLE_EQ(left.bounds.GetMinX(), kX);
  EXPECT_DOUBLE_EQ(left.bounds.GetMaxX(), kX + w);
  StrokePads(centred, "A", 2, 32);
  EXPECT_DOUBLE_EQ(centred.bounds.GetMinX(), kX - (w / 2 + 0.04545 * kH));
  EXPECT_DOUBLE_EQ(centred.bounds.GetMinY(), kY - 0.39062 * kH);
  StrokePads(right, "A", 4, 16);
  EXPECT_DOUBLE_EQ(right.bounds.GetMinX(), kX - (w + 0.09091 * kH));
  EXPECT_DOUBLE_EQ(right.bounds.GetMaxY(), kY + 0.65625 * kH - 0.78124 * kH);
  // A trailing space widens the text: right-justified, A moves left.
  StrokePads(trailing, "A ", 4, 64);
  EXPECT_DOUBLE_EQ(trailing.bounds.GetMinX(), kX - (w + kS + 0.31816 * kH + 0.09091 * kH));
}

TEST(PadsLayoutTest, TurnedTextUsesThePadsOffsets) {
  // Angle 180 in mode 0 is turned to 360 (drawn upright) with the PADS
  // offsets for the turned text.
  const double w = PadsRight('A') * kW;
  const struct {
    int hJustify, vJustify;
    double dx, dy;
  } cases[] = {
      {1, 64, w + 0.18182 * kH, 0.78124 * kH},
      {2, 32, w / 2 + 0.0909 * kH, 0.39062 * kH},
      {0, 0, w / 2 + 0.0909 * kH, 0},
      {4, 16, 0, 0},
  };
  for (const auto& c : cases) {
    CVectorFontMgr mgr;
    StrokePads(mgr, "A", c.hJustify, c.vJustify, 180, 0);
    EXPECT_DOUBLE_EQ(mgr.bounds.GetMinX(), kX - c.dx) << c.hJustify;
    EXPECT_DOUBLE_EQ(mgr.bounds.GetMinY(), kY - c.dy) << c.vJustify;
  }
}

}  // namespace
