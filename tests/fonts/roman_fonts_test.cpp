// The four Roman stroke fonts: every code against the published numbers,
// the glyphs drawn in full, the glyphs shared between fonts (the bold
// italic copies of bold glyphs moved 4 units right) and the operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gothic_roman_support.h"

using namespace qeLibrary;
using namespace qeLibrary::glyphtest;

namespace {

// These four shortcuts fetch a font by its name at each use, so the tests hold no font objects of
// their own.
const CCADFont& Roman() { return FontNamed("vf_roman"); }
const CCADFont& Bold() { return FontNamed("vf_romanbold"); }
const CCADFont& BoldItalic() { return FontNamed("vf_romanbolditalic"); }
const CCADFont& Italic() { return FontNamed("vf_romanitalic"); }

// The bold grid (i, j) as units of 1/66: x = 2i + 1, y = 2j.
std::vector<Poly> BoldGrid(std::vector<Poly> polys) {
  // The list is taken by value, so it can be changed in place and returned. Point (4, 9) becomes
  // (9, 18), the point where the drawing of '!' begins.
  for (Poly& p : polys)
    for (auto& [x, y] : p) x = 2 * x + 1, y = 2 * y;
  return polys;
}

// x-units of 1/66 and y-units of 1/33 as units of 1/66.
std::vector<Poly> HalfY(std::vector<Poly> polys) {
  // Just y is doubled, since x is already in 1/66: (13, 9) becomes (13, 18). Stored66 can then
  // convert both coordinates with the same unit.
  for (Poly& p : polys)
    for (auto& [x, y] : p) y = 2 * y;
  return polys;
}

TEST(RomanFonts, EveryCodeMatchesThePublishedNumbers) {
  // The array's length goes along as an argument. The last argument names the font's unit: 1/63
  // for roman and italic, 1/66 for the two bold fonts. Mixing them up would turn the stored
  // decimals into the wrong whole numbers.
  CheckEveryCode("vf_roman", FontClassId::VF_ROMAN, kRomanNumbers,
                 static_cast<int>(std::size(kRomanNumbers)), Stored63);
  CheckEveryCode("vf_romanbold", FontClassId::VF_ROMANBOLD, kRomanBoldNumbers,
                 static_cast<int>(std::size(kRomanBoldNumbers)), Stored66);
  CheckEveryCode("vf_romanbolditalic", FontClassId::VF_ROMANBOLDITALIC, kRomanBoldItalicNumbers,
                 static_cast<int>(std::size(kRomanBoldItalicNumbers)), Stored66);
  CheckEveryCode("vf_romanitalic", FontClassId::VF_ROMANITALIC, kRomanItalicNumbers,
                 static_cast<int>(std::size(kRomanItalicNumbers)), Stored63);
}

// Each font's grid: vf_roman x = 3k + 2 (but for 'A', 'V', 'Y') and y = 3k;
// vf_romanbold odd x and even y; vf_romanbolditalic even y; vf_romanitalic y = 3k.
TEST(RomanFonts, GlyphsStayOnTheirFontsGrid) {
  for (int code = 33; code <= 126; ++code) {
    // Units turns the drawn decimals back into whole units, grouped in pen paths, so that the grid
    // rules can be tested with remainders.
    for (const Poly& p : Units(Draw(Roman(), code), Stored63)) {
      for (auto [x, y] : p) {
        // 'A' is exempt because its strokes reach x values such as 0 and 13, which leave
        // remainders 0 and 1 rather than 2.
        if (code != 'A' && code != 'V' && code != 'Y') {
          EXPECT_EQ(x % 3, 2) << Name(code);
        }
        EXPECT_EQ(y % 3, 0) << Name(code);
      }
    }
    for (const Poly& p : Units(Draw(Bold(), code), Stored66)) {
      for (auto [x, y] : p) {
        EXPECT_EQ(x % 2, 1) << Name(code);
        EXPECT_EQ(y % 2, 0) << Name(code);
      }
    }
    for (const Poly& p : Units(Draw(BoldItalic(), code), Stored66)) {
      // x is printed just to locate a failing point. It has no rule here because the slanted
      // strokes mix odd and even values, as 'I' does with 14 and 15.
      for (auto [x, y] : p) EXPECT_EQ(y % 2, 0) << Name(code) << " " << x;
    }
    for (const Poly& p : Units(Draw(Italic(), code), Stored63)) {
      for (auto [x, y] : p) EXPECT_EQ(y % 3, 0) << Name(code) << " " << x;
    }
  }
}

TEST(RomanFonts, RomanGlyphsGivenInFull) {
  struct Case {
    char ch;
    std::vector<Poly> polys;
  };
  // Each inner list is one pen path in units of 1/63. The comma is a single path: it closes its
  // dot at (14, 15) and goes on from there into the tail. Splitting a path would keep the same
  // segments but change the order shown here.
  const Case cases[] = {
      {',', {{{14, 15}, {11, 12}, {8, 15}, {11, 18}, {14, 15}, {14, 9}, {8, 3}}}},
      {'A',
       {{{0, 12}, {13, 12}}, {{11, 24}, {24, 24}}, {{19, 42}, {30, 12}}, {{19, 51}, {33, 12}},
        {{19, 51}, {5, 12}}, {{24, 12}, {38, 12}}}},
      {'H',
       {{{5, 12}, {20, 12}}, {{5, 51}, {20, 51}}, {{11, 51}, {11, 12}}, {{14, 33}, {35, 33}},
        {{14, 51}, {14, 12}}, {{29, 12}, {44, 12}}, {{29, 51}, {44, 51}}, {{35, 51}, {35, 12}},
        {{38, 51}, {38, 12}}}},
      {'p',
       {{{5, 0}, {20, 0}},
        {{5, 39}, {14, 39}},
        {{11, 39}, {11, 0}},
        {{14, 30}, {17, 36}, {23, 39}, {29, 39}, {35, 36}, {38, 30}, {38, 21}, {35, 15}, {29, 12},
         {23, 12}, {17, 15}, {14, 21}},
        {{14, 39}, {14, 0}},
        {{29, 39}, {32, 36}, {35, 30}, {35, 21}, {32, 15}, {29, 12}}}},
      {'.', {{{11, 18}, {8, 15}, {11, 12}, {14, 15}, {11, 18}}}},
      {'_', {{{47, 6}, {2, 6}}}},
      {'|', {{{8, 60}, {8, 0}}}},
      {'/', {{{38, 60}, {5, 0}}}},
      {'\\', {{{5, 60}, {38, 0}}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(Roman(), c.ch), Stored(c.polys, Stored63))) << c.ch;
  // Read in units of 1/63 the ends are 8 and 44 at height 30: 8/63 is 0.12698, stored as 0.127,
  // 30/63 is stored as 0.4762 and 44/63 as 0.6984. The literals pin the stored digits themselves.
  const std::vector<GlyphSegment> minus = Draw(Roman(), '-');
  ASSERT_EQ(minus.size(), 1u);
  EXPECT_EQ(minus[0].x1, 0.127);
  EXPECT_EQ(minus[0].y1, 0.4762);
  EXPECT_EQ(minus[0].x2, 0.6984);
}

TEST(RomanFonts, RomanGlyphsThatRepeatOthers) {
  // Glyphs are compared as whole units because moving a unit value is exact, while adding a shift
  // to decimals rounded to four places could miss the stored number.
  const auto D = [](char c) { return Units(Draw(Roman(), c), Stored63); };
  // Works on its own copy, so dot, comma and n stay as drawn for the comparisons that follow.
  const auto raised = [](std::vector<Poly> polys, int dx, int dy) {
    for (Poly& p : polys)
      for (auto& [x, y] : p) x += dx, y += dy;
    return polys;
  };
  const std::vector<Poly> dot = D('.'), comma = D(',');
  EXPECT_EQ(D('!')[0], dot[0]);
  // The colon draws its lower dot first and then the one 21 units higher. The semicolon below does
  // the reverse: raised dot first, then the comma. Since the path lists are compared in order,
  // swapping them would fail.
  EXPECT_EQ(D(':'), (std::vector<Poly>{dot[0], raised(dot, 0, 21)[0]}));
  EXPECT_EQ(D(';'), (std::vector<Poly>{raised(dot, 0, 21)[0], comma[0]}));
  // 'm' is 'n' and the fourth, sixth and seventh strokes of 'n' 24 units right
  const std::vector<Poly> n = D('n'), m = D('m');
  // Stops before the loop reads paths 3, 5 and 6 of a glyph that might have fewer.
  ASSERT_EQ(n.size(), 7u);
  std::vector<Poly> want = n;
  // Copies are appended after all seven paths of 'n', so 'm' must hold ten paths in exactly this
  // order.
  for (int k : {3, 5, 6}) want.push_back(raised({n[k]}, 24, 0)[0]);
  EXPECT_EQ(m, want);
}

TEST(RomanFonts, RomanCountsAndExtents) {
  // The count is segments plus pen paths. 'H' is nine single lines, 9 + 9 = 18; 'p' has 20
  // segments in 6 paths, 26; together 44.
  EXPECT_EQ(StrokeCount(Roman(), "Hp"), 44);
  EXPECT_EQ(StrokeCount(Roman(), "   "), 0);
  EXPECT_EQ(Draw(Roman(), '8').size(), 39u);
  double xr[2], yr[2];
  EXPECT_EQ(Roman().GetTextExtents(qeString("m"), xr, yr, 1, 1, 0), 34);
  EXPECT_EQ(xr[0], 0.0);
  // The glyph is wider than its unit cell: its right edge is at 68/63, or 1.0794, so the extent
  // follows the strokes past the nominal width of 1.
  EXPECT_EQ(xr[1], 1.0794);
  EXPECT_EQ(yr[0], 0.0);
  EXPECT_EQ(yr[1], 1.0);
  // a code of 1 to 31 adds nothing but takes its place
  EXPECT_EQ(Roman().GetTextExtents(qeString("\x01m"), xr, yr, 1, 1, 0.5), 34);
  // The unprinted first character takes a cell of 1 and a gap of 0.5, so 'm' starts at 1.5 and
  // ends 1.0794 further on.
  EXPECT_EQ(xr[1], 1.5 + 1.0794);
}

TEST(RomanFonts, BoldGlyphsGivenInFull) {
  struct Case {
    char ch;
    std::vector<Poly> polys;  // in units of 1/66
  };
  // The glyphs come in two notations: plain lists are already in units of 1/66, while those
  // wrapped in BoldGrid are in grid steps. Leaving the wrapper off would draw a glyph at about
  // half its size. The two paths of '.' become the first two of '!': (4, 10) turns into (9, 20).
  const Case cases[] = {
      {'!',
       {{{9, 18}, {9, 16}, {11, 16}, {11, 18}, {9, 18}},
        {{9, 20}, {7, 18}, {7, 16}, {9, 14}, {11, 14}, {13, 16}, {13, 18}, {11, 20}, {9, 20}},
        {{9, 56}, {7, 54}, {7, 50}, {9, 34}},
        {{9, 56}, {9, 28}, {11, 28}},
        {{9, 56}, {11, 56}, {11, 28}},
        {{11, 56}, {13, 54}, {13, 50}, {11, 34}}}},
      {'"',
       {{{9, 54}, {9, 52}, {11, 52}, {11, 54}, {9, 54}},
        {{11, 50}, {13, 48}},
        {{13, 52}, {11, 50}, {9, 50}, {7, 52}, {7, 54}, {9, 56}, {11, 56}, {13, 54}, {13, 48}, {11, 44},
         {7, 42}},
        {{13, 52}, {11, 44}},
        {{19, 54}, {19, 52}, {21, 52}, {21, 54}, {19, 54}},
        {{21, 50}, {23, 48}},
        {{23, 52}, {21, 44}},
        {{23, 52}, {21, 50}, {19, 50}, {17, 52}, {17, 54}, {19, 56}, {21, 56}, {23, 54}, {23, 48}, {21, 44},
         {17, 42}}}},
      {'#',
       {{{9, 10}, {21, 56}}, {{11, 10}, {23, 56}}, {{23, 10}, {35, 56}}, {{25, 10}, {37, 56}},
        {{37, 22}, {1, 22}}, {{39, 24}, {3, 24}}, {{41, 36}, {5, 36}}, {{43, 38}, {7, 38}}}},
      {'$',
       {{{7, 44}, {9, 40}, {13, 38}, {25, 34}, {29, 32}, {31, 28}},
        {{9, 54}, {7, 50}, {7, 46}, {9, 42}, {13, 40}, {25, 36}, {31, 32}, {33, 28}, {33, 22}, {31, 18},
         {29, 16}, {23, 14}, {17, 14}, {11, 16}, {7, 20}, {5, 26}, {5, 14}, {7, 20}},
        {{13, 6}, {13, 62}},
        {{15, 6}, {15, 62}},
        {{23, 6}, {23, 62}},
        {{25, 6}, {25, 62}},
        {{31, 50}, {33, 56}, {33, 44}, {31, 50}, {27, 54}, {21, 56}, {15, 56}, {9, 54}, {5, 50}, {5, 44},
         {7, 40}, {13, 36}, {25, 32}, {29, 30}, {31, 26}, {31, 20}, {29, 16}}}},
      {'.',
       BoldGrid({{{4, 9}, {4, 8}, {5, 8}, {5, 9}, {4, 9}},
                 {{4, 10}, {3, 9}, {3, 8}, {4, 7}, {5, 7}, {6, 8}, {6, 9}, {5, 10}, {4, 10}}})},
      {'I',
       BoldGrid({{{1, 7}, {9, 7}}, {{1, 28}, {9, 28}}, {{2, 28}, {4, 27}}, {{3, 28}, {4, 26}},
                 {{4, 8}, {2, 7}}, {{4, 9}, {3, 7}}, {{4, 28}, {4, 7}}, {{5, 27}, {5, 8}}, {{6, 8}, {8, 7}},
                 {{6, 9}, {7, 7}}, {{6, 28}, {6, 7}}, {{7, 28}, {6, 26}}, {{8, 28}, {6, 27}}})},
      {'o',
       BoldGrid({{{4, 18}, {3, 16}, {3, 12}, {4, 10}},
                 {{8, 21}, {5, 20}, {3, 18}, {2, 15}, {2, 13}, {3, 10}, {5, 8}, {8, 7}, {10, 7}, {13, 8},
                  {15, 10}, {16, 13}, {16, 15}, {15, 18}, {13, 20}, {10, 21}, {8, 21}, {6, 20}, {5, 19},
                  {4, 16}, {4, 12}, {5, 9}, {6, 8}, {8, 7}},
                 {{10, 7}, {12, 8}, {13, 9}, {14, 12}, {14, 16}, {13, 19}, {12, 20}, {10, 21}},
                 {{14, 10}, {15, 12}, {15, 16}, {14, 18}}})},
      {'y',
       BoldGrid({{{1, 21}, {8, 21}}, {{2, 21}, {5, 19}}, {{3, 21}, {9, 7}}, {{4, 21}, {9, 9}},
                 {{5, 21}, {10, 9}}, {{7, 21}, {5, 20}}, {{11, 21}, {17, 21}},
                 {{13, 21}, {15, 20}, {10, 9}, {7, 3}, {5, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 3}, {2, 3},
                  {2, 1}, {1, 1}, {1, 2}},
                 {{16, 21}, {15, 20}}})},
      {'|', BoldGrid({{{4, 0}, {4, 31}}, {{5, 0}, {5, 31}}})},
      {'^', BoldGrid({{{1, 18}, {10, 22}, {19, 18}, {10, 25}, {1, 18}}})},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(Bold(), c.ch), Stored(c.polys, Stored66))) << c.ch;
  // Literals show digits that whole units hide: 7/66 is 0.10606 and is stored rounded up as
  // 0.1061, while 34/66 is 0.51515 and is stored cut as 0.5151. The order is left, bottom, top,
  // right, four separate lines.
  const std::vector<GlyphSegment> minus = {{0.1061, 0.5151, 0.1061, 0.4848},
                                           {0.1061, 0.4848, 0.6212, 0.4848},
                                           {0.1061, 0.5151, 0.6212, 0.5151},
                                           {0.6212, 0.5151, 0.6212, 0.4848}};
  EXPECT_TRUE(SameSegments(Draw(Bold(), '-'), minus));
  const std::vector<GlyphSegment> bar = Draw(Bold(), '|');
  // Grid columns 4 and 5 become 9 and 11 units: 9/66 is stored as 0.1364 and 11/66 as 0.1667. The
  // top, row 31, is 62/66, stored as 0.9394.
  EXPECT_EQ(bar[0].x1, 0.1364);
  EXPECT_EQ(bar[0].y2, 0.9394);
  EXPECT_EQ(bar[1].x1, 0.1667);
}

TEST(RomanFonts, BoldSharesGlyphsWithOtherFonts) {
  const CCADFont& gothic = FontNamed("vf_gothic");
  const CCADFont& oldEnglish = FontNamed("vf_oldenglish");
  // The parentheses stand in this list and in the next one, so the bold, gothic and old English
  // fonts must all draw them alike.
  for (char c : std::string("()=/"))
    EXPECT_TRUE(SameSegments(Draw(Bold(), c), Draw(gothic, c))) << c;
  for (char c : std::string("()-\\"))
    EXPECT_TRUE(SameSegments(Draw(Bold(), c), Draw(oldEnglish, c))) << c;
  EXPECT_TRUE(SameSegments(Draw(Bold(), '+'), Draw(BoldItalic(), '+')));
  // the '=' stored values: two thin rectangles, the upper one at 0.6363 / 0.606
  const std::vector<GlyphSegment> eq = Draw(Bold(), '=');
  // Four segments make one rectangle, so the upper one begins at index 4. Its edges are 42/66 and
  // 40/66, stored as 0.6363 and 0.606, which makes it two units thick.
  ASSERT_EQ(eq.size(), 8u);
  EXPECT_EQ(eq[4].y1, 0.6363);
  EXPECT_EQ(eq[5].y2, 0.606);
  EXPECT_EQ(eq[0].x1, 0.1061);
  EXPECT_EQ(eq[0].x2, 0.6212);
}

// Segments that hold all the segments of another glyph among their own.
TEST(RomanFonts, BoldGlyphsContainingOthers) {
  // Order does not matter here, and a match is not used up: if the inner glyph repeated a segment,
  // one copy in the outer glyph would satisfy both. Coordinates must be equal exactly, so an inner
  // glyph that is merely shifted is not found.
  const auto has = [](char outer, char inner) {
    std::vector<GlyphSegment> o = Draw(Bold(), outer);
    for (const GlyphSegment& s : Draw(Bold(), inner)) {
      auto it = std::find_if(o.begin(), o.end(), [&](const GlyphSegment& t) {
        return t.x1 == s.x1 && t.y1 == s.y1 && t.x2 == s.x2 && t.y2 == s.y2;
      });
      if (it == o.end()) return false;
    }
    return true;
  };
  // The containing glyph comes first in each pair. Swapping the two would ask whether the smaller
  // glyph holds the larger one.
  const std::pair<char, char> pairs[] = {{'H', 'I'}, {'K', 'I'}, {'h', 'l'}, {'k', 'l'}, {'m', 'n'},
                                         {'Q', 'O'}, {'$', 'S'}, {'!', '.'}, {':', '.'}, {';', ','},
                                         {'+', '-'}};
  for (auto [outer, inner] : pairs) EXPECT_TRUE(has(outer, inner)) << outer << " " << inner;
}

TEST(RomanFonts, BoldCountsAndPlacement) {
  EXPECT_EQ(Draw(Bold(), 'g').size(), 69u);
  // Nine more than the 69 segments, because 'g' is drawn in nine pen paths.
  EXPECT_EQ(StrokeCount(Bold(), "g"), 78);
  // 'A' adds 12 segments and 12 paths, 24, to the 78 of 'g'.
  EXPECT_EQ(StrokeCount(Bold(), "Ag"), 102);
  // The drawings given above add up to this: '!' is 22 segments in 6 paths, 28; the double quote
  // 32 in 8, 40; '#' 8 in 8, 16; and '$' 42 in 7, 49.
  EXPECT_EQ(StrokeCount(Bold(), "!\"#$"), 133);
  const std::vector<GlyphSegment> a = Draw(Bold(), 'A', 10, 20, 2, 3);
  ASSERT_EQ(a.size(), 12u);
  // Position is pen plus stored value times size, so x is 10 + 0.0152 * 2. Writing the same
  // arithmetic allows an exact comparison; the decimal results below need the tolerant one.
  EXPECT_EQ(a[0].x1, 10 + 0.0152 * 2);
  EXPECT_DOUBLE_EQ(a[0].x1, 10.0304);
  // The stored y is 0.2121, and 20 + 0.2121 * 3 is 20.6363.
  EXPECT_DOUBLE_EQ(a[0].y1, 20.6363);
  EXPECT_DOUBLE_EQ(a[0].x2, 10.394);
  EXPECT_EQ(Measure(Draw(Bold(), 'A')).strokes, 12);  // no segment starts where the one before ended
  double xr[2], yr[2];
  // The blank adds nothing to the count, 78 + 24 = 102, but keeps its cell: three cells of width 1
  // and two gaps of 0.25 give 3.5.
  EXPECT_EQ(Bold().GetTextExtents(qeString("g A"), xr, yr, 1, 1, 0.25), 102);
  EXPECT_EQ(xr[0], 0.0);
  EXPECT_EQ(xr[1], 3.5);
  EXPECT_EQ(yr[1], 1.0);
}

TEST(RomanFonts, BoldItalicGlyphsGivenInFull) {
  struct Case {
    char ch;
    std::vector<Poly> polys;  // x-units of 1/66, y-units of 1/33
  };
  // y is in units of 1/33 and goes through HalfY before Stored66, so the upper edge of '-' at 17
  // becomes 34/66. x is used as it stands. Each path continues from point to point, as in '-',
  // where the first path draws the top and then the right side.
  const Case cases[] = {
      {'-', {{{7, 17}, {41, 17}, {41, 16}}, {{7, 17}, {7, 16}, {41, 16}}}},
      {'+',
       {{{7, 17}, {41, 17}, {41, 16}}, {{7, 17}, {7, 16}, {41, 16}}, {{23, 25}, {25, 25}, {25, 8}},
        {{23, 25}, {23, 8}, {25, 8}}}},
      {'.',
       {{{13, 9}, {13, 8}, {15, 8}, {15, 9}, {13, 9}},
        {{13, 10}, {11, 9}, {11, 8}, {13, 7}, {15, 7}, {17, 8}, {17, 9}, {15, 10}, {13, 10}}}},
      {'I',
       {{{3, 7}, {15, 7}}, {{9, 8}, {14, 7}}, {{9, 8}, {4, 7}}, {{9, 9}, {6, 7}}, {{11, 9}, {12, 7}},
        {{12, 28}, {25, 28}}, {{14, 28}, {19, 27}}, {{15, 28}, {17, 26}}, {{17, 28}, {7, 7}},
        {{19, 28}, {9, 7}}, {{21, 28}, {11, 7}}, {{22, 28}, {19, 26}}, {{24, 28}, {19, 27}}}},
      {'e',
       {{{11, 12}, {19, 13}, {25, 14}, {31, 16}, {33, 18}, {31, 20}, {27, 21}, {21, 21}, {15, 20},
         {11, 17}, {9, 14}, {9, 12}, {11, 9}, {13, 8}, {17, 7}, {21, 7}, {27, 8}, {31, 10}},
        {{15, 19}, {13, 17}, {11, 14}, {11, 11}, {13, 9}},
        {{21, 21}, {17, 19}, {15, 17}, {13, 14}, {13, 11}, {15, 8}, {17, 7}}}},
      {'|', {{{7, 0}, {19, 31}}, {{9, 0}, {21, 31}}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(BoldItalic(), c.ch), Stored(HalfY(c.polys), Stored66))) << c.ch;
  // These are the same four lines as in the bold '-', but the order is top, right, left, bottom
  // instead of left, bottom, top, right. The glyph is not moved 4 units either.
  const std::vector<GlyphSegment> minus = {{0.1061, 0.5151, 0.6212, 0.5151},
                                           {0.6212, 0.5151, 0.6212, 0.4848},
                                           {0.1061, 0.5151, 0.1061, 0.4848},
                                           {0.1061, 0.4848, 0.6212, 0.4848}};
  EXPECT_TRUE(SameSegments(Draw(BoldItalic(), '-'), minus));
}

// Eighteen bold glyphs recur in the bold italic font moved 4 x-units right:
// nine in the same order, nine with the same segments in another order.
TEST(RomanFonts, BoldItalicCopiesMovedFourUnitsRight) {
  // The shift is made in whole units and converted afterwards, so each result gets the stored form
  // of its new position and no rounding error is carried over. The dot's x of 9 becomes 13.
  const auto movedBold = [](char c) {
    std::vector<Poly> polys = Units(Draw(Bold(), c), Stored66);
    for (Poly& p : polys)
      for (auto& [x, y] : p) x += 4;
    return Stored(polys, Stored66);
  };
  for (char c : std::string("(),.369:?"))
    EXPECT_TRUE(SameSegments(Draw(BoldItalic(), c), movedBold(c))) << c;
  // A tuple has an ordering, which a sort needs. x1 decides first, then y1, x2 and y2.
  const auto key = [](const GlyphSegment& s) { return std::tuple(s.x1, s.y1, s.x2, s.y2); };
  for (char c : std::string("!012578;`")) {
    std::vector<GlyphSegment> got = Draw(BoldItalic(), c), want = movedBold(c);
    // Keeps the two lists apart: a glyph that matched in order as well would belong in the loop
    // above.
    EXPECT_FALSE(SameSegments(got, want)) << c << " should be in another order";
    std::vector<std::tuple<double, double, double, double>> a, b;
    for (const GlyphSegment& s : got) a.push_back(key(s));
    for (const GlyphSegment& s : want) b.push_back(key(s));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // After sorting, the whole lists are compared, so a repeated segment must be repeated equally
    // often in both fonts.
    EXPECT_EQ(a, b) << c;
  }
  // The segments are the same, but their order decides where one ends at the start of the next.
  // The bold italic order breaks the run once more, so there is one more path and the count is 45
  // instead of 44.
  EXPECT_EQ(StrokeCount(BoldItalic(), "0"), 45);
  EXPECT_EQ(StrokeCount(Bold(), "0"), 44);
  EXPECT_EQ(StrokeCount(BoldItalic(), "8"), 68);
  EXPECT_EQ(StrokeCount(Bold(), "8"), 67);
}

TEST(RomanFonts, BoldItalicGlyphsContainingOthers) {
  const auto segs = [](char c) {
    std::vector<std::tuple<double, double, double, double>> out;
    for (const GlyphSegment& s : Draw(BoldItalic(), c)) out.emplace_back(s.x1, s.y1, s.x2, s.y2);
    return out;
  };
  // std::includes needs both ranges sorted by the same rule, hence the two sorts. It also respects
  // repeats: a segment found twice in the inner glyph must occur at least twice in the outer one.
  for (auto [outer, inner] : {std::pair{'K', 'I'}, std::pair{'Q', 'O'}, std::pair{';', ','}}) {
    auto o = segs(outer), i = segs(inner);
    std::sort(o.begin(), o.end());
    std::sort(i.begin(), i.end());
    EXPECT_TRUE(std::includes(o.begin(), o.end(), i.begin(), i.end())) << outer << " " << inner;
  }
  // '!' and ':' begin with the twelve records of '.', '+' with the four of '-'
  for (auto [outer, inner] : {std::pair{'!', '.'}, std::pair{':', '.'}, std::pair{'+', '-'}}) {
    const std::vector<GlyphSegment> o = Draw(BoldItalic(), outer), i = Draw(BoldItalic(), inner);
    // Without this the range below could run past the end of a shorter outer glyph.
    ASSERT_GE(o.size(), i.size());
    EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(o.begin(), o.begin() + i.size()), i)) << outer;
  }
}

TEST(RomanFonts, BoldItalicCountsAndExtents) {
  EXPECT_EQ(Draw(BoldItalic(), 'Q').size(), 62u);
  // 'm' alone counts 52, as the extents call below returns, which leaves 70 for 'Q': its 62
  // segments and 8 pen paths.
  EXPECT_EQ(StrokeCount(BoldItalic(), "Qm"), 122);
  double xr[2], yr[2];
  EXPECT_EQ(BoldItalic().GetTextExtents(qeString("m"), xr, yr, 1, 1, 0), 52);
  // The right edge is at 67/66, or 1.01515, stored cut to 1.0151. The glyph therefore reaches a
  // little past its cell.
  EXPECT_EQ(xr[1], 1.0151);
  EXPECT_EQ(yr[1], 1.0);
}

TEST(RomanFonts, ItalicGlyphsGivenInFull) {
  struct Case {
    char ch;
    std::vector<Poly> polys;
  };
  // Paths are in units of 1/63 and need no HalfY. The slant shows in the stems: those of 'I' go
  // from x 17 at the top to 8 at the foot and from 19 to 10, nine units each.
  const Case cases[] = {
      {'!',
       {{{17, 18}, {14, 15}, {17, 12}, {20, 15}, {17, 18}}, {{17, 48}, {17, 39}},
        {{17, 51}, {14, 48}, {17, 27}, {20, 48}, {17, 51}}}},
      {'A',
       {{{0, 12}, {13, 12}}, {{13, 24}, {30, 24}}, {{24, 12}, {38, 12}}, {{27, 45}, {30, 12}},
        {{30, 51}, {5, 12}}, {{30, 51}, {33, 12}}}},
      {'I', {{{4, 12}, {15, 12}}, {{12, 51}, {23, 51}}, {{17, 51}, {8, 12}}, {{19, 51}, {10, 12}}}},
      {'O',
       {{{24, 12}, {30, 18}, {33, 24}, {36, 33}, {36, 45}, {30, 51}},
        {{24, 51}, {19, 48}, {16, 45}, {13, 39}, {11, 30}, {11, 21}, {13, 15}, {19, 12}, {24, 12},
         {30, 15}, {33, 18}, {36, 24}, {38, 33}, {38, 42}, {36, 48}, {30, 51}, {24, 51}, {19, 45},
         {16, 39}, {13, 30}, {13, 18}, {19, 12}}}},
      {'T',
       {{{12, 12}, {24, 12}}, {{17, 51}, {12, 42}, {14, 51}, {41, 51}, {39, 42}, {39, 51}},
        {{27, 51}, {17, 12}}, {{29, 51}, {19, 12}}}},
      {'i',
       {{{6, 30}, {9, 36}, {11, 39}, {16, 39}, {19, 36}, {19, 30}, {16, 21}, {16, 15}, {19, 12}},
        {{14, 39}, {16, 36}, {16, 30}, {14, 21}, {14, 15}, {16, 12}, {21, 12}, {24, 15}, {26, 21}},
        {{19, 51}, {19, 48}, {21, 48}, {21, 51}, {19, 51}}}},
      {'n',
       {{{7, 30}, {10, 36}, {13, 39}, {18, 39}, {21, 36}, {21, 33}, {15, 12}},
        {{15, 39}, {18, 36}, {18, 33}, {13, 12}},
        {{21, 33}, {23, 36}, {29, 39}, {34, 39}, {39, 36}, {39, 30}, {37, 21}, {37, 15}, {39, 12}},
        {{34, 39}, {37, 36}, {37, 30}, {34, 21}, {34, 15}, {37, 12}, {42, 12}, {45, 15}, {47, 21}}}},
      {'_', {{{47, 6}, {2, 6}}}},
      {'|', {{{14, 60}, {14, 0}}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(Italic(), c.ch), Stored(c.polys, Stored63))) << c.ch;
  // The four segments start at (17, 18), like the first path of '!': 17/63 is stored as 0.2698 and
  // 18/63 as 0.2857.
  const std::vector<GlyphSegment> dot = Draw(Italic(), '.');
  ASSERT_EQ(dot.size(), 4u);
  EXPECT_EQ(dot[0].x1, 0.2698);
  EXPECT_EQ(dot[0].y1, 0.2857);
  const std::vector<GlyphSegment> minus = Draw(Italic(), '-');
  ASSERT_EQ(minus.size(), 1u);
  // In units this is 14 to 50 at height 30, the line of vf_roman from 8 to 44 moved 6 units right.
  EXPECT_EQ(minus[0].x1, 0.2222);
  EXPECT_EQ(minus[0].y1, 0.4762);
  EXPECT_EQ(minus[0].x2, 0.7937);
}

TEST(RomanFonts, ItalicCountsAndExtents) {
  // 'A' is 6 segments in 6 paths, 'I' 4 in 4 and '!' 9 in 3, so the counts are 12 + 8 + 12.
  EXPECT_EQ(StrokeCount(Italic(), "AI!"), 32);
  // Two paths of 6 and 22 points give 5 + 21 segments, and the 2 paths bring the count to 28.
  EXPECT_EQ(StrokeCount(Italic(), "O"), 28);
  double xr[2], yr[2];
  EXPECT_EQ(Italic().GetTextExtents(qeString("m"), xr, yr, 1, 1, 0), 40);
  EXPECT_EQ(xr[0], 0.0);
  EXPECT_EQ(xr[1], 1.0794);
  EXPECT_EQ(yr[1], 1.0);
  // 'A' starts at x 0: its first point lies at the pen whatever the width
  EXPECT_EQ(Draw(Italic(), 'A', 3.25, 0, 7, 1)[0].x1, 3.25);
}

// No two codes of a font draw the same segments.
TEST(RomanFonts, NoTwoCodesShareAGlyph) {
  for (const char* name : {"vf_roman", "vf_romanbold", "vf_romanbolditalic", "vf_romanitalic",
                           "vf_gothic", "vf_oldenglish"}) {
    const CCADFont& font = FontNamed(name);
    // b starts after a, so each pair is compared once and no glyph is compared with itself.
    for (int a = 33; a <= 126; ++a)
      for (int b = a + 1; b <= 126; ++b) {
        // This pair is left out of the rule, and nothing is claimed here about how alike the two
        // glyphs are.
        if (std::string(name) == "vf_oldenglish" && a == 'I' && b == 'J') continue;
        // SameSegments looks at order too, so two glyphs with the same lines drawn in another
        // order would still pass as different.
        EXPECT_FALSE(SameSegments(Draw(font, a), Draw(font, b))) << name << " " << Name(a) << Name(b);
      }
  }
}

}  // namespace
