// The ansifont glyph table: segment counts of every glyph, the glyphs given
// point for point, the boxes the set fixes and the cell every glyph keeps to.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using namespace glyphtest;

// k units of 1/60 as six-place decimals; the steps the set shows carry
// their own stored values, within 0.00004 of k/60.
double Ansi(double k) {
  // Negative steps mirror the positive ones, so a table value keeps its exact digits below the
  // baseline: Ansi(-20) is -0.333323, not the -0.333333 that rounding -20/60 would give.
  if (k < 0) return -Ansi(-k);
  static const std::map<double, double> fixed = {{0, 0.0},           {1, 0.016663},  {20, 0.333323},
                                                 {25, 0.416669},     {30, 0.499985}, {35, 0.583331},
                                                 {40, 0.666646},     {60, 1.0}};
  // The lookup compares doubles exactly, which works because callers pass whole or half grid
  // units. A step missing from the table, such as 52.5, is rounded to six places instead: 52.5 /
  // 60 gives 0.875.
  auto it = fixed.find(k);
  if (it != fixed.end()) return it->second;
  return static_cast<double>(std::llround(k * 1e6 / 60.0)) / 1e6;
}

// Rows pair a segment count with the characters that have it, and ByChar turns them into a map. A
// character must appear in one row only, because ByChar keeps the first value and ignores later
// ones.
const std::vector<std::pair<int, std::string>> kCounts = {
    {1, ",-/\\_l|"},  {2, "\"+<=>LTVXtvx"}, {3, "14AFHIKNYZ[]^kz"}, {4, "#*EMWw"}, {5, "'()`~"},
    {6, ".7r"},       {7, "fiy"},           {8, "JUhnu{}"},          {9, "!;P"},    {10, "R"},
    {12, ":cj"},      {13, "&2D"},          {15, "$5abdempqs"},      {16, "Bo"},    {17, "C"},
    {18, "?@S"},      {19, "3G"},           {20, "0g"},              {22, "69O"},   {23, "Q"},
    {25, "%"},        {28, "8"},
};

TEST(CadenceAnsiGlyphs, EveryGlyphHasItsSegmentCountAndOwnBox) {
  const auto counts = ByChar(kCounts);
  // Codes 33 to 126 are 94 characters. A character listed twice or left out makes the map smaller,
  // so this stops the test before counts.at() below could throw.
  ASSERT_EQ(counts.size(), 94u);
  const GlyphSetData& set = kGlyphSet_CCDNStdFont;
  EXPECT_STREQ(set.fontName, "ansifont");
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(Name(code));
    const Measured m = Measure(set, code);
    EXPECT_EQ(m.segments, counts.at(static_cast<char>(code)));
    const GlyphEntry& e = Entry(set, code);
    // In this font the declared count equals the number of segments drawn. The box values are
    // compared without tolerance, so the entry must hold the very numbers its segments reach.
    EXPECT_EQ(e.count, m.segments);
    EXPECT_EQ(e.xMin, m.xMin);
    EXPECT_EQ(e.xMax, m.xMax);
    EXPECT_EQ(e.yMin, m.yMin);
    EXPECT_EQ(e.yMax, m.yMax);
    // the cell: 0 to 60 across, descenders to -20, nothing above the cap height
    EXPECT_GE(m.xMin, 0.0);
    EXPECT_LE(m.xMax, 1.0);
    EXPECT_GE(m.yMin, Ansi(-20));
    EXPECT_LE(m.yMax, 1.0);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    // 'W' spans the full cell from 0 to 1, as the next loop checks, so it cannot meet the 3 to 57
    // margin of the other capitals.
    if (c == 'W') continue;
    EXPECT_GE(Measure(set, c).xMin, Ansi(3) - 1e-9) << c;
    EXPECT_LE(Measure(set, c).xMax, Ansi(57) + 1e-9) << c;
  }
  for (char c : std::string("#$&*@W\\_m~")) {
    EXPECT_EQ(Measure(set, c).xMin, 0.0) << c;
    EXPECT_EQ(Measure(set, c).xMax, 1.0) << c;
  }
  for (char c : std::string("gjpqy#$&()@[\\]^{|}_")) EXPECT_EQ(Measure(set, c).yMin, Ansi(-20)) << c;
  EXPECT_EQ(Entry(set, '8').segmentCount, 28u);
  // The space and code 127 have entries but no segments. Their box is the whole unit cell rather
  // than the zero box that Measure returns for an empty drawing, so they are checked apart from
  // the loop over the drawn glyphs.
  for (int code : {32, 127}) {
    const GlyphEntry& e = Entry(set, code);
    EXPECT_EQ(e.segmentCount, 0u);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.xMin, 0.0);
    EXPECT_EQ(e.xMax, 1.0);
    EXPECT_EQ(e.yMin, 0.0);
    EXPECT_EQ(e.yMax, 1.0);
  }
}

TEST(CadenceAnsiGlyphs, BoxesTheSetFixes) {
  const struct {
    char ch;
    double x0, x1, y0, y1;
  } cases[] = {
      {'!', 0.416669, 0.583331, -0.333323, 1.0},
      {'A', Ansi(5), Ansi(55), 0.0, 1.0},
      {'l', 0.499985, 0.499985, 0.0, 1.0},
      {'|', 0.499985, 0.499985, -0.333323, 1.0},
      {'^', Ansi(10), Ansi(50), -0.333323, 1.0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    const GlyphEntry& e = Entry(kGlyphSet_CCDNStdFont, tc.ch);
    EXPECT_EQ(e.xMin, tc.x0);
    EXPECT_EQ(e.xMax, tc.x1);
    EXPECT_EQ(e.yMin, tc.y0);
    EXPECT_EQ(e.yMax, tc.y1);
  }
}

TEST(CadenceAnsiGlyphs, GivenGlyphsArePointForPoint) {
  auto chain = [](const std::vector<Points>& s) { return Chain(s, Ansi, Ansi); };
  const Points dot = {{30, -2}, {28, -1}, {28, 1}, {30, 2}, {32, 1}, {32, -1}, {30, -2}};
  // The shift is made in grid units before Ansi maps the points, so a moved point lands on the
  // value stored for its new step. The dot's y of -2 moved up 27 becomes 25 and maps to 0.416669;
  // adding the two mapped values would miss that.
  auto moved = [](const Points& p, double dx, double dy) {
    Points out;
    for (auto [x, y] : p) out.push_back({x + dx, y + dy});
    return out;
  };
  // The outline starts at the top, runs down the left side and closes on its first point: 21
  // points give the 20 segments listed for '0' in kCounts.
  const Points zero = {{30, 60}, {22, 58}, {16, 53}, {12, 47}, {9, 39}, {8, 30}, {9, 21}, {12, 13}, {16, 7},
                       {22, 2},  {30, 0},  {38, 2},  {44, 7},  {48, 13}, {51, 21}, {52, 30}, {51, 39}, {48, 47},
                       {44, 53}, {38, 58}, {30, 60}};
  const struct {
    char ch;
    std::vector<Points> strokes;
  } cases[] = {
      {'A', {{{5, 0}, {30, 60}, {55, 0}}, {{46, 21}, {14, 21}}}},
      {'0', {zero}},
      {'!', {{{30, 60}, {30, 0}},
             {{28, -10}, {32, -10}, {35, -13}, {35, -17}, {32, -20}, {28, -20}, {25, -17}, {25, -13}, {28, -10}}}},
      {'^', {{{10, 20}, {30, 60}, {50, 20}}, {{30, 60}, {30, -20}}}},
      {'~', {{{0, 20}, {10, 40}, {20, 40}, {40, 0}, {50, 0}, {60, 20}}}},
      {'\'', {{{30, 40}, {40, 52.5}, {40, 60}, {32.5, 60}, {32.5, 52.5}, {40, 52.5}}}},
      {'`', {{{30, 40}, {20, 52.5}, {20, 60}, {27.5, 60}, {27.5, 52.5}, {20, 52.5}}}},
      {',', {{{28, -11}, {32, 2}}}},
      {';', {{{23, -18}, {37, -4}, {37, 10}, {23, 10}, {23, -4}, {37, -4}},
             {{37, 20}, {37, 34}, {23, 34}, {23, 20}, {37, 20}}}},
      {'.', {dot}},
      {':', {dot, moved(dot, 0, 27)}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    // SameSegments compares position by position with exact values, so the order of the strokes
    // and the direction of each segment matter as well as the shape.
    EXPECT_TRUE(SameSegments(Segments(kGlyphSet_CCDNStdFont, tc.ch), chain(tc.strokes)));
  }
  auto seg = [](char ch) { return Segments(kGlyphSet_CCDNStdFont, ch); };
  // Looks for part as an unbroken run inside all, in the same order. Adding part.size() to i,
  // rather than subtracting it from all.size(), keeps the unsigned arithmetic from wrapping when
  // part is the longer list.
  auto contains = [](const std::vector<GlyphSegment>& all, const std::vector<GlyphSegment>& part) {
    for (size_t i = 0; i + part.size() <= all.size(); ++i) {
      if (SameSegments(std::vector<GlyphSegment>(all.begin() + i, all.begin() + i + part.size()), part)) return true;
    }
    return false;
  };
  EXPECT_TRUE(contains(seg('?'), chain({dot})));
  EXPECT_TRUE(contains(seg('i'), chain({moved(dot, 0, 58)})));
  EXPECT_TRUE(contains(seg('j'), chain({moved(dot, 14, 58)})));
  const auto q = seg('Q');
  // 'Q' has 23 segments: the 22 of 'O' in the same order, then one straight tail from (38, 16) to
  // (50, 0).
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(q.begin(), q.begin() + 22), seg('O')));
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(q.begin() + 22, q.end()), chain({{{38, 16}, {50, 0}}})));
}

}  // namespace
}  // namespace qeLibrary
