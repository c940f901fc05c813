// The vf_MgcGDT glyph table: its own tolerancing symbols with their counts
// and extents, the symbols given point for point, and the 62 glyphs it
// shares with vf_MgcSTD by reference.
#include <gtest/gtest.h>

#include <set>

#include "fonts/glyphs/GlyphSets.h"
#include "glyph_table_check.h"

namespace qeLibrary {
namespace {

using namespace glyphtest;

// Turns a grid step of 1/66 into the stored four-decimal value. Negative steps mirror the positive
// ones, so -17 gives -0.2576. The cast drops any fraction, so k has to be a whole step.
double Gdt(double k) {
  if (k < 0) return -Gdt(-k);
  // Listed steps round up but are stored one ten-thousandth lower: 83/66 is 1.25758, stored as
  // 1.2575. Only steps that round up belong here; 90/66 is 1.36364 and already rounds down to
  // 1.3636, so listing it would make it one too small.
  static const std::set<int> cut = {34, 36, 38, 40, 42, 44, 46, 48, 67, 69, 71, 73, 75, 77, 83, 87, 108};
  int ik = static_cast<int>(k);
  // Rounds k * 10000 / 66 to nearest without floating point; 66 is half of 132. For 108 this is
  // 2160066 / 132 = 16364, which the cut then lowers to 16363.
  long n = (ik * 20000L + 66) / 132;
  if (cut.count(ik)) --n;
  return n / 10000.0;
}

// count is the sum of segments and strokes, written out so that a row can be checked against
// itself. The last four numbers are the box in 1/66 steps, and x1 may exceed 66.
struct Own {
  char ch;
  int segments, strokes, count;
  int x0, x1, y0, y1;
};

// These 32 characters and the 62 in kShared make up the 94 printable codes 33 to 126 without
// overlap, so a glyph that changes from own to shared has to move from one list to the other.
const Own kOwn[] = {
    {'\'', 43, 3, 46, 0, 66, -17, 83}, {';', 42, 3, 45, 0, 66, -17, 83}, {'`', 3, 3, 6, 0, 26, 6, 60},
    {'a', 2, 1, 3, 0, 66, 4, 62},      {'b', 2, 2, 4, 0, 66, 0, 66},      {'c', 4, 1, 5, 0, 90, 0, 66},
    {'d', 20, 1, 21, 0, 88, 0, 66},    {'e', 40, 1, 41, 0, 66, -17, 83},  {'f', 2, 2, 4, 0, 64, -17, 83},
    {'g', 38, 3, 41, 0, 88, -17, 83},  {'h', 4, 2, 6, 0, 66, -17, 83},    {'i', 3, 3, 6, 0, 88, 0, 66},
    {'j', 38, 3, 41, 0, 66, -17, 83},  {'k', 19, 1, 20, 0, 88, 0, 66},    {'l', 42, 2, 44, 0, 66, -17, 83},
    {'m', 44, 2, 46, 0, 66, -17, 83},  {'n', 37, 2, 39, 0, 44, -17, 83},  {'o', 4, 1, 5, 0, 44, 0, 66},
    {'p', 54, 2, 56, 0, 66, -17, 83},  {'q', 23, 2, 25, 0, 28, -7, 73},   {'r', 76, 2, 78, 0, 66, -17, 83},
    {'s', 72, 2, 74, 0, 66, -17, 83},  {'t', 9, 3, 12, 0, 108, -17, 83},  {'u', 1, 1, 2, 0, 88, 33, 33},
    {'v', 3, 1, 4, 0, 88, 0, 66},      {'w', 2, 1, 3, 0, 88, 0, 66},      {'x', 4, 3, 7, 0, 44, 0, 66},
    {'y', 4, 2, 6, 0, 108, -3, 69},    {'z', 3, 1, 4, 0, 88, 15, 51},     {'{', 41, 4, 45, 0, 108, -17, 83},
    {'}', 7, 3, 10, 0, 108, 13, 53},   {'~', 18, 1, 19, 0, 14, 38, 66},
};

const std::string kShared = "!\"#$%&()*+,-./0123456789:<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_|";

TEST(MgcGdtGlyphs, OwnSymbolsHaveTheirCountsAndExtents) {
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_MGCGDT;
  EXPECT_STREQ(set.fontName, "vf_MgcGDT");
  for (const Own& o : kOwn) {
    SCOPED_TRACE(o.ch);
    const Measured m = Measure(set, o.ch);
    EXPECT_EQ(m.segments, o.segments);
    EXPECT_EQ(m.strokes, o.strokes);
    // Checks the row as well as the glyph: for '}' the 7 segments and 3 strokes must add up to the
    // 10 in its count column.
    EXPECT_EQ(m.segments + m.strokes, o.count);
    EXPECT_EQ(m.xMin, Gdt(o.x0));
    EXPECT_EQ(m.xMax, Gdt(o.x1));
    EXPECT_EQ(m.yMin, Gdt(o.y0));
    EXPECT_EQ(m.yMax, Gdt(o.y1));
    const GlyphEntry& e = Entry(set, o.ch);
    EXPECT_EQ(e.count, o.count);
    EXPECT_EQ(e.xMin, m.xMin);
    EXPECT_EQ(e.xMax, m.xMax);
    EXPECT_EQ(e.yMin, m.yMin);
    EXPECT_EQ(e.yMax, m.yMax);
  }
  // Fixed literals keep the conversion itself under test; the box checks above use Gdt for the
  // expected side and would not show which of the two is off.
  EXPECT_EQ(Gdt(83), 1.2575);
  EXPECT_EQ(Gdt(-17), -0.2576);
  EXPECT_EQ(Gdt(108), 1.6363);
  EXPECT_EQ(Gdt(90), 1.3636);  // "c" reaches beyond one char width
}

// The codes the two sets have in common are one stored glyph, not a copy.
TEST(MgcGdtGlyphs, SharedGlyphsAreTheSameStoredSegments) {
  const GlyphSetData& mstd = kGlyphSet_CCADFont_VF_MGCSTD;
  const GlyphSetData& gdt = kGlyphSet_CCADFont_VF_MGCGDT;
  ASSERT_EQ(kShared.size(), 62u);
  // Equal firstSegment values mean the same glyph only if both sets draw on the same segment
  // store, so this is asserted before the entries are compared.
  ASSERT_EQ(mstd.segments, gdt.segments);
  for (char c : kShared) {
    SCOPED_TRACE(c);
    const GlyphEntry& a = Entry(mstd, c);
    const GlyphEntry& b = Entry(gdt, c);
    EXPECT_EQ(a.firstSegment, b.firstSegment);
    EXPECT_EQ(a.segmentCount, b.segmentCount);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.xMin, b.xMin);
    EXPECT_EQ(a.xMax, b.xMax);
    EXPECT_EQ(a.yMin, b.yMin);
    EXPECT_EQ(a.yMax, b.yMax);
  }
  // The opposite case: the same character must start at a different place in the common store, or
  // vf_MgcGDT would be showing the vf_MgcSTD glyph instead of its own symbol.
  for (const Own& o : kOwn) EXPECT_NE(Entry(mstd, o.ch).firstSegment, Entry(gdt, o.ch).firstSegment) << o.ch;
  for (int code : {32, 127}) {
    EXPECT_EQ(Entry(gdt, code).segmentCount, 0u);
    EXPECT_EQ(Entry(gdt, code).count, 0);
    EXPECT_EQ(Entry(gdt, code).xMax, 0.7);
    EXPECT_EQ(Entry(gdt, code).yMax, 0.7);
  }
  // The largest glyph of the set is 'r', two ellipses of 36 and 40 segments. A bigger symbol would
  // change this maximum.
  unsigned most = 0;
  for (int code = 32; code <= 127; ++code) most = std::max(most, Entry(gdt, code).segmentCount);
  EXPECT_EQ(most, 76u);
  EXPECT_EQ(Entry(gdt, 'r').segmentCount, 76u);
}

// 41 points make 40 segments, because the last point repeats the first to close the ellipse. It
// spans x 0 to 66 and y -17 to 83, so its centre is at (33, 33).
const Points kLarge = {{66, 37}, {65, 45}, {63, 53}, {61, 59}, {58, 66}, {54, 72}, {50, 76}, {45, 80}, {40, 82},
                       {35, 83}, {31, 83}, {26, 82}, {21, 80}, {16, 76}, {12, 72}, {8, 66},  {5, 59},  {3, 53},
                       {1, 45},  {0, 37},  {0, 29},  {1, 21},  {3, 13},  {5, 7},   {8, 0},   {12, -6}, {16, -10},
                       {21, -14}, {26, -16}, {31, -17}, {35, -17}, {40, -16}, {45, -14}, {50, -10}, {54, -6},
                       {58, 0},  {61, 7},  {63, 13}, {65, 21}, {66, 29}, {66, 37}};
// 37 points, closed in the same way, make 36 segments. The span is x 0 to 44 and y 0 to 66, with
// the centre at (22, 33).
const Points kSmall = {{44, 36}, {43, 43}, {42, 47}, {40, 52}, {38, 56}, {35, 60}, {32, 63}, {28, 65}, {24, 66},
                       {20, 66}, {16, 65}, {12, 63}, {9, 60},  {6, 56},  {4, 52},  {2, 47},  {1, 43},  {0, 36},
                       {0, 30},  {1, 23},  {2, 19},  {4, 14},  {6, 10},  {9, 6},   {12, 3},  {16, 1},  {20, 0},
                       {24, 0},  {28, 1},  {32, 3},  {35, 6},  {38, 10}, {40, 14}, {42, 19}, {43, 23}, {44, 30},
                       {44, 36}};

// Shifts x only; both ellipses are already centred on y = 33. Moving kSmall by 11 puts its centre
// at x = 33, inside kLarge for 'r', and by 22 at x = 44, the middle of the 88-wide 'g'.
Points Moved(const Points& p, double dx) {
  Points out;
  for (auto [x, y] : p) out.push_back({x + dx, y});
  return out;
}

TEST(MgcGdtGlyphs, GivenSymbolsArePointForPoint) {
  auto chain = [](const std::vector<Points>& s) { return Chain(s, Gdt, Gdt); };
  // Each closed outline repeats its first point at the end, so a triangle takes four points for
  // its three segments. 'h' is one line and one triangle: 4 segments in 2 strokes.
  const struct {
    char ch;
    std::vector<Points> strokes;
  } cases[] = {
      {'e', {kLarge}},
      {'n', {{{3, -17}, {41, 83}}, kSmall}},
      {'h', {{{41, 45}, {0, -17}}, {{66, 83}, {32, 59}, {50, 31}, {66, 83}}}},
      {'}', {{{0, 33}, {24, 53}, {24, 13}, {0, 33}}, {{24, 33}, {84, 33}}, {{108, 33}, {84, 53}, {84, 13}, {108, 33}}}},
      {'a', {{{66, 4}, {0, 4}, {66, 62}}}},
      {'c', {{{90, 66}, {65, 0}, {0, 0}, {25, 66}, {90, 66}}}},
      {'r', {Moved(kSmall, 11), kLarge}},
      {'g', {{{0, -17}, {38, 83}}, {{50, -17}, {88, 83}}, Moved(kSmall, 22)}},
      {'t', {{{63, 83}, {29, 59}, {48, 31}, {63, 83}}, {{86, 45}, {45, -17}, {0, -17}, {38, 45}},
             {{108, 83}, {77, 59}, {96, 31}, {108, 83}}}},
      {'y', {{{0, 33}, {108, 33}}, {{10, -3}, {10, 69}, {98, 33}, {10, -3}}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.ch);
    EXPECT_TRUE(SameSegments(Segments(kGlyphSet_CCADFont_VF_MGCGDT, tc.ch), chain(tc.strokes)));
  }
  // the circled letters draw the letter first, then the large ellipse
  const auto large = chain({kLarge});
  for (char ch : {'\'', ';', 'l', 'm', 'p', 's'}) {
    const auto segs = Segments(kGlyphSet_CCADFont_VF_MGCGDT, ch);
    // The ellipse is the last 40 segments. Each of these glyphs has more than that, the smallest
    // being ';' and 'l' with 42, so stepping back 40 stays within the vector.
    EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(segs.end() - 40, segs.end()), large)) << ch;
  }
  // the profile of a surface is the base line run on into the arch of "k"
  const auto d = Segments(kGlyphSet_CCADFont_VF_MGCGDT, 'd');
  // 'd' has 20 segments and 'k' has 19; skipping the first one, the base line, leaves the arch. As
  // 'd' is a single stroke, the line ends where the arch begins.
  EXPECT_TRUE(SameSegments(std::vector<GlyphSegment>(d.begin() + 1, d.end()), Segments(kGlyphSet_CCADFont_VF_MGCGDT, 'k')));
}

}  // namespace
}  // namespace qeLibrary
