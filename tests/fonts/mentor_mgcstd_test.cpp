// The vf_MgcSTD glyph table: every glyph's count, strokes, width and height
// as the set publishes them, the glyphs it gives point for point, and the
// glyphs it builds from others.
#include <gtest/gtest.h>

#include <set>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using namespace glyphtest;

// k grid units of 1/66 as stored: four decimals, rounded, but cut for the
// steps the tables were written with a truncating conversion.
double Mgc(double k) {
  // Steps below the base line mirror those above it, so the cut list needs positive steps only:
  // -24 becomes -0.3636.
  if (k < 0) return -Mgc(-k);
  // 34/66 is 0.51515, which rounds to 0.5152 but is stored as 0.5151. Not each step that rounds up
  // is cut: 50 keeps 0.7576. The list therefore has to name the steps one by one.
  static const std::set<int> cut = {34, 36, 38, 40, 42, 44, 46, 48, 67, 69, 71, 73, 75, 77, 83, 87, 108};
  int ik = static_cast<int>(k);
  // Adding 66, half of 132, makes the whole-number division round to nearest: step 1 gives 20066 /
  // 132 = 152, stored as 0.0152.
  long n = (ik * 20000L + 66) / 132;
  if (cut.count(ik)) --n;
  return n / 10000.0;
}

struct Row {
  int segments;
  int strokes;
};

// count entry: characters (strokes); segments are the count minus the strokes
const std::vector<std::pair<Row, std::string>> kCounts = {
    {{1, 1}, "l'-/\\_`"}, {{2, 1}, "1LVv<>^"}, {{3, 1}, "4NZz[]"}, {{2, 2}, "TXtx\"+=|"},
    {{4, 1}, "MWw"},      {{3, 2}, "FY"},      {{4, 2}, "E"},      {{3, 3}, "HIk*"},
    {{5, 2}, "A"},        {{4, 3}, "K"},       {{4, 4}, "#"},      {{8, 1}, "7"},
    {{7, 2}, "y."},       {{10, 1}, "~"},      {{9, 2}, ","},      {{8, 3}, "i"},
    {{11, 1}, "()"},      {{10, 2}, "fr"},     {{11, 2}, "hnu"},   {{14, 1}, "P"},
    {{15, 1}, "JU"},      {{16, 1}, "D"},      {{15, 2}, "R"},     {{14, 4}, ":"},
    {{18, 1}, "{}"},      {{16, 3}, "j"},      {{16, 4}, ";"},     {{18, 3}, "!"},
    {{23, 1}, "2Cc"},     {{22, 2}, "$"},      {{21, 3}, "m"},     {{22, 3}, "?"},
    {{25, 1}, "5G"},      {{24, 2}, "abdpq"},  {{26, 1}, "B&"},    {{28, 1}, "0Oeos"},
    {{29, 2}, "3Q"},      {{32, 2}, "g"},      {{37, 1}, "S"},     {{38, 1}, "69"},
    {{37, 3}, "%"},       {{39, 2}, "@"},      {{41, 1}, "8"},
};

// Width in 1/66 steps. It doubles as the right edge, since each glyph of this set starts at x = 0;
// upright lines such as 'l' have width 0.
const std::vector<std::pair<int, std::string>> kWidths = {
    {0, "l'|"},     {2, "i,.:;"},           {4, "`"},         {6, "1!"},
    {9, "()"},      {10, "I\""},            {12, "t[]"},      {14, "jxz"},
    {15, "k"},      {16, "abcdghnpqrsuvy"}, {18, "efo"},      {22, "2KLN${}"},
    {23, "5"},      {24, "069BCDEFGHJPRSUVXZ&/?\\@"},           {26, "7OY#*+-<=>^~"},
    {27, "4Q"},     {28, "38AMTWmw%_"},
};

// Bottom and top edge in 1/66 steps. Equal values mark a level line: '_' lies at -20 and '-' at
// 33.
const std::vector<std::pair<std::pair<int, int>, std::string>> kHeights = {
    {{0, 66}, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhikl!$%/?\\|"},
    {{0, 43}, "acemnorsuvwxz"}, {{0, 62}, "t"},     {{-24, 43}, "pq"},   {{-21, 43}, "g"},
    {{-18, 43}, "y"},           {{-18, 66}, "j"},   {{-2, 66}, "()[]{}"}, {{-20, -20}, "_"},
    {{-12, 4}, ","},            {{0, 4}, "."},      {{2, 64}, "#&"},     {{4, 62}, "<>"},
    {{6, 48}, ";"},             {{6, 55}, "@"},     {{10, 56}, "*"},     {{12, 54}, "+"},
    {{18, 48}, ":"},            {{23, 43}, "="},    {{29, 37}, "~"},     {{33, 33}, "-"},
    {{33, 66}, "^"},            {{48, 63}, "\"'`"},
};

TEST(MgcStdGlyphs, EveryGlyphHasItsCountStrokesAndBox) {
  const auto counts = ByChar(kCounts);
  const auto widths = ByChar(kWidths);
  const auto heights = ByChar(kHeights);
  // One entry for each code from 33 to 126. A character left out of a table stops the test here,
  // before the loop looks it up.
  ASSERT_EQ(counts.size(), 94u);
  ASSERT_EQ(widths.size(), 94u);
  ASSERT_EQ(heights.size(), 94u);
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_MGCSTD;
  EXPECT_STREQ(set.fontName, "vf_MgcSTD");
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(Name(code));
    const char c = static_cast<char>(code);
    const Row row = counts.at(c);
    const Measured m = Measure(set, code);
    EXPECT_EQ(m.segments, row.segments);
    EXPECT_EQ(m.strokes, row.strokes);
    // The left edge is fixed at zero for the whole set, which is why kWidths can hold one number
    // instead of a pair.
    EXPECT_EQ(m.xMin, 0.0);
    EXPECT_EQ(m.xMax, Mgc(widths.at(c)));
    EXPECT_EQ(m.yMin, Mgc(heights.at(c).first));
    EXPECT_EQ(m.yMax, Mgc(heights.at(c).second));
    const GlyphEntry& e = Entry(set, code);
    // The declared count includes one extra per stroke: 'A' has 5 segments in 2 strokes and
    // declares 7.
    EXPECT_EQ(e.count, row.segments + row.strokes);
    EXPECT_EQ(e.xMin, m.xMin);
    EXPECT_EQ(e.xMax, m.xMax);
    EXPECT_EQ(e.yMin, m.yMin);
    EXPECT_EQ(e.yMax, m.yMax);
    // 41 is the size of '8', the largest glyph in kCounts. This reads the entry's own
    // segmentCount, which the lines above do not compare.
    EXPECT_LE(e.segmentCount, 41u);
  }
}

// A blank glyph has nothing to measure, so its box comes from the entry alone and is checked
// against fixed values.
TEST(MgcStdGlyphs, SpaceAndDeleteAreBlankWithTheFixedBox) {
  for (int code : {32, 127}) {
    const GlyphEntry& e = Entry(kGlyphSet_CCADFont_VF_MGCSTD, code);
    EXPECT_EQ(e.segmentCount, 0u);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.xMin, 0.0);
    EXPECT_EQ(e.xMax, 0.7);
    EXPECT_EQ(e.yMin, 0.0);
    EXPECT_EQ(e.yMax, 0.7);
  }
}

// Covers both sides of the cut: 33 and 66 are exact, 1 and 11 are rounded up, 34 and 48 are cut,
// and -24 shows the mirrored sign.
TEST(MgcStdGlyphs, StoredValuesFollowTheGrid) {
  EXPECT_EQ(Mgc(33), 0.5);
  EXPECT_EQ(Mgc(66), 1.0);
  EXPECT_EQ(Mgc(1), 0.0152);
  EXPECT_EQ(Mgc(11), 0.1667);
  EXPECT_EQ(Mgc(34), 0.5151);
  EXPECT_EQ(Mgc(48), 0.7272);
  EXPECT_EQ(Mgc(-24), -0.3636);
  // the tallest descender and the underscore, as a text box would see them
  EXPECT_EQ(Measure(kGlyphSet_CCADFont_VF_MGCSTD, 'p').yMin, -0.3636);
  EXPECT_EQ(Measure(kGlyphSet_CCADFont_VF_MGCSTD, '_').yMin, -0.303);
}

auto MgcChain(const std::vector<Points>& strokes) { return Chain(strokes, Mgc, Mgc); }

TEST(MgcStdGlyphs, GivenGlyphsArePointForPoint) {
  // 24 points give the 23 segments of 'c'. The curve is open: it starts at {16, 34}, runs round
  // the left side and stops at {16, 9}.
  const Points c = {{16, 34}, {15, 38}, {14, 40}, {12, 42}, {10, 43}, {8, 43}, {6, 42}, {4, 40},
                    {3, 38},  {2, 36},  {1, 32},  {0, 25},  {0, 18},  {1, 11}, {2, 7},  {3, 5},
                    {4, 3},   {6, 1},   {8, 0},   {10, 0},  {12, 1},  {14, 3}, {15, 5}, {16, 9}};
  const struct {
    char ch;
    std::vector<Points> strokes;
  } cases[] = {
      {'A', {{{0, 0}, {4, 18}, {14, 66}, {24, 18}, {28, 0}}, {{4, 18}, {24, 18}}}},
      {'E', {{{0, 34}, {16, 34}}, {{24, 0}, {0, 0}, {0, 66}, {24, 66}}}},
      {'c', {c}},
      {'.', {{{1, 1}, {1, 3}}, {{2, 1}, {1, 0}, {0, 1}, {0, 3}, {1, 4}, {2, 3}, {2, 1}}}},
      {'-', {{{0, 33}, {26, 33}}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    EXPECT_TRUE(SameSegments(Segments(kGlyphSet_CCADFont_VF_MGCSTD, tc.ch), MgcChain(tc.strokes)));
  }
  // the hyphen lies at exactly half the char height
  EXPECT_EQ(Segments(kGlyphSet_CCADFont_VF_MGCSTD, '-')[0].y1, 0.5);
}

// Glyphs built from other glyphs repeat their segments in the same order.
TEST(MgcStdGlyphs, BuiltGlyphsRepeatTheirParts) {
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_MGCSTD;
  auto seg = [&](char ch) { return Segments(set, ch); };
  // The caller has to keep from + n within the glyph, as no bound is checked; slice(seg('G'), 23,
  // 2) ends exactly at the 25 segments of 'G'.
  auto slice = [](std::vector<GlyphSegment> v, size_t from, size_t n) {
    return std::vector<GlyphSegment>(v.begin() + from, v.begin() + from + n);
  };
  EXPECT_TRUE(SameSegments(slice(seg('G'), 0, 23), seg('C')));
  // The bar adds two segments to the 23 of 'C' but no stroke, as kCounts gives 'G' only one; so it
  // must start where 'C' ends.
  EXPECT_TRUE(SameSegments(slice(seg('G'), 23, 2), MgcChain({{{24, 13}, {24, 29}, {14, 29}}})));
  EXPECT_TRUE(SameSegments(slice(seg('Q'), 0, 28), seg('O')));
  // The tail is a stroke of its own and reaches x = 27, which makes 'Q' wider than the 24 of 'O'.
  EXPECT_TRUE(SameSegments(slice(seg('Q'), 28, 1), MgcChain({{{16, 13}, {27, 0}}})));
  // In these three the stem is segment 0 and the bowl follows; 'g' below starts with the bowl, so
  // its slice begins at 0.
  for (char ch : {'a', 'd', 'q'}) EXPECT_TRUE(SameSegments(slice(seg(ch), 1, 23), seg('c'))) << ch;
  EXPECT_TRUE(SameSegments(slice(seg('g'), 0, 23), seg('c')));
  EXPECT_TRUE(SameSegments(slice(seg('n'), 0, 10), seg('r')));
  // 'h' takes over segments 1 to 10 of 'n', leaving out the first, and has its own remaining
  // segment at the end.
  EXPECT_TRUE(SameSegments(slice(seg('h'), 0, 10), slice(seg('n'), 1, 10)));
  // the colon's dots are the same two strokes 26 units apart
  const auto colon = seg(':');
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(colon[i].x1, colon[i + 7].x1);
    // Each end is rounded or cut separately, so the distance is only near 26/66. Steps 18 and 44
    // are stored as 0.2727 and 0.6666, which differ by 0.3939 against 0.39394.
    EXPECT_NEAR(colon[i + 7].y1 - colon[i].y1, 26.0 / 66.0, 2e-4);
  }
  // The upper dot of ';' follows nine other segments and equals the second dot of the colon, whose
  // two dots take seven segments each.
  EXPECT_TRUE(SameSegments(slice(seg(';'), 9, 7), slice(colon, 7, 7)));
  // mirror pairs: x becomes w - x, same order and direction
  const struct {
    // w has to equal the width both characters have in kWidths, otherwise the mirrored x values
    // are shifted.
    char from, to;
    int w;
  } mirrors[] = {{'(', ')', 9}, {'[', ']', 12}, {'{', '}', 22}, {'<', '>', 26}, {'/', '\\', 24}, {'b', 'd', 16}};
  for (const auto& mp : mirrors) {
    SCOPED_TRACE(mp.to);
    const auto a = seg(mp.from);
    const auto b = seg(mp.to);
    // The loop below indexes b with positions from a, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      // Rounding does not survive the subtraction: with w = 16, step 1 gives 0.2424 - 0.0152 =
      // 0.2272, while step 15 is stored as 0.2273. These widths stay below the first cut step, 34,
      // so three rounded values are off by at most 0.00015 together.
      EXPECT_NEAR(b[i].x1, Mgc(mp.w) - a[i].x1, 2e-4);
      EXPECT_NEAR(b[i].x2, Mgc(mp.w) - a[i].x2, 2e-4);
      EXPECT_EQ(b[i].y1, a[i].y1);
      EXPECT_EQ(b[i].y2, a[i].y2);
    }
  }
}

}  // namespace
}  // namespace qeLibrary
