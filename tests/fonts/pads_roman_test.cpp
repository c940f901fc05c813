// Every glyph of the PADS Roman font against the font's published tables:
// segment numbers, count table, boxes, grid and the glyphs given in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/FontClasses.h"
#include "foundation/qeString.h"

using namespace qeLibrary;

namespace {

// value -> the characters that have it ("space" and "DEL" spelled out).
using CharTable = std::map<int, std::string>;

// Tokens are split at white space, so each character needs blanks around it. The key is the number
// of segments GetGlyphSegments returns for the character.
const CharTable kSegmentTable = {
    {0, "space DEL"}, {1, "' - / I \\ _ ` l |"}, {2, "\" + 7 < = > L T V X ^ v x"},
    {3, "* 1 4 A F H K N Y Z [ ] k z"}, {4, "# . E M W w"}, {5, "! f i r t ~"}, {6, "y"},
    {7, ", h n u"}, {8, ": j"}, {9, "( ) J U"}, {10, "P { }"}, {11, "; R"}, {12, "D"},
    {13, "2 c m"}, {14, "3 a b d p q"}, {16, "0 5 e o s"}, {17, "% ? C"}, {18, "B"},
    {19, "G S g"}, {20, "O"}, {21, "$ Q"}, {22, "6 9"}, {26, "@"}, {28, "8"}, {33, "&"},
};

// These values are kept apart from the segment numbers because one does not give the other by a
// fixed step: 'A' has 3 segments and counts 6, '0' has 16 and counts 21, '8' has 28 and counts 41.
const CharTable kCountTable = {
    {0, "space DEL"}, {2, "' - / I \\ _ ` l |"}, {3, "< L ^"},
    {4, "\" + 7 = > T V X [ ] v x"}, {5, "1 4"}, {6, "* . A F H K N Y Z k z"},
    {8, "! # E M W f t w ~"}, {9, "i r"}, {10, "y"}, {11, ", h n u"}, {12, ") : U"},
    {14, "( J j"}, {16, "D P"}, {17, ";"}, {18, "R { }"}, {19, "2 3"}, {20, "c m"}, {21, "0"},
    {22, "a b d p q"}, {23, "5 s"}, {24, "C o"}, {25, "% ? e"}, {28, "B G"}, {29, "6 9 S"},
    {30, "g"}, {31, "O"}, {33, "$ Q"}, {41, "8 @"}, {50, "&"},
};

// code -> value, checking that the table names every code 32..127 once.
std::map<int, int> Expand(const CharTable& table) {
  std::map<int, int> byCode;
  for (const auto& [value, chars] : table) {
    std::istringstream in(chars);
    std::string tok;
    while (in >> tok) {
      // The two words must be tested first, or "space" would be read as 's' and "DEL" as 'D'. Of
      // other tokens just the first byte is used, so "(" gives 40.
      const int code = tok == "space" ? 32 : tok == "DEL" ? 127 : static_cast<unsigned char>(tok[0]);
      // emplace keeps the first value and reports false when a code is already there, so a
      // character listed under two values fails here by name.
      EXPECT_TRUE(byCode.emplace(code, value).second) << tok;
    }
  }
  // 96 is 127 - 32 + 1. Callers read the result with at(), which throws for a code the table
  // lacks.
  EXPECT_EQ(byCode.size(), 96u);
  return byCode;
}

// The stored x values: k/44 for k = 0..22 with five decimals cut off.
const double kGridX[] = {0,       0.02272, 0.04545, 0.06818, 0.0909,  0.11363, 0.13636, 0.15909,
                         0.18181, 0.20454, 0.22727, 0.25,    0.27272, 0.29545, 0.31818, 0.3409,
                         0.36363, 0.38636, 0.40909, 0.43181, 0.45454, 0.47727, 0.5};

// A lookup instead of k / 44.0, since the stored decimals are cut: 8/44 is 0.181818... and is held
// as 0.18181. k must be 0 to 22; there is no check.
double GX(int k) { return kGridX[k]; }
// Thirty-seconds are exact in binary, so 21 gives exactly 0.65625 and -7 gives -0.21875.
double GY(int k) { return k / 32.0; }

// Drawing at the origin with width and height 1 leaves the stored coordinates unscaled, which lets
// the tests compare them exactly. A code that draws nothing gives an empty vector.
std::vector<GlyphSegment> Glyph(int code) {
  CPadsRomanFont font;
  GlyphSegment out[kMaxGlyphSegments];
  const int n = font.GetGlyphSegments(code, 0, 0, 1, 1, out);
  return std::vector<GlyphSegment>(out, out + n);
}

struct Box {
  double x0, x1, y0, y1;
};

// The box starts inside out so that the first point sets all four sides. An empty list would
// return it that way, so callers pass just codes that draw something.
Box Extent(const std::vector<GlyphSegment>& segs) {
  Box b{1e9, -1e9, 1e9, -1e9};
  for (const GlyphSegment& s : segs) {
    b.x0 = std::min({b.x0, s.x1, s.x2});
    b.x1 = std::max({b.x1, s.x1, s.x2});
    b.y0 = std::min({b.y0, s.y1, s.y2});
    b.y1 = std::max({b.y1, s.y1, s.y2});
  }
  return b;
}

std::string Name(int code) { return code == 32 ? "space" : std::string(1, static_cast<char>(code)); }

TEST(PadsRomanTest, SegmentAndCountTablesOverAllCodes) {
  const std::map<int, int> segments = Expand(kSegmentTable);
  const std::map<int, int> counts = Expand(kCountTable);
  CPadsRomanFont font;
  for (int code = 32; code <= 127; ++code) {
    EXPECT_EQ(static_cast<int>(Glyph(code).size()), segments.at(code)) << Name(code);
    const char text[2] = {static_cast<char>(code), 0};
    EXPECT_EQ(font.GetStrokeCount(qeString(text)), counts.at(code)) << Name(code);
  }
  // Bytes outside 32..127 draw nothing and count nothing.
  for (int code : {0, 1, 9, 31, 128, 160, 255}) {
    EXPECT_TRUE(Glyph(code).empty()) << code;
    // The leading 'A' counts 6 by itself, so a total of 6 shows that the second byte added
    // nothing. For code 0 the string simply ends after 'A'.
    const char text[3] = {'A', static_cast<char>(code), 0};
    EXPECT_EQ(font.GetStrokeCount(qeString(text)), 6) << code;
  }
}

TEST(PadsRomanTest, BoxesAreTheGlyphExtentsAndFixedForBlankCodes) {
  CPadsRomanFont font;
  for (int code = 33; code <= 126; ++code) {
    const GlyphEntry* e = font.Entry(static_cast<unsigned char>(code));
    ASSERT_NE(e, nullptr);
    const Box b = Extent(Glyph(code));
    EXPECT_EQ(e->xMin, b.x0) << Name(code);
    EXPECT_EQ(e->xMax, b.x1) << Name(code);
    EXPECT_EQ(e->yMin, b.y0) << Name(code);
    EXPECT_EQ(e->yMax, b.y1) << Name(code);
    // Every glyph starts at the cell's left edge and stays inside the cell.
    EXPECT_EQ(b.x0, 0) << Name(code);
    EXPECT_LE(b.x1, 0.5) << Name(code);
    // The body reaches from -7 to 25 thirty-seconds, -0.21875 to 0.78125, which makes it exactly
    // one unit high.
    EXPECT_GE(b.y0, GY(-7)) << Name(code);
    EXPECT_LE(b.y1, GY(25)) << Name(code);
  }
  const GlyphEntry* space = font.Entry(32);
  // Blank codes have no segments to measure, so their boxes are checked against fixed numbers
  // instead of Extent.
  EXPECT_EQ(space->xMin, 0);
  EXPECT_EQ(space->xMax, 0.03);
  EXPECT_EQ(space->yMin, 0);
  EXPECT_EQ(space->yMax, 0.08);
  const GlyphEntry* del = font.Entry(127);
  EXPECT_EQ(del->xMin, 0.174216);
  EXPECT_EQ(del->xMax, 0.3924);
  EXPECT_EQ(del->yMin, 0.06);
  EXPECT_EQ(del->yMax, 0.3924);
}

TEST(PadsRomanTest, EveryValueLiesOnTheGrid) {
  for (int code = 33; code <= 126; ++code) {
    for (const GlyphSegment& s : Glyph(code)) {
      for (double x : {s.x1, s.x2})
        EXPECT_TRUE(std::find(std::begin(kGridX), std::end(kGridX), x) != std::end(kGridX))
            << Name(code) << " x " << x;
      for (double y : {s.y1, s.y2}) {
        // Multiplying by 32 changes just the binary exponent, so a value on the grid gives a whole
        // number exactly and needs no tolerance.
        const double k = y * 32;
        EXPECT_TRUE(k == std::floor(k) && k >= -7 && k <= 25) << Name(code) << " y " << y;
      }
    }
  }
}

// Each row is {x1, y1, x2, y2} in grid steps, so {8, 21, 0, 0} runs from (0.18181, 0.65625) to the
// origin. A wrong size leaves this helper alone, and the calling test goes on with its next glyph.
void ExpectGlyph(int code, const std::vector<std::vector<int>>& grid) {
  const std::vector<GlyphSegment> segs = Glyph(code);
  ASSERT_EQ(segs.size(), grid.size()) << Name(code);
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(segs[i].x1, GX(grid[i][0])) << Name(code) << " segment " << i;
    EXPECT_EQ(segs[i].y1, GY(grid[i][1])) << Name(code) << " segment " << i;
    EXPECT_EQ(segs[i].x2, GX(grid[i][2])) << Name(code) << " segment " << i;
    EXPECT_EQ(segs[i].y2, GY(grid[i][3])) << Name(code) << " segment " << i;
  }
}

TEST(PadsRomanTest, GlyphsGivenInFull) {
  ExpectGlyph('A', {{8, 21, 0, 0}, {8, 21, 16, 0}, {3, 7, 13, 7}});
  ExpectGlyph('E', {{0, 21, 0, 0}, {0, 21, 13, 21}, {0, 11, 8, 11}, {0, 0, 13, 0}});
  // The stem comes first, then a four-segment diamond that closes on its starting point (1, 2).
  ExpectGlyph('!', {{1, 21, 1, 7}, {1, 2, 0, 1}, {0, 1, 1, 0}, {1, 0, 2, 1}, {2, 1, 1, 2}});
  const int zero[][2] = {{6, 21}, {3, 20}, {1, 17}, {0, 12}, {0, 9},   {1, 4},
                         {3, 1},  {6, 0},  {8, 0},  {11, 1}, {13, 4}, {14, 9},
                         {14, 12}, {13, 17}, {11, 20}, {8, 21}, {6, 21}};
  std::vector<std::vector<int>> ring;
  // Seventeen points with the first repeated at the end give 16 segments. The bound i + 1 < 17
  // keeps zero[i + 1] inside the array.
  for (int i = 0; i + 1 < 17; ++i)
    ring.push_back({zero[i][0], zero[i][1], zero[i + 1][0], zero[i + 1][1]});
  ExpectGlyph('0', ring);
  // Literal values check the stored numbers without going through GX and GY.
  EXPECT_EQ(Glyph('A')[0].x1, 0.18181);
  EXPECT_EQ(Glyph('A')[0].y1, 0.65625);
}

TEST(PadsRomanTest, SharedAndTellingShapes) {
  // "I" and "l" are one glyph: a single stem.
  ExpectGlyph('I', {{0, 21, 0, 0}});
  ExpectGlyph('l', {{0, 21, 0, 0}});
  // "|" spans the whole body of the font.
  ExpectGlyph('|', {{0, 25, 0, -7}});

  struct Height {
    const char* chars;
    int yMin, yMax;  // in 32nds; 99 = not checked
  };
  // 99 lies outside the grid's -7 to 25, so it cannot be mistaken for a real limit. 'j' stands in
  // two rows, one for its top at 22 and one for its bottom at -7.
  const Height heights[] = {
      {"()/#$|", 99, 25},  {"[]", 0, 21}, {"{}", 0, 20}, {"ij", 99, 22}, {"^`", 99, 24},
      {"ABCDEFGHIKLMNOPRSTUVWXYZ0123456789", 0, 21}, {"JQ", 99, 21}, {"acemnorsuvwxz", 0, 14},
      {"gjpqy", -7, 99},
  };
  for (const Height& h : heights) {
    for (const char* c = h.chars; *c; ++c) {
      const Box b = Extent(Glyph(*c));
      if (h.yMin != 99) {
        EXPECT_EQ(b.y0, GY(h.yMin)) << *c;
      }
      if (h.yMax != 99) {
        EXPECT_EQ(b.y1, GY(h.yMax)) << *c;
      }
    }
  }
  // Only the characters listed above reach the top of the body.
  for (int code = 33; code <= 126; ++code) {
    // The excluded characters are those the first row above expects to end exactly at 25.
    if (std::string("()/#$|").find(static_cast<char>(code)) == std::string::npos) {
      EXPECT_LT(Extent(Glyph(code)).y1, GY(25)) << Name(code);
    }
  }
}

TEST(PadsRomanTest, TextExtentsAreAtFixedPitch) {
  // The proportional layout is the stroker's: the font itself measures at
  // fixed pitch; only the descender of "|" leaves the nominal box.
  CPadsRomanFont font;
  double xr[2], yr[2];
  // The sum is the counts of 'm', '|' and 'm'. Three cells of width 1 and two gaps of 0.25 give
  // 3.5, and the low end is -7/32 times the height 2, or -0.4375.
  EXPECT_EQ(font.GetTextExtents(qeString("m|m"), xr, yr, 1, 2, 0.25), 20 + 2 + 20);
  EXPECT_EQ(xr[0], 0);
  EXPECT_EQ(xr[1], 3.5);
  EXPECT_EQ(yr[0], -0.4375);
  EXPECT_EQ(yr[1], 2);
}

TEST(PadsRomanTest, WidestGlyphIsM) {
  for (int code = 33; code <= 126; ++code) {
    if (code != 'm') {
      EXPECT_LT(Extent(Glyph(code)).x1, 0.5) << Name(code);
    }
  }
  CPadsRomanFont font;
  GlyphSegment out[kMaxGlyphSegments];
  const int n = font.GetGlyphSegments('m', 0, 0, 1.27, 1, out);
  double right = 0;
  for (int i = 0; i < n; ++i) right = std::max({right, out[i].x1, out[i].x2});
  // The stored right edge 0.5 times the width 1.27 is 0.635. The comparison allows for rounding
  // because the value now comes from a multiplication.
  EXPECT_DOUBLE_EQ(right, 0.635);
}

}  // namespace
