// The Zuken glyph tables against the published numbers of each lettering:
// segments per character, polylines, counts, boxes, the ink extents of the
// whole set, and the rule that makes each baseline twin from its partner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fonts/glyphs/GlyphSets.h"

namespace qeLibrary {
namespace {

// The multiple of 1/4000 nearest to k/g, halves away from zero, as the
// double nearest to that decimal.
double Stored(long k, long g) {
  // The result is the floor of n/g + 1/2 in whole numbers, with n = 4000·|k|. For 59/64 that is
  // (2·236000 + 64) / 128 = 3688, stored as 0.922. The absolute value is rounded first and the
  // sign put back afterwards, so a tie goes away from zero on both sides. g must be positive.
  const long num = 4000 * std::labs(k);
  long q = (2 * num + g) / (2 * g);
  if (k < 0) q = -q;
  // Both operands are exact as doubles and the division rounds once, so the result is the same
  // double a literal such as 0.01575 compiles to. The tests rely on this to compare with EXPECT_EQ
  // instead of a tolerance.
  return static_cast<double>(q) / 4000.0;
}

// One count and the characters that share it. The string is a set of codes, not a word, so the
// order within it means nothing, and an escaped backslash or quote is one character.
struct Group {
  int value;
  const char* chars;
};

// code -> value from a grouped table; every printable code exactly once.
std::map<int, int> FromGroups(const std::vector<Group>& groups) {
  std::map<int, int> out;
  for (const Group& g : groups)
    for (const char* c = g.chars; *c; ++c) {
      // The cast keeps the key from going negative where char is signed. A repeated code is
      // reported, but the loop goes on and the later group's value wins.
      const int code = static_cast<unsigned char>(*c);
      EXPECT_EQ(out.count(code), 0u) << "code " << code << " listed twice";
      out[code] = g.value;
    }
  // 94 is the number of codes from 33 to 126. Space is not listed, and a forgotten character shows
  // up here before the lookups with at() throw on it.
  EXPECT_EQ(out.size(), 94u);
  return out;
}

// Row r, column c stands for code 0x20 + 16r + c: row 2, column 1 is 0x41, 'A', with 3 segments.
// Zero cells are left out of the map, and in the zafont grid these are just 0x20 and 0x7F.
std::map<int, int> FromGrid(const int (&rows)[6][16]) {
  std::map<int, int> out;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 16; ++c)
      if (rows[r][c] != 0) out[0x20 + 16 * r + c] = rows[r][c];
  return out;
}

// The index is not checked, so the code must lie between the set's firstCode and lastCode. The
// reference points into the static table and needs no freeing.
const GlyphEntry& EntryOf(const GlyphSetData& set, int code) {
  return set.glyphs[code - set.firstCode];
}

// Counts the pen-down runs: a segment opens a new run unless it starts exactly where the one
// before it ended. The 'A' of zafont has a separate bar and two strokes meeting at (0.5, 0.8595),
// which makes 2. A glyph without segments gives 0.
int Polylines(const GlyphSetData& set, int code) {
  const GlyphEntry& e = EntryOf(set, code);
  const GlyphSegment* s = set.segments + e.firstSegment;
  int runs = 0;
  for (uint32_t i = 0; i < e.segmentCount; ++i)
    if (i == 0 || s[i].x1 != s[i - 1].x2 || s[i].y1 != s[i - 1].y2) ++runs;
  return runs;
}

// ---------------------------------------------------------------- counts
const int kZafontSegments[6][16] = {
    {0, 9, 2, 4, 12, 17, 20, 7, 6, 6, 3, 2, 12, 1, 10, 1},
    {14, 4, 11, 19, 6, 14, 18, 5, 22, 18, 12, 14, 2, 2, 2, 16},
    {23, 3, 15, 15, 12, 4, 3, 16, 3, 3, 8, 3, 2, 6, 5, 15},
    {9, 23, 11, 16, 2, 9, 2, 4, 2, 3, 5, 3, 5, 3, 2, 1},
    {1, 15, 12, 11, 12, 16, 5, 24, 7, 2, 7, 3, 1, 14, 9, 14},
    {13, 13, 6, 16, 7, 7, 2, 4, 2, 5, 5, 6, 1, 6, 5, 0},
};

const std::vector<Group> kZafont0Segments = {
    {1, "-/\\"},   {2, "+1=LTVXvxy|"}, {3, "47AFHIKNYZ[]iklz_"}, {4, "#EMWw*"},
    {5, "jt"},     {6, "fr"},          {7, "()J"},               {8, ".<"},
    {9, "'PUhnu"}, {10, ",DR"},        {11, "2~"},               {12, "!?{}"},
    {13, "$C"},    {14, "5bcpq"},      {15, "^dm@"},             {16, ":GOos"},
    {17, ";BQe>`"}, {18, "a\""},       {19, "g"},                {20, "0S"},
    {21, "3"},     {22, "9"},          {23, "&"},                {25, "%"},
    {26, "6"},     {31, "8"},
};

const std::vector<Group> kSysfontSegments = {
    {1, "-/\\_|"},    {2, "+7<=>LTVXvx"}, {3, "'*14AFHINYZ[]`lz"}, {4, "#.EKMW^ikw"},
    {5, "()y~"},      {6, "\"f"},         {7, "!,jt"},             {8, ":r"},
    {9, "%;hnu"},     {10, "JP{}"},       {11, "U"},               {12, "$D"},
    {13, "c"},        {14, "?R"},         {15, "2"},               {16, "&5bdeopq"},
    {17, "Cm"},       {18, "B"},          {20, "0GO"},             {21, "3Qg"},
    {22, "69@as"},    {23, "S"},          {31, "8"},
};
// The counts depend on the segment order as well as the shape, since a run goes on only between
// neighbours in the table. '#' has 4 segments in 4 polylines, so none of them chain, while the 31
// segments of '8' form a single one.
const std::vector<Group> kSysfontPolylines = {
    {1, "'()-./02456789<>CDGJLMNOPSUVWZ[\\]^_`ceosvwz{|}~"},
    {2, "!\"$&+,13:;=?@ABEFQRTXYabdfghjlnpqrtuxy"},
    {3, "%*HIKikm"},
    {4, "#"},
};

const std::vector<Group> kZvisulaSegments = {
    {1, "'-/\\_"},       {2, "\"+<=>LTXvx"}, {3, "()14FHINYZ[]klz~"}, {4, "*.7EKMVWfr"},
    {5, "AJUhntu"},      {6, ",Pbdp|"},      {7, "CRciw"},            {8, "25:DO`ajoqy{}"},
    {9, "!%&0GQ^em"},    {10, ";?@Bgs"},     {11, "#$369S"},          {15, "8"},
};
const std::vector<Group> kZvisulaPolylines = {
    {1, "!&'(),-./256789<>@CDGJLMNOPSUVWZ[\\]_`abcdegopsvz{|}"},
    {2, "\"$+0134:;=?ABEFQRTXY^fhjklnqrtuwxy"},
    {3, "%HIKim~"},
    {4, "#*"},
};

// One lettering and what is expected of it. The rows in Cases() fill the fields by position, so a
// new field has to go in at the same place there; boxes has a default, which lets most rows leave
// it out.
struct SetCase {
  const char* name;
  const GlyphSetData* set;
  std::map<int, int> segments;
  std::map<int, int> polylines;  // empty where the lettering lists none
  uint32_t total;
  double xMin, xMax, yMin, yMax;  // ink extents of the whole set
  // Box-table entries that are not the glyph's ink box (x0, x1, y0, y1).
  std::map<int, std::vector<double>> boxes = {};
};

// Twins share the same count maps and differ in their y extents: zafont runs from 2/64 to 61/64,
// _zafont from -6/64 to 53/64. The maps are built anew on each call, so a mistake in a grouped
// table is reported inside whichever test called this.
std::vector<SetCase> Cases() {
  const auto zafont = FromGrid(kZafontSegments);
  const auto zafont0 = FromGroups(kZafont0Segments);
  const auto sysfont = FromGroups(kSysfontSegments);
  const auto sysfontLines = FromGroups(kSysfontPolylines);
  const auto zvisula = FromGroups(kZvisulaSegments);
  const auto zvisulaLines = FromGroups(kZvisulaPolylines);
  return {
      {"zafont", &kGlyphSet_CCADFont_VF_ZUKEN1, zafont, {}, 778, 0, Stored(59, 64), Stored(2, 64),
       Stored(61, 64)},
      {"_zafont", &kGlyphSet_CCADFont_VF_ZUKEN2, zafont, {}, 778, 0, Stored(59, 64), Stored(-6, 64),
       Stored(53, 64)},
      {"zafont0", &kGlyphSet_CCADFont_VF_ZUKEN3, zafont0, {}, 894, 0, 0.9075, 0, 0.9815},
      {"_zafont0", &kGlyphSet_CCADFont_VF_ZUKEN4, zafont0, {}, 894, 0, 0.9075, -0.18525, 0.79625},
      {"sysfont", &kGlyphSet_CCADFont_VF_ZUKEN5, sysfont, sysfontLines, 834, 0, 1, 0, 1},
      {"_sysfont", &kGlyphSet_CCADFont_VF_ZUKEN6, sysfont, sysfontLines, 834, 0, 1, -0.1735, 0.8265,
       {{'g', {0.09, 0.81, -0.1735, 0.81}},
        {'p', {0.09, 0.81, -0.1735, 0.81}},
        {'q', {0.09, 0.81, -0.1735, 0.81}},
        {'y', {0.09, 0.81, -0.1735, 0.81}},
        {'j', {0.25, 0.56, -0.1735, 0.61975}}}},
      {"zvisula", &kGlyphSet_CCADFont_VF_ZUKEN9, zvisula, zvisulaLines, 545, 0, 1, 0.08325, 1},
      {"_zvisula", &kGlyphSet_CCADFont_VF_ZUKEN10, zvisula, zvisulaLines, 545, 0, 1, -0.25, 0.66675},
  };
}

// Walks codes 33 to 126 in order, comparing each entry with the tables and rebuilding its box from
// its segments. The extents gathered on the way are then checked for the whole set, and the two
// blank codes come last.
TEST(ZukenTables, EveryGlyphHasItsCountsAndBox) {
  for (const SetCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const GlyphSetData& set = *c.set;
    // EntryOf and the loops below depend on these bounds. A failed ASSERT leaves the whole test,
    // so the letterings after this one are not checked either.
    ASSERT_EQ(set.firstCode, 32);
    ASSERT_EQ(set.lastCode, 127);
    EXPECT_EQ(set.segmentTotal, c.total);
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    // The glyphs must lie back to back in the segment array, in code order. In zafont '!' takes 9
    // segments from 0, so '"' has to start at 9 and, with its 2, '#' at 11.
    uint32_t next = 0;
    for (int code = 33; code <= 126; ++code) {
      SCOPED_TRACE(code);
      const GlyphEntry& e = EntryOf(set, code);
      // This one is an ASSERT because the entry's own count bounds the loop over the segment array
      // below.
      ASSERT_EQ(static_cast<int>(e.segmentCount), c.segments.at(code));
      EXPECT_EQ(e.count, 2 * c.segments.at(code));
      EXPECT_EQ(e.firstSegment, next);
      next += e.segmentCount;
      if (!c.polylines.empty()) {
        EXPECT_EQ(Polylines(set, code), c.polylines.at(code));
      }
      double bx0 = 1e9, bx1 = -1e9, by0 = 1e9, by1 = -1e9;
      for (uint32_t i = 0; i < e.segmentCount; ++i) {
        const GlyphSegment& s = set.segments[e.firstSegment + i];
        // Horizontal and vertical segments pass; only one whose two ends coincide in both x and y
        // fails.
        EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << "segment " << i << " has no length";
        bx0 = std::min({bx0, s.x1, s.x2});
        bx1 = std::max({bx1, s.x1, s.x2});
        by0 = std::min({by0, s.y1, s.y2});
        by1 = std::max({by1, s.y1, s.y2});
      }
      const auto own = c.boxes.find(code);
      // In _sysfont the entries of g, p, q, y and j hold a listed box that differs from their ink,
      // so the listed one is expected there. For other glyphs the box must equal the extremes of
      // the segments exactly.
      const std::vector<double> box =
          own != c.boxes.end() ? own->second : std::vector<double>{bx0, bx1, by0, by1};
      EXPECT_EQ(e.xMin, box[0]);
      EXPECT_EQ(e.xMax, box[1]);
      EXPECT_EQ(e.yMin, box[2]);
      EXPECT_EQ(e.yMax, box[3]);
      // The set's extents grow from the measured ink and not from the expected box, so a listed
      // box cannot widen them.
      xMin = std::min(xMin, bx0);
      xMax = std::max(xMax, bx1);
      yMin = std::min(yMin, by0);
      yMax = std::max(yMax, by1);
    }
    // With the start checks above, this shows that the last glyph ends where the array ends: no
    // segment is left over and none belongs to two glyphs.
    EXPECT_EQ(next, set.segmentTotal);
    EXPECT_EQ(xMin, c.xMin);
    EXPECT_EQ(xMax, c.xMax);
    EXPECT_EQ(yMin, c.yMin);
    EXPECT_EQ(yMax, c.yMax);
    // Space and 127 are absent from the count maps, so the loop above could not look them up. They
    // draw nothing and yet carry a box of 0.7 by 0.7, not an empty one.
    for (int code : {32, 127}) {
      const GlyphEntry& e = EntryOf(set, code);
      EXPECT_EQ(e.count, 0);
      EXPECT_EQ(e.segmentCount, 0u);
      EXPECT_EQ(e.xMin, 0.0);
      EXPECT_EQ(e.xMax, 0.7);
      EXPECT_EQ(e.yMin, 0.0);
      EXPECT_EQ(e.yMax, 0.7);
    }
  }
}

// Each glyph becomes one flat list of coordinates in table order, used as a map key. The same
// drawing with its segments in another order or direction would count as different.
TEST(ZukenTables, NoTwoCodesShareAGlyph) {
  for (const SetCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::map<std::vector<double>, int> seen;
    for (int code = 33; code <= 126; ++code) {
      const GlyphEntry& e = EntryOf(*c.set, code);
      std::vector<double> key;
      for (uint32_t i = 0; i < e.segmentCount; ++i) {
        const GlyphSegment& s = c.set->segments[e.firstSegment + i];
        key.insert(key.end(), {s.x1, s.y1, s.x2, s.y2});
      }
      // emplace keeps the entry already there, so on a clash it->second is the earlier of the two
      // codes.
      auto [it, fresh] = seen.emplace(key, code);
      EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code;
    }
  }
}

TEST(ZukenTables, ZafontKeepsItsMetrics) {
  // Heights on the 1/64 grid: capitals and plain lower case stand on 10 or
  // 11 ('i' on 9), figures on 8 (7 on 9); capitals, figures and ascenders
  // reach 55, the other lower case 40; descenders end on 2, the underline on 3.
  const GlyphSetData& set = kGlyphSet_CCADFont_VF_ZUKEN1;
  // These read the box in the entry, not the segments; EveryGlyphHasItsCountsAndBox ties the two
  // together for this set.
  auto foot = [&](int c) { return EntryOf(set, c).yMin; };
  auto top = [&](int c) { return EntryOf(set, c).yMax; };
  for (int c = 'A'; c <= 'Z'; ++c) {
    if (c == 'Q') continue;  // its tail crosses the baseline
    EXPECT_TRUE(foot(c) == Stored(10, 64) || foot(c) == Stored(11, 64)) << char(c);
    EXPECT_EQ(top(c), Stored(55, 64)) << char(c);
  }
  for (int c = '0'; c <= '9'; ++c) {
    EXPECT_EQ(foot(c), Stored(c == '7' ? 9 : 8, 64)) << char(c);
    EXPECT_EQ(top(c), Stored(55, 64)) << char(c);
  }
  const std::string ascenders = "bdfhklt", descenders = "gjpqy";
  for (int c = 'a'; c <= 'z'; ++c) {
    if (descenders.find(char(c)) != std::string::npos) {
      EXPECT_EQ(foot(c), Stored(2, 64)) << char(c);
    } else if (c == 'i') {
      EXPECT_EQ(foot(c), Stored(9, 64));
    } else {
      EXPECT_TRUE(foot(c) == Stored(10, 64) || foot(c) == Stored(11, 64)) << char(c);
    }
    // 'i' and 'j' are not among the ascenders: with their dots they still end at 40/64 = 0.625,
    // like the plain letters.
    const bool tall = ascenders.find(char(c)) != std::string::npos;
    EXPECT_EQ(top(c), Stored(tall ? 55 : 40, 64)) << char(c);
  }
  EXPECT_EQ(foot('_'), Stored(3, 64));
  EXPECT_EQ(top('_'), Stored(3, 64));
  // _zafont: the same glyphs 8/64 lower, so its descenders leave the cell.
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN2, 'g').yMin, -0.09375);
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN2, 'A').yMin, 0.03125);
}

// ---------------------------------------------------------------- twins
// Each twin holds the same segments with the same x values; its y values are
// its own grid values, lowered, rounded by its own rule -- never the partner's
// decimals moved by a constant.
struct TwinCase {
  // A pair of sets and the rule between them. lowerY recovers the grid value from the upper y,
  // checks that it stores back to that same y, and returns what the twin must hold.
  const char* name;
  const GlyphSetData* upper;
  const GlyphSetData* lower;
  double (*lowerY)(double upperY);
  double offset;  // the nominal lowering, which every stored pair meets to 0.0003
};

// Storing moves a value by at most 1/8000, far less than half a grid step, so rounding finds k
// again. For 0.8595, y·64 is 55.008, k is 55, and 47/64 stores as 0.7345.
double ZafontLow(double y) {
  const long k = std::lround(y * 64);
  EXPECT_EQ(Stored(k, 64), y);
  return Stored(k - 8, 64);
}
double Zafont0Low(double y) {
  const long k = std::lround(y * 108);
  EXPECT_EQ(Stored(k, 108), y);
  return Stored(k - 20, 108);
}
// For y = 0.94225, 121y - 21 is about 93.01, so h is 93: 114/121 stores back as 0.94225 and the
// twin gets 93/121 = 0.7685. At h = 0 the upper value is 0.1735 and the lower one 0.
double SysfontLow(double y) {
  // y = (h + 21) / 121 to the nearest 1/4000; h is in hundredths.
  const long h = std::lround(y * 121 - 21);
  EXPECT_EQ(Stored(h + 21, 121), y);
  return Stored(h, 121);
}
// Four rows of twelve is a third of the height. The baseline rule 0.25 is row 3, so the twin has
// row -1, which stores as -0.08325.
double ZvisulaLow(double y) {
  const long row = std::lround(y * 12);
  EXPECT_EQ(Stored(row, 12), y);
  return Stored(row - 4, 12);
}

TEST(ZukenTables, BaselineTwinsFollowTheirRule) {
  const TwinCase cases[] = {
      {"_zafont", &kGlyphSet_CCADFont_VF_ZUKEN1, &kGlyphSet_CCADFont_VF_ZUKEN2, ZafontLow, 0.125},
      {"_zafont0", &kGlyphSet_CCADFont_VF_ZUKEN3, &kGlyphSet_CCADFont_VF_ZUKEN4, Zafont0Low, 0.185},
      {"_sysfont", &kGlyphSet_CCADFont_VF_ZUKEN5, &kGlyphSet_CCADFont_VF_ZUKEN6, SysfontLow, 0.1735},
      {"_zvisula", &kGlyphSet_CCADFont_VF_ZUKEN9, &kGlyphSet_CCADFont_VF_ZUKEN10, ZvisulaLow, 0.3333},
  };
  for (const TwinCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both arrays are read below with one index, so unequal totals have to stop the test first.
    ASSERT_EQ(c.upper->segmentTotal, c.lower->segmentTotal);
    for (int code = 32; code <= 127; ++code) {
      EXPECT_EQ(EntryOf(*c.upper, code).count, EntryOf(*c.lower, code).count) << code;
      EXPECT_EQ(EntryOf(*c.upper, code).segmentCount, EntryOf(*c.lower, code).segmentCount) << code;
    }
    for (uint32_t i = 0; i < c.upper->segmentTotal; ++i) {
      const GlyphSegment& u = c.upper->segments[i];
      const GlyphSegment& l = c.lower->segments[i];
      EXPECT_EQ(l.x1, u.x1) << i;
      EXPECT_EQ(l.x2, u.x2) << i;
      EXPECT_EQ(l.y1, c.lowerY(u.y1)) << i;
      EXPECT_EQ(l.y2, c.lowerY(u.y2)) << i;
      // Each stored value is off by at most 0.000125, so a difference can stray 0.00025 from the
      // true lowering. The bound of 0.0003 leaves room for that; the exact check is the one
      // through lowerY.
      EXPECT_NEAR(u.y1 - l.y1, c.offset, 0.0003) << i;
      EXPECT_NEAR(u.y2 - l.y2, c.offset, 0.0003) << i;
    }
  }
}

TEST(ZukenTables, TwinOffsetsDependOnTheGridValue) {
  // _zafont0: 19 of the zafont0 y values move by 0.185, all others by 0.18525.
  std::map<double, double> moved;
  for (uint32_t i = 0; i < kGlyphSet_CCADFont_VF_ZUKEN3.segmentTotal; ++i) {
    // Keyed by the stored upper value, so a height used by many segments counts once. Both ends go
    // in, since a height may occur only as an end point.
    moved[kGlyphSet_CCADFont_VF_ZUKEN3.segments[i].y1] = kGlyphSet_CCADFont_VF_ZUKEN4.segments[i].y1;
    moved[kGlyphSet_CCADFont_VF_ZUKEN3.segments[i].y2] = kGlyphSet_CCADFont_VF_ZUKEN4.segments[i].y2;
  }
  int by185 = 0;
  for (const auto& [upper, lower] : moved) {
    const double d = upper - lower;
    // Subtracting two doubles is not exact, hence the small tolerance, which is far below the
    // 0.00025 between the two possible steps.
    const bool small = std::fabs(d - 0.185) < 1e-9;
    EXPECT_TRUE(small || std::fabs(d - 0.18525) < 1e-9) << upper;
    by185 += small;
  }
  EXPECT_EQ(by185, 19);
  // 0.62975 is 68/108 and 48/108 stores as 0.4445, a step of 0.18525. The next one is 90/108 going
  // to 70/108, a step of 0.185: the same lowering by 20, rounded differently.
  EXPECT_EQ(moved.at(0.62975), 0.4445);  // the bar of '+'
  EXPECT_EQ(moved.at(0.83325), 0.64825);  // the top of its upright
  // _sysfont: the top of '!' moves by 0.17375, its foot mark by 0.1735.
  const GlyphEntry& bang = EntryOf(kGlyphSet_CCADFont_VF_ZUKEN5, '!');
  EXPECT_EQ(bang.yMax, 0.94225);
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN6, '!').yMax, 0.7685);
}

// ---------------------------------------------------------------- rows
struct RowCase {
  const char* name;
  const GlyphSetData* set;
  int code;
  std::vector<GlyphSegment> segments;  // at unit size, as stored
};

// Compares segment by segment, so the order of the strokes and the direction of each one count
// too, not just the picture they make.
TEST(ZukenTables, PublishedRowsAreStoredExactly) {
  const RowCase cases[] = {
      {"zafont A", &kGlyphSet_CCADFont_VF_ZUKEN1, 'A',
       {{0.32825, 0.39075, 0.6875, 0.39075}, {0.2345, 0.15625, 0.5, 0.8595},
        {0.5, 0.8595, 0.78125, 0.15625}}},
      {"_zafont A", &kGlyphSet_CCADFont_VF_ZUKEN2, 'A',
       {{0.32825, 0.26575, 0.6875, 0.26575}, {0.2345, 0.03125, 0.5, 0.7345},
        {0.5, 0.7345, 0.78125, 0.03125}}},
      {"zafont -", &kGlyphSet_CCADFont_VF_ZUKEN1, '-', {{0.14075, 0.5, 0.82825, 0.5}}},
      {"zafont i", &kGlyphSet_CCADFont_VF_ZUKEN1, 'i',
       {{0.5, 0.4845, 0.5, 0.14075}, {0.5, 0.625, 0.5, 0.59375}}},
      {"_zafont i", &kGlyphSet_CCADFont_VF_ZUKEN2, 'i',
       {{0.5, 0.3595, 0.5, 0.01575}, {0.5, 0.5, 0.5, 0.46875}}},
      {"zafont0 plus-minus", &kGlyphSet_CCADFont_VF_ZUKEN3, '_',
       {{0.139, 0.70375, 0.66675, 0.70375}, {0.4075, 0.89825, 0.4075, 0.5185},
        {0.139, 0.35175, 0.66675, 0.35175}}},
      {"_zafont0 plus-minus", &kGlyphSet_CCADFont_VF_ZUKEN4, '_',
       {{0.139, 0.5185, 0.66675, 0.5185}, {0.4075, 0.713, 0.4075, 0.33325},
        {0.139, 0.16675, 0.66675, 0.16675}}},
      {"_zafont0 A", &kGlyphSet_CCADFont_VF_ZUKEN4, 'A',
       {{0, 0.08325, 0.4075, 0.79625}, {0.4075, 0.79625, 0.81475, 0.08325},
        {0.12025, 0.3055, 0.6945, 0.3055}}},
      {"_sysfont [", &kGlyphSet_CCADFont_VF_ZUKEN6, '[',
       {{0.59, 0.8265, 0.43, 0.8265}, {0.43, 0.8265, 0.43, 0}, {0.43, 0, 0.59, 0}}},
      {"sysfont /", &kGlyphSet_CCADFont_VF_ZUKEN5, '/', {{0, 0.1735, 1, 1}}},
      {"zvisula underline", &kGlyphSet_CCADFont_VF_ZUKEN9, '_', {{0, 0.25, 1, 0.25}}},
      {"_zvisula A", &kGlyphSet_CCADFont_VF_ZUKEN10, 'A',
       {{0, 0, 0.14275, 0.25}, {0.14275, 0.25, 0.4285, 0.66675}, {0.4285, 0.66675, 0.71425, 0.25},
        {0.71425, 0.25, 0.85725, 0}, {0.71425, 0.25, 0.14275, 0.25}}},
      {"_zvisula underline", &kGlyphSet_CCADFont_VF_ZUKEN10, '_', {{0, -0.08325, 1, -0.08325}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GlyphEntry& e = EntryOf(*c.set, c.code);
    ASSERT_EQ(e.segmentCount, c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const GlyphSegment& s = c.set->segments[e.firstSegment + i];
      EXPECT_EQ(s.x1, c.segments[i].x1) << i;
      EXPECT_EQ(s.y1, c.segments[i].y1) << i;
      EXPECT_EQ(s.x2, c.segments[i].x2) << i;
      EXPECT_EQ(s.y2, c.segments[i].y2) << i;
    }
  }
}

// 1/64 and 7/64 fall on ties (62.5 and 437.5 steps) and go up to 63 and 438, while -1/64 mirrors
// 1/64. 1/7 is 571.4 steps and goes down to 571, which is 0.14275.
TEST(ZukenTables, StorageRulesGiveThePublishedDecimals) {
  EXPECT_EQ(Stored(1, 64), 0.01575);
  EXPECT_EQ(Stored(-1, 64), -0.01575);
  EXPECT_EQ(Stored(7, 64), 0.1095);
  EXPECT_EQ(Stored(15, 108), 0.139);
  EXPECT_EQ(Stored(-20, 108), -0.18525);
  EXPECT_EQ(Stored(1, 7), 0.14275);
  EXPECT_EQ(Stored(2, 12), 0.16675);
  // Grid values as the tables hold them: zafont0 98 and 106, sysfont step 26.
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN3, '~').xMax, 0.9075);
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN3, 'A').yMax, 0.9815);
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN5, 'A').yMax, 0.843);
  EXPECT_EQ(EntryOf(kGlyphSet_CCADFont_VF_ZUKEN6, 'g').yMin, -0.1735);
}

}  // namespace
}  // namespace qeLibrary
