// The ten technical letterings as the text stroker meets them: selected by
// name, placing glyphs by scale-then-move, and summing counts and extents
// over a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/FontClasses.h"
#include "fonts/FontRegistry.h"
#include "fonts/glyphs/GlyphSets.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

// Ties a font name to its class id and to the glyph table behind it. The loops in this suite draw
// through the name and compare with the id and the table, so the three must belong to the same
// lettering. The name must also equal the table's own fontName, letter for letter.
struct NamedSet {
  const char* name;
  FontClassId id;
  const GlyphSetData* set;
};

// A lettering added here is picked up by the loops over selection, code wrapping, mirroring and
// blank codes. The order of the rows has no effect, since each row is checked by itself. The case
// tables further down name their fonts separately and do not follow this list.
const NamedSet kTechnical[] = {
    {"vf_fixed", FontClassId::VF_FIXED, &kGlyphSet_CCADFont_VF_FIXED},
    {"vf_iso88591-m", FontClassId::VF_ISO88591_M, &kGlyphSet_CCADFont_VF_ISO88591_M},
    {"vf_iges1003", FontClassId::VF_IGES1003, &kGlyphSet_CCADFont_VF_IGES1003},
    {"vf_mil_std", FontClassId::VF_MIL_STD, &kGlyphSet_CCADFont_VF_MIL_STD},
    {"vf_plot", FontClassId::VF_PLOT, &kGlyphSet_CCADFont_VF_PLOT},
    {"vf_std", FontClassId::VF_STD, &kGlyphSet_CCADFont_VF_STD},
    {"vf_iso", FontClassId::VF_ISO, &kGlyphSet_CCADFont_VF_ISO},
    {"vf_iso88591-p", FontClassId::VF_ISO88591_P, &kGlyphSet_CCADFont_VF_ISO88591_P},
    {"vf_microfilm", FontClassId::VF_MICROFILM, &kGlyphSet_CCADFont_VF_MICROFILM},
    {"vf_leroy", FontClassId::VF_LEROY, &kGlyphSet_CCADFont_VF_LEROY},
};

// Goes through the same selection by name as a stroked text. A misspelled name yields the fallback
// lettering and not an error, so a case that fails with odd numbers may simply have its name
// wrong.
const CCADFont& Font(const char* name) { return *qeSelectFont(name).font; }

// The buffer must hold the largest glyph of the sets, which is 'r' of vf_iges1003 with 70
// segments. Only the first n entries are copied out, so the uninitialised rest of the buffer is
// never read.
std::vector<GlyphSegment> Draw(const char* font, int code, double x, double y, double w, double h) {
  GlyphSegment out[kMaxGlyphSegments];
  const int n = Font(font).GetGlyphSegments(code, x, y, w, h, out);
  return std::vector<GlyphSegment>(out, out + n);
}

TEST(TechnicalFonts, EachNameSelectsItsOwnSet) {
  for (const NamedSet& s : kTechnical) {
    const FontSelection sel = qeSelectFont(s.name);
    EXPECT_EQ(sel.classId, s.id) << s.name;
    // Compares addresses and not contents, so the registry must hand out this very table. Two
    // tables with equal drawings would not satisfy it.
    EXPECT_EQ(qeFontGlyphSet(s.id), s.set) << s.name;
    EXPECT_STREQ(s.set->fontName, s.name);
    EXPECT_GT(Draw(s.name, 'A', 0, 0, 1, 1).size(), 0u) << s.name;
  }
  // Names are compared exactly: another spelling falls back to "std".
  EXPECT_EQ(qeSelectFont("VF_FIXED").classId, FontClassId::MGCStd);
  // A trailing blank is enough to miss the font, because names are neither trimmed nor folded in
  // case before the comparison.
  EXPECT_EQ(qeSelectFont("vf_mil_std ").classId, FontClassId::MGCStd);
}

// Published placements of single glyphs.
TEST(TechnicalFonts, GlyphsArePlacedByScaleThenMove) {
  // A placed coordinate is the pen plus the size times the stored value. For vf_mil_std '7' at
  // (10, 20) and size 2 by 3, the stored x 0.175 gives 10 + 2 * 0.175 = 10.35 and the stored y
  // 0.9851 gives 20 + 3 * 0.9851 = 22.9553. The tolerance 5e-5 is half a unit of the fourth
  // decimal, for expected values written with four decimals.
  const struct {
    const char* font;
    int code;
    double x, y, w, h;
    std::vector<GlyphSegment> expected;
    double tolerance;  // 0: the stored values themselves
  } cases[] = {
      {"vf_fixed", 'A', 10, 20, 2, 3,
       {{10.4688, 20.5625, 10.8438, 22.625}, {10.8438, 22.625, 11.2188, 20.5625}, {11.0938, 21.3125, 10.5938, 21.3125}},
       1e-9},
      {"vf_fixed", '-', 0, 0, 1, 1, {{0.6094, 0.5625, 0.2344, 0.5625}}, 0},
      {"vf_iso88591-m", 'A', 10, 20, 2, 3,
       {{10.35, 20, 10.7456, 22.3406}, {10.7456, 22.3406, 11.1632, 20}, {10.4598, 20.7581, 11.0314, 20.7581}},
       5e-5},
      {"vf_iso88591-m", 127, 0, 0, 1, 1,
       {{0.175, 0, 0.175, 0.7802}, {0.175, 0.7802, 0.8124, 0.7802}, {0.8124, 0.7802, 0.8124, 0}, {0.8124, 0, 0.175, 0}},
       0},
      {"vf_iges1003", 'A', 10, 20, 2, 3,
       {{10.35, 20.6, 10.45, 21.05}, {10.45, 21.05, 10.81, 22.58}, {10.81, 22.58, 10.87, 22.58},
        {10.87, 22.58, 11.23, 21.05}, {11.23, 21.05, 11.33, 20.6}, {11.23, 21.05, 10.45, 21.05}},
       1e-9},
      {"vf_iges1003", '_', 10, 20, 2, 3, {{10.35, 20, 11.45, 20}}, 1e-9},
      {"vf_iges1003", '1', 10, 20, 2, 3, {{10.71, 20.6, 10.71, 22.58}}, 1e-9},
      {"vf_mil_std", '7', 10, 20, 2, 3, {{10.35, 22.9553, 11.0962, 22.9553}, {11.0962, 22.9553, 10.6484, 20}}, 1e-9},
      {"vf_mil_std", 'I', 0, 0, 1, 1, {{0.369, 0, 0.369, 0.9851}}, 0},
      {"vf_plot", 'A', 10, 20, 2, 3,
       {{10.5758, 20.6819, 10.9696, 22.8635}, {10.9696, 22.8635, 11.3636, 20.6819}, {11.2424, 21.4544, 10.7272, 21.4544}},
       1e-9},
      {"vf_std", 'A', 10, 20, 2, 3,
       {{10.35, 20, 10.9864, 23}, {10.9864, 23, 11.6226, 20}, {10.5622, 20.9999, 11.4106, 20.9999}}, 1e-9},
      {"vf_std", '-', 0, 0, 1, 1, {{0.175, 0.4242, 0.8113, 0.4242}}, 0},
      {"vf_iso", 'A', 10, 20, 2, 3,
       {{10.35, 20, 10.7978, 22.9553}, {10.7978, 22.9553, 11.2454, 20}, {10.4694, 20.8508, 11.126, 20.8508}}, 1e-9},
      {"vf_iso", '-', 0, 0, 1, 1, {{0.175, 0.3433, 0.5183, 0.3433}}, 0},
      {"vf_iso", '_', 0, 0, 1, 1, {{0.175, -0.3134, 0.8168, -0.3134}}, 0},
      {"vf_iso", 'I', 0, 0, 1, 1, {{0.2944, 0, 0.2944, 0.9851}}, 0},
      {"vf_iso88591-p", '-', 0, 0, 1, 1, {{0.3508, 0.4066, 0.6365, 0.4066}}, 0},
      {"vf_iso88591-p", '!', 0, 0, 1, 1, {{0.4937, 0.8022, 0.4937, 0.4066}}, 0},
      {"vf_iso88591-p", 'i', 0, 0, 1, 1, {{0.4937, 0, 0.4937, 0.5385}}, 0},
      {"vf_microfilm", '-', 0, 0, 1, 1, {{0.2204, 0.5, 0.7659, 0.5}}, 0},
      {"vf_leroy", '-', 10, 20, 2, 3, {{10.35, 21.4775, 11.3648, 21.4775}}, 1e-9},
      {"vf_leroy", '|', 0, 0, 1, 1,
       {{0.175, 0.1343, 0.5929, 0.1343}, {0.175, 0.5821, 0.5929, 0.5821}, {0.3839, 0.2388, 0.3839, 0.8955}}, 0},
      {"vf_leroy", '1', 0, 0, 1, 1, {{0.369, 0, 0.369, 0.9851}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " code " + std::to_string(c.code));
    const auto got = Draw(c.font, c.code, c.x, c.y, c.w, c.h);
    // Must stop the case here on a mismatch, because the loop below indexes both lists by the
    // drawn count.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const GlyphSegment& g = got[i];
      const GlyphSegment& e = c.expected[i];
      // Tolerance 0 is used with the pen at the origin and size 1 by 1, where scaling and moving
      // leave the stored double unchanged. Equality is then a fair test.
      if (c.tolerance == 0) {
        EXPECT_EQ(g.x1, e.x1) << i;
        EXPECT_EQ(g.y1, e.y1) << i;
        EXPECT_EQ(g.x2, e.x2) << i;
        EXPECT_EQ(g.y2, e.y2) << i;
      } else {
        EXPECT_NEAR(g.x1, e.x1, c.tolerance) << i;
        EXPECT_NEAR(g.y1, e.y1, c.tolerance) << i;
        EXPECT_NEAR(g.x2, e.x2, c.tolerance) << i;
        EXPECT_NEAR(g.y2, e.y2, c.tolerance) << i;
      }
    }
  }
  // A code is taken modulo 256; a negative width mirrors about the pen.
  for (const NamedSet& s : kTechnical) {
    const auto a = Draw(s.name, 'A', 3, 4, 2, 3);
    // 256 + 65 is 321, which leaves 65 modulo 256 and must therefore draw 'A' again.
    const auto wrapped = Draw(s.name, 256 + 'A', 3, 4, 2, 3);
    ASSERT_EQ(a.size(), wrapped.size()) << s.name;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].x1, wrapped[i].x1) << s.name;
    const auto unit = Draw(s.name, 'A', 0, 0, 1, 1);
    // With width -1 and the pen at 10, x becomes 10 minus the stored value: the first x of vf_std
    // 'A', 0.175, lands at 9.825. The glyph lies to the left of the pen.
    const auto mirrored = Draw(s.name, 'A', 10, 0, -1, 1);
    for (size_t i = 0; i < unit.size(); ++i) EXPECT_DOUBLE_EQ(mirrored[i].x1, 10 - unit[i].x1) << s.name;
  }
}

TEST(TechnicalFonts, CodesWithoutGlyphWriteNothing) {
  for (const NamedSet& s : kTechnical) {
    // Covers the control codes, the space and the codes above 127. Each must return 0 in every
    // lettering.
    std::vector<int> blank = {0, 1, 10, 31, 32, 128, 200, 255};
    // The two ISO 8859-1 letterings draw a box for 127, so it counts as blank only in the others.
    // In the same way vf_iso alone has no asterisk.
    if (s.id != FontClassId::VF_ISO88591_M && s.id != FontClassId::VF_ISO88591_P) blank.push_back(127);
    if (s.id == FontClassId::VF_ISO) blank.push_back('*');
    for (int code : blank) {
      // The sevens are markers: a call that returns 0 must also leave the caller's buffer as it
      // was. Two entries are enough only because no segment is expected.
      GlyphSegment out[2] = {{7, 7, 7, 7}, {7, 7, 7, 7}};
      EXPECT_EQ(Font(s.name).GetGlyphSegments(code, 1, 2, 3, 4, out), 0) << s.name << " " << code;
      EXPECT_EQ(out[0].x1, 7);
      EXPECT_EQ(out[0].y2, 7);
    }
  }
}

// The largest glyph of each set and its count.
TEST(TechnicalFonts, LargestGlyphs) {
  // The count is the segments plus the strokes they form. '%' of vf_fixed has 17 segments in 3
  // strokes, so its count is 20.
  const struct {
    const char* font;
    int code, segments, count;
  } cases[] = {
      {"vf_fixed", '%', 17, 20},   {"vf_iso88591-m", 'S', 13, 14}, {"vf_iges1003", 'r', 70, 72},
      {"vf_mil_std", '9', 40, 41}, {"vf_plot", '8', 41, 42},        {"vf_std", '&', 33, 34},
      {"vf_iso", '8', 38, 40},     {"vf_iso88591-p", 'S', 13, 14},  {"vf_microfilm", '@', 45, 47},
      {"vf_leroy", '6', 42, 43},
  };
  for (const auto& c : cases) {
    int most = 0;
    // Walks all 256 codes, so a glyph that grows beyond the listed maximum is noticed whichever
    // code it belongs to.
    for (int code = 0; code < 256; ++code) most = std::max(most, static_cast<int>(Draw(c.font, code, 0, 0, 1, 1).size()));
    EXPECT_EQ(most, c.segments) << c.font;
    EXPECT_EQ(static_cast<int>(Draw(c.font, c.code, 0, 0, 1, 1).size()), c.segments) << c.font;
    EXPECT_EQ(Font(c.font).GetStrokeCount(qeString(std::string(1, static_cast<char>(c.code)).c_str())), c.count)
        << c.font;
  }
}

// Counts and extents of texts, with the box entries that reach outside the cell.
TEST(TechnicalFonts, TextCountsAndExtents) {
  // The width is n * w + (n - 1) * spacing: "Abr" with w 1 and spacing 0.5 is 3 + 1 = 4 wide, and
  // a single character adds no gap. Blanks and codes without a glyph still advance but count 0.
  // Vertically the range is the cell from 0 to h, widened by boxes that leave it: "pg" reaches
  // -0.3582 * 3 = -1.0746 and "A$" reaches 1.0151 * 2 = 2.0302.
  const struct {
    const char* font;
    const char* text;
    double w, h, spacing;
    int count;
    double x0, x1, y0, y1;
  } cases[] = {
      {"vf_fixed", "A A", 1, 1, 0, 10, 0, 3, 0, 1},
      {"vf_fixed", "Ag", 1, 1, 0.5, 19, 0, 2.5, 0, 1},
      {"vf_iso88591-m", "gA", 1, 2, 0, 16, 0, 2, -0.3956, 2},
      {"vf_iso88591-m", ",A", 1, 2, 0, 8, 0, 2, -0.2198, 2},
      {"vf_iso88591-m", "A\x7f", 1, 1, 0, 10, 0, 2, 0, 1},
      {"vf_iges1003", "Abr", 1, 2, 0.5, 84, 0, 4, 0, 2},
      {"vf_iges1003", "A r", 1, 2, 0.5, 80, 0, 4, 0, 2},
      {"vf_mil_std", "Hello", 1, 1, 0, 54, 0, 5, 0, 1},
      {"vf_plot", "Hello", 1, 1, 0, 65, 0, 5, 0, 1},
      {"vf_mil_std", "p", 1, 1, 0, 22, 0, 1, -0.3582, 1},
      {"vf_mil_std", "A", 1, 1, 0, 8, 0, 1, 0, 1},
      {"vf_mil_std", "pg", 2, 3, 0.5, 54, 0, 4.5, -1.0746, 3},
      {"vf_plot", "A$", 1, 2, 0.5, 37, 0, 2.5, 0, 2.0302},
      {"vf_plot", "[x]", 1, 2, 0.5, 12, 0, 4, 0, 2},
      {"vf_std", "Hello", 1, 1, 0, 44, 0, 5, 0, 1},
      {"vf_std", "Ag", 1, 1, 0.25, 26, 0, 2.25, -0.3333, 1},
      {"vf_std", "[", 1, 1, 3, 4, 0, 1, -0.5151, 1},
      {"vf_std", "   ", 2, 3, 0.5, 0, 0, 7, 0, 3},
      {"vf_iso", "A*B", 1, 1, 0, 30, 0, 3, 0, 1},
      {"vf_iso", "#", 1, 1, 0, 8, 0, 1, -0.4925, 1},
      {"vf_iso88591-p", "A\x7f", 1, 1, 0, 10, 0, 2, 0, 1},
      {"vf_microfilm", "Aa_", 1, 1, 0.25, 12, 0, 3.5, -0.1212, 1},
      {"vf_leroy", "AB", 1, 1, 0.25, 39, 0, 2.25, 0, 1},
      {"vf_leroy", "p", 1, 1, 0.5, 22, 0, 1, -0.3582, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\"");
    const qeString text(c.text);
    // Starts from values that no case expects, so a limit that the call fails to write shows up as
    // a mismatch.
    double xr[2] = {-99, -99}, yr[2] = {-99, -99};
    EXPECT_EQ(Font(c.font).GetStrokeCount(text), c.count);
    EXPECT_EQ(Font(c.font).GetTextExtents(text, xr, yr, c.w, c.h, c.spacing), c.count);
    EXPECT_NEAR(xr[0], c.x0, 1e-9);
    EXPECT_NEAR(xr[1], c.x1, 1e-9);
    EXPECT_NEAR(yr[0], c.y0, 1e-9);
    EXPECT_NEAR(yr[1], c.y1, 1e-9);
  }
}

}  // namespace
}  // namespace qeLibrary
