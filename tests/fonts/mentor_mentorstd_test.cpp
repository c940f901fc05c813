// The vf_MentorSTD glyph table: segments, strokes and box of every glyph as
// the set publishes them, the glyphs it gives in full and those it builds
// from others.
#include <gtest/gtest.h>

#include <set>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using namespace glyphtest;

// k units of 1/70, four decimals; some steps are stored cut instead of
// rounded, and -30 is stored one less in magnitude than 30.
double Mentor(double k) {
  // This check has to come before the sign mirroring below, which would turn -30 into -0.4286
  // where the table holds -0.4285.
  if (k == -30) return -0.4285;
  if (k < 0) return -Mentor(-k);
  // These steps would round up but are stored one ten-thousandth lower: 17/70 is 0.24286, which
  // rounds to 0.2429 and is stored as 0.2428. A step that rounds up and is not listed keeps the
  // rounded value, as 10 does with 0.1429.
  static const std::set<int> cut = {17, 24, 31, 37, 38, 44, 45, 51, 52, 57, 58, 59, 64, 65, 66};
  int ik = static_cast<int>(k);
  // k * 10000 / 70 rounded to nearest in whole numbers; the added 70 is half the divisor 140. For
  // 54 this is 1080070 / 140 = 7714.
  long n = (ik * 20000L + 70) / 140;
  if (cut.count(ik)) --n;
  // A whole number divided by 10000.0 is the same double as the literal with those four decimals,
  // so the tests can use EXPECT_EQ without a tolerance.
  return n / 10000.0;
}

// A stroke is a run of joined segments. One of n segments has n + 1 points, so segments + strokes
// is the point count: 'A' with {5, 2} has 7 points.
struct Row {
  int segments, strokes;
};

const std::vector<std::pair<Row, std::string>> kRows = {
    {{1, 1}, "',-/\\_l"}, {{2, 1}, "1<>LV^v`"}, {{2, 2}, "+=TXtx\"|"}, {{3, 1}, "NZ[]z"},
    {{4, 1}, "MWw"},      {{3, 2}, "FY"},       {{5, 1}, "4"},         {{4, 2}, "E"},
    {{3, 3}, "HI"},       {{5, 2}, "A"},        {{4, 3}, "Kk"},        {{7, 1}, "()J"},
    {{6, 2}, "y"},        {{4, 4}, "#*"},       {{8, 1}, ".7P"},       {{9, 1}, "~"},
    {{8, 2}, "f"},        {{9, 2}, "!Rinr"},    {{11, 1}, "DU"},       {{10, 2}, ";"},
    {{12, 2}, "hu"},      {{14, 1}, "25B"},     {{13, 2}, "j"},        {{15, 1}, "S"},
    {{16, 1}, "{}"},      {{17, 1}, "Cc"},      {{16, 2}, "$:"},       {{15, 3}, "m"},
    {{18, 1}, "3"},       {{17, 2}, "Q"},       {{19, 1}, "G"},        {{18, 2}, "abdpq"},
    {{20, 1}, "Oeos"},    {{20, 2}, "?"},       {{21, 2}, "0"},        {{24, 1}, "&@"},
    {{21, 4}, "%"},       {{25, 1}, "9"},       {{24, 2}, "g"},        {{26, 1}, "6"},
    {{33, 2}, "8"},
};

using Range = std::pair<int, int>;
// Left and right edge in 1/70 units, not an offset and a width: 'l' with {21, 21} is an upright
// line without any width.
const std::vector<std::pair<Range, std::string>> kX = {
    {{5, 54}, "&/023456789<=>ABCDEFGHJKLMNOPRSTUVWXYZ\\abcdefghkmnopqtuvwxyz~@`"},
    {{0, 57}, "#"},   {{2, 56}, "%"},   {{4, 54}, "_"},   {{5, 49}, "s"},   {{6, 53}, "?"},
    {{7, 31}, "j"},   {{7, 54}, "Q"},   {{10, 49}, "+"},  {{11, 19}, "'"},  {{12, 25}, "1"},
    {{12, 46}, "$"},  {{12, 56}, "r"},  {{13, 41}, "\""}, {{14, 28}, ";"},  {{14, 38}, "-"},
    {{14, 42}, "*I"}, {{16, 40}, "[]"}, {{17, 23}, "!"},  {{17, 35}, "{"},  {{18, 24}, "i:"},
    {{18, 32}, "("},  {{18, 36}, "^}"}, {{19, 25}, "."},  {{19, 27}, ","},  {{19, 31}, ")"},
    {{21, 21}, "l"},  {{25, 25}, "|"},
};
// Bottom and top edge in the same units, negative below the base line: 'g' with {-30, 50} is
// stored as -0.4285 and 0.7143.
const std::vector<std::pair<Range, std::string>> kY = {
    {{0, 70}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%&()/<>[\\]{}bdfhklt@`"},
    {{0, 49}, "acemnorsuvwxz"}, {{0, 54}, "i"},   {{-30, 50}, "gpq"}, {{-25, 50}, "y"},
    {{-19, 54}, "j"},           {{-11, 38}, ";"}, {{-9, 3}, ","},     {{0, 0}, "_"},
    {{0, 7}, "."},              {{3, 49}, "|"},   {{3, 70}, "?"},     {{6, 70}, "!"},
    {{10, 48}, "+"},            {{14, 43}, "*"},  {{20, 69}, "#"},    {{21, 46}, ":"},
    {{24, 32}, "~"},            {{27, 45}, "="},  {{30, 30}, "-"},    {{45, 63}, "'\""},
    {{48, 56}, "^"},
};

TEST(MentorStdGlyphs, EveryGlyphHasItsSegmentsStrokesAndBox) {
  const auto rows = ByChar(kRows);
  const auto xs = ByChar(kX);
  const auto ys = ByChar(kY);
  // Codes 33 to 126 are 94 characters. The sizes are asserted first because the loop looks up each
  // of these codes in all three tables with at().
  ASSERT_EQ(rows.size(), 94u);
  ASSERT_EQ(xs.size(), 94u);
  ASSERT_EQ(ys.size(), 94u);
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_MENTORSTD;
  EXPECT_STREQ(set.fontName, "vf_MentorSTD");
  int inBand = 0;
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(Name(code));
    const char c = static_cast<char>(code);
    const Measured m = Measure(set, code);
    EXPECT_EQ(m.segments, rows.at(c).segments);
    EXPECT_EQ(m.strokes, rows.at(c).strokes);
    EXPECT_EQ(m.xMin, Mentor(xs.at(c).first));
    EXPECT_EQ(m.xMax, Mentor(xs.at(c).second));
    EXPECT_EQ(m.yMin, Mentor(ys.at(c).first));
    EXPECT_EQ(m.yMax, Mentor(ys.at(c).second));
    // The entry states its count and box apart from the segments, so both are held against what
    // was measured. Changing a glyph's points without updating its entry fails here.
    const GlyphEntry& e = Entry(set, code);
    EXPECT_EQ(e.count, m.segments + m.strokes);
    EXPECT_EQ(e.xMin, m.xMin);
    EXPECT_EQ(e.xMax, m.xMax);
    EXPECT_EQ(e.yMin, m.yMin);
    EXPECT_EQ(e.yMax, m.yMax);
    if (xs.at(c) == Range{5, 54}) ++inBand;
  }
  // The first row of kX lists 63 characters. Moving a glyph into or out of that band means
  // changing this number too.
  EXPECT_EQ(inBand, 63);
  // The largest glyph in kRows. segmentCount leaves the strokes out, while count for the same
  // glyph is 33 + 2 = 35.
  EXPECT_EQ(Entry(set, '8').segmentCount, 33u);
  // The two blank codes lie outside the loop above. They have no segments, yet their box is 0.7
  // wide and high rather than empty.
  for (int code : {32, 127}) {
    EXPECT_EQ(Entry(set, code).segmentCount, 0u);
    EXPECT_EQ(Entry(set, code).count, 0);
    EXPECT_EQ(Entry(set, code).xMax, 0.7);
    EXPECT_EQ(Entry(set, code).yMax, 0.7);
  }
}

TEST(MentorStdGlyphs, StoredValuesFollowTheGrid) {
  EXPECT_EQ(Mentor(5), 0.0714);
  EXPECT_EQ(Mentor(35), 0.5);
  EXPECT_EQ(Mentor(54), 0.7714);
  EXPECT_EQ(Mentor(70), 1.0);
  EXPECT_EQ(Mentor(30), 0.4286);
  EXPECT_EQ(Mentor(-25), -0.3571);
  EXPECT_EQ(Mentor(17), 0.2428);
  // 'g' reaches down to -30, the step whose negative value is not the mirror of its positive one;
  // ',' reaches -9, which mirrors 0.1286 as usual.
  EXPECT_EQ(Measure(kGlyphSet_CCADFont_VF_MENTORSTD, 'g').yMin, -0.4285);
  EXPECT_EQ(Measure(kGlyphSet_CCADFont_VF_MENTORSTD, ',').yMin, -0.1286);
}

auto MChain(const std::vector<Points>& strokes) { return Chain(strokes, Mentor, Mentor); }

TEST(MentorStdGlyphs, GivenAndBuiltGlyphs) {
  const struct {
    char ch;
    std::vector<Points> strokes;
  } cases[] = {
      {'A', {{{12, 20}, {46, 20}}, {{54, 0}, {47, 20}, {30, 70}, {12, 20}, {5, 0}}}},
      {'0', {{{10, 64}, {49, 6}},
             {{24, 0}, {17, 1}, {10, 6}, {6, 12}, {5, 30}, {5, 40}, {6, 57}, {10, 64}, {17, 69}, {24, 70},
              {34, 70}, {41, 69}, {49, 64}, {52, 57}, {54, 40}, {54, 30}, {52, 12}, {49, 6}, {41, 1},
              {34, 0}, {24, 0}}}},
      {'`', {{{54, 70}, {5, 0}, {54, 0}}}},
      {'|', {{{25, 3}, {25, 21}}, {{25, 31}, {25, 49}}}},
      {'<', {{{54, 70}, {5, 35}, {54, 0}}}},
      {'>', {{{5, 70}, {54, 35}, {5, 0}}}},
      {'E', {{{5, 35}, {39, 35}}, {{54, 70}, {5, 70}, {5, 0}, {54, 0}}}},
      {'-', {{{14, 30}, {38, 30}}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    EXPECT_TRUE(SameSegments(Segments(kGlyphSet_CCADFont_VF_MENTORSTD, tc.ch), MChain(tc.strokes)));
  }
  auto seg = [](char ch) { return Segments(kGlyphSet_CCADFont_VF_MENTORSTD, ch); };
  // Copies n segments starting at index from. Nothing checks the range, so from + n must not
  // exceed the glyph's segment count: 17 + 2 is just the 19 of 'G'.
  auto slice = [](std::vector<GlyphSegment> v, size_t from, size_t n) {
    return std::vector<GlyphSegment>(v.begin() + from, v.begin() + from + n);
  };
  // 'G' is the 17 segments of 'C' plus two for the bar. kRows gives it a single stroke, so 'C' has
  // to end at {54, 13}, where the bar starts.
  EXPECT_TRUE(SameSegments(slice(seg('G'), 0, 17), seg('C')));
  EXPECT_TRUE(SameSegments(slice(seg('G'), 17, 2), MChain({{{54, 13}, {54, 27}, {39, 27}}})));
  EXPECT_TRUE(SameSegments(slice(seg('R'), 0, 8), seg('P')));
  EXPECT_TRUE(SameSegments(slice(seg('R'), 8, 1), MChain({{{42, 35}, {54, 0}}})));
  // Here the stem comes first, so the shared bowl starts at index 1 and 1 + 17 makes the 18
  // segments of 'a'.
  EXPECT_TRUE(SameSegments(slice(seg('a'), 0, 1), MChain({{{54, 0}, {54, 49}}})));
  EXPECT_TRUE(SameSegments(slice(seg('a'), 1, 17), seg('c')));
  // The segments of 'E' run middle bar, top, stem, base; the last two alone are an 'L'.
  EXPECT_TRUE(SameSegments(slice(seg('E'), 2, 2), seg('L')));
  EXPECT_TRUE(SameSegments(seg('`'), slice(seg('Z'), 1, 2)));
}

}  // namespace
}  // namespace qeLibrary
