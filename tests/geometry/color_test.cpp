/*
 * Fixes qeColor's packed value, with red in the low byte and alpha in the high one, and the exact
 * integer results of its conversions. The component constructor supplies the alpha 0xCC, so tests
 * that need another alpha start from a raw 32-bit value. Darkening and blending drop fractions
 * rather than rounding.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "geometry/qeColor.h"

using namespace qeLibrary;

TEST(Color, ByteOrderIsRedLowAlphaHigh) {
  EXPECT_EQ(qeColor(255, 0, 0).GetValue(), 0xCC0000FFu);
  // A negative component counts as 0: the bytes from the top are 0xCC, 20, 10 and 0.
  EXPECT_EQ(qeColor(-1, 10, 20).GetValue(), 0xCC140A00u);
  const qeColor c(1, 2, 3);
  EXPECT_EQ(c.GetRed(), 1);
  EXPECT_EQ(c.GetGreen(), 2);
  EXPECT_EQ(c.GetBlue(), 3);
  EXPECT_EQ(c.GetAlpha(), 0xCC);
  std::unique_ptr<qeColor> clone(c.Clone());
  EXPECT_EQ(*clone, c);
}

TEST(Color, GreyBlackAndWhiteAndLuminance) {
  qeColor white(255, 255, 255);
  white.ToGray();
  EXPECT_EQ(white, qeColor(196, 196, 196));
  qeColor mixed(100, 200, 50);
  mixed.ToGray();
  EXPECT_EQ(mixed, qeColor(118, 118, 118));

  // Pure white is left as it is, alpha included; a single component one step lower gives black
  // with alpha 0xCC.
  qeColor paper(0x10FFFFFFu);
  paper.ToBlackAndWhite();
  EXPECT_EQ(paper.GetValue(), 0x10FFFFFFu);
  qeColor nearly(255, 255, 254);
  nearly.ToBlackAndWhite();
  EXPECT_EQ(nearly.GetValue(), 0xCC000000u);

  EXPECT_EQ(qeColor(255, 255, 255).GetLuminance(), 254);
  EXPECT_EQ(qeColor(0, 0, 0).GetLuminance(), 0);
}

TEST(Color, PaletteRepeatsEveryThirtyEightEntries) {
  struct Case {
    uint32_t index;
    int r, g, b;
  } cases[] = {{0, 0, 0, 127},   {1, 0, 127, 255},   {4, 153, 50, 204}, {19, 128, 128, 192},
               {31, 64, 0, 0},   {37, 255, 255, 0},  {38, 0, 0, 127},   {40, 255, 255, 0},
               {0xFFFFFFFF, 255, 91, 0}};  // 0xFFFFFFFF mod 38 = 5
  for (const Case& c : cases) {
    qeColor color(0x01020304u);
    color.SetFromPalette(c.index);
    EXPECT_EQ(color, qeColor(c.r, c.g, c.b)) << c.index;
  }
}

TEST(Color, DarkenAndBlendTruncateAndSetAlpha) {
  qeColor dark(0x00FF7F03u);  // alpha 0 on purpose: both operations set 0xCC
  // Each component is scaled by 0.4: 3, 127 and 255 give 1.2, 50.8 and 102.
  dark.Darken();
  EXPECT_EQ(dark, qeColor(1, 50, 102));  // 1.2, 50.8, 102 truncated

  const qeColor highlight(255, 255, 0);
  struct Case {
    const char* name;
    double t;
    int r, g, b;
  } cases[] = {
      {"highlight share 0.3", 0.3, 146, 146, 70},  // 76.5 + 70 = 146.5
      {"zero keeps own", 0.0, 100, 100, 100},
      {"one takes other", 1.0, 255, 255, 0},
      {"below zero clamps", -2.5, 100, 100, 100},
      {"above one clamps", 7.0, 255, 255, 0},
      {"NaN counts as zero", std::numeric_limits<double>::quiet_NaN(), 100, 100, 100},
  };
  for (const Case& c : cases) {
    // 0x64 is 100 in each component. At 0.3 blue becomes 0 x 0.3 + 100 x 0.7 = 70.
    qeColor color(0x00646464u);
    color.Blend(highlight, c.t);
    EXPECT_EQ(color, qeColor(c.r, c.g, c.b)) << c.name;
    EXPECT_EQ(color.GetAlpha(), 0xCC) << c.name;
  }
}
