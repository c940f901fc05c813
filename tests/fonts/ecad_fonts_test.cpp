// The Mentor, Cadence and standard fonts as the stroker sees them: selected
// by their names, counting and measuring texts, and the fallback of names
// no font claims.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "fonts/FontClasses.h"
#include "fonts/FontRegistry.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

// An unknown name does not fail here but yields the "std" font, so a misspelled name in the tables
// below would quietly test the wrong font.
const CCADFont& Font(const char* name) { return *qeSelectFont(name).font; }

struct Extents {
  int count;
  double x0, x1, y0, y1;
};

// Packs the count and the two ranges into one value for comparison with a table row. Index 0 of
// each range is the low end and index 1 the high end.
Extents Measure(const char* font, const char* text, double w, double h, double spacing) {
  double xr[2] = {0, 0};
  double yr[2] = {0, 0};
  const int n = Font(font).GetTextExtents(qeString(text), xr, yr, w, h, spacing);
  return {n, xr[0], xr[1], yr[0], yr[1]};
}

TEST(EcadFonts, NamesSelectTheirClassesAndOthersFallBackToStd) {
  // Font returns a base class reference, and typeid on a polymorphic reference gives the type of
  // the object behind it, so these lines check the concrete class.
  EXPECT_EQ(typeid(Font("vf_MgcSTD")), typeid(CCADFont_VF_MGCSTD));
  EXPECT_EQ(typeid(Font("vf_MgcGDT")), typeid(CCADFont_VF_MGCGDT));
  EXPECT_EQ(typeid(Font("vf_MentorSTD")), typeid(CCADFont_VF_MENTORSTD));
  EXPECT_EQ(typeid(Font("ansifont")), typeid(CCDNStdFont));
  EXPECT_EQ(typeid(Font("std")), typeid(CMGCStdFont));
  for (const char* other : {"STD", "vf_mgcstd", "no such font", ""}) {
    EXPECT_EQ(qeSelectFont(other).classId, FontClassId::MGCStd) << other;
    EXPECT_EQ(typeid(Font(other)), typeid(CMGCStdFont)) << other;
  }
}

TEST(EcadFonts, CountsOfATextAddTheCountEntries) {
  // The sums are written per character, with 0 for the tab, which has no glyph. These are declared
  // counts, which can exceed the segments drawn: 'E' of vf_MgcSTD counts 6 here but writes 4
  // segments in the next test.
  const struct {
    const char* font;
    const char* text;
    int count;
  } cases[] = {
      {"vf_MgcSTD", "A\tB", 7 + 0 + 27},  {"vf_MgcSTD", "E", 6},   {"vf_MgcSTD", " \x7f", 0},
      {"vf_MentorSTD", "A\tB", 7 + 0 + 15}, {"vf_MentorSTD", "E", 6},
      {"std", "A\tB", 3 + 0 + 18},        {"std", "~", 17},       {"std", "\xc1", 0},
      {"ansifont", "A8", 3 + 28},          {"vf_MgcGDT", "r", 78}, {"vf_MgcGDT", "A", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Font(c.font).GetStrokeCount(qeString(c.text)), c.count) << c.font << " " << c.text;
  }
}

TEST(EcadFonts, SegmentsWrittenPerCharacter) {
  // GetGlyphSegments receives a bare pointer with no length, so the buffer is sized for the
  // largest glyph a set may hold.
  std::vector<GlyphSegment> out(kMaxGlyphSegments);
  const struct {
    const char* font;
    int ch;
    int segments;
  } cases[] = {
      {"vf_MgcSTD", 'E', 4},     {"vf_MgcSTD", '8', 41},   {"vf_MgcSTD", ' ', 0},  {"vf_MgcSTD", 127, 0},
      {"vf_MgcSTD", 200, 0},     {"vf_MgcGDT", 'r', 76},   {"vf_MgcGDT", 'a', 2},  {"vf_MentorSTD", '8', 33},
      {"vf_MentorSTD", 'H', 3},  {"std", '&', 33},         {"std", '~', 17},       {"std", 9, 0},
      {"ansifont", '8', 28},     {"ansifont", '^', 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Font(c.font).GetGlyphSegments(c.ch, 0, 0, 1, 1, out.data()), c.segments) << c.font << " " << c.ch;
  }
  // the hyphen of vf_MgcSTD lies at exactly half the char height
  ASSERT_EQ(Font("vf_MgcSTD").GetGlyphSegments('-', 10, 20, 2, 3, out.data()), 1);
  // Scaling comes before the move: 20 + 3 * 0.5 = 21.5 for y and 10 + 2 * 0.3939 for x. Both are
  // compared exactly.
  EXPECT_EQ(out[0].y1, 21.5);
  EXPECT_EQ(out[0].x2, 10 + 2 * 0.3939);
}

TEST(EcadFonts, TextExtentsCoverTheNominalCellsAndOverhangingGlyphs) {
  // The nominal box is the starting point: n cells of width w with spacing between them, and
  // height h. Spacing after the last cell is left out, so one "A" with spacing 0.5 still ends at x
  // = 1. A glyph reaching outside widens the box: 'p' of vf_MgcSTD goes down to 2 * -0.3636 =
  // -0.7272.
  const struct {
    const char* font;
    const char* text;
    double w, h, spacing;
    Extents want;
  } cases[] = {
      {"vf_MgcSTD", "A", 1, 2, 0.5, {7, 0, 1, 0, 2}},
      {"vf_MgcSTD", "p", 1, 2, 0, {26, 0, 1, -0.7272, 2}},
      {"vf_MgcSTD", "_", 1, 2, 0, {2, 0, 1, -0.606, 2}},
      {"vf_MentorSTD", "A", 1, 2, 0.5, {7, 0, 1, 0, 2}},
      {"vf_MentorSTD", "g", 1, 2, 0, {26, 0, 1, -0.857, 2}},
      {"vf_MentorSTD", ",", 1, 2, 0, {2, 0, 1, -0.2572, 2}},
      {"std", "A", 1, 2, 0.5, {3, 0, 1, 0, 2}},
      {"std", "_", 1, 2, 0, {1, 0, 1, -0.66, 2}},
      {"std", "j", 1, 2, 0, {8, 0, 1, -0.74, 2}},
      {"vf_MgcGDT", "c", 1, 1, 0, {5, 0, 1.3636, 0, 1}},
      {"vf_MgcGDT", "e", 1, 1, 0, {41, 0, 1, -0.2576, 1.2575}},
      {"ansifont", "!", 1, 1, 0, {9, 0, 1, -0.333323, 1}},
      {"ansifont", "^", 1, 1, 0, {3, 0, 1, -0.333323, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.text);
    const Extents e = Measure(c.font, c.text, c.w, c.h, c.spacing);
    EXPECT_EQ(e.count, c.want.count);
    // The edges are products of table values and cell sizes, so they may differ from the decimals
    // written above in the last bits.
    EXPECT_DOUBLE_EQ(e.x0, c.want.x0);
    EXPECT_DOUBLE_EQ(e.x1, c.want.x1);
    EXPECT_DOUBLE_EQ(e.y0, c.want.y0);
    EXPECT_DOUBLE_EQ(e.y1, c.want.y1);
  }
}

}  // namespace
}  // namespace qeLibrary
