// The "std" glyph table, the default lettering: segments per glyph, the
// strokes it shares with the vf_std drawings, the character boxes (x set a
// little right of the strokes, y the glyph's own) and the given glyphs.
#include <gtest/gtest.h>

#include <cmath>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using namespace glyphtest;

// Dividing two whole numbers gives the same double as the decimal literal, so X(97) equals a
// stored 0.485 bit for bit and EXPECT_EQ can be used. Multiplying by 0.005 could land one rounding
// step away.
double X(double k) { return k / 200.0; }
double Y(double k) { return k / 100.0; }

// Each pair is a segment count and the characters that have it. A character from '!' to '~' left
// out here makes the size check of the first test stop it.
const std::vector<std::pair<int, std::string>> kSegments = {
    {1, "-/I\\_l|"}, {2, "+7<=>LTVX^vx\""}, {3, "*14AFHKNYZ[]kz"}, {4, "#.EMWw"}, {5, "!firt"},
    {6, "'y`"},      {7, ",hnu"},          {8, ":j"},              {9, "()JU"},   {10, "P"},
    {11, ";R"},      {12, "D"},            {13, "2cm"},            {14, "3abdpq"}, {16, "05eos"},
    {17, "?C~"},     {18, "B{}"},          {19, "GSg"},            {20, "O"},     {21, "$Q"},
    {22, "69"},      {25, "@"},            {26, "%"},              {28, "8"},     {33, "&"},
};

// the same strokes as the vf_std drawings
const std::vector<std::pair<int, std::string>> kStrokes = {
    {1, "&'(),-./012356789<>BCDGIJLMNOPSUVWZ[\\]^_`celosvwz{|}~"},
    {2, "!\"+4:;=?@AEFQRTXYabdfghijnpqrtuxy"},
    {3, "$%*HKkm"},
    {4, "#"},
};

using Box = std::pair<double, double>;
// Holds just the exceptions: a character missing here gets 0.22 to 0.88 in the test, which is why
// this table has no size check. Equal ends, as for "Il|", mean a box of zero width.
const std::vector<std::pair<Box, std::string>> kXBoxes = {
    {{0.52, 0.57}, "!',.:;`i"}, {{0.47, 0.62}, "\""}, {{0.48, 0.61}, "1"},
    {{0.55, 0.55}, "Il|"},      {{0.22, 0.87}, "J{"},
};

// Limits are whole hundredths that go through Y, so {-51, 100} means -0.51 to 1.0. Equal ends, as
// for '-' and '_', are flat glyphs.
const std::vector<std::pair<std::pair<int, int>, std::string>> kYRanges = {
    {{-51, 100}, "#()[]{}"}, {{-37, 100}, "j"}, {{-33, -33}, "_"}, {{-33, 65}, "gpqy"}, {{-18, 9}, ","},
    {{-18, 66}, ";"},        {{-15, 100}, "/\\"}, {{-13, 100}, "|"}, {{-9, 100}, "Q"},   {{0, 9}, "."},
    {{0, 65}, "acemnorsuvwxz"}, {{0, 66}, ":"}, {{0, 84}, "+<>"}, {{0, 98}, "013456789bdfhklt"},
    {{0, 100}, "!$%&2?ABCDEFGHIJKLMNOPRSTUVWXYZi"}, {{13, 71}, "*"}, {{13, 75}, "@"}, {{28, 56}, "="},
    {{33, 100}, "^"},        {{42, 42}, "-"},    {{54, 71}, "~"},    {{66, 100}, "\""},  {{69, 98}, "'"},
    {{71, 100}, "`"},
};

TEST(StdGlyphs, EveryGlyphHasItsSegmentsStrokesAndBox) {
  const auto segs = ByChar(kSegments);
  const auto strokes = ByChar(kStrokes);
  const auto xb = ByChar(kXBoxes);
  const auto yr = ByChar(kYRanges);
  // 94 is 126 - 33 + 1. These are ASSERTs because the loop reads the maps with at(), which throws
  // on a missing character.
  ASSERT_EQ(segs.size(), 94u);
  ASSERT_EQ(strokes.size(), 94u);
  ASSERT_EQ(yr.size(), 94u);
  const GlyphSetData& set = kGlyphSet_CMGCStdFont;
  EXPECT_STREQ(set.fontName, "std");
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(Name(code));
    const char c = static_cast<char>(code);
    const Measured m = Measure(set, code);
    EXPECT_EQ(m.segments, segs.at(c));
    EXPECT_EQ(m.strokes, strokes.at(c));
    EXPECT_EQ(m.yMin, Y(yr.at(c).first));
    EXPECT_EQ(m.yMax, Y(yr.at(c).second));
    const GlyphEntry& e = Entry(set, code);
    // The stored count is the segments alone: 'A' has 3 segments in 2 strokes and a count of 3.
    EXPECT_EQ(e.count, m.segments);
    const Box box = xb.count(c) ? xb.at(c) : Box{0.22, 0.88};
    EXPECT_EQ(e.xMin, box.first);
    EXPECT_EQ(e.xMax, box.second);
    EXPECT_EQ(e.yMin, m.yMin);
    EXPECT_EQ(e.yMax, m.yMax);
    // the box lies 0.045 to 0.055 right of the strokes
    EXPECT_GE(e.xMin - m.xMin, 0.045 - 1e-9);
    // For 'A' the strokes run from 0.175 to 0.825 and the box from 0.22 to 0.88, so the left side
    // differs by 0.045 and the right by 0.055. The 1e-9 absorbs the rounding of the subtraction.
    EXPECT_LE(e.xMin - m.xMin, 0.055 + 1e-9);
    EXPECT_GE(e.xMax - m.xMax, 0.045 - 1e-9);
    EXPECT_LE(e.xMax - m.xMax, 0.055 + 1e-9);
    // the grid: x on odd 1/200 steps from 0.175 to 0.825, y in hundredths
    for (const GlyphSegment& s : Segments(set, code)) {
      for (double x : {s.x1, s.x2}) {
        const double k = x * 200.0;
        EXPECT_NEAR(k, std::round(k), 1e-9);
        // Rounding comes before the cast because a product such as 96.9999999 would be cut to 96
        // and look even.
        EXPECT_EQ(static_cast<long>(std::round(k)) % 2, 1);
        EXPECT_GE(x, 0.175);
        EXPECT_LE(x, 0.825);
      }
      for (double y : {s.y1, s.y2}) EXPECT_NEAR(y * 100.0, std::round(y * 100.0), 1e-9);
    }
  }
  // Blank codes draw nothing but still have a box, the full unit cell.
  for (int code : {32, 127}) {
    const GlyphEntry& e = Entry(set, code);
    EXPECT_EQ(e.segmentCount, 0u);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.xMin, 0.0);
    EXPECT_EQ(e.xMax, 1.0);
    EXPECT_EQ(e.yMin, 0.0);
    EXPECT_EQ(e.yMax, 1.0);
  }
  EXPECT_EQ(Entry(set, '&').segmentCount, 33u);
}

// Each inner list is one pen path, so n points give n - 1 segments: the three-point path of 'A'
// gives two.
auto SChain(const std::vector<Points>& strokes) { return Chain(strokes, X, Y); }

TEST(StdGlyphs, GivenGlyphsAndSharedStrokes) {
  const Points dot = {{97, 9}, {93, 4}, {97, 0}, {103, 4}, {97, 9}};
  // Written out because it is not the lower dot moved by one distance: 9 goes to 66, 4 to 62 and 0
  // to 56, which are steps of 57, 58 and 56.
  const Points raised = {{97, 66}, {93, 62}, {97, 56}, {103, 62}, {97, 66}};
  const struct {
    char ch;
    std::vector<Points> strokes;
  } cases[] = {
      {'A', {{{59, 33}, {139, 33}}, {{35, 0}, {97, 100}, {165, 0}}}},
      {'0', {{{89, 98}, {63, 93}, {45, 80}, {35, 56}, {35, 42}, {45, 18}, {63, 4}, {89, 0}, {109, 0},
              {135, 4}, {155, 18}, {165, 42}, {165, 56}, {155, 80}, {135, 93}, {109, 98}, {89, 98}}}},
      {'!', {{{97, 100}, {97, 33}}, dot}},
      {'.', {dot}},
      {':', {raised, dot}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    EXPECT_TRUE(SameSegments(Segments(kGlyphSet_CMGCStdFont, tc.ch), SChain(tc.strokes)));
  }
  auto seg = [](char ch) { return Segments(kGlyphSet_CMGCStdFont, ch); };
  // There is no bounds check: from + n must not pass the glyph's segment count. For ';' the two
  // slices, 7 + 4, use up its 11 segments.
  auto slice = [](std::vector<GlyphSegment> v, size_t from, size_t n) {
    return std::vector<GlyphSegment>(v.begin() + from, v.begin() + from + n);
  };
  // the comma is the dot drawn from its right point, then a tail
  EXPECT_TRUE(SameSegments(slice(seg(','), 0, 4), SChain({{{103, 4}, {97, 0}, {93, 4}, {97, 9}, {103, 4}}})));
  EXPECT_TRUE(SameSegments(slice(seg(';'), 0, 7), seg(',')));
  EXPECT_TRUE(SameSegments(slice(seg(';'), 7, 4), SChain({raised})));
  EXPECT_TRUE(SameSegments(slice(seg('?'), 13, 4), SChain({{{97, 9}, {89, 4}, {97, 0}, {109, 4}, {97, 9}}})));
  EXPECT_TRUE(SameSegments(slice(seg('G'), 0, 17), seg('C')));
  // 'Q' has 21 segments and its tail comes first, so the ring of 'O' starts at index 1.
  EXPECT_TRUE(SameSegments(slice(seg('Q'), 1, 20), seg('O')));
  const auto dollar = seg('$');  // the S, then two vertical bars
  // 'S' has 19 segments, so the bars sit at 19 and 20. Equal x at both ends makes them vertical.
  EXPECT_EQ(dollar[19].x1, dollar[19].x2);
  EXPECT_EQ(dollar[20].x1, dollar[20].x2);
  for (char ch : {'a', 'd', 'g', 'q'}) EXPECT_TRUE(SameSegments(slice(seg(ch), 0, 13), seg('c'))) << ch;
  EXPECT_TRUE(SameSegments(slice(seg('b'), 0, 13), slice(seg('p'), 0, 13)));
  EXPECT_TRUE(SameSegments(slice(seg('h'), 0, 6), slice(seg('n'), 0, 6)));
  EXPECT_TRUE(SameSegments(slice(seg('E'), 1, 2), seg('L')));
  const auto e = seg('E');
  // 'F' leaves out e[2], the second of the two segments that 'E' shares with 'L'.
  EXPECT_TRUE(SameSegments(seg('F'), {e[0], e[1], e[3]}));
  // the tilde ends with a segment of zero length at (165, 66)
  const auto tilde = seg('~');
  // Guards the reads of index 16 below. The zero-length segment counts towards the 17.
  ASSERT_EQ(tilde.size(), 17u);
  EXPECT_EQ(tilde[16].x1, 0.825);
  EXPECT_EQ(tilde[16].y1, 0.66);
  EXPECT_EQ(tilde[16].x2, 0.825);
  EXPECT_EQ(tilde[16].y2, 0.66);
}

}  // namespace
}  // namespace qeLibrary
