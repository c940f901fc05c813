#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <random>
#include <vector>

#include "platform/text.h"

using namespace qeLibrary::plat;

namespace {

uint8_t PerPixel(int channel, int colour, int coverage) {
  return static_cast<uint8_t>(channel + (colour - channel) * coverage / 255);
}

}  // namespace

// Every background, colour and coverage byte: a row of the 256 coverages
// over one background, for each background and colour (the three channels
// take them in different orders, so each channel meets every pair).
TEST(TextBlend, EveryChannelColourAndCoverageBlendsAsThePerPixelRule) {
  std::vector<uint8_t> coverage(256);
  for (int c = 0; c < 256; ++c) coverage[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  std::vector<uint8_t> pixels(256 * 4);
  for (int back = 0; back < 256; ++back)
    for (int colour = 0; colour < 256; ++colour) {
      const int blue = colour, green = 255 - colour, red = (colour * 7) & 0xFF;
      const int backs[3] = {back, (back * 3) & 0xFF, 255 - back};
      for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) pixels[static_cast<size_t>(i * 4 + k)] = static_cast<uint8_t>(k < 3 ? backs[k] : i);
      BlendCoverageRow(pixels.data(), coverage.data(), 256, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                       static_cast<uint8_t>(blue));
      const int colours[3] = {blue, green, red};
      for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(pixels[static_cast<size_t>(i * 4 + k)], PerPixel(backs[k], colours[k], i))
              << "background " << backs[k] << ", colour " << colours[k] << ", coverage " << i;
        ASSERT_EQ(pixels[static_cast<size_t>(i * 4 + 3)], i);
      }
    }
}

// A glyph row blended as a run gives every pixel what the per-pixel rule
// gives it: random rows at every start and length around the four-pixel
// steps, coverages mostly 0 and 255 with the partial ones between, as a
// glyph has them, and random backgrounds and colours (the extremes too).
// The reserved bytes and the pixels past the run stay as they were.
TEST(TextBlend, RunGivesEachPixelThePerPixelBlend) {
  std::mt19937 random(12345);
  auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  for (int trial = 0; trial < 20000; ++trial) {
    const int64_t start = random() % 5, count = random() % 23, guard = 3;
    std::vector<uint8_t> pixels(static_cast<size_t>((start + count + guard) * 4));
    for (uint8_t& p : pixels) p = byte();
    std::vector<uint8_t> coverage(static_cast<size_t>(count));
    for (uint8_t& c : coverage) {
      const uint32_t kind = random() % 4;
      c = kind == 0 ? 0 : kind == 1 ? 255 : byte();
    }
    if (trial % 7 == 0)  // whole empty steps of four
      for (int64_t i = 0; i < count && i < 8; ++i) coverage[static_cast<size_t>(i)] = 0;
    const uint8_t extremes[] = {0, 255};
    const uint8_t red = trial % 5 == 0 ? extremes[random() % 2] : byte();
    const uint8_t green = byte(), blue = trial % 3 == 0 ? extremes[random() % 2] : byte();

    std::vector<uint8_t> expected = pixels;
    for (int64_t i = 0; i < count; ++i) {
      const int c = coverage[static_cast<size_t>(i)];
      uint8_t* p = expected.data() + (start + i) * 4;
      const int colour[3] = {blue, green, red};
      for (int k = 0; k < 3; ++k) p[k] = PerPixel(p[k], colour[k], c);
    }
    BlendCoverageRow(pixels.data() + start * 4, coverage.data(), count, red, green, blue);
    ASSERT_EQ(pixels, expected) << "trial " << trial << ", start " << start << ", count " << count;
  }
}

namespace {

// Where a drawn text's ink lies: the mean x of the ink in the top and in
// the bottom third of the ink's rows, and how many pixels have ink.
struct Ink {
  double topX = 0, bottomX = 0;
  int64_t pixels = 0;
};

Ink InkOf(TextEngine& engine, const std::string& text) {
  const int32_t w = 200, h = 60;
  std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
  TextSurface s{pixels.data(), w, h, false};
  EXPECT_TRUE(engine.SelectFont("Segoe UI", 40, 0));
  engine.Draw(s, 10, 50, text, 0, 0, 0);
  int32_t first = h, last = -1;
  auto dark = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>((y * w + x) * 4)] < 128; };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (dark(x, y)) first = std::min(first, y), last = std::max(last, y);
  Ink ink;
  double top = 0, bottom = 0;
  int64_t nTop = 0, nBottom = 0;
  const int32_t third = (last - first + 1) / 3;
  for (int32_t y = first; y <= last; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!dark(x, y)) continue;
      ++ink.pixels;
      if (y < first + third) top += x, ++nTop;
      if (y > last - third) bottom += x, ++nBottom;
    }
  ink.topX = nTop ? top / nTop : 0;
  ink.bottomX = nBottom ? bottom / nBottom : 0;
  return ink;
}

}  // namespace

TEST(StyledText, ItalicLeansRightAndBoldHasMoreInkWithOrWithoutTheStylesOwnFace) {
  namespace fs = std::filesystem;
  // A folder holding only the upright face: FreeType makes slant and weight.
  const fs::path upright = fs::temp_directory_path() / "styled_text_upright_only";
  fs::create_directories(upright);
  std::error_code ec;
  fs::copy_file(fs::path(kDefaultFontFolder) / "DejaVuSans.ttf", upright / "DejaVuSans.ttf",
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  for (const std::string folder : {std::string(kDefaultFontFolder), upright.string()}) {
    SCOPED_TRACE(folder);
    auto plain = CreateStyledTextEngine(false, false, folder);
    auto italic = CreateStyledTextEngine(false, true, folder);
    auto bold = CreateStyledTextEngine(true, false, folder);
    auto both = CreateStyledTextEngine(true, true, folder);
    ASSERT_TRUE(plain && italic && bold && both);
    const bool own = folder == kDefaultFontFolder;
    EXPECT_EQ(italic->Describe().find(own ? "DejaVuSans-Oblique.ttf" : "slanted") != std::string::npos, true)
        << italic->Describe();
    EXPECT_EQ(both->Describe().find(own ? "DejaVuSans-BoldOblique.ttf" : "emboldened, slanted") != std::string::npos,
              true)
        << both->Describe();
    const Ink p = InkOf(*plain, "lll"), i = InkOf(*italic, "lll"), b = InkOf(*bold, "lll"), bi = InkOf(*both, "lll");
    // Upright stems stand straight; slanted ones lean right at the top
    // (more than 3 pixels over a 30-pixel stem).
    EXPECT_NEAR(p.topX, p.bottomX, 1.0);
    EXPECT_GT(i.topX - i.bottomX, 3.0);
    EXPECT_GT(bi.topX - bi.bottomX, 3.0);
    EXPECT_GT(b.pixels, p.pixels * 5 / 4);
    EXPECT_GT(bi.pixels, i.pixels * 5 / 4);
    // The measured width follows what is drawn: bold is wider.
    EXPECT_GT(bold->Measure("lll").width, plain->Measure("lll").width);
  }
  // No usable face at all: no engine (the caller falls back on its own).
  EXPECT_EQ(CreateStyledTextEngine(false, true, (upright / "none").string()), nullptr);
  fs::remove_all(upright);
}
