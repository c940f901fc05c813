// The Gothic and Old English stroke fonts: every code against the published
// numbers, the glyphs drawn in full, the lists the two fonts share, the Old
// English lists that reorder Gothic ones, and the three font operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gothic_roman_support.h"

using namespace qeLibrary;
using namespace qeLibrary::glyphtest;

namespace {

const CCADFont& Gothic() { return FontNamed("vf_gothic"); }
const CCADFont& OldEnglish() { return FontNamed("vf_oldenglish"); }

// Turns polylines written in grid units into segments with the values the tables store, so a
// drawing in a unit cell at the origin can be compared exactly.
std::vector<GlyphSegment> G(const std::vector<Poly>& polys) { return Stored(polys, Stored66); }

TEST(GothicFonts, EveryCodeMatchesThePublishedNumbers) {
  CheckEveryCode("vf_gothic", FontClassId::VF_GOTHIC, kGothicNumbers,
                 static_cast<int>(std::size(kGothicNumbers)), Stored66);
  CheckEveryCode("vf_oldenglish", FontClassId::VF_OLDENGLISH, kOldEnglishNumbers,
                 static_cast<int>(std::size(kOldEnglishNumbers)), Stored66);
}

TEST(GothicFonts, StoredUnitsCutInTheUpperMiddleOfTheCell) {
  // The stored value is k / 66 to four places, but not rounded the same way throughout. Steps 5,
  // 11, 50 and 64 are rounded: 50 / 66 = 0.75757... gives 0.7576. Steps 34, 40 and 48 are cut: 48
  // / 66 = 0.72727... gives 0.7272 where rounding would give 0.7273. Replacing this with plain
  // rounding would break the exact comparisons in the tests below.
  EXPECT_EQ(Stored66(5), 0.0758);
  EXPECT_EQ(Stored66(11), 0.1667);
  EXPECT_EQ(Stored66(34), 0.5151);
  EXPECT_EQ(Stored66(40), 0.606);
  EXPECT_EQ(Stored66(48), 0.7272);
  EXPECT_EQ(Stored66(50), 0.7576);
  EXPECT_EQ(Stored66(64), 0.9697);
}

TEST(GothicFonts, GlyphsGivenInFull) {
  struct Case {
    char ch;
    std::vector<Poly> polys;
  };
  // Each inner list is one polyline, and n points make n - 1 segments. Both the order of the
  // polylines and the direction of their points are part of the expectation, because the segments
  // are compared one after the other.
  const Case cases[] = {
      {'.', {{{11, 18}, {9, 16}, {13, 16}, {11, 18}}, {{11, 20}, {7, 16}, {11, 14}, {15, 16}, {11, 20}}}},
      {',',
       {{{11, 8}, {11, 12}, {7, 16}, {11, 20}, {13, 16}, {13, 12}, {11, 8}, {7, 6}},
        {{11, 18}, {9, 16}, {11, 14}, {11, 18}}}},
      {'l',
       {{{5, 52}, {7, 48}, {7, 20}, {3, 18}, {5, 18}, {9, 16}, {11, 14}},
        {{5, 52}, {11, 56}, {11, 20}, {15, 18}, {17, 18}, {13, 16}, {11, 14}},
        {{9, 48}, {7, 52}, {9, 54}, {9, 18}, {13, 16}}}},
      {'Z',
       {{{3, 14}, {13, 16}, {25, 16}, {31, 14}, {35, 18}},
        {{3, 52}, {7, 56}, {13, 54}, {25, 54}, {35, 56}},
        {{3, 52}, {11, 50}, {19, 50}, {27, 52}, {31, 54}},
        {{5, 54}, {13, 52}, {21, 52}, {29, 54}},
        {{7, 16}, {11, 18}, {19, 20}, {27, 20}, {35, 18}},
        {{9, 16}, {17, 18}, {25, 18}, {33, 16}},
        {{9, 36}, {17, 36}},
        {{23, 36}, {31, 36}},
        {{27, 46}, {11, 24}},
        {{31, 54}, {29, 50}, {19, 38}, {13, 30}, {9, 22}, {3, 14}},
        {{35, 56}, {29, 48}, {25, 40}, {19, 32}, {9, 20}, {7, 16}}}},
      {'#', {{{5, 22}, {33, 22}}, {{7, 34}, {35, 34}}, {{21, 56}, {7, 0}}, {{33, 56}, {19, 0}}}},
      // inline glyphs
      {'-', {{{7, 34}, {41, 34}, {41, 32}}, {{7, 34}, {7, 32}, {41, 32}}}},
      {'/', {{{39, 64}, {3, 0}, {5, 0}}, {{39, 64}, {41, 64}, {5, 0}}}},
      {'<', {{{39, 50}, {7, 32}, {39, 14}}}},
      {'[', {{{7, 0}, {21, 0}}, {{7, 64}, {21, 64}}, {{7, 64}, {7, 0}}, {{9, 64}, {9, 0}}}},
      {'\\', {{{5, 64}, {41, 0}, {39, 0}}, {{5, 64}, {3, 64}, {39, 0}}}},
      {'^', {{{5, 28}, {21, 36}, {37, 28}}, {{5, 28}, {21, 38}, {37, 28}}}},
      {'_', {{{3, 4}, {3, 6}, {45, 6}, {45, 4}, {3, 4}}}},
      {'|', {{{7, 64}, {7, 0}}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(Gothic(), c.ch), G(c.polys))) << c.ch;
}

TEST(GothicFonts, EqualsSignAndFirstRecordsAsStoredValues) {
  // These values are written out instead of being computed by Stored66, so they check the table
  // without depending on that function. Unit 42 appears as 0.6363 and unit 40 as 0.606, both cut
  // rather than rounded.
  const std::vector<GlyphSegment> want = {
      {0.1061, 0.3939, 0.6212, 0.3939}, {0.6212, 0.3939, 0.6212, 0.3636},
      {0.1061, 0.3939, 0.1061, 0.3636}, {0.1061, 0.3636, 0.6212, 0.3636},
      {0.1061, 0.6363, 0.6212, 0.6363}, {0.6212, 0.6363, 0.6212, 0.606},
      {0.1061, 0.6363, 0.1061, 0.606},  {0.1061, 0.606, 0.6212, 0.606},
  };
  EXPECT_TRUE(SameSegments(Draw(Gothic(), '='), want));
  // The first segment of 'l' runs from (5, 52) to (7, 48) and shows both kinds of value at once:
  // 52 / 66 is rounded up to 0.7879, while 48 / 66 is cut to 0.7272.
  const GlyphSegment l = Draw(Gothic(), 'l')[0];
  EXPECT_EQ(l.x1, 0.0758);
  EXPECT_EQ(l.y1, 0.7879);
  EXPECT_EQ(l.x2, 0.1061);
  EXPECT_EQ(l.y2, 0.7272);
  // This is the comma's first segment, (11, 8) to (11, 12), raised by 36 units: y becomes 44 and
  // 48, stored as 0.6666 and 0.7272.
  const GlyphSegment a = Draw(Gothic(), '\'')[0];
  EXPECT_EQ(a.x1, 0.1667);
  EXPECT_EQ(a.y1, 0.6666);
  EXPECT_EQ(a.y2, 0.7272);
}

// Glyphs built from other glyphs: the apostrophe, colon and semicolon from
// the comma and full stop, the closing brackets mirrored, 't' from 'l'.
TEST(GothicFonts, ListsBuiltFromOtherLists) {
  const auto D = [](char c) { return Draw(Gothic(), c); };
  // Shifts a drawing by whole grid units. Adding a decimal offset to stored values would miss the
  // target, because some steps are rounded and others cut.
  const auto moved = [](std::vector<GlyphSegment> s, int dx, int dy) {
    for (GlyphSegment& g : s) {
      // move in units, then store again, as the lists hold them
      auto re = [](double v, int d) {
        // Finds the unit k whose stored value is v, then stores k + d afresh: the value for 12
        // moved by 36 becomes the one for 48, 0.7272. A value that matches no unit from 0 to 64
        // becomes -1.0, which makes the comparison fail instead of passing unnoticed.
        for (int k = 0; k <= 64; ++k)
          if (Stored66(k) == v) return Stored66(k + d);
        return -1.0;
      };
      g = {re(g.x1, dx), re(g.y1, dy), re(g.x2, dx), re(g.y2, dy)};
    }
    return s;
  };
  EXPECT_TRUE(SameSegments(D('\''), moved(D(','), 0, 36)));
  // The colon is the full stop followed by the same drawing 22 units higher. The semicolon has the
  // same upper dot, but after the comma. The lower part has to come first in both.
  std::vector<GlyphSegment> colon = D('.');
  for (const GlyphSegment& s : moved(D('.'), 0, 22)) colon.push_back(s);
  EXPECT_TRUE(SameSegments(D(':'), colon));
  std::vector<GlyphSegment> semi = D(',');
  for (const GlyphSegment& s : moved(D('.'), 0, 22)) semi.push_back(s);
  EXPECT_TRUE(SameSegments(D(';'), semi));
  const std::vector<GlyphSegment> bang = D('!');
  // The full stop has 7 segments, a triangle of 3 and a diamond of 4, and the exclamation mark
  // begins with them.
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(bang.begin(), bang.begin() + 7), D('.')));
  const std::vector<GlyphSegment> i = D('i'), j = D('j');
  const std::vector<GlyphSegment> dot = moved(D('.'), -2, 36);
  // In 'i' and 'j' the dot comes last: the full stop moved 2 units left and 36 up.
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(i.end() - 7, i.end()), dot));
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(j.end() - 7, j.end()), dot));
  // 't': a crossbar hairline, the polylines of 'l' (second, first, third), a hairline
  const std::vector<GlyphSegment> t = D('t'), l = D('l');
  ASSERT_EQ(t.size(), 18u);
  std::vector<GlyphSegment> want = G({{{1, 42}, {7, 42}}});
  // Segments 0 to 5, 6 to 11 and 12 to 15 are the three polylines of 'l', so this order puts the
  // second one first. With the two hairlines the total is 1 + 16 + 1 = 18.
  for (int k : {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 12, 13, 14, 15}) want.push_back(l[k]);
  for (const GlyphSegment& s : G({{{11, 42}, {17, 42}}})) want.push_back(s);
  EXPECT_TRUE(SameSegments(t, want));
  // ')' and '}' are '(' and '{' mirrored, x to 26 - x, polylines in reverse order
  for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'{', '}'}}) {
    // Mirroring is done in units, where 26 - x stays exact: x = 7 goes to 19. The polylines are
    // taken from last to first, but the points within each keep their order.
    const std::vector<Poly> o = Units(D(open), Stored66);
    std::vector<Poly> mirrored;
    for (auto it = o.rbegin(); it != o.rend(); ++it) {
      Poly q;
      for (auto [x, y] : *it) q.push_back({26 - x, y});
      mirrored.push_back(q);
    }
    EXPECT_EQ(Units(D(close), Stored66), mirrored) << open;
  }
}

TEST(GothicFonts, OldEnglishInlineGlyphsAndOwnLists) {
  struct Case {
    char ch;
    std::vector<Poly> polys;
  };
  // Several glyphs here resemble Gothic ones but are stored differently. The hyphen has the same
  // two polylines in the other order, the opening bracket draws its left edge before the top, and
  // the underscore is a single line where Gothic has a closed box.
  const Case cases[] = {
      {'-', {{{7, 34}, {7, 32}, {41, 32}}, {{7, 34}, {41, 34}, {41, 32}}}},
      {'[', {{{7, 0}, {21, 0}}, {{7, 64}, {7, 0}}, {{7, 64}, {21, 64}}, {{9, 64}, {9, 0}}}},
      {'_', {{{47, 4}, {1, 4}}}},
      {'|', {{{7, 64}, {7, 0}}}},
      {'=',
       {{{7, 26}, {41, 26}, {41, 24}}, {{7, 26}, {7, 24}, {41, 24}}, {{7, 42}, {7, 40}, {41, 40}},
        {{7, 42}, {41, 42}, {41, 40}}}},
      {'r',
       {{{3, 36}, {9, 42}, {13, 38}, {13, 20}, {15, 18}, {17, 18}},
        {{5, 38}, {7, 38}, {9, 36}, {9, 20}, {7, 18}, {11, 16}, {13, 14}, {19, 20}},
        {{7, 40}, {11, 36}, {11, 18}, {15, 16}},
        {{17, 40}, {19, 36}, {23, 38}, {21, 42}, {13, 38}},
        {{19, 40}, {21, 38}}}},
      {'A',
       {{{5, 24}, {15, 14}, {29, 24}},
        {{5, 52}, {7, 50}, {5, 48}, {3, 50}, {5, 54}, {9, 56}, {13, 56}, {17, 54}, {19, 52}, {21, 46},
         {21, 38}, {19, 32}, {15, 28}, {11, 26}, {5, 24}},
        {{9, 24}, {17, 16}},
        {{11, 24}, {17, 18}},
        {{13, 56}, {15, 54}, {17, 48}, {17, 36}, {15, 30}, {11, 26}},
        {{17, 52}, {19, 46}, {19, 36}, {17, 32}},
        {{33, 52}, {31, 48}, {31, 20}, {35, 16}},
        {{37, 56}, {35, 54}, {33, 48}, {33, 22}, {37, 18}},
        {{43, 54}, {41, 52}, {43, 52}, {43, 54}, {41, 56}, {37, 56}, {33, 54}, {31, 52}, {29, 48},
         {29, 18}, {33, 14}, {41, 22}}}},
      {'n',
       {{{1, 36}, {7, 42}, {11, 38}, {11, 20}, {13, 18}, {9, 14}},
        {{3, 38}, {5, 38}, {7, 36}, {7, 20}, {5, 18}, {9, 14}},
        {{5, 40}, {9, 36}, {9, 20}, {7, 18}, {9, 16}, {11, 18}, {9, 20}},
        {{11, 36}, {17, 40}, {21, 42}, {23, 40}, {27, 38}, {29, 38}},
        {{17, 40}, {19, 38}, {23, 36}, {23, 18}, {27, 14}, {33, 20}},
        {{19, 40}, {25, 36}, {25, 20}, {29, 16}},
        {{27, 36}, {29, 38}},
        {{27, 36}, {27, 20}, {29, 18}, {31, 18}}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameSegments(Draw(OldEnglish(), c.ch), G(c.polys))) << c.ch;
  // one list serves 'I' and 'J'
  EXPECT_EQ(Draw(OldEnglish(), 'I').size(), 67u);
  EXPECT_TRUE(SameSegments(Draw(OldEnglish(), 'I'), Draw(OldEnglish(), 'J')));
}

TEST(GothicFonts, OldEnglishSharesAndReordersGothicLists) {
  for (char c : std::string("!\"#$%&'()*+,.03468:;?@`{}~"))
    EXPECT_TRUE(SameSegments(Draw(OldEnglish(), c), Draw(Gothic(), c))) << c;
  // the digits and '=': the Gothic polylines k and k + 1 exchanged
  const std::pair<char, int> reordered[] = {{'1', 2}, {'2', 3}, {'5', 4}, {'7', 1}, {'9', 4}, {'=', 3}};
  // k counts polylines from 1, so the pair to exchange sits at indices k - 1 and k. For '=' with k
  // = 3 these are the two halves of the upper bar.
  for (auto [c, k] : reordered) {
    const Measured m = Measure(Draw(Gothic(), c));
    const std::vector<GlyphSegment> g = Draw(Gothic(), c);
    std::vector<std::vector<GlyphSegment>> polys;
    for (size_t i = 0; i < g.size(); ++i) {
      // A new polyline starts where a segment does not begin at the end of the one before. Measure
      // counts strokes by the same rule, so the two numbers have to agree.
      if (i == 0 || g[i].x1 != g[i - 1].x2 || g[i].y1 != g[i - 1].y2) polys.emplace_back();
      polys.back().push_back(g[i]);
    }
    ASSERT_EQ(static_cast<int>(polys.size()), m.strokes) << c;
    // The exchanged polylines start from the same point, so swapping them changes the order of
    // drawing but not the shape.
    EXPECT_EQ(polys[k - 1][0].x1, polys[k][0].x1) << c;
    EXPECT_EQ(polys[k - 1][0].y1, polys[k][0].y1) << c;
    std::swap(polys[k - 1], polys[k]);
    std::vector<GlyphSegment> want;
    for (const auto& p : polys) want.insert(want.end(), p.begin(), p.end());
    EXPECT_TRUE(SameSegments(Draw(OldEnglish(), c), want)) << c;
  }
  // '7': the Gothic records 5 to 8, 1 to 4, 9 to 26
  const std::vector<GlyphSegment> g7 = Draw(Gothic(), '7'), o7 = Draw(OldEnglish(), '7');
  ASSERT_EQ(o7.size(), 26u);
  // The same exchange for '7', spelled out in segments: its first two polylines have 4 segments
  // each, so indices 4 to 7 come first, then 0 to 3, and the remaining 18 stay in place.
  std::vector<GlyphSegment> want7(g7.begin() + 4, g7.begin() + 8);
  want7.insert(want7.end(), g7.begin(), g7.begin() + 4);
  want7.insert(want7.end(), g7.begin() + 8, g7.end());
  EXPECT_TRUE(SameSegments(o7, want7));
}

TEST(GothicFonts, LargestListsAndDeclaredCounts) {
  // The declared count that StrokeCount adds up is larger than the number of segments drawn. For
  // the hyphen, '#' and the Old English underscore it equals the number of polyline points: the
  // hyphen has two polylines of 3 points, which gives 6 against 4 segments. Code that needs the
  // real number of segments must take it from the drawing call.
  EXPECT_EQ(Draw(Gothic(), 'Q').size(), 71u);
  EXPECT_EQ(StrokeCount(Gothic(), "Q"), 84);
  EXPECT_EQ(Draw(Gothic(), '-').size(), 4u);
  EXPECT_EQ(StrokeCount(Gothic(), "-"), 6);
  EXPECT_EQ(StrokeCount(Gothic(), "Hi"), 120);
  EXPECT_EQ(Draw(OldEnglish(), 'W').size(), 105u);
  EXPECT_EQ(StrokeCount(OldEnglish(), "W"), 124);
  EXPECT_EQ(Draw(OldEnglish(), 'M').size(), 96u);
  EXPECT_EQ(StrokeCount(OldEnglish(), "M"), 112);
  EXPECT_EQ(StrokeCount(OldEnglish(), "Ab"), 95);
  EXPECT_EQ(StrokeCount(OldEnglish(), "z"), 35);
  EXPECT_EQ(StrokeCount(OldEnglish(), "#"), 8);
  EXPECT_EQ(StrokeCount(OldEnglish(), "_"), 2);
  EXPECT_EQ(StrokeCount(OldEnglish(), " \x7f"), 0);
  EXPECT_EQ(StrokeCount(Gothic(), ""), 0);
}

TEST(GothicFonts, PlacementAndExtents) {
  // the vertical bar of Old English at w 2, h 3 and the pen at (10, 20)
  const std::vector<GlyphSegment> bar = Draw(OldEnglish(), '|', 10, 20, 2, 3);
  ASSERT_EQ(bar.size(), 1u);
  // The bar stands at unit 7, stored as 0.1061, and is scaled before the pen position is added.
  // Its top is unit 64, so y1 is 0.9697 * 3 + 20 = 22.9091.
  EXPECT_EQ(bar[0].x1, 0.1061 * 2 + 10);
  EXPECT_DOUBLE_EQ(bar[0].x1, 10.2122);
  EXPECT_DOUBLE_EQ(bar[0].y1, 22.9091);
  EXPECT_EQ(bar[0].y2, 20.0);
  // only the low eight bits of the code count
  EXPECT_TRUE(SameSegments(Draw(Gothic(), 256 + 'A'), Draw(Gothic(), 'A')));
  double xr[2], yr[2];
  // Two cells of width 1 with one gap of 0.5 give 2.5, and the returned count is the one
  // StrokeCount gives for the same text.
  EXPECT_EQ(Gothic().GetTextExtents(qeString("Hi"), xr, yr, 1, 2, 0.5), 120);
  EXPECT_EQ(xr[0], 0.0);
  EXPECT_EQ(xr[1], 2.5);
  EXPECT_EQ(yr[0], 0.0);
  EXPECT_EQ(yr[1], 2.0);
  // Width is worked out as n * (w + spacing) - spacing, so an empty text ends at -0.5, left of its
  // start. The height is still the full cell.
  EXPECT_EQ(OldEnglish().GetTextExtents(qeString(""), xr, yr, 1, 2, 0.5), 0);
  EXPECT_EQ(xr[0], 0.0);
  EXPECT_EQ(xr[1], -0.5);
  EXPECT_EQ(yr[1], 2.0);
  // a negative height shows the table's y boxes: the blank declares 0..0.7
  EXPECT_EQ(OldEnglish().GetTextExtents(qeString(" "), xr, yr, 1, -1, 0), 0);
  EXPECT_EQ(yr[0], 0.0);
  EXPECT_EQ(yr[1], -0.7);
}

}  // namespace
