// The Zuken font classes through the font operations: selection by name,
// the worked placements of each lettering bit for bit, counts, extents, and
// what codes without a glyph do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fonts/CFontLib.h"
#include "fonts/FontClasses.h"
#include "fonts/FontRegistry.h"
#include "fonts/glyphs/GlyphSets.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

const CCADFont& Font(const char* name) { return *qeSelectFont(name).font; }

TEST(ZukenFonts, EveryNameSelectsItsClassAndTable) {
  struct Case {
    const char* name;
    FontClassId id;
    const GlyphSetData* set;
  };
  const Case cases[] = {
      {"zafont", FontClassId::VF_ZUKEN1, &kGlyphSet_CCADFont_VF_ZUKEN1},
      {"zpafont0", FontClassId::VF_ZUKEN1, &kGlyphSet_CCADFont_VF_ZUKEN1},
      {"_zpafont0", FontClassId::VF_ZUKEN1, &kGlyphSet_CCADFont_VF_ZUKEN1},
      {"_zafont", FontClassId::VF_ZUKEN2, &kGlyphSet_CCADFont_VF_ZUKEN2},
      {"zafont0", FontClassId::VF_ZUKEN3, &kGlyphSet_CCADFont_VF_ZUKEN3},
      {"_zafont0", FontClassId::VF_ZUKEN4, &kGlyphSet_CCADFont_VF_ZUKEN4},
      {"sysfont", FontClassId::VF_ZUKEN5, &kGlyphSet_CCADFont_VF_ZUKEN5},
      {"_sysfont", FontClassId::VF_ZUKEN6, &kGlyphSet_CCADFont_VF_ZUKEN6},
      {"zvisula", FontClassId::VF_ZUKEN9, &kGlyphSet_CCADFont_VF_ZUKEN9},
      {"_zvisula", FontClassId::VF_ZUKEN10, &kGlyphSet_CCADFont_VF_ZUKEN10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FontSelection selection = qeSelectFont(c.name);
    EXPECT_EQ(selection.classId, c.id);
    EXPECT_EQ(selection.layout, FontLayout::FixedPitch);
    const auto* font = dynamic_cast<const CGlyphSetFont*>(selection.font);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphSet(), c.set);
  }
  EXPECT_NE(dynamic_cast<const CCADFont_VF_ZUKEN1*>(&Font("_zpafont0")), nullptr);
  EXPECT_NE(dynamic_cast<const CCADFont_VF_ZUKEN10*>(&Font("_zvisula")), nullptr);
  // Matching is exact: another spelling is not a Zuken font.
  EXPECT_EQ(qeSelectFont("Zafont").classId, FontClassId::MGCStd);
  EXPECT_EQ(qeSelectFont("zafont ").classId, FontClassId::MGCStd);
}

// A worked placement: the segments the lettering's own description gives for
// a character at (x, y) and size (w, h), as products and sums of the stored
// decimals. Compared bit for bit; the decimals the description prints for
// the results are checked to within rounding.
struct Placement {
  const char* font;
  int code;
  double x, y, w, h;
  std::vector<GlyphSegment> stored;   // the glyph at unit size, as stored
  std::vector<GlyphSegment> printed;  // the placed values as printed
};

TEST(ZukenFonts, WorkedPlacementsReproduceBitForBit) {
  const Placement cases[] = {
      {"zafont", '-', 10, 20, 2, 4, {{0.14075, 0.5, 0.82825, 0.5}}, {{10.2815, 22, 11.6565, 22}}},
      {"zafont0", 'A', 10, 20, 2, 3,
       {{0, 0.2685, 0.4075, 0.9815}, {0.4075, 0.9815, 0.81475, 0.2685},
        {0.12025, 0.49075, 0.6945, 0.49075}},
       {{10, 20.8055, 10.815, 22.9445}, {10.815, 22.9445, 11.6295, 20.8055},
        {10.2405, 21.47225, 11.389, 21.47225}}},
      {"_zafont0", 'A', 10, 20, 2, 3,
       {{0, 0.08325, 0.4075, 0.79625}, {0.4075, 0.79625, 0.81475, 0.08325},
        {0.12025, 0.3055, 0.6945, 0.3055}},
       {{10, 20.24975, 10.815, 22.38875}, {10.815, 22.38875, 11.6295, 20.24975},
        {10.2405, 20.9165, 11.389, 20.9165}}},
      {"sysfont", 'A', 10, 20, 2, 3,
       {{0.09, 0.1735, 0.5, 0.843}, {0.5, 0.843, 0.9, 0.1735}, {0.18, 0.32225, 0.81, 0.32225}},
       {{10.18, 20.5205, 11, 22.529}, {11, 22.529, 11.8, 20.5205},
        {10.36, 20.96675, 11.62, 20.96675}}},
      {"_sysfont", 'A', 10, 20, 2, 3,
       {{0.09, 0, 0.5, 0.6695}, {0.5, 0.6695, 0.9, 0}, {0.18, 0.14875, 0.81, 0.14875}},
       {{10.18, 20, 11, 22.0085}, {11, 22.0085, 11.8, 20}, {10.36, 20.44625, 11.62, 20.44625}}},
      {"zvisula", 'A', 10, 20, 2, 3,
       {{0, 0.33325, 0.14275, 0.58325}, {0.14275, 0.58325, 0.4285, 1},
        {0.4285, 1, 0.71425, 0.58325}, {0.71425, 0.58325, 0.85725, 0.33325},
        {0.71425, 0.58325, 0.14275, 0.58325}},
       {{10, 20.99975, 10.2855, 21.74975}, {10.2855, 21.74975, 10.857, 23},
        {10.857, 23, 11.4285, 21.74975}, {11.4285, 21.74975, 11.7145, 20.99975},
        {11.4285, 21.74975, 10.2855, 21.74975}}},
      {"zafont0", '_', 0, 0, 1, 1,
       {{0.139, 0.70375, 0.66675, 0.70375}, {0.4075, 0.89825, 0.4075, 0.5185},
        {0.139, 0.35175, 0.66675, 0.35175}},
       {{0.139, 0.70375, 0.66675, 0.70375}, {0.4075, 0.89825, 0.4075, 0.5185},
        {0.139, 0.35175, 0.66675, 0.35175}}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + char(c.code));
    GlyphSegment out[kMaxGlyphSegments];
    const int n = Font(c.font).GetGlyphSegments(c.code, c.x, c.y, c.w, c.h, out);
    ASSERT_EQ(n, static_cast<int>(c.stored.size()));
    for (int i = 0; i < n; ++i) {
      const GlyphSegment& s = c.stored[i];
      EXPECT_EQ(out[i].x1, c.x + s.x1 * c.w) << i;
      EXPECT_EQ(out[i].y1, c.y + s.y1 * c.h) << i;
      EXPECT_EQ(out[i].x2, c.x + s.x2 * c.w) << i;
      EXPECT_EQ(out[i].y2, c.y + s.y2 * c.h) << i;
      const GlyphSegment& p = c.printed[i];
      EXPECT_NEAR(out[i].x1, p.x1, 1e-12) << i;
      EXPECT_NEAR(out[i].y1, p.y1, 1e-12) << i;
      EXPECT_NEAR(out[i].x2, p.x2, 1e-12) << i;
      EXPECT_NEAR(out[i].y2, p.y2, 1e-12) << i;
    }
  }
  // The underline of zvisula ends exactly where the next cell begins.
  GlyphSegment out[kMaxGlyphSegments];
  ASSERT_EQ(Font("zvisula").GetGlyphSegments('_', 3, 0, 1.5, 1, out), 1);
  EXPECT_EQ(out[0].x2, 4.5);
}

TEST(ZukenFonts, SymbolCodesAndLargestGlyphs) {
  GlyphSegment out[kMaxGlyphSegments];
  // zafont's 0x5C is a yen sign of five strokes; zafont0's degree ring is a
  // closed octagon starting at the top.
  EXPECT_EQ(Font("zafont").GetGlyphSegments('\\', 0, 0, 1, 1, out), 5);
  EXPECT_EQ(Font("_zafont").GetGlyphSegments('\\', 0, 0, 1, 1, out), 5);
  ASSERT_EQ(Font("zafont0").GetGlyphSegments('<', 0, 0, 1, 1, out), 8);
  EXPECT_EQ(out[0].x1, 0.4075);
  EXPECT_EQ(out[0].y1, 0.9815);
  EXPECT_EQ(out[7].x2, 0.4075);
  EXPECT_EQ(out[7].y2, 0.9815);
  // The micro sign of _zafont0 runs from the descender line to the baseline.
  ASSERT_EQ(Font("_zafont0").GetGlyphSegments('^', 0, 0, 1, 1, out), 15);
  EXPECT_EQ(out[0].x1, 0.02775);
  EXPECT_EQ(out[0].y1, -0.18525);
  EXPECT_EQ(out[14].x2, 0.74075);
  EXPECT_EQ(out[14].y2, 0.08325);
  // The lowest point of _sysfont's g at 10, 20, 2, 3.
  const int ng = Font("_sysfont").GetGlyphSegments('g', 10, 20, 2, 3, out);
  double lowest = 1e9;
  for (int i = 0; i < ng; ++i) lowest = std::min({lowest, out[i].y1, out[i].y2});
  EXPECT_EQ(lowest, 20 + -0.1735 * 3);
  struct Largest {
    const char* font;
    int code;
    int segments;
  };
  for (const Largest& c : {Largest{"zafont", 'g', 24}, Largest{"zafont0", '8', 31},
                           Largest{"sysfont", '8', 31}, Largest{"zvisula", '8', 15},
                           Largest{"_zvisula", '8', 15}, Largest{"_zafont", 'g', 24}}) {
    EXPECT_EQ(Font(c.font).GetGlyphSegments(c.code, 0, 0, 1, 1, out), c.segments) << c.font;
  }
}

TEST(ZukenFonts, StrokeCounts) {
  struct Case {
    const char* font;
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"zafont", "AA", 12},        {"zafont", "A\tA", 12},      {"zafont0", "A1", 10},
      {"zafont0", "8", 62},        {"zafont0", " ", 0},         {"_zafont0", "AB", 40},
      {"_zafont0", "a b", 64},     {"_zafont0", "HELLO", 54},   {"sysfont", "Ag", 48},
      {"sysfont", "a b", 76},      {"_sysfont", "Hello", 82},   {"_sysfont", "gA", 48},
      {"zvisula", "Hello", 52},    {"_zvisula", "Hello", 52},   {"zafont", "", 0},
      {"zafont", "   \x7f", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Font(c.font).GetStrokeCount(qeString(c.text)), c.count) << c.font << " " << c.text;
  // Twins count alike for every text.
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  const qeString text(all.c_str());
  const std::pair<const char*, const char*> twins[] = {
      {"zafont", "_zafont"}, {"zafont0", "_zafont0"}, {"sysfont", "_sysfont"}, {"zvisula", "_zvisula"}};
  for (const auto& [a, b] : twins) {
    EXPECT_EQ(Font(a).GetStrokeCount(text), Font(b).GetStrokeCount(text)) << a;
  }
  EXPECT_EQ(Font("zafont").GetStrokeCount(text), 2 * 778);
  EXPECT_EQ(Font("zafont0").GetStrokeCount(text), 2 * 894);
}

struct Extents {
  const char* font;
  const char* text;
  double w, h, s;
  double x0, x1, y0, y1;
  int count;
};

TEST(ZukenFonts, TextExtents) {
  const Extents cases[] = {
      {"zafont", " ", 1, 1, 0, 0, 1, 0, 1, 0},
      {"zafont", "", 2, 3, 0.5, 0, -0.5, 0, 3, 0},
      {"_zafont", "Ag", 1, 2, 0, 0, 2, -0.09375 * 2, 2, 6 + 48},
      {"zafont", "Ag", 1, 2, 0, 0, 2, 0, 2, 6 + 48},
      {"zafont0", "AB", 2, 3, 0.5, 0, 4.5, 0, 3, 40},
      {"_zafont0", "gp", 1, 2, 0, 0, 2, -0.18525 * 2, 2, 66},
      {"_zafont0", "Ag", 1, 1, 0, 0, 2, -0.139, 1, 6 + 38},
      {"_zafont0", "y", 2, 4, 0, 0, 2, -0.18525 * 4, 4, 4},
      {"_zafont0", "HELLO", 1, 1, 0.25, 0, 6, 0, 1, 54},
      {"sysfont", "A g", 2, 3, 0.5, 0, 7, 0, 3, 48},
      {"_sysfont", "gA", 2, 3, 0.5, 0, 4.5, -0.1735 * 3, 3, 48},
      {"_sysfont", "AB", 2, 3, 0.5, 0, 4.5, 0, 3, 42},
      {"zvisula", "gA", 2, 3, 0.5, 0, 4.5, 0, 3, 30},
      {"_zvisula", "g", 1, 1, 0, 0, 1, -0.25, 1, 20},
  };
  for (const Extents& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\"");
    double xr[2], yr[2];
    const qeString text(c.text);
    EXPECT_EQ(Font(c.font).GetTextExtents(text, xr, yr, c.w, c.h, c.s), c.count);
    EXPECT_EQ(Font(c.font).GetStrokeCount(text), c.count);
    EXPECT_EQ(xr[0], c.x0);
    EXPECT_EQ(xr[1], c.x1);
    EXPECT_EQ(yr[0], c.y0);
    EXPECT_EQ(yr[1], c.y1);
  }
}

// Codes outside 32 to 127 have no glyph, add nothing to the count or the
// extents, and take a blank's place in the text: one rule for every frame.
TEST(ZukenFonts, CodesWithoutGlyphActAsBlanks) {
  const char* fonts[] = {"zafont", "_zafont", "zafont0", "_zafont0",
                         "sysfont", "_sysfont", "zvisula", "_zvisula"};
  for (const char* name : fonts) {
    SCOPED_TRACE(name);
    const CCADFont& font = Font(name);
    GlyphSegment marker{-7, -7, -7, -7};
    for (int code : {0, 9, 31, 32, 127, 128, 200, 255}) {
      GlyphSegment out[4] = {marker, marker, marker, marker};
      EXPECT_EQ(font.GetGlyphSegments(code, 1, 2, 3, 4, out), 0) << code;
      EXPECT_EQ(out[0].x1, -7) << code;
    }
    // Only the low eight bits of the code count.
    GlyphSegment a[kMaxGlyphSegments], b[kMaxGlyphSegments];
    const int na = font.GetGlyphSegments('A', 1, 2, 3, 4, a);
    ASSERT_EQ(font.GetGlyphSegments(256 + 'A', 1, 2, 3, 4, b), na);
    for (int i = 0; i < na; ++i) EXPECT_EQ(a[i].x1, b[i].x1);
    EXPECT_EQ(font.GetGlyphSegments(256 + 32, 1, 2, 3, 4, b), 0);
    // In a text such a code counts and measures like a blank.
    double blankX[2], blankY[2];
    const int blank = font.GetTextExtents(qeString("gA g"), blankX, blankY, 2, 3, 0.5);
    for (const char* text : {"gA\x01g", "gA\x1fg", "gA\x80g", "gA\xffg"}) {
      double xr[2], yr[2];
      EXPECT_EQ(font.GetTextExtents(qeString(text), xr, yr, 2, 3, 0.5), blank);
      EXPECT_EQ(font.GetStrokeCount(qeString(text)), blank);
      EXPECT_EQ(xr[0], blankX[0]);
      EXPECT_EQ(xr[1], blankX[1]);
      EXPECT_EQ(yr[0], blankY[0]);
      EXPECT_EQ(yr[1], blankY[1]);
    }
  }
}

TEST(ZukenFonts, StrokerDrawsTheZukenNames) {
  // "HI" in zvisula: 3 + 3 segments; the second character one advance on.
  CFontLib lib;
  const int n = lib.StrokeText(qeString("HI"), qeString("zvisula"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0.5);
  ASSERT_EQ(n, 6);
  ASSERT_NE(lib.manager, nullptr);
  EXPECT_EQ(lib.manager->GetSegment(0).x1, 0.0);
  EXPECT_EQ(lib.manager->GetSegment(3).x1, 1.5);  // I's bottom bar starts at its cell's left edge
  EXPECT_EQ(lib.StrokeText(qeString("g\x01g"), qeString("_zafont"), 0, 0, 3, 1, 64, 0, 0, 1, 1, 0), 48);
}

}  // namespace
}  // namespace qeLibrary
