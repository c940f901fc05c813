#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/text.h"

namespace qeLibrary::plat {
namespace {

// A bottom-up 32-bit bitmap whose reserved bytes hold a marker.
struct Bitmap {
  int32_t width, height;
  std::vector<uint8_t> bytes;
  Bitmap(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(w * h * 4), 0) {
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 0xAB;
  }
  TextSurface Surface() { return {bytes.data(), width, height, true}; }
  // 0xRRGGBB of pixel (x, y), y down.
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t* p = bytes.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return (p[2] << 16) | (p[1] << 8) | p[0];
  }
  bool ReservedKept() const {
    for (size_t i = 3; i < bytes.size(); i += 4)
      if (bytes[i] != 0xAB) return false;
    return true;
  }
  // Box of the painted pixels: x0, y0, x1, y1 (inclusive); -1s when none.
  std::vector<int32_t> Painted() const {
    std::vector<int32_t> box = {width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (At(x, y) != 0) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
        }
    if (box[2] < 0) box = {-1, -1, -1, -1};
    return box;
  }
};

TEST(GraphicsTest, DiscFillsItsWholePixelBoxWithoutSmoothing) {
  Bitmap bitmap(40, 30);
  auto engine = CreateFixedTextEngine();
  Graphics g(bitmap.Surface(), engine.get());
  g.FillEllipse(10, 5, 9, 9, 255, 0, 0);
  EXPECT_EQ(bitmap.Painted(), (std::vector<int32_t>{10, 5, 18, 13}));
  // Solid colour, no blended edge pixels; the corners of the box stay empty.
  for (int32_t y = 5; y <= 13; ++y)
    for (int32_t x = 10; x <= 18; ++x) {
      const uint32_t p = bitmap.At(x, y);
      EXPECT_TRUE(p == 0 || p == 0xFF0000u) << x << "," << y;
    }
  EXPECT_EQ(bitmap.At(10, 5), 0u);
  EXPECT_EQ(bitmap.At(14, 9), 0xFF0000u);
  // Rows are bottom-up in memory: row 0 of the picture is the last row.
  EXPECT_EQ(bitmap.bytes[(static_cast<size_t>(30 - 1 - 9) * 40 + 14) * 4 + 2], 255);
  EXPECT_TRUE(bitmap.ReservedKept());
}

TEST(GraphicsTest, PenLinesHaveRoundCapsAndTurnWithTheWorld) {
  Bitmap bitmap(60, 60);
  auto engine = CreateFixedTextEngine();
  Graphics g(bitmap.Surface(), engine.get());
  g.DrawLine(10, 30, 40, 30, 9, 0, 0, 255);
  const auto box = bitmap.Painted();
  // Round caps reach half the width beyond both ends, and not square
  // corners: the cap's corner pixel stays empty.
  EXPECT_LE(box[0], 6);
  EXPECT_GE(box[2], 43);
  EXPECT_EQ(bitmap.At(6, 26), 0u);
  EXPECT_EQ(bitmap.At(25, 30), 0x0000FFu);

  Bitmap turned(60, 60);
  Graphics t(turned.Surface(), engine.get());
  t.RotateAt(90, 30, 30);  // clockwise on the surface: +x becomes +y
  t.DrawLine(30, 30, 50, 30, 0, 0, 255, 0);
  const auto tb = turned.Painted();
  EXPECT_GE(tb[0], 29);
  EXPECT_LE(tb[2], 31);
  EXPECT_GE(tb[3], 49);
  EXPECT_TRUE(turned.ReservedKept());
}

TEST(GraphicsTest, StringsAlignOnTheirPointBothWays) {
  Bitmap bitmap(200, 100);
  auto engine = CreateFixedTextEngine();
  Graphics g(bitmap.Surface(), engine.get());
  // 12 points at 96 dpi: 16 pixels; the fixed engine advances 8 per
  // character.
  ASSERT_TRUE(g.SetFont("Segoe UI", 12));
  EXPECT_EQ(g.GetFontPixelHeight(), 16);
  struct Case {
    StringAlign h, v;
    double x, y, width, height;
  };
  const Case cases[] = {
      {StringAlign::Near, StringAlign::Near, 100, 50, 48, 32},
      {StringAlign::Centre, StringAlign::Centre, 76, 34, 48, 32},
      {StringAlign::Far, StringAlign::Far, 52, 18, 48, 32},
  };
  for (const Case& c : cases) {
    const RectF r = g.MeasureString("ABCDEF\nXY", 100, 50, c.h, c.v);
    EXPECT_DOUBLE_EQ(r.x, c.x);
    EXPECT_DOUBLE_EQ(r.y, c.y);
    EXPECT_DOUBLE_EQ(r.width, c.width);
    EXPECT_DOUBLE_EQ(r.height, c.height);
  }
  // Ranges by line: "CD" on the first line, "Y" on the second (far aligned
  // lines end at the box's right edge).
  const auto ranges =
      g.MeasureRanges("ABCDEF\nXY", 100, 50, StringAlign::Far, StringAlign::Near, {{2, 2}, {8, 1}});
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_DOUBLE_EQ(ranges[0].x, 52 + 16);
  EXPECT_DOUBLE_EQ(ranges[0].width, 16);
  EXPECT_DOUBLE_EQ(ranges[1].x, 100 - 8);
  EXPECT_DOUBLE_EQ(ranges[1].y, 66);

  g.DrawString("AB", 100, 50, StringAlign::Centre, StringAlign::Far, 255, 255, 255);
  const auto box = bitmap.Painted();
  EXPECT_GE(box[0], 92);
  EXPECT_LE(box[2], 107);
  EXPECT_LE(box[3], 49);
  EXPECT_TRUE(bitmap.ReservedKept());
}

// Refuses every face but the generic one.
class GenericOnly : public TextEngine {
 public:
  bool SelectFont(const std::string& face, int32_t height, int32_t angle) override {
    return face == "sans-serif" && fixed->SelectFont(face, height, angle);
  }
  TextExtent Measure(const std::string& text) override { return fixed->Measure(text); }
  void Draw(const TextSurface& s, int32_t x, int32_t y, const std::string& text, uint8_t r,
            uint8_t g, uint8_t b) override {
    fixed->Draw(s, x, y, text, r, g, b);
  }
  std::string Describe() const override { return "generic only"; }
  std::unique_ptr<TextEngine> fixed = CreateFixedTextEngine();
};

TEST(GraphicsTest, MissingFamilyFallsBackToSansSerif) {
  Bitmap bitmap(10, 10);
  GenericOnly engine;
  Graphics g(bitmap.Surface(), &engine);
  EXPECT_TRUE(g.SetFont("Segoe UI", 9));
  EXPECT_EQ(g.GetFontFamily(), "sans-serif");
  EXPECT_FALSE(g.SetFont("Segoe UI", 0.1));
  Graphics none(bitmap.Surface(), nullptr);
  EXPECT_FALSE(none.SetFont("Arial", 9));
  EXPECT_DOUBLE_EQ(none.MeasureString("x", 1, 1, StringAlign::Near, StringAlign::Near).width, 0);
}

}  // namespace
}  // namespace qeLibrary::plat
