// The sans-serif, sans-serif bold, script and script bold fonts against their
// published numbers: every code's segments, polylines, box and (script sets)
// polyline ends through the font operations; the stored decimal of each grid
// step; the worked placements; the bold sans-serif's own count and box
// tables; and the glyph pieces the sets share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fonts/CFontLib.h"
#include "fonts/CVectorFontMgr.h"
#include "fonts/FontClasses.h"
#include "fonts/FontRegistry.h"
#include "fonts/glyphs/GlyphSets.h"
#include "foundation/qeString.h"
#include "tests/fonts/glyph_table_check.h"
#include "tests/fonts/sans_script_published.h"

namespace qeLibrary {
namespace {

using glyphtest::Measure;
using glyphtest::Name;
using sansscript::Row;

// Tests four fonts by turning whole-number grid steps into the decimals the glyph tables store and
// comparing them with the segments the font operations write. Font looks a font up by name and
// Glyph collects one code's segments, while the Stored functions give each set's decimal for a
// step. At unit size and zero offset a coordinate is the stored value itself, so most comparisons
// are exact. Fonts() ties each name to its set, published rows, Stored function and allowed steps,
// and the per-code test walks that table. The other tests check chosen glyphs, pieces shared
// between glyphs, the bold sans-serif's tables and whole texts.
const CCADFont& Font(const char* name) { return *qeSelectFont(name).font; }

// Writes the glyph into a fixed buffer and copies out as many segments as the call reports, so a
// glyph may have at most 200. The default arguments place it at the origin with unit size, which
// leaves the stored coordinates unscaled.
std::vector<GlyphSegment> Glyph(const char* font, int code, double x = 0, double y = 0, double w = 1,
                                double h = 1) {
  GlyphSegment buf[200];
  const int n = Font(font).GetGlyphSegments(code, x, y, w, h, buf);
  return std::vector<GlyphSegment>(buf, buf + n);
}

// The four-place decimal of k/n, rounded or cut after the fourth place, as
// the double nearest to it.
double Decimal(int k, int n, bool cut) {
  // Integer arithmetic keeps the choice between cutting and rounding exact. For k = 34 and n = 66,
  // 340000 / 66 is 5151.5..., so cutting gives 5151. The rounded form adds half of n before
  // dividing, here (680000 + 66) / 132 = 5152.
  const long long scaled = cut ? (k * 10000LL) / n : (k * 20000LL + n) / (2LL * n);
  // Dividing a whole number by 10000.0 gives the double nearest to the decimal, the same one a
  // literal such as 0.5151 has. The tests can therefore compare with ==.
  return static_cast<double>(scaled) / 10000.0;
}

// Sans-serif steps are 66ths of the cell. Step 34 is cut to 0.5151 where rounding would give
// 0.5152, while step 50 lies outside the cut range and rounds to 0.7576.
double StoredSans(int k) { return Decimal(k, 66, k % 2 == 0 && k >= 34 && k <= 48); }
// Bold sans-serif steps are plain hundredths, so there is no rounding choice: step 84 is 0.84.
double StoredBold(int k) { return k / 100.0; }
// Script steps are 76ths, used by both script sets. Two steps follow neither rule and must be
// tested first: 57/76 is exactly 0.75 but is stored as 0.7499, and 64/76 is 0.84210... but is
// stored as 0.8420.
double StoredScript(int k) {
  if (k == 57) return 0.7499;
  if (k == 64) return 0.8420;
  // The steps whose decimal is cut. Step 20 is 0.26315..., stored as 0.2631, whereas step 24, not
  // listed, is 0.31578... and rounds to 0.3158.
  static const int cut[] = {13, 20, 27, 32, 34, 39, 41, 46, 48, 51, 53, 55, 58, 60, 62, 70, 72, 74};
  for (int c : cut)
    if (c == k) return Decimal(k, 76, true);
  return Decimal(k, 76, false);
}

// First and last point of each polyline of a glyph, as (x1, y1) of the first
// segment and (x2, y2) of the last, in written order.
std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> Ends(
    const std::vector<GlyphSegment>& segs) {
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
  for (size_t i = 0; i < segs.size(); ++i) {
    const GlyphSegment& s = segs[i];
    // A segment that does not start exactly where the one before it ended opens a new polyline.
    // Exact comparison works because a shared point has the same stored doubles on both sides.
    // Otherwise the segment only moves the end of the current polyline.
    if (i == 0 || s.x1 != segs[i - 1].x2 || s.y1 != segs[i - 1].y2)
      out.push_back({{s.x1, s.y1}, {s.x2, s.y2}});
    else
      out.back().second = {s.x2, s.y2};
  }
  // An empty glyph gives an empty list, since the loop never runs.
  return out;
}

// Sans-serif points use odd steps across and even steps up. The two predicates are kept apart so
// that a coordinate written to the wrong axis fails the grid check.
bool SansX(int k) { return k % 2 == 1 && k <= 51; }
bool SansY(int k) { return k % 2 == 0 && k <= 64; }
// The bold sans-serif has no simple pattern of steps, so the allowed ones are listed. The same
// list serves both axes.
bool BoldStep(int k) {
  static const int steps[] = {0,  3,  6,  9,  12, 15, 18, 21, 24, 27, 28, 30, 31, 33, 34, 36, 37, 39, 40, 42,
                              43, 45, 46, 48, 49, 51, 52, 54, 56, 57, 58, 60, 62, 63, 65, 66, 67, 69, 71, 72,
                              74, 75, 77, 78, 80, 81, 83, 84, 86, 87, 89, 90, 93, 95, 96, 99, 102, 104};
  return std::find(std::begin(steps), std::end(steps), k) != std::end(steps);
}
// Script glyphs may use each step across up to 63, but only even steps upward.
bool ScriptX(int k) { return k <= 63; }
bool ScriptY(int k) { return k % 2 == 0 && k <= 74; }
// Narrower than the plain script set: step 1 is not allowed, and past 50 only 53 is.
bool ScriptBoldX(int k) { return k != 1 && (k <= 50 || k == 53); }
// As in the script set, but without step 4.
bool ScriptBoldY(int k) { return k % 2 == 0 && k != 4 && k <= 74; }

// One font under test with what is needed to check it. The function pointers let the same loop
// handle sets with different grids.
struct FontCase {
  const char* name;
  const GlyphSetData* set;
  const Row* rows;
  size_t rowCount;
  // Turns a grid step into the decimal stored for it, so expected values can be written as whole
  // steps.
  double (*stored)(int);
  bool ownBoxes;  // the box table is the font's own, not the glyph's range
  bool (*xStep)(int);  // the grid steps a coordinate may take
  bool (*yStep)(int);
};

// Whether v is the stored value of an allowed step.
bool OnGrid(double v, double (*stored)(int), bool (*allowed)(int)) {
  // The bound is the highest step that one of the predicates accepts, 104 in BoldStep; a set with
  // higher steps needs it raised. The predicate is asked first, so a value that belongs to a step
  // the axis does not allow is refused.
  for (int k = 0; k <= 104; ++k)
    if (allowed(k) && stored(k) == v) return true;
  return false;
}

// The order matters: the name test pairs these entries by position with its own list of class ids.
std::vector<FontCase> Fonts() {
  using namespace sansscript;
  return {
      {"vf_sansserif", &kGlyphSet_CCADFont_VF_SANSSERIF, kSansRows, std::size(kSansRows), StoredSans, false, SansX,
       SansY},
      {"vf_sansserifbold", &kGlyphSet_CCADFont_VF_SANSSERIFBOLD, kSansBoldRows, std::size(kSansBoldRows),
       StoredBold, true, BoldStep, BoldStep},
      {"vf_script", &kGlyphSet_CCADFont_VF_SCRIPT, kScriptRows, std::size(kScriptRows), StoredScript, false,
       ScriptX, ScriptY},
      {"vf_scriptbold", &kGlyphSet_CCADFont_VF_SCRIPTBOLD, kScriptBoldRows, std::size(kScriptBoldRows),
       StoredScript, false, ScriptBoldX, ScriptBoldY},
  };
}

TEST(SansScriptFonts, NamesSelectTheirClassesAndSets) {
  // Must follow the order of Fonts(), since the loop steps through both together.
  const FontClassId ids[] = {FontClassId::VF_SANSSERIF, FontClassId::VF_SANSSERIFBOLD, FontClassId::VF_SCRIPT,
                             FontClassId::VF_SCRIPTBOLD};
  int i = 0;
  for (const FontCase& f : Fonts()) {
    SCOPED_TRACE(f.name);
    const FontSelection selection = qeSelectFont(f.name);
    EXPECT_EQ(selection.classId, ids[i++]);
    const auto* font = dynamic_cast<const CGlyphSetFont*>(selection.font);
    ASSERT_NE(font, nullptr);
    // Compares addresses, so a font that used another set with equal contents would still fail.
    EXPECT_EQ(font->GlyphSet(), f.set);
  }
  EXPECT_NE(dynamic_cast<const CCADFont_VF_SCRIPTBOLD*>(&Font("vf_scriptbold")), nullptr);
  // The mixed-case spelling does not select the script font; the expected class is MGCStd.
  EXPECT_EQ(qeSelectFont("VF_Script").classId, FontClassId::MGCStd);
}

// Every code of every set: what the glyph operation writes has the published
// numbers of segments and polylines, the published range in stored values,
// and in the script sets the published polyline ends; the count is segments
// plus polylines and the box is the range (the bold sans-serif's count and
// box are its own tables, checked below).
TEST(SansScriptFonts, EveryCodeMatchesItsPublishedRow) {
  for (const FontCase& f : Fonts()) {
    SCOPED_TRACE(f.name);
    // Codes 33 to 126 make 126 - 33 + 1 = 94 rows. It is asserted before the totals are summed, as
    // those only hold for a complete table.
    ASSERT_EQ(f.rowCount, 94u);
    int total = 0, upper = 0;
    for (size_t i = 0; i < f.rowCount; ++i) {
      const Row& r = f.rows[i];
      SCOPED_TRACE(Name(r.code));
      const std::vector<GlyphSegment> segs = Glyph(f.name, r.code);
      const glyphtest::Measured m = Measure(segs);
      EXPECT_EQ(m.segments, r.segments);
      EXPECT_EQ(m.strokes, r.polylines);
      EXPECT_EQ(m.xMin, f.stored(r.x0));
      EXPECT_EQ(m.xMax, f.stored(r.x1));
      EXPECT_EQ(m.yMin, f.stored(r.y0));
      EXPECT_EQ(m.yMax, f.stored(r.y1));
      total += r.segments;
      // Keeps a second sum from code 80, "P", onward, because for the two bold sets only that part
      // has a total to compare with.
      if (r.code >= 80) upper += r.segments;
      for (const GlyphSegment& s : segs) {
        EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << "zero-length segment";
        // Each endpoint is checked on its own axis, which catches a wrong inner point that the
        // range check above would miss.
        for (double x : {s.x1, s.x2}) EXPECT_TRUE(OnGrid(x, f.stored, f.xStep)) << x;
        for (double y : {s.y1, s.y2}) EXPECT_TRUE(OnGrid(y, f.stored, f.yStep)) << y;
      }

      if (std::string(f.name) == "vf_sansserif") {
        // polylines follow one another by their first point, x then y
        const auto ends = Ends(segs);
        // Pairs compare by their first member and then their second. Equal starting points are
        // accepted.
        for (size_t k = 1; k < ends.size(); ++k) EXPECT_LE(ends[k - 1].first, ends[k].first);
      }
      if (std::string(f.name).rfind("vf_script", 0) == 0) {
        // no segment is drawn twice, in either direction
        for (size_t a = 0; a < segs.size(); ++a)
          for (size_t b = a + 1; b < segs.size(); ++b) {
            const GlyphSegment& s = segs[a];
            const GlyphSegment& t = segs[b];
            EXPECT_FALSE((s.x1 == t.x1 && s.y1 == t.y1 && s.x2 == t.x2 && s.y2 == t.y2) ||
                         (s.x1 == t.x2 && s.y1 == t.y2 && s.x2 == t.x1 && s.y2 == t.y1));
          }
      }
      // Rows without an ends text skip this comparison.
      if (*r.ends != '\0') {
        std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> want;
        int a, b, c, d, used;
        // Reads entries of the form a,b>c,d parted by semicolons, where the first pair starts a
        // polyline and the second ends it. The %n stores the characters read without adding to the
        // result, so a full entry returns 4. Anything else ends the loop.
        for (const char* p = r.ends; std::sscanf(p, "%d,%d>%d,%d%n", &a, &b, &c, &d, &used) == 4;) {
          want.push_back({{f.stored(a), f.stored(b)}, {f.stored(c), f.stored(d)}});
          p += used;
          if (*p == ';') ++p;
        }
        EXPECT_EQ(Ends(segs), want);
      }
      // The bold sans-serif is left out because its counts and boxes do not follow from the
      // segments.
      if (!f.ownBoxes) {
        const char text[2] = {static_cast<char>(r.code), 0};
        EXPECT_EQ(Font(f.name).GetStrokeCount(qeString(text)), r.segments + r.polylines);
        double xr[2], yr[2];
        Font(f.name).GetTextExtents(qeString(text), xr, yr, 1, 1, 0);
        // The extents take in the unit cell as well as the glyph. A glyph inside the cell still
        // reports 0 to 1, and only one that reaches past an edge widens that side.
        EXPECT_EQ(xr[0], std::min(0.0, f.stored(r.x0)));
        EXPECT_EQ(xr[1], std::max(1.0, f.stored(r.x1)));
        EXPECT_EQ(yr[0], std::min(0.0, f.stored(r.y0)));
        EXPECT_EQ(yr[1], std::max(1.0, f.stored(r.y1)));
      }
    }
    // segments of codes 33 to 126 and of 80 to 126, where published
    const std::map<std::string, std::pair<int, int>> totals = {{"vf_sansserif", {800, 0}},
                                                               {"vf_sansserifbold", {0, 793}},
                                                               {"vf_script", {1578, 834}},
                                                               {"vf_scriptbold", {0, 1060}}};
    if (totals.at(f.name).first != 0) {
      EXPECT_EQ(total, totals.at(f.name).first);
    }
    // Without a published total the sum is compared with itself, so the check has no effect for
    // that font.
    EXPECT_EQ(upper, totals.at(f.name).second == 0 ? upper : totals.at(f.name).second);
    // space and DEL write nothing and count nothing (the bold sans-serif's
    // space is its own table's, below)
    for (int code : {32, 127}) EXPECT_TRUE(Glyph(f.name, code).empty());
    if (!f.ownBoxes) {
      EXPECT_EQ(Font(f.name).GetStrokeCount(qeString(" \x7f ")), 0);
    }
  }
}

TEST(SansScriptFonts, StoredGridSteps) {
  // sans-serif: the even steps 34 to 48 are cut, the others rounded
  EXPECT_EQ(StoredSans(34), 0.5151);
  // 48/66 is 0.72727..., and 48 is the last step that is cut; the next line shows step 50 rounded
  // up again.
  EXPECT_EQ(StoredSans(48), 0.7272);
  EXPECT_EQ(StoredSans(50), 0.7576);
  EXPECT_EQ(StoredSans(7), 0.1061);
  // script: cut steps and the two of their own
  EXPECT_EQ(StoredScript(24), 0.3158);
  EXPECT_EQ(StoredScript(20), 0.2631);
  EXPECT_EQ(StoredScript(57), 0.7499);
  EXPECT_EQ(StoredScript(64), 0.8420);
  EXPECT_EQ(StoredScript(19), 0.25);

  struct Case {
    const char* font;
    int code;
    double x, y, w, h;
    GlyphSegment first;
  };
  const Case cases[] = {
      {"vf_sansserif", 'E', 10, 20, 2, 3, {10.2122, 20.6363, 11, 20.6363}},
      {"vf_sansserif", '-', 0, 0, 1, 1, {0.1061, 0.4848, 0.6515, 0.4848}},
      {"vf_sansserif", '_', 0, 0, 1, 1, {0.6212, 0.0606, 0.0152, 0.0606}},
      {"vf_sansserifbold", 'T', 5, 7, 2, 3, {5 + 0.46 * 2, 7 + 0.81 * 3, 5 + 0.46 * 2, 7 + 0.21 * 3}},
      {"vf_script", '-', 10, 20, 2, 4, {10.5262, 22.2104, 11.2894, 22.2104}},
      {"vf_script", 'N', 0, 0, 1, 1, {0.2368, 0.6842, 0.1974, 0.7105}},
      {"vf_script", 'P', 0, 0, 1, 1, {0.4079, 0.8157, 0.4210, 0.7894}},
      {"vf_scriptbold", '-', 0, 0, 1, 1, {0.2105, 0.5526, 0.6447, 0.5526}},
      {"vf_scriptbold", '!', 0, 0, 1, 1, {0.2105, 0.3684, 0.2105, 0.3421}},
      {"vf_scriptbold", 'l', 0, 0, 1, 1, {0.0789, 0.4473, 0.1053, 0.5263}},
      {"vf_scriptbold", '~', 0, 0, 1, 1, {0.1974, 0.5789, 0.1710, 0.5789}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + Name(c.code));
    // Each coordinate is the offset plus the stored value times the size. For "E" at 10, 20 with
    // size 2 by 3, step 7 gives 10 + 0.1061 * 2 = 10.2122 and step 14 gives 20 + 0.2121 * 3 =
    // 20.6363.
    const std::vector<GlyphSegment> segs = Glyph(c.font, c.code, c.x, c.y, c.w, c.h);
    ASSERT_FALSE(segs.empty());
    // A small tolerance is used here because scaling and adding the offset can round in the last
    // bits.
    EXPECT_NEAR(segs[0].x1, c.first.x1, 1e-9);
    EXPECT_NEAR(segs[0].y1, c.first.y1, 1e-9);
    EXPECT_NEAR(segs[0].x2, c.first.x2, 1e-9);
    EXPECT_NEAR(segs[0].y2, c.first.y2, 1e-9);
  }
  // "M" reaches 57 steps, stored 0.7499 rather than 0.75
  int at57 = 0;
  for (const GlyphSegment& s : Glyph("vf_script", 'M')) at57 += (s.x1 == 0.7499) + (s.x2 == 0.7499);
  // Makes sure the value occurs at all; without it the loop below would also pass for a glyph that
  // never reaches step 57.
  EXPECT_GT(at57, 0);
  for (const GlyphSegment& s : Glyph("vf_script", 'M')) EXPECT_TRUE(s.x1 != 0.75 && s.x2 != 0.75);
  // every point of "N" at 64 steps has the stored 0.8420
  for (const GlyphSegment& s : Glyph("vf_script", 'N')) {
    // Neighbouring steps are 1/76, about 0.013, apart, so a value within 0.001 of 64/76 can only
    // be step 64. It must then be exactly 0.8420, and all other values pass.
    for (double y : {s.y1, s.y2}) EXPECT_TRUE(std::fabs(y - 64 / 76.0) > 1e-3 || y == 0.8420);
  }
}

// Glyphs given in full, in grid steps, polylines separated by '|'.
struct Given {
  const char* font;
  int code;
  const char* rows;
};

// Turns written grid points into segments by joining each point to the one before it in the same
// polyline. "46,75 46,39 | 31,66 62,48" gives two segments, with none between 46,39 and 31,66.
std::vector<GlyphSegment> FromRows(const char* rows, double (*stored)(int)) {
  std::vector<GlyphSegment> out;
  bool have = false;
  int px = 0, py = 0;
  for (const char* p = rows; *p;) {
    int x, y, used;
    if (*p == '|') {
      // Forgets the previous point, so the next one starts a polyline rather than drawing a line
      // across the gap.
      have = false;
      ++p;
    } else if (std::sscanf(p, " %d,%d%n", &x, &y, &used) == 2) {
      if (have) out.push_back({stored(px), stored(py), stored(x), stored(y)});
      px = x;
      py = y;
      have = true;
      p += used;
    } else {
      // Steps over a character that starts no point, such as the blank before a bar, where the
      // scan skips the blank and then finds no number.
      ++p;
    }
  }
  return out;
}

// Returns the step function for a font name. Both script fonts end at the last line, as they share
// one set of decimals; so would an unknown name.
double (*StoredOf(const std::string& font))(int) {
  if (font == "vf_sansserif") return StoredSans;
  if (font == "vf_sansserifbold") return StoredBold;
  return StoredScript;
}

TEST(SansScriptFonts, GlyphsGivenInFullAreExact) {
  const Given cases[] = {
      {"vf_sansserif", 'E', "7,14 33,14 | 7,36 23,36 | 7,56 33,56 | 7,56 7,14"},
      {"vf_sansserif", '!', "9,18 7,16 9,14 11,16 9,18 | 9,56 9,28"},
      {"vf_sansserif", 'a',
       "29,36 25,40 21,42 15,42 11,40 7,36 5,30 5,26 7,20 11,16 15,14 21,14 25,16 29,20 | 29,42 29,14"},
      {"vf_sansserifbold", 'H',
       "34,84 34,21 | 34,84 37,84 37,21 34,21 | 77,84 74,84 74,21 77,21 | 77,84 77,21 | 37,54 74,54 | "
       "37,51 74,51"},
      {"vf_sansserifbold", '*', "46,75 46,39 | 31,66 62,48 | 62,66 31,48"},
      {"vf_sansserifbold", 'T', "46,81 46,21 | 49,81 49,21 46,21 | 28,84 67,84 67,81 | 28,84 28,81 67,81"},
      {"vf_sansserifbold", 'i',
       "34,84 31,81 31,78 34,75 37,75 40,78 40,81 37,84 34,84 | 34,81 34,78 37,78 37,81 34,81 | "
       "34,63 34,21 37,21 | 34,63 37,63 37,21"},
      {"vf_sansserifbold", '[', "56,93 31,93 31,9 56,9 56,6 28,6 28,96 56,96 56,93"},
      {"vf_script", 'C',
       "29,54 29,52 30,50 33,50 36,52 37,56 37,60 36,64 33,66 29,66 24,64 21,60 18,54 17,50 15,42 15,34 "
       "17,28 18,26 21,24 24,24 29,26 32,30 33,34"},
      {"vf_script", 'l',
       "6,34 8,40 11,50 11,54 12,60 12,64 11,66 10,64 9,60 8,52 7,38 7,26 8,24 9,24 11,26 11,28 13,34"},
      {"vf_script", 'y',
       "9,34 11,42 9,30 9,26 10,24 13,24 15,26 17,30 20,36 | 21,42 14,6 13,2 10,0 9,2 9,6 10,12 14,18 "
       "17,22 20,24 24,28 27,34"},
      {"vf_scriptbold", 'I',
       "27,62 24,56 21,46 19,36 17,32 15,26 12,24 | 29,54 27,50 23,48 19,48 16,50 15,54 15,58 16,62 19,64 "
       "24,66 29,66 27,62 25,58 23,46 20,34 19,30 16,26 12,24 10,24 8,26 8,30 10,32 11,30 10,28"},
      {"vf_scriptbold", 'o',
       "14,42 12,38 10,34 10,28 13,24 | 17,42 14,42 12,40 10,38 9,34 9,30 10,26 13,24 15,24 18,26 19,28 "
       "20,32 20,36 19,40 17,42 15,40 15,36 17,32 19,30 22,30 24,32 25,34"},
  };
  for (const Given& g : cases) {
    SCOPED_TRACE(std::string(g.font) + " " + Name(g.code));
    // Order and direction of the written points matter as well as the shape, because the expected
    // segments are built in reading order.
    EXPECT_TRUE(glyphtest::SameSegments(Glyph(g.font, g.code), FromRows(g.rows, StoredOf(g.font))));
  }
}

// Glyphs built from one another, segment for segment.
TEST(SansScriptFonts, SharedPieces) {
  // Copies n segments beginning at from. The caller must keep from + n within the glyph, as the
  // iterators are not checked.
  auto slice = [](const std::vector<GlyphSegment>& v, size_t from, size_t n) {
    return std::vector<GlyphSegment>(v.begin() + from, v.begin() + from + n);
  };
  // sans-serif
  EXPECT_TRUE(glyphtest::SameSegments(Glyph("vf_sansserif", 'I'), Glyph("vf_sansserif", 'l')));
  // "O" is one closed run of 20 segments, which agrees with its count of 21 in TextCounts: 20
  // segments plus one polyline. "Q" begins with the same run.
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_sansserif", 'Q'), 0, 20), Glyph("vf_sansserif", 'O')));
  // The first segment of "$" is left out; the 19 after it are "S".
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_sansserif", '$'), 1, 19), Glyph("vf_sansserif", 'S')));
  // The bowl of "a" has 14 points and so 13 segments, which are the whole of "c". The upright
  // stroke that follows is not compared.
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_sansserif", 'a'), 0, 13), Glyph("vf_sansserif", 'c')));
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_sansserif", ';'), 4, 7), Glyph("vf_sansserif", ',')));
  // sans-serif bold
  EXPECT_TRUE(glyphtest::SameSegments(Glyph("vf_sansserifbold", 'I'), Glyph("vf_sansserifbold", 'l')));
  EXPECT_TRUE(
      glyphtest::SameSegments(slice(Glyph("vf_sansserifbold", 'Q'), 0, 36), Glyph("vf_sansserifbold", 'O')));
  EXPECT_TRUE(
      glyphtest::SameSegments(slice(Glyph("vf_sansserifbold", 'm'), 0, 17), Glyph("vf_sansserifbold", 'n')));
  // Here four segments come before the "S" part, against one in the lighter font.
  EXPECT_TRUE(
      glyphtest::SameSegments(slice(Glyph("vf_sansserifbold", '$'), 4, 39), Glyph("vf_sansserifbold", 'S')));
  {
    const std::vector<GlyphSegment> apos = Glyph("vf_sansserifbold", '\'');
    const std::vector<GlyphSegment> grave = Glyph("vf_sansserifbold", '`');
    ASSERT_EQ(grave.size(), 16u);
    for (size_t i = 0; i < apos.size(); ++i) {
      // The grave accent is the apostrophe mirrored left to right, x becoming 0.77 - x, and raised
      // by 0.03. The tolerance covers the sums, which need not be exact in binary.
      EXPECT_NEAR(grave[i].x1, 0.77 - apos[i].x1, 1e-12);
      EXPECT_NEAR(grave[i].y1, apos[i].y1 + 0.03, 1e-12);
    }
  }
  // script: the second polyline of "H" is the first of "K"
  {
    const std::vector<GlyphSegment> h = Glyph("vf_script", 'H');
    const std::vector<GlyphSegment> k = Glyph("vf_script", 'K');
    std::vector<GlyphSegment> kFirst;
    // Collects segments while each starts where the last one ended, so it stops at the first
    // break, which is the end of the first polyline of "K".
    for (size_t i = 0; i < k.size() && (i == 0 || (k[i].x1 == k[i - 1].x2 && k[i].y1 == k[i - 1].y2)); ++i)
      kFirst.push_back(k[i]);
    // Counts back from the end of "H", which also requires the shared polyline to be its last.
    EXPECT_TRUE(glyphtest::SameSegments(slice(h, h.size() - kFirst.size(), kFirst.size()), kFirst));
  }
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_script", '!'), 0, 4), Glyph("vf_script", '.')));
  {
    // heads and tails of script glyphs: (glyph, from, glyph, from, segments); a
    // negative start counts from the end
    struct Same {
      char a;
      int fromA;
      char b;
      int fromB;
      size_t n;
    };
    const Same same[] = {{'U', 0, 'N', 0, 9}, {'U', -6, 'N', -6, 6}, {'V', 0, 'Y', 0, 12}, {'a', 0, 'd', 0, 12},
                         {'a', -7, 'd', -7, 7}, {'u', 0, 'y', 0, 8},   {'g', -10, 'y', -10, 10},
                         {'i', -4, 'j', -4, 4}};
    for (const Same& c : same) {
      SCOPED_TRACE(std::string(1, c.a) + c.b);
      const std::vector<GlyphSegment> a = Glyph("vf_script", c.a);
      const std::vector<GlyphSegment> b = Glyph("vf_script", c.b);
      // A negative start is added to the size. Script "y" has 8 + 11 = 19 segments, so -10 starts
      // at segment 9, just after the long downstroke from 21,42 to 14,6; the loop below that is
      // the part it shares with "g".
      const size_t fa = c.fromA < 0 ? a.size() + c.fromA : c.fromA;
      const size_t fb = c.fromB < 0 ? b.size() + c.fromB : c.fromB;
      EXPECT_TRUE(glyphtest::SameSegments(slice(a, fa, c.n), slice(b, fb, c.n)));
    }
  }
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_script", ';'), 4, 7), Glyph("vf_script", ',')));
  // script bold: "," is "'" 36 steps lower, ":" is "." and "." 22 steps higher
  {
    const std::vector<GlyphSegment> apos = Glyph("vf_scriptbold", '\'');
    const std::vector<GlyphSegment> comma = Glyph("vf_scriptbold", ',');
    ASSERT_EQ(comma.size(), apos.size());
    // Both stored values may differ from their true fractions by about 0.0001, so a shift of whole
    // steps is only exact to about 0.0002.
    for (size_t i = 0; i < apos.size(); ++i) EXPECT_NEAR(comma[i].y1, apos[i].y1 - 36 / 76.0, 2e-4);
    const std::vector<GlyphSegment> colon = Glyph("vf_scriptbold", ':');
    // The lower square comes first and is the whole of "."; segment 12, checked next, opens the
    // upper one.
    EXPECT_TRUE(glyphtest::SameSegments(slice(colon, 0, 12), Glyph("vf_scriptbold", '.')));
    EXPECT_EQ(colon[12].y2, 0.6315);  // lower side of the upper square: step 48 as stored
  }
  EXPECT_TRUE(
      glyphtest::SameSegments(slice(Glyph("vf_scriptbold", 'a'), 0, 14), slice(Glyph("vf_scriptbold", 'd'), 0, 14)));
  EXPECT_TRUE(glyphtest::SameSegments(slice(Glyph("vf_scriptbold", 'i'), 9, 4), slice(Glyph("vf_scriptbold", 'j'), 14, 4)));
  {
    const std::vector<GlyphSegment> l = Glyph("vf_scriptbold", 'l');
    const std::vector<GlyphSegment> t = Glyph("vf_scriptbold", 't');
    ASSERT_EQ(t.size(), 12u);
    EXPECT_TRUE(glyphtest::SameSegments(slice(t, 0, 2), slice(l, 0, 2)));
    // Segment 2 of "t" is its own and is skipped. From there "t" runs one segment behind "l", so
    // its segments 3 to 11 match 2 to 10 of "l".
    EXPECT_TRUE(glyphtest::SameSegments(slice(t, 3, 9), slice(l, 2, 9)));
  }
}

// The bold sans-serif answers counts and boxes from tables of its own.
TEST(SansScriptFonts, SansSerifBoldOwnTables) {
  const CCADFont& font = Font("vf_sansserifbold");
  // Each row gives a count and the characters that have it.
  const std::vector<std::pair<int, std::string>> countRows = {
      {2, " "},       {7, "^_|"},       {8, "*-/<>I\\l"}, {11, "7[]"},  {12, "1LVv~"}, {13, "T"},
      {14, "+=Xtx"},  {15, "4Yy"},      {16, ".ANZz"},    {17, "F"},    {18, "HKk"},   {19, "r"},
      {20, "JMWw"},   {21, "Ef"},       {22, "!#',`ij"},  {23, "hnu"},  {24, "()U{}"}, {25, "P"},
      {30, ":DR"},    {32, "2c"},       {34, "abdpq"},    {36, ";eo"},  {38, "Cm"},    {39, "&0"},
      {40, "BO"},     {42, "\"3"},      {43, "S"},        {44, "Gs"},   {46, "5Qg"},   {50, "@"},
      {52, "?"},      {53, "$"},        {57, "69"},       {63, "%"},    {65, "8"},
  };
  const std::map<char, int> counts = glyphtest::ByChar(countRows);
  // Codes 32 to 126 are 95 characters, so this fails if one is left out of the rows.
  ASSERT_EQ(counts.size(), 95u);
  for (const auto& [ch, count] : counts) {
    const char text[2] = {ch, 0};
    EXPECT_EQ(font.GetStrokeCount(qeString(text)), count) << Name(ch);
    if (ch == '%' || ch == 'L' || ch == ' ') continue;
    const glyphtest::Measured m = Measure(Glyph("vf_sansserifbold", ch));
    // Apart from the exceptions skipped above, the table holds segments plus polylines plus 2. "H"
    // has 10 segments in 6 polylines, and 10 + 6 + 2 = 18 is its entry.
    EXPECT_EQ(m.segments + m.strokes + 2, count) << Name(ch);
  }
  // The table says 63 for "%", although the glyph measures 59, so the usual 2 extra do not explain
  // it. "L" likewise has 12 against 9. These lines pin the drawn glyphs so that the differences
  // stay deliberate.
  EXPECT_EQ(Measure(Glyph("vf_sansserifbold", '%')).segments + Measure(Glyph("vf_sansserifbold", '%')).strokes, 59);
  EXPECT_EQ(Measure(Glyph("vf_sansserifbold", 'L')).segments + Measure(Glyph("vf_sansserifbold", 'L')).strokes, 9);

  using Box = std::pair<double, double>;  // right, top; left 0.22 and bottom -0.51 throughout
  const std::vector<std::pair<Box, std::string>> boxRows = {
      {{0.46, 0.46}, "Iijl"},   {{0.52, 0.52}, "!,.:;"},  {{0.52, 0.60}, "t"},    {{0.52, 0.63}, "'"},
      {{0.52, 0.66}, "`"},      {{0.58, 0.93}, "[]|"},    {{0.62, 0.62}, "()f"},  {{0.62, 0.63}, "r"},
      {{0.65, 0.65}, " "},      {{0.67, 0.67}, "vy"},     {{0.67, 0.93}, "{}"},   {{0.71, 0.71}, "*JLs"},
      {{0.71, 0.81}, "\"T"},    {{0.74, 0.74}, "F^cexz"}, {{0.77, 0.77}, "?EYko"},
      {{0.80, 0.80}, "0123456789@ABPRSVXZabdghnpqu~"},    {{0.80, 0.93}, "$"},    {{0.83, 0.83}, "CDGK"},
      {{0.86, 0.86}, "#HNOQU"}, {{0.89, 0.89}, "/\\"},    {{0.93, 0.93}, "%<Mw"}, {{0.93, 0.96}, ">"},
      {{0.95, 0.95}, "&+-="},   {{0.99, 0.99}, "W_"},     {{1.14, 1.14}, "m"},
  };
  const std::map<char, Box> boxes = glyphtest::ByChar(boxRows);
  ASSERT_EQ(boxes.size(), 95u);
  for (const auto& [ch, box] : boxes) {
    // Reads the stored entry directly, because the text extents also take in the cell and would
    // hide a box smaller than it.
    const GlyphEntry& e = glyphtest::Entry(kGlyphSet_CCADFont_VF_SANSSERIFBOLD, static_cast<unsigned char>(ch));
    EXPECT_EQ(e.xMin, 0.22) << Name(ch);
    EXPECT_EQ(e.xMax, box.first) << Name(ch);
    EXPECT_EQ(e.yMin, -0.51) << Name(ch);
    EXPECT_EQ(e.yMax, box.second) << Name(ch);
  }
  EXPECT_EQ(kGlyphSet_CCADFont_VF_SANSSERIFBOLD.lastCode, 126);

  struct Case {
    const char* text;
    double w, h, s;
    int count;
    double x0, x1, y0, y1;
  };
  // For "AB" the second cell starts at 2 + 0.5 = 2.5 and ends at 4.5, beyond the box of "B" at 2.5
  // + 0.80 * 2 = 4.1. The bottom is -0.51 * 3 = -1.53, and the count is 16 + 40 = 56. "m" shows a
  // box that passes the cell, at 1.14.
  const Case cases[] = {
      {"AB", 2, 3, 0.5, 56, 0, 4.5, -1.53, 3},
      {"m", 1, 1, 0, 38, 0, 1.14, -0.51, 1.14},
      {" ", 1, 1, 0, 2, 0, 1, -0.51, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double xr[2], yr[2];
    // The extents call also returns the text's stroke count, so both tables are checked at once.
    EXPECT_EQ(font.GetTextExtents(qeString(c.text), xr, yr, c.w, c.h, c.s), c.count);
    EXPECT_NEAR(xr[0], c.x0, 1e-12);
    EXPECT_NEAR(xr[1], c.x1, 1e-12);
    EXPECT_NEAR(yr[0], c.y0, 1e-12);
    EXPECT_NEAR(yr[1], c.y1, 1e-12);
  }
  // DEL lies outside the tables: it draws nothing
  EXPECT_TRUE(Glyph("vf_sansserifbold", 127).empty());
}

TEST(SansScriptFonts, TextCounts) {
  struct Case {
    const char* font;
    const char* text;
    int count;
  };
  // A text's count is the sum over its characters. "E" has 4 segments in 4 polylines, giving 8;
  // "Hi" is 6 for "H" plus 7 for "i". Spaces add nothing in these sets.
  const Case cases[] = {
      {"vf_sansserif", "E", 8},  {"vf_sansserif", "O", 21},   {"vf_sansserif", "8", 29},
      {"vf_sansserif", "@", 34}, {"vf_sansserif", "Hi", 13},  {"vf_script", "NO.", 63},
      {"vf_script", "AB", 58},   {"vf_script", "hkW", 78},    {"vf_scriptbold", "!0I", 88},
      {"vf_scriptbold", "B", 64}, {"vf_scriptbold", "\"", 40}, {"vf_scriptbold", "   ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.text);
    EXPECT_EQ(Font(c.font).GetStrokeCount(qeString(c.text)), c.count);
  }
  // no sans-serif glyph leaves the cell: a text's extents are the cells'
  double xr[2], yr[2];
  Font("vf_sansserif").GetTextExtents(qeString("m(j_|"), xr, yr, 2, 3, 0.5);
  EXPECT_EQ(xr[0], 0);
  // Five cells of width 2 with a spacing of 0.5 between them; none is added after the last.
  EXPECT_EQ(xr[1], 5 * 2 + 4 * 0.5);
  EXPECT_EQ(yr[0], 0);
  EXPECT_EQ(yr[1], 3);
}

TEST(SansScriptFonts, StrokerDrawsTheNames) {
  // "Hi" in vf_sansserif: 3 + 5 segments, the second character one advance on
  CFontLib lib;
  // The result counts segments alone, unlike GetStrokeCount, which gives 13 for the same text.
  ASSERT_EQ(lib.StrokeText(qeString("Hi"), qeString("vf_sansserif"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0.5), 8);
  ASSERT_NE(lib.manager, nullptr);
  // Segment 3 is the first of "i", after the three of "H". The advance is the width 1 plus the
  // spacing 0.5, and step 5 is stored as 0.0758.
  EXPECT_EQ(lib.manager->GetSegment(3).x1, 1.5 + StoredSans(5));  // the dot of "i" starts at its left corner
  // These are the segments drawn, not the 56 that the font's own count table gives for "AB".
  EXPECT_EQ(lib.StrokeText(qeString("AB"), qeString("vf_sansserifbold"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0), 40);
  EXPECT_EQ(lib.StrokeText(qeString("ab"), qeString("vf_script"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0), 41);
  EXPECT_EQ(lib.StrokeText(qeString("ab"), qeString("vf_scriptbold"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0), 42);
}

}  // namespace
}  // namespace qeLibrary
