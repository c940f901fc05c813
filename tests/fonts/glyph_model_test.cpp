#include <gtest/gtest.h>

#include <string>

#include "fonts/CCADFont.h"
#include "foundation/qeString.h"
#include "test_font.h"

using namespace qeLibrary;
using qeTest::TestFont;

namespace {

constexpr double kMarker = -12345.0;

void FillMarker(GlyphSegment* s, int n) {
  for (int i = 0; i < n; ++i) s[i] = GlyphSegment{kMarker, kMarker, kMarker, kMarker};
}

TEST(CCADFontTest, BaseClassHasNoCharacters) {
  CCADFont font;
  GlyphSegment out[kMaxGlyphSegments];
  FillMarker(out, 1);
  double xr[2] = {kMarker, kMarker}, yr[2] = {kMarker, kMarker};
  EXPECT_EQ(font.GetStrokeCount(qeString("ABC")), 0);
  EXPECT_EQ(font.GetTextExtents(qeString("ABC"), xr, yr, 1, 1, 0), 0);
  EXPECT_EQ(font.GetGlyphSegments('A', 0, 0, 1, 1, out), 0);
  EXPECT_EQ(xr[0], kMarker);
  EXPECT_EQ(out[0].x1, kMarker);
}

TEST(GlyphSetFontTest, ScalesThenMovesTheCell) {
  TestFont font;
  GlyphSegment out[kMaxGlyphSegments];
  ASSERT_EQ(font.GetGlyphSegments('H', 10, 20, 2, 3, out), 1);
  EXPECT_EQ(out[0].x1, 10);
  EXPECT_EQ(out[0].y1, 20);
  EXPECT_EQ(out[0].x2, 11);
  EXPECT_EQ(out[0].y2, 23);

  // A unit cell at the origin gives the stored values bit for bit; a
  // negative width mirrors about the pen's vertical.
  ASSERT_EQ(font.GetGlyphSegments('g', 0, 0, 1, 1, out), 1);
  EXPECT_EQ(out[0].x1, 0.25);
  EXPECT_EQ(out[0].y2, 1.25);
  ASSERT_EQ(font.GetGlyphSegments('g', 10, 0, -1, 1, out), 1);
  EXPECT_EQ(out[0].x1, 9.75);
}

TEST(GlyphSetFontTest, CodesWithoutGlyphWriteNothing) {
  TestFont font;
  GlyphSegment out[kMaxGlyphSegments];
  for (int code : {0, 10, 31, 32, int('A'), 127, 128, 200, 255, -1}) {
    FillMarker(out, 2);
    EXPECT_EQ(font.GetGlyphSegments(code, 1, 2, 3, 4, out), 0) << code;
    EXPECT_EQ(out[0].x1, kMarker) << code;
  }
  // Only the low eight bits of the code count.
  ASSERT_EQ(font.GetGlyphSegments(256 + 'H', 0, 0, 1, 1, out), 1);
  EXPECT_EQ(out[0].x2, 0.5);
}

TEST(GlyphSetFontTest, StrokeCountSumsEntriesOfBytesWithOne) {
  TestFont font;
  EXPECT_EQ(font.GetStrokeCount(qeString("")), 0);
  EXPECT_EQ(font.GetStrokeCount(qeString("   ")), 0);
  EXPECT_EQ(font.GetStrokeCount(qeString("HH")), 14);
  // Control characters, 127 (no entry here) and high bytes add nothing.
  EXPECT_EQ(font.GetStrokeCount(qeString("H\x01\x7f\xe9" "D")), 10);
}

struct ExtentCase {
  const char* name;
  std::string text;
  double w, h, s;
  double x0, x1, y0, y1;
  int count;
};

TEST(GlyphSetFontTest, TextExtents) {
  const ExtentCase cases[] = {
      {"empty", "", 2, 3, 0.5, 0, -0.5, 0, 3, 0},
      {"inside the cell", "DHD", 2, 3, 0.5, 0, 7, 0, 3, 13},
      {"one space", " ", 2, 3, 0.5, 0, 2, 0, 3, 0},
      // 'g' at pen 2 * (2 + 0.5) = 5: x up to 5 + 0.75 * 2 = 6.5, below the
      // nominal 7; y from -1.5 to 3.75.
      {"descender", "DDg", 2, 3, 0.5, 0, 7, -1.5, 3.75, 8},
      // A control character adds nothing but still moves the pen.
      {"control char", std::string("\x01g"), 1, 1, 1, 0, 3, -0.5, 1.25, 2},
      // Negative width: low box edges only lower the minimum, high edges
      // only raise the maximum, and the ranges are not put in order.
      {"negative width", "g", -1, 1, 0, -0.25, -0.75, -0.5, 1.25, 2},
  };
  TestFont font;
  for (const ExtentCase& c : cases) {
    double xr[2], yr[2];
    const qeString text(c.text.c_str());
    EXPECT_EQ(font.GetTextExtents(text, xr, yr, c.w, c.h, c.s), c.count) << c.name;
    EXPECT_EQ(font.GetStrokeCount(text), c.count) << c.name;
    EXPECT_DOUBLE_EQ(xr[0], c.x0) << c.name;
    EXPECT_DOUBLE_EQ(xr[1], c.x1) << c.name;
    EXPECT_DOUBLE_EQ(yr[0], c.y0) << c.name;
    EXPECT_DOUBLE_EQ(yr[1], c.y1) << c.name;
  }
}

TEST(GlyphSetFontTest, NoGlyphSetMeansNoCharacters) {
  CGlyphSetFont font(nullptr);
  GlyphSegment out[kMaxGlyphSegments];
  double xr[2] = {kMarker, kMarker}, yr[2];
  EXPECT_EQ(font.GetGlyphSegments('A', 0, 0, 1, 1, out), 0);
  EXPECT_EQ(font.GetStrokeCount(qeString("AB")), 0);
  EXPECT_EQ(font.GetTextExtents(qeString("AB"), xr, yr, 1, 1, 0), 0);
  EXPECT_EQ(xr[1], 2);  // the nominal box of two cells
}

}  // namespace
