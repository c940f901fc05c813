// Golden-pixel tests of the rasteriser: small bitmaps drawn white on black at
// full opacity and compared as pictures ('#' painted, '.' not).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/qePainterDC.h"
#include "render/qePainterRuns.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string Picture(const qePainterDC& dc) {
  std::string s;
  for (int y = 0; y < dc.GetHeight(); ++y) {
    for (int x = 0; x < dc.GetWidth(); ++x) s += dc.GetPixel(x, y) != 0 ? '#' : '.';
    s += '\n';
  }
  return s;
}

int CountPainted(const qePainterDC& dc) {
  int n = 0;
  for (int y = 0; y < dc.GetHeight(); ++y)
    for (int x = 0; x < dc.GetWidth(); ++x) n += dc.GetPixel(x, y) != 0;
  return n;
}

// A painter with a stamp mask, white, opaque.
struct Canvas {
  explicit Canvas(int w, int h) : text(plat::CreateFixedTextEngine()), dc(text.get(), w, h) {
    dc.SetColor(255, 255, 255);
    dc.SetAlpha(255);
  }
  std::unique_ptr<plat::TextEngine> text;
  qePainterDC dc;
};

}  // namespace

TEST(PainterBlend, OpacityArithmeticAndClamping) {
  Canvas c(3, 1);
  c.dc.Clear(100, 100, 100);
  c.dc.BlendPixel(0, 0);  // opaque copies the colour
  EXPECT_EQ(c.dc.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(c.dc.SetAlpha(0), 255);
  c.dc.BlendPixel(1, 0);  // alpha 0 keeps the pixel
  EXPECT_EQ(c.dc.GetPixel(1, 0), 0x646464u);
  c.dc.SetAlpha(204);
  c.dc.BlendPixel(2, 0);  // 255 x 0.8 + 100 x 0.2 = 224
  EXPECT_EQ(c.dc.GetPixel(2, 0), 0xE0E0E0u);
  c.dc.Clear(0, 0, 0);
  c.dc.BlendPixel(2, 0);
  EXPECT_EQ(c.dc.GetPixel(2, 0), 0xCCCCCCu);  // 204 over black
  EXPECT_EQ(c.dc.SetAlpha(300), 204);
  EXPECT_EQ(c.dc.GetAlpha(), 255);
  c.dc.SetAlpha(-5);
  EXPECT_EQ(c.dc.GetAlpha(), 0);
  // The reserved byte is never written.
  for (int i = 3; i < c.dc.GetByteCount(); i += 4) EXPECT_EQ(c.dc.GetBits()[i], 0);
}

TEST(PainterBlend, RowsAreStoredBottomUpBlueFirst) {
  Canvas c(2, 3);
  c.dc.SetColor(1, 2, 3);
  c.dc.BlendPixel(1, 0);
  const uint8_t* p = c.dc.GetBits() + ((3 - 1 - 0) * 2 + 1) * 4;
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 1);
}

TEST(PainterStamp, EachPixelOncePerGenerationAndHoles) {
  Canvas c(10, 1);
  c.dc.SetAlpha(128);
  c.dc.NextStamp();
  c.dc.SetStampMode(true);
  c.dc.FillRect(0, 0, 5, 0);
  c.dc.FillRect(3, 0, 9, 0);  // overlaps 3..5
  const uint32_t once = c.dc.GetPixel(0, 0);
  EXPECT_EQ(c.dc.GetPixel(4, 0), once);
  c.dc.NextStamp();
  c.dc.FillRect(4, 0, 4, 0);
  EXPECT_NE(c.dc.GetPixel(4, 0), once);
  // A marked cell is a hole for the rest of the generation.
  c.dc.NextStamp();
  c.dc.MarkStamp(7, 0);
  c.dc.FillRect(6, 0, 8, 0);
  EXPECT_NE(c.dc.GetPixel(6, 0), c.dc.GetPixel(7, 0));
  EXPECT_EQ(c.dc.GetPixel(6, 0), c.dc.GetPixel(8, 0));
}

TEST(PainterStamp, MaskIsZeroedEvery255Generations) {
  Canvas c(2, 1);
  EXPECT_EQ(c.dc.GetCurrentStamp(), 1);
  c.dc.MarkStamp(0, 0);
  for (int i = 0; i < 254; ++i) c.dc.NextStamp();
  EXPECT_EQ(c.dc.GetCurrentStamp(), 255);
  c.dc.MarkStamp(1, 0);
  c.dc.NextStamp();
  EXPECT_EQ(c.dc.GetCurrentStamp(), 1);
  EXPECT_EQ(c.dc.GetStampCell(0, 0), 0);  // an old 1 must not count as painted
  EXPECT_EQ(c.dc.GetStampCell(1, 0), 0);
}

// Every way of writing the mask (a stamped fill, a stamped pixel, marked
// spans and marked cells), anywhere on the bitmap and in any generation,
// is gone after the stamp wraps: nothing old may count as painted, and a
// stamped fill of the whole bitmap paints every pixel again.
TEST(PainterStamp, WrapClearsEveryCellWrittenSinceTheLastClear) {
  struct Writer {
    const char* name;
    void (*write)(qePainterDC& dc);
  };
  const Writer writers[] = {
      {"stamped fill", [](qePainterDC& dc) {
         dc.SetStampMode(true);
         dc.FillRect(2, 1, 9, 3);
         dc.SetStampMode(false);
       }},
      {"stamped thin line", [](qePainterDC& dc) {
         dc.SetStampMode(true);
         dc.DrawLine(0, 11, 15, 6, 0, QE_LINE_CENTER, QE_END_ROUND);
         dc.SetStampMode(false);
       }},
      {"marked circle", [](qePainterDC& dc) { dc.MarkCircle(12, 12, 3); }},
      {"marked cells", [](qePainterDC& dc) {
         dc.MarkStamp(0, 0);
         dc.MarkStamp(15, 15);
       }},
  };
  for (const int generation : {1, 128, 255}) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(w.name) + " in generation " + std::to_string(generation));
      Canvas c(16, 16);
      for (int i = 1; i < generation; ++i) c.dc.NextStamp();
      ASSERT_EQ(c.dc.GetCurrentStamp(), generation);
      w.write(c.dc);
      int written = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) written += c.dc.GetStampCell(x, y) != 0;
      ASSERT_GT(written, 0);
      do c.dc.NextStamp();
      while (c.dc.GetCurrentStamp() != 1);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(c.dc.GetStampCell(x, y), 0) << x << "," << y;
      c.dc.Clear(0, 0, 0);
      c.dc.SetStampMode(true);
      c.dc.FillRect(0, 0, 15, 15);
      EXPECT_EQ(CountPainted(c.dc), 16 * 16);
    }
  }
}

TEST(PainterStamp, WithoutReferenceThereIsNoMask) {
  qePainterDC dc(nullptr, 4, 4);
  dc.SetColor(255, 255, 255);
  EXPECT_FALSE(dc.HasStampMask());
  dc.SetStampMode(true);
  dc.FillRect(0, 0, 3, 3);
  EXPECT_EQ(CountPainted(dc), 0);
  EXPECT_FALSE(dc.FillPolygonStamped(nullptr, 0, 0, 0, 3, 3));
  dc.SetStampMode(false);
  dc.DrawLine(0, 1, 3, 1, 1.5, QE_LINE_FILLED, QE_END_ROUND);  // needs the point buffer
  EXPECT_GT(CountPainted(dc), 0);
}

TEST(PainterBitmap, ImpossibleSizeHasNoPixels) {
  qeTest::MsgCapture capture;
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {70000, 70000}}) {
    qePainterDC dc(nullptr, w, h);
    EXPECT_FALSE(dc.HasPixels());
    dc.SetColor(255, 0, 0);
    dc.FillRect(-10, -10, 100, 100);
    dc.DrawCircle(3, 3, 50, true);
    dc.DrawLine(0, 0, 50, 50, 3, QE_LINE_FILLED, QE_END_SQUARE);
    EXPECT_EQ(dc.GetByteCount(), 0);
  }
  EXPECT_EQ(capture.count(), 3u);
}

TEST(PainterRect, FillRectCornersAndClamping) {
  Canvas c(5, 3);
  c.dc.FillRect(0, 0, 0, 0);
  EXPECT_EQ(CountPainted(c.dc), 1);
  c.dc.FillRect(-5, -5, 5 + 5, 3 + 5);
  EXPECT_EQ(CountPainted(c.dc), 15);
  Canvas d(5, 3);
  d.dc.FillRect(3, 2, 1, 1);  // corners reversed: nothing
  d.dc.FillRect(INT_MIN, 1, INT_MAX, 1);
  EXPECT_EQ(Picture(d.dc), ".....\n#####\n.....\n");
  Canvas e(5, 3);
  e.dc.DrawRect(0, 0, 4, 2);
  EXPECT_EQ(Picture(e.dc), "#####\n#...#\n#####\n");
}

TEST(PainterThinLine, EndsZeroLengthAndDashes) {
  Canvas c(12, 3);
  c.dc.DrawThinLine(0, 0, 10, 0);
  c.dc.DrawThinLine(5, 2, 5, 2);
  c.dc.DrawThinLine(-20, 1, -3, 1);
  EXPECT_EQ(Picture(c.dc),
            "##########..\n"
            "............\n"
            ".....#......\n");
  Canvas d(16, 1);
  d.dc.DrawThinLine(0, 0, 16, 0, 5, 2);
  EXPECT_EQ(Picture(d.dc), "#####..#####..##\n");
}

TEST(PainterThinLine, WidthsZeroAndOneArePixelLines) {
  for (double half : {0.0, 0.5}) {
    Canvas c(5, 5);
    c.dc.DrawLine(0, 0, 4, 4, half, QE_LINE_FILLED, QE_END_ROUND);
    EXPECT_EQ(Picture(c.dc), "#....\n.#...\n..#..\n...#.\n.....\n") << half;
  }
  Canvas c(5, 3);
  c.dc.DrawLine(0, 1, 4, 1, 3, QE_LINE_CENTER, QE_END_SQUARE);  // centre line whatever the width
  c.dc.DrawLine(0, 0, 4, 0, 3, QE_LINE_FILLED, 7);               // unknown end mode: nothing
  EXPECT_EQ(Picture(c.dc), ".....\n####.\n.....\n");
}

// Lines leaving an odd-sized bitmap through each edge and corner.
TEST(PainterThinLine, ClipsAtEveryEdge) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    const char* picture;
  } cases[] = {
      {"left", -6, 2, 3, 2, ".......\n.......\n###....\n.......\n.......\n"},
      {"right", 3, 2, 15, 2, ".......\n.......\n...####\n.......\n.......\n"},
      {"top", 3, -9, 3, 3, "...#...\n...#...\n...#...\n.......\n.......\n"},
      {"bottom", 3, 2, 3, 40, ".......\n.......\n...#...\n...#...\n...#...\n"},
      // Leaving through the top or left edge paints the edge pixel too.
      {"leaving up", 3, 2, 3, -9, "...#...\n...#...\n...#...\n.......\n.......\n"},
      {"leaving left", 3, 2, -6, 2, ".......\n.......\n####...\n.......\n.......\n"},
      {"through", -10, -10, 20, 20, "#......\n.#.....\n..#....\n...#...\n....#..\n"},
      {"miss corner", -5, 3, 3, -5, ".......\n.......\n.......\n.......\n.......\n"},
      {"far", INT_MIN, 1, INT_MAX, 1, ".......\n#######\n.......\n.......\n.......\n"},
  };
  for (const Case& k : cases) {
    Canvas c(7, 5);
    c.dc.DrawThinLine(k.x1, k.y1, k.x2, k.y2);
    EXPECT_EQ(Picture(c.dc), k.picture) << k.name;
  }
}

// The opaque writer of thin lines inside the bitmap against the general
// line: random ends anywhere inside an odd-sized bitmap (a pixel or two
// apart, coinciding, and long at every slope), colours changing, over a
// background whose reserved bytes are set, and after a reset that leaves
// the old picture to be cleared by the first drawing.
TEST(PainterThinLine, InsideOpaqueWriterMatchesTheGeneralLine) {
  constexpr int32_t kW = 53, kH = 29;
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC general(engine.get(), kW, kH), direct(engine.get(), kW, kH);
  for (qePainterDC* dc : {&general, &direct}) {
    const plat::TextSurface s = dc->GetSurface();
    for (int32_t i = 0; i < kW * kH; ++i) {
      const uint32_t word = (static_cast<uint32_t>(i % 3) << 24) | (0x010203u * static_cast<uint32_t>(i % 97));
      std::memcpy(s.pixels + i * 4, &word, 4);
    }
    dc->SetAlpha(255);
  }
  uint32_t seed = 11;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto compare = [&](const char* what, int32_t i) {
    ASSERT_EQ(std::memcmp(general.GetBits(), direct.GetBits(), static_cast<size_t>(kW) * kH * 4), 0)
        << what << ", line " << i;
  };
  for (int32_t i = 0; i < 20000; ++i) {
    const int32_t x1 = static_cast<int32_t>(next() % kW), y1 = static_cast<int32_t>(next() % kH);
    int32_t x2, y2;
    if (next() % 2 == 0) {
      x2 = std::clamp(x1 + static_cast<int32_t>(next() % 3) - 1, 0, kW - 1);
      y2 = std::clamp(y1 + static_cast<int32_t>(next() % 3) - 1, 0, kH - 1);
    } else {
      x2 = static_cast<int32_t>(next() % kW);
      y2 = static_cast<int32_t>(next() % kH);
    }
    if (i % 50 == 0) {
      const int32_t r = static_cast<int32_t>(next() % 256), g = static_cast<int32_t>(next() % 256),
                    b = static_cast<int32_t>(next() % 256);
      general.SetColor(r, g, b);
      direct.SetColor(r, g, b);
    }
    general.DrawThinLine(x1, y1, x2, y2);
    direct.ThinLineInsideOpaque(x1, y1, x2, y2);
    if (i % 997 == 0) compare("random", i);
  }
  compare("random", 20000);
  for (qePainterDC* dc : {&general, &direct}) dc->Reset(qePoint());
  for (qePainterDC* dc : {&general, &direct}) {
    dc->SetColor(200, 100, 50);
    dc->SetAlpha(255);
  }
  general.DrawThinLine(3, 4, 4, 4);
  direct.ThinLineInsideOpaque(3, 4, 4, 4);
  compare("after a reset", 0);
  EXPECT_EQ(direct.GetPixel(3, 4), 0xC86432u);
  EXPECT_EQ(CountPainted(direct), 1);
}

// Stamped thin lines wholly inside the bitmap against the same lines
// drawn a pixel at a time (a dash longer than any line takes the per-pixel
// steps): random lines of every length and slope crossing one another
// within and across stamp generations, opaque and blended, with a mask and
// without one (where stamped drawing paints nothing).
TEST(PainterThinLine, StampedLinesInsideMatchPixelByPixel) {
  constexpr int32_t kW = 41, kH = 27;
  auto engine = plat::CreateFixedTextEngine();
  const struct {
    int32_t alpha;
    bool mask;
  } cases[] = {{204, true}, {255, true}, {77, true}, {204, false}};
  for (const auto& k : cases) {
    qePainterDC fast(k.mask ? engine.get() : nullptr, kW, kH), single(k.mask ? engine.get() : nullptr, kW, kH);
    for (qePainterDC* dc : {&fast, &single}) {
      const plat::TextSurface s = dc->GetSurface();
      for (int32_t i = 0; i < kW * kH; ++i) {
        const uint32_t word = (static_cast<uint32_t>(i % 2) << 24) | (0x030507u * static_cast<uint32_t>(i % 61));
        std::memcpy(s.pixels + i * 4, &word, 4);
      }
      dc->SetAlpha(k.alpha);
      dc->SetStampMode(true);
    }
    uint32_t seed = 5;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (int32_t i = 0; i < 3000; ++i) {
      if (i % 7 == 0) {
        const int32_t r = static_cast<int32_t>(next() % 256), g = static_cast<int32_t>(next() % 256),
                      b = static_cast<int32_t>(next() % 256);
        for (qePainterDC* dc : {&fast, &single}) {
          dc->NextStamp();
          dc->SetColor(r, g, b);
        }
      }
      const int32_t x1 = static_cast<int32_t>(next() % kW), y1 = static_cast<int32_t>(next() % kH),
                    x2 = static_cast<int32_t>(next() % kW), y2 = static_cast<int32_t>(next() % kH);
      fast.DrawThinLine(x1, y1, x2, y2);
      single.DrawThinLine(x1, y1, x2, y2, INT32_MAX, 1);
      if (i % 101 == 0 || i == 2999) {
        ASSERT_EQ(std::memcmp(fast.GetBits(), single.GetBits(), static_cast<size_t>(kW) * kH * 4), 0)
            << "alpha " << k.alpha << (k.mask ? "" : ", no mask") << ", line " << i;
        if (k.mask) {
          for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) ASSERT_EQ(fast.GetStampCell(x, y), single.GetStampCell(x, y));
        }
      }
    }
  }
}

// The short way for thin lines in double against the integer entry, which
// the double-precision entry hands whole ends inside the bitmap to: ends
// whole and inside draw as that entry does, and any other ends (a fraction,
// outside, NaN) are refused with nothing drawn.
TEST(PainterThinLine, ShortWayInsideMatchesTheDoubleEntry) {
  constexpr int32_t kW = 33, kH = 21;
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC direct(engine.get(), kW, kH), general(engine.get(), kW, kH);
  uint32_t seed = 3;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto coord = [&](int32_t size) {
    switch (next() % 8) {
      case 0: return static_cast<double>(static_cast<int32_t>(next() % 9) - 4) + size * (next() % 2);
      case 1: return (next() % (size * 4)) / 4.0;
      case 2: return std::nan("");
      default: return static_cast<double>(next() % size);
    }
  };
  int32_t taken = 0, refused = 0;
  for (int32_t i = 0; i < 4000; ++i) {
    if (i % 40 == 0) {
      const int32_t r = static_cast<int32_t>(next() % 256), alpha = next() % 2 == 0 ? 255 : 204;
      const bool stamped = next() % 2 == 0;
      for (qePainterDC* dc : {&direct, &general}) {
        dc->SetColor(r, 255 - r, 90);
        dc->SetAlpha(alpha);
        dc->SetStampMode(stamped);
        dc->NextStamp();
      }
    }
    const double x1 = coord(kW), y1 = coord(kH), x2 = coord(kW), y2 = coord(kH);
    if (direct.ThinLineIfInside(x1, y1, x2, y2)) {
      ++taken;
      general.DrawLine(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                       static_cast<int32_t>(y2), 0.0, QE_LINE_CENTER, QE_END_ROUND);
    } else {
      ++refused;
      ASSERT_FALSE(x1 >= 0 && x1 < kW && x2 >= 0 && x2 < kW && y1 >= 0 && y1 < kH && y2 >= 0 && y2 < kH &&
                   x1 == std::trunc(x1) && y1 == std::trunc(y1) && x2 == std::trunc(x2) && y2 == std::trunc(y2))
          << x1 << " " << y1 << " " << x2 << " " << y2;
    }
    ASSERT_EQ(std::memcmp(direct.GetBits(), general.GetBits(), static_cast<size_t>(kW) * kH * 4), 0) << "line " << i;
  }
  EXPECT_GT(taken, 1000);
  EXPECT_GT(refused, 1000);
}

TEST(PainterThickLine, RoundAndSquareEnds) {
  // Rows and columns are half-open: the outline's last row and column stay
  // unpainted, so the caps are not mirror images.
  Canvas c(13, 7);
  c.dc.DrawLine(3, 3, 9, 3, 2, QE_LINE_FILLED, QE_END_ROUND);
  EXPECT_EQ(Picture(c.dc),
            ".............\n"
            ".............\n"
            ".#########...\n"
            ".##########..\n"
            ".#########...\n"
            ".............\n"
            ".............\n");
  Canvas s(13, 7);
  s.dc.DrawLine(3, 3, 9, 3, 2, QE_LINE_FILLED, QE_END_SQUARE);
  EXPECT_EQ(Picture(s.dc),
            ".............\n"
            ".............\n"
            ".##########..\n"
            ".##########..\n"
            ".##########..\n"
            ".............\n"
            ".............\n");
  Canvas o(13, 7);
  o.dc.DrawLine(3, 3, 9, 3, 2, QE_LINE_OUTLINE, QE_END_SQUARE);
  EXPECT_EQ(Picture(o.dc),
            ".............\n"
            ".###########.\n"
            ".#.........#.\n"
            ".#.........#.\n"
            ".#.........#.\n"
            ".###########.\n"
            ".............\n");
}

// One round and one square end (the outer ends of a GDSII path with round
// ends): the round cap as in the round line, the square end moved out as in
// the square one, whichever way the line runs; ends that coincide a disc.
TEST(PainterThickLine, OneRoundAndOneSquareEnd) {
  const char* roundLeft =
      "......................\n"
      "......................\n"
      "...###############....\n"
      "..################....\n"
      "..################....\n"
      "..################....\n"
      "..################....\n"
      "...###############....\n"
      "....##############....\n"
      "......................\n"
      "......................\n";
  struct Case {
    int x1, x2;
    bool roundFirst;
  } cases[] = {{6, 14, true}, {14, 6, false}};
  for (const Case& k : cases) {
    Canvas c(22, 11);
    c.dc.DrawLineOneRoundEnd(k.x1, 5, k.x2, 5, 4, QE_LINE_FILLED, k.roundFirst);
    EXPECT_EQ(Picture(c.dc), roundLeft) << k.x1 << " " << k.roundFirst;
  }
  Canvas dot(9, 9);
  dot.dc.DrawLineOneRoundEnd(4, 4, 4, 4, 3, QE_LINE_FILLED, false);
  EXPECT_EQ(Picture(dot.dc),
            ".........\n"
            ".........\n"
            ".#####...\n"
            ".#####...\n"
            ".######..\n"
            ".#####...\n"
            ".#####...\n"
            ".........\n"
            ".........\n");
}

TEST(PainterPolygon, HalfOpenSquareAndVoid) {
  Canvas c(30, 30);
  const qeIntPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  c.dc.FillPolygon(square, 4, 10, 10, 20, 20);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(c.dc.GetPixel(x, y) != 0, y >= 11 && y <= 19 && x >= 10 && x <= 19) << x << "," << y;
  // An outer ring and a void joined by a bridge: the even-odd rule keeps
  // the void open.
  Canvas v(9, 8);
  const qeIntPoint ring[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0},
                             {2, 2}, {2, 6}, {6, 6}, {6, 2}, {2, 2}};
  v.dc.FillPolygon(ring, 10, 0, 0, 8, 8);
  EXPECT_EQ(Picture(v.dc),
            ".........\n"
            "########.\n"
            "########.\n"
            "##....##.\n"
            "##....##.\n"
            "##....##.\n"
            "##....##.\n"
            "########.\n");
}

// Random polygons of every slope, partly outside the bitmap, some with a
// corner millions of pixels away, filled plain and stamped: each row is
// painted between the crossings x0 + (x1 - x0)(y - y0) / (y1 - y0), plus a
// half when stamped, truncated and taken in even-odd pairs.
TEST(PainterPolygon, RandomPolygonsFillBetweenTruncatedCrossings) {
  constexpr int32_t kW = 64, kH = 48;
  uint32_t seed = 7;
  auto next = [&seed](int32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 600; ++round) {
    std::vector<qeIntPoint> pts(static_cast<size_t>(3 + next(6)));
    for (qeIntPoint& p : pts) p = {next(100) - 18, next(80) - 16};
    if (round % 4 == 0) pts[0].x = (next(2) == 0 ? -1 : 1) * (3000000 + next(1000));
    if (round % 8 == 1) pts[1].y = (next(2) == 0 ? -1 : 1) * (2000000 + next(1000));
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
    for (const qeIntPoint& p : pts) {
      xmin = std::min(xmin, p.x), ymin = std::min(ymin, p.y);
      xmax = std::max(xmax, p.x), ymax = std::max(ymax, p.y);
    }
    const int32_t n = static_cast<int32_t>(pts.size());
    for (bool stamped : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (stamped ? ", stamped" : ""));
      std::string want(static_cast<size_t>(kW * kH), '.');
      for (int32_t y = std::max(ymin, 0); y < std::min(ymax, kH); ++y) {
        std::vector<int32_t> xs;
        for (int32_t k = 0; k < n; ++k) {
          const qeIntPoint& a = pts[static_cast<size_t>(k)];
          const qeIntPoint& b = pts[static_cast<size_t>(k == 0 ? n - 1 : k - 1)];
          if (a.y == b.y || std::min(a.y, b.y) >= y || std::max(a.y, b.y) < y) continue;
          const double x = a.x + (static_cast<double>(b.x) - a.x) * (static_cast<double>(y) - a.y) /
                                     (static_cast<double>(b.y) - a.y);
          xs.push_back(static_cast<int32_t>(x + (stamped ? 0.5 : 0.0)));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
          for (int32_t x = std::max(xs[i], 0); x < std::min({xs[i + 1], xmax, kW}); ++x)
            want[static_cast<size_t>(y * kW + x)] = '#';
      }
      Canvas c(kW, kH);
      if (stamped)
        c.dc.FillPolygonStamped(pts.data(), n, xmin, ymin, xmax, ymax);
      else
        c.dc.FillPolygon(pts.data(), n, xmin, ymin, xmax, ymax);
      std::string got;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) got += c.dc.GetPixel(x, y) != 0 ? '#' : '.';
      ASSERT_EQ(got, want);
    }
  }
}

TEST(PainterPolygon, StampedFillAndMarksCutHoles) {
  Canvas c(10, 10);
  c.dc.NextStamp();
  c.dc.MarkCircle(4, 4, 1);  // the drill of a ring
  const qeIntPoint square[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
  EXPECT_TRUE(c.dc.FillPolygonStamped(square, 4, 1, 1, 9, 9));
  EXPECT_EQ(c.dc.GetPixel(5, 4), 0u);
  EXPECT_NE(c.dc.GetPixel(2, 2), 0u);
  EXPECT_FALSE(c.dc.GetStampMode());
  // A cut-out marked as a polygon (rounded crossings) stays open too.
  Canvas v(8, 6);
  v.dc.NextStamp();
  const qeIntPoint hole[] = {{2, 1}, {5, 1}, {5, 4}, {2, 4}};
  v.dc.MarkPolygon(hole, 4, 2, 1, 5, 4);
  const qeIntPoint area[] = {{0, 0}, {8, 0}, {8, 6}, {0, 6}};
  v.dc.FillPolygonStamped(area, 4, 0, 0, 8, 6);
  EXPECT_EQ(Picture(v.dc),
            "........\n"
            "########\n"
            "##...###\n"
            "##...###\n"
            "########\n"
            "########\n");
  const qeIntPoint away[] = {{20, 20}, {30, 20}, {30, 30}};
  EXPECT_FALSE(c.dc.FillPolygonStamped(away, 3, 20, 20, 30, 30));
}

TEST(PainterCircle, SmallDiscAndClippedDiscs) {
  Canvas c(101, 101);
  c.dc.DrawCircle(50, 50, 3, true);
  struct Row {
    int y, from, to;
  } rows[] = {{47, 49, 51}, {48, 48, 52}, {49, 47, 53}, {50, 47, 53},
              {51, 47, 53}, {52, 48, 52}, {53, 49, 51}};
  int expected = 0;
  for (const Row& r : rows) {
    for (int x = r.from; x <= r.to; ++x) EXPECT_NE(c.dc.GetPixel(x, r.y), 0u) << x << "," << r.y;
    expected += r.to - r.from + 1;
  }
  EXPECT_EQ(CountPainted(c.dc), expected);
  // A radius-0 disc is its one pixel, blended once.
  Canvas z(5, 5);
  z.dc.SetAlpha(204);
  z.dc.DrawCircle(2, 2, 0, true);
  EXPECT_EQ(Picture(z.dc), ".....\n.....\n..#..\n.....\n.....\n");
  EXPECT_EQ(z.dc.GetPixel(2, 2), 0xCCCCCCu);
  // Discs over every edge and corner of an odd bitmap paint only inside.
  for (auto [x, y] : {std::pair{0, 3}, {6, 3}, {3, 0}, {3, 4}, {0, 0}, {6, 4}}) {
    Canvas e(7, 5);
    e.dc.DrawCircle(x, y, 2, true);
    EXPECT_GT(CountPainted(e.dc), 0);
  }
}

TEST(PainterCircle, OutlineMidpointAndChords) {
  Canvas c(9, 9);
  c.dc.DrawCircle(3, 4, 3, false);  // centre shifts to (4, 4)
  EXPECT_EQ(Picture(c.dc),
            ".........\n"
            "...###...\n"
            "..#...#..\n"
            ".#.....#.\n"
            ".#.....#.\n"
            ".#.....#.\n"
            "..#...#..\n"
            "...###...\n"
            ".........\n");
  // A radius of at least the width is drawn as chords that stay on the
  // circle.
  Canvas d(21, 21);
  d.dc.DrawCircleOutline(10, 10, 25);
  EXPECT_EQ(CountPainted(d.dc), 0);
  d.dc.DrawCircleOutline(0, 0, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (d.dc.GetPixel(x, y) != 0) {
        EXPECT_NEAR(std::hypot(x, y), 21.0, 1.5) << x << "," << y;
      }
  EXPECT_GT(CountPainted(d.dc), 20);
}

TEST(PainterDeepZoom, DoubleCoordinatesClipBeforeConverting) {
  Canvas c(9, 5);
  c.dc.DrawLine(-1e12, 2.0, 1e12, 2.0, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  EXPECT_EQ(Picture(c.dc), ".........\n.........\n#########\n.........\n.........\n");
  Canvas t(9, 5);
  t.dc.DrawLine(-1e15, 2.0, 1e15, 2.0, 2.0, QE_LINE_FILLED, QE_END_SQUARE);
  EXPECT_EQ(Picture(t.dc), ".........\n#########\n#########\n#########\n.........\n");
  Canvas n(9, 5);
  n.dc.DrawLine(std::nan(""), 0.0, 3.0, 3.0, 1e300, QE_LINE_FILLED, QE_END_ROUND);
  n.dc.DrawCircle(1e300, 0.0, 1e300, false);
  // A disc so large that the bitmap lies inside it fills the bitmap.
  Canvas d(9, 5);
  d.dc.DrawCircle(4.0, 1e10, 1e10 + 100, true);
  EXPECT_EQ(CountPainted(d.dc), 45);
  // The edge of a circle of radius 1e9 passes through row 2: the arc shows
  // as a row within a pixel of it.
  Canvas a(9, 5);
  a.dc.DrawCircle(3.0, 2.0 + 1e9, 1e9, false);
  int onRow = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      if (a.dc.GetPixel(x, y) != 0) {
        EXPECT_NEAR(y, 2, 1) << x;
        ++onRow;
      }
  EXPECT_GE(onRow, 8);
  // A polygon with vertices far outside, clipped before it becomes pixels:
  // its edge from (-1e12, -1e12) to (1e12, 1e12) is the bitmap's diagonal.
  Canvas p(6, 6);
  qeContainerVector<qePoint> ring;
  ring.Add(qePoint(-1e12, -1e12));
  ring.Add(qePoint(1e12, 1e12));
  ring.Add(qePoint(-1e12, 1e12));
  p.dc.FillPolygon(ring, 3);
  EXPECT_EQ(Picture(p.dc), "......\n#.....\n##....\n###...\n####..\n#####.\n");
  // Extreme integers reach no arithmetic overflow.
  Canvas i(9, 5);
  i.dc.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1e9, QE_LINE_FILLED, QE_END_SQUARE);
  i.dc.DrawLine(INT_MAX, 0, INT_MIN, 4, INT_MAX, QE_LINE_OUTLINE, QE_END_ROUND);
  i.dc.DrawCircle(INT_MAX, INT_MAX, INT_MAX, true);
  i.dc.DrawCircle(INT_MIN, 0, INT_MAX, false);
  i.dc.DrawCircle(INT_MAX - 1, 2, 3, false);
  i.dc.DrawCircleOutline(INT_MIN, INT_MAX, 4);
  const qeIntPoint far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
  i.dc.FillPolygon(far, 3, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_GT(CountPainted(i.dc), 0);
}

TEST(PainterText, FixedMetricsAndFontCache) {
  Canvas c(12, 6);
  c.dc.SelectSegoeFont(4, 0);
  EXPECT_EQ(c.dc.GetFontFace(), "Segoe UI");
  c.dc.SelectArialFont(4, 0);  // same height and angle: the Segoe font stays
  EXPECT_EQ(c.dc.GetFontFace(), "Segoe UI");
  c.dc.SetTextColor(255, 0, 0);
  c.dc.TextOut(1, 5, "a b");
  EXPECT_EQ(Picture(c.dc),
            "............\n"
            "..#...#.....\n"
            "..#...#.....\n"
            "..#...#.....\n"
            "............\n"
            "............\n");
  EXPECT_EQ(c.dc.GetPixel(2, 1), 0xFF0000u);
  EXPECT_EQ(c.dc.GetTextExtent("abc").width, 6);
  c.dc.SelectArialFont(5, 90);
  EXPECT_EQ(c.dc.GetFontFace(), "Arial");
  qePainterDC none(nullptr, 4, 4);
  none.SelectSegoeFont(10, 0);
  none.TextOut(0, 3, "x");
  EXPECT_EQ(CountPainted(none), 0);
}

TEST(PainterText, FreeTypeDrawsAntiAliasedText) {
  auto engine = plat::CreateFreeTypeTextEngine();
  if (!engine) GTEST_SKIP() << "no FreeType font";
  qePainterDC dc(engine.get(), 80, 24);
  dc.SelectArialFont(16, 0);
  const plat::TextExtent e = dc.GetTextExtent("Hello");
  EXPECT_GT(e.width, 25);
  EXPECT_EQ(e.height, e.ascent + e.descent);
  EXPECT_NEAR(e.height, 16, 1);
  dc.SetTextColor(255, 255, 255);
  dc.TextOut(2, 20, "Hello");
  int full = 0, partial = 0, belowBox = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t p = dc.GetPixel(x, y) & 0xFF;
      full += p == 255;
      partial += p > 0 && p < 255;
      belowBox += p > 0 && y >= 20;
    }
  EXPECT_GT(full, 20);
  EXPECT_GT(partial, 5);  // anti-aliased edges
  EXPECT_EQ(belowBox, 0);
  // A turned text goes upwards from its corner.
  qePainterDC up(engine.get(), 24, 80);
  up.SelectSegoeFont(16, 90);
  up.TextOut(20, 78, "Hello");
  int above = 0, right = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 24; ++x) {
      above += y < 60 && up.GetPixel(x, y) != 0;
      right += x > 20 && up.GetPixel(x, y) != 0;
    }
  EXPECT_GT(above, 10);
  EXPECT_EQ(right, 0);
}

// Glyphs cut by the bitmap's edges: each window of a picture drawn whole,
// drawn on a bitmap of the window's size with the text moved by as much,
// gives the same pixels; windows cut the text on each side and corner, and
// one misses it. The background is grey so that partly covered pixels mix.
TEST(PainterText, FreeTypeGlyphsCutAtTheEdgesMatchTheWholePicture) {
  auto engine = plat::CreateFreeTypeTextEngine();
  if (!engine) GTEST_SKIP() << "no FreeType font";
  const int32_t kW = 70, kH = 50;
  auto draw = [&](qePainterDC& dc, int32_t dx, int32_t dy, int32_t angle) {
    dc.Clear(90, 100, 110);
    dc.SelectArialFont(18, angle);
    dc.SetTextColor(250, 200, 20);
    dc.TextOut(8 + dx, 40 + dy, "Wg8@");
  };
  struct Window {
    int32_t x, y, w, h;
  } windows[] = {{0, 0, 20, 50},  {30, 0, 40, 50}, {0, 0, 70, 30}, {0, 25, 70, 25},
                 {17, 21, 9, 7},  {50, 35, 20, 15}, {66, 0, 4, 4}};
  for (int32_t angle : {0, 33}) {
    qePainterDC whole(engine.get(), kW, kH);
    draw(whole, 0, 0, angle);
    ASSERT_GT(CountPainted(whole), 0);
    for (const Window& w : windows) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << ", window at " << w.x << ", " << w.y);
      qePainterDC part(engine.get(), w.w, w.h);
      draw(part, -w.x, -w.y, angle);
      int wrong = 0;
      for (int32_t y = 0; y < w.h; ++y)
        for (int32_t x = 0; x < w.w; ++x) wrong += part.GetPixel(x, y) != whole.GetPixel(w.x + x, w.y + y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Glyphs rendered once are copied on later texts: a repaint with the same
// engine, after other sizes and angles were drawn, must give the bytes each
// text gets from an engine of its own. The texts repeat no character, so
// the reference renders every glyph afresh; across texts the same
// characters come back at other sub-pixel pen positions along turned
// baselines.
TEST(PainterText, FreeTypeRepaintMatchesAFreshEngine) {
  auto engine = plat::CreateFreeTypeTextEngine();
  if (!engine) GTEST_SKIP() << "no FreeType font";
  struct Text {
    int32_t height, angle, x, y;
    const char* text;
  } texts[] = {{12, 0, 3, 40, "U15 R2"},   {9, 90, 70, 70, "BIG 1"},  {14, 33, 10, 75, "Net_07"},
               {14, 33, 30, 70, "07teN_"}, {14, 33, 5, 50, "7_0Net"}, {12, -45, 40, 10, "Pin 2"},
               {12, -45, 20, 12, "2 niP"}, {7, 0, 5, 20, "x"},        {12, 0, 50, 30, "R2 U15"}};
  auto text = [](qePainterDC& dc, const Text& t) {
    dc.SelectArialFont(t.height, t.angle);
    dc.SetTextColor(200, 150, 100);
    dc.TextOut(t.x, t.y, t.text);
  };
  auto bytes = [](const qePainterDC& dc) { return std::string(dc.GetBits(), dc.GetBits() + dc.GetByteCount()); };
  // Each text on a painter of its own engine, made for that text only.
  std::string reference;
  {
    std::vector<std::unique_ptr<plat::TextEngine>> fresh;
    std::unique_ptr<qePainterDC> dc;
    for (const Text& t : texts) {
      fresh.push_back(plat::CreateFreeTypeTextEngine());
      if (!dc) dc = std::make_unique<qePainterDC>(fresh.back().get(), 90, 80);
      qePainterDC one(fresh.back().get(), 90, 80);
      // Texts are drawn on one bitmap: copy the state so far, draw, keep.
      std::memcpy(one.GetSurface().pixels, dc->GetBits(), static_cast<size_t>(dc->GetByteCount()));
      text(one, t);
      std::memcpy(dc->GetSurface().pixels, one.GetBits(), static_cast<size_t>(one.GetByteCount()));
    }
    EXPECT_GT(CountPainted(*dc), 100);
    reference = bytes(*dc);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    qePainterDC dc(engine.get(), 90, 80);
    for (const Text& t : texts) text(dc, t);
    EXPECT_EQ(bytes(dc), reference);
  }
}

// Runs are blended in blocks where the background repeats: a long run
// must give, byte for byte, what blending its pixels one at a time gives,
// over backgrounds that change inside and at the edges of blocks, with
// reserved bytes set, opaque and translucent, for every run length.
TEST(PainterBlend, LongRunsMatchPixelByPixel) {
  constexpr int32_t kW = 61;
  auto background = [](qePainterDC& dc) {
    const plat::TextSurface s = dc.GetSurface();
    for (int32_t x = 0; x < kW; ++x) {
      // Stretches of 1, 3, 8, 9, 12 and 19 equal pixels (several blocks
      // in one, the last cut short), then pixels that alternate.
      const int32_t stretch = x < 1    ? 0
                              : x < 4  ? 1
                              : x < 12 ? 2
                              : x < 21 ? 3
                              : x < 33 ? 4
                              : x < 52 ? 5
                                       : 6 + x % 2;
      const uint32_t word = (static_cast<uint32_t>(stretch % 2) << 24) | (0x102030u * static_cast<uint32_t>(stretch));
      std::memcpy(s.pixels + x * 4, &word, 4);
    }
  };
  auto engine = plat::CreateFixedTextEngine();
  for (int32_t alpha : {255, 204, 77}) {
    for (int32_t from = 0; from < 3; ++from)
      for (int32_t to = from; to < kW; ++to) {
        qePainterDC run(engine.get(), kW, 1), single(engine.get(), kW, 1);
        for (qePainterDC* dc : {&run, &single}) {
          background(*dc);
          dc->SetColor(250, 120, 9);
          dc->SetAlpha(alpha);
        }
        run.FillRect(from, 0, to, 0);
        for (int32_t x = from; x <= to; ++x) single.BlendPixel(x, 0);
        ASSERT_EQ(std::memcmp(run.GetBits(), single.GetBits(), kW * 4), 0)
            << "alpha " << alpha << ", pixels " << from << " to " << to;
      }
  }
}

// Every opacity, every colour value over every old value of each channel,
// in runs long enough to be blended several pixels at once: the pixel is the
// double arithmetic of the header, truncated, and the reserved byte stays.
TEST(PainterBlend, EveryOpacityColourAndOldValueIsTheDoubleArithmetic) {
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC dc(engine.get(), 256, 256);
  // Row y gets colour (red y, green 255 - y, blue (y x 7) mod 256) over old
  // pixels (red 255 - x, green (x + y) mod 256, blue x): each channel meets
  // each old value under each colour value once.
  auto old = [](int32_t x, int32_t y) {
    return (static_cast<uint32_t>(x % 3 == 0 ? 0x5A : 0) << 24) | (static_cast<uint32_t>(255 - x) << 16) |
           (static_cast<uint32_t>((x + y) & 255) << 8) | static_cast<uint32_t>(x);
  };
  const uint8_t* bits = dc.GetBits();
  for (int32_t alpha = 0; alpha < 256; ++alpha) {
    const plat::TextSurface s = dc.GetSurface();
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) {
        const uint32_t word = old(x, y);
        std::memcpy(s.pixels + ((255 - y) * 256 + x) * 4, &word, 4);
      }
    dc.SetAlpha(alpha);
    const double blend = alpha / 255.0, keep = 1.0 - alpha / 255.0;
    int32_t wrong = 0;
    for (int32_t y = 0; y < 256; ++y) {
      const int32_t colour[3] = {(y * 7) & 255, 255 - y, y};  // blue, green, red
      dc.SetColor(colour[2], colour[1], colour[0]);
      dc.FillRect(0, y, 255, y);
      for (int32_t x = 0; x < 256 && wrong < 5; ++x) {
        const uint32_t was = old(x, y);
        const uint8_t* p = bits + ((255 - y) * 256 + x) * 4;
        for (int k = 0; k < 3; ++k) {
          const int32_t before = static_cast<int32_t>((was >> (8 * k)) & 0xFF);
          const int32_t want = alpha == 255 ? colour[k] : static_cast<int32_t>(colour[k] * blend + before * keep);
          if (p[k] != want) {
            ADD_FAILURE() << "alpha " << alpha << " channel " << k << " colour " << colour[k] << " old " << before
                          << ": " << int{p[k]} << ", want " << want;
            ++wrong;
          }
        }
        if (p[3] != was >> 24) {
          ADD_FAILURE() << "alpha " << alpha << ": reserved byte of pixel " << x << ", " << y << " written";
          ++wrong;
        }
      }
    }
    ASSERT_EQ(wrong, 0);
  }
}

// A reset painter leaves zeroing its old picture to the first drawing or
// reading: whatever comes first, the bytes are those of a new painter doing
// the same, and the old picture never shows through.
TEST(PainterBitmap, ResetPainterDrawsAndReadsAsANewOne) {
  struct Case {
    const char* name;
    void (*act)(qePainterDC&);
  };
  const Case cases[] = {
      {"nothing", [](qePainterDC&) {}},
      {"pixel", [](qePainterDC& dc) { dc.BlendPixel(3, 1); }},
      {"translucent span", [](qePainterDC& dc) {
         dc.SetAlpha(204);
         dc.FillRect(1, 0, 5, 1);
       }},
      {"thin line inside", [](qePainterDC& dc) { dc.DrawThinLine(0, 0, 6, 2); }},
      {"text", [](qePainterDC& dc) {
         dc.SelectArialFont(4, 0);
         dc.TextOut(0, 3, "ab");
       }},
      {"surface", [](qePainterDC& dc) { dc.GetSurface().pixels[5] = 9; }},
      {"clear to grey", [](qePainterDC& dc) { dc.Clear(40, 40, 40); }},
      {"clear to black, then pixel", [](qePainterDC& dc) {
         dc.Clear(0, 0, 0);
         dc.BlendPixel(6, 2);
       }},
      {"reset again, then pixel", [](qePainterDC& dc) {
         dc.Reset(qePoint());
         dc.BlendPixel(0, 0);
       }},
      {"span, then clear to grey", [](qePainterDC& dc) {
         dc.FillRect(2, 1, 4, 1);
         dc.Clear(40, 40, 40);
       }},
      {"span, then text", [](qePainterDC& dc) {
         dc.FillRect(0, 0, 6, 0);
         dc.SelectArialFont(4, 0);
         dc.TextOut(0, 3, "ab");
       }},
      {"span, then surface", [](qePainterDC& dc) {
         dc.FillRect(0, 2, 6, 2);
         dc.GetSurface().pixels[1] = 9;
       }},
      {"pixel, then thin line", [](qePainterDC& dc) {
         dc.BlendPixel(3, 1);
         dc.DrawThinLine(0, 0, 6, 2);
       }},
      {"span, reset, span", [](qePainterDC& dc) {
         dc.FillRect(0, 0, 6, 1);
         dc.Reset(qePoint());
         dc.SetColor(250, 120, 9);
         dc.SetAlpha(255);
         dc.FillRect(1, 1, 3, 2);
       }},
      // Rows are zeroed as they are first drawn on: each writer must zero
      // every row it draws on, and what reads or clears the rest must see
      // them black.
      {"pixel, then clear to grey", [](qePainterDC& dc) {
         dc.BlendPixel(3, 1);
         dc.Clear(40, 40, 40);
       }},
      {"translucent thin line upwards", [](qePainterDC& dc) {
         dc.SetAlpha(204);
         dc.DrawThinLine(6, 2, 0, 0);
       }},
      {"steep thin line", [](qePainterDC& dc) { dc.DrawThinLine(5, 0, 4, 2); }},
      {"stamped thin line", [](qePainterDC& dc) {
         dc.SetStampMode(true);
         dc.DrawThinLine(0, 2, 6, 0);
       }},
      {"opaque pixel inside", [](qePainterDC& dc) { dc.OpaquePixelInside(2, 2); }},
      {"stamped polygon over a hole", [](qePainterDC& dc) {
         dc.SetAlpha(204);
         dc.MarkStamp(3, 1);
         const qeIntPoint ring[] = {{0, 0}, {7, 0}, {7, 3}, {0, 3}};
         dc.FillPolygonStamped(ring, 4, 0, 0, 7, 3);
       }},
      {"span, then surface of the other rows", [](qePainterDC& dc) {
         dc.FillRect(0, 1, 6, 1);
         dc.GetSurface().pixels[2] = 9;
       }},
  };
  auto engine = plat::CreateFixedTextEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePainterDC fresh(engine.get(), 7, 3), reused(engine.get(), 7, 3);
    // An old picture in every byte, the reserved ones too.
    const plat::TextSurface s = reused.GetSurface();
    for (int32_t i = 0; i < 7 * 3 * 4; ++i) s.pixels[i] = static_cast<uint8_t>(0xA0 + i);
    reused.Reset(qePoint());
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(reused.GetPixel(x, y), 0u) << x << ", " << y;
    for (qePainterDC* dc : {&fresh, &reused}) {
      dc->SetColor(250, 120, 9);
      dc->SetAlpha(255);
      c.act(*dc);
    }
    // Pixels read one by one first: reading the bits zeroes what is left.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(reused.GetPixel(x, y), fresh.GetPixel(x, y)) << x << ", " << y;
    EXPECT_EQ(std::memcmp(fresh.GetBits(), reused.GetBits(), 7 * 3 * 4), 0);
  }
}

// Clearing and resetting give the bitmap the state a new painter has,
// whatever was drawn or written through the surface before: black clears
// of a reset bitmap are skipped, so each path must still end in the same
// bytes (an odd size, so that no row ends on a whole block of pixels).
TEST(PainterBitmap, ResetAndClearGiveTheSameBytesAfterAnyDrawing) {
  struct Step {
    const char* name;
    void (*before)(qePainterDC&);
    bool reset;
    int32_t clearRed;  // -1: no clear
    uint32_t pixel;    // every pixel afterwards, 0xRRGGBB
    uint8_t reserved;  // every reserved byte afterwards
  };
  auto nothing = [](qePainterDC&) {};
  auto draw = [](qePainterDC& dc) {
    dc.SetColor(255, 255, 255);
    dc.FillRect(0, 0, 6, 2);
  };
  auto surface = [](qePainterDC& dc) {
    const plat::TextSurface s = dc.GetSurface();
    for (int32_t i = 0; i < s.width * s.height; ++i) s.pixels[i * 4 + 3] = 7;
  };
  auto text = [](qePainterDC& dc) {
    dc.SelectArialFont(4, 0);
    dc.TextOut(0, 3, "ab");
  };
  const Step steps[] = {
      {"new, black", nothing, false, 0, 0x000000, 0},
      {"new, grey", nothing, false, 40, 0x282828, 0},
      {"drawn, black", draw, false, 0, 0x000000, 0},
      {"drawn, reset, black", draw, true, 0, 0x000000, 0},
      {"drawn, reset, grey", draw, true, 40, 0x282828, 0},
      {"text, reset", text, true, -1, 0x000000, 0},
      {"text, black", text, false, 0, 0x000000, 0},
      {"surface, black keeps reserved", surface, false, 0, 0x000000, 7},
      {"surface, grey keeps reserved", surface, false, 40, 0x282828, 7},
      {"surface, reset", surface, true, 0, 0x000000, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    auto engine = plat::CreateFixedTextEngine();
    qePainterDC dc(engine.get(), 7, 3);
    step.before(dc);
    if (step.reset) dc.Reset(qePoint());
    if (step.clearRed >= 0) dc.Clear(step.clearRed, step.clearRed, step.clearRed);
    int wrong = 0;
    for (int32_t i = 0; i < 7 * 3; ++i) {
      uint32_t word;
      std::memcpy(&word, dc.GetBits() + i * 4, 4);
      wrong += word != ((static_cast<uint32_t>(step.reserved) << 24) | step.pixel);
    }
    EXPECT_EQ(wrong, 0);
  }
  // A blank bitmap drawn on after a skipped clear keeps what was drawn.
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC dc(engine.get(), 7, 3);
  dc.Clear(0, 0, 0);
  dc.SetAlpha(255);
  dc.SetColor(255, 0, 0);
  dc.BlendPixel(2, 1);
  dc.Reset(qePoint());
  dc.SetColor(0, 255, 0);
  dc.SetAlpha(255);
  dc.BlendPixel(3, 1);
  dc.Clear(0, 0, 0);
  EXPECT_EQ(CountPainted(dc), 0);
  dc.BlendPixel(4, 2);
  EXPECT_EQ(dc.GetPixel(4, 2), 0x00FF00u);
  EXPECT_EQ(CountPainted(dc), 1);
}

// Random primitives with coordinates from tiny to extreme on an odd-sized
// bitmap: nothing may be written outside the bitmap (the sanitiser build
// checks the memory), and the reserved bytes stay 0.
TEST(PainterRobustness, RandomPrimitivesStayInside) {
  Canvas c(37, 23);
  c.dc.SetAlpha(204);
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  const int32_t scales[] = {1, 40, 1 << 16, INT32_MAX};
  auto coord = [&] {
    const int32_t scale = scales[next() % 4];
    return static_cast<int32_t>(static_cast<int64_t>(next() % (2ull * scale + 1)) - scale + 10);
  };
  for (int i = 0; i < 3000; ++i) {
    c.dc.SetColor(next() % 256, next() % 256, next() % 256);
    c.dc.SetStampMode(next() % 2 == 0);
    if (next() % 16 == 0) c.dc.NextStamp();
    const int32_t x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
    const double half = (next() % 3 == 0) ? static_cast<double>(coord()) : (next() % 12) / 2.0;
    switch (next() % 8) {
      case 0:
        if (next() % 3 == 0)
          c.dc.DrawLineOneRoundEnd(x1, y1, x2, y2, half, 1 + next() % 3, next() % 2 == 0);
        else
          c.dc.DrawLine(x1, y1, x2, y2, half, 1 + next() % 3, next() % 2);
        break;
      case 1: c.dc.DrawThinLine(x1, y1, x2, y2, next() % 4, next() % 4); break;
      case 2: c.dc.FillRect(x1, y1, x2, y2); break;
      case 3: c.dc.DrawCircle(x1, y1, static_cast<int32_t>(half), next() % 2 == 0); break;
      case 4: c.dc.MarkCircle(x1, y1, static_cast<int32_t>(half)); break;
      case 5: {
        const qeIntPoint ring[] = {{x1, y1}, {x2, y2}, {coord(), coord()}, {coord(), coord()}};
        c.dc.FillPolygon(ring, 4, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        c.dc.FillPolygonStamped(ring, 4, -5, -5, 50, 50);
        c.dc.MarkPolygon(ring, 3, 0, 0, 37, 23);
        break;
      }
      case 6: c.dc.DrawRect(x1, y1, x2, y2); break;
      default: c.dc.DrawLine(x1 * 1e6, y1 * 1e-3, x2 * 1e9, y2 * 1e3, half, 1 + next() % 3, next() % 2); break;
    }
  }
  for (int i = 3; i < c.dc.GetByteCount(); i += 4) ASSERT_EQ(c.dc.GetBits()[i], 0) << i;
  EXPECT_GT(CountPainted(c.dc), 0);
}

// The wide repeat kernel against the narrow one (and both against what the
// kernel is said to do) over runs of every length up to a few blocks, the
// run of the repeated word ending anywhere, at every alignment of the
// pixels in memory, with the reserved byte part of the word.
TEST(PainterBlend, RepeatRunKernelsAgree) {
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 4;
  };
  const bool wide = qePainterRuns::HasWideVectors();
  int32_t checked = 0;
  for (int32_t round = 0; round < 40000; ++round) {
    const int32_t n = static_cast<int32_t>(next() % 70);
    const int32_t equal = static_cast<int32_t>(next() % (n + 2));  // leading words equal to last
    const uint32_t last = next() % 4 == 0 ? 0 : next() | (next() % 2 == 0 ? 0 : 0xFF000000u);
    const uint32_t result = next();
    const size_t shift = next() % 4;  // pixels need not lie on 16 or 32 bytes
    std::vector<uint32_t> words(static_cast<size_t>(n) + 8);
    for (int32_t i = 0; i < n + 8; ++i) {
      // After the run: another word, or now and then the same again
      // further on (a run the kernel must not carry on into).
      const uint32_t other = last ^ (1u << (next() % 32));
      words[static_cast<size_t>(i)] = i < equal ? last : (next() % 3 == 0 ? last : other);
    }
    if (equal < n) words[static_cast<size_t>(equal)] = last ^ 0x00010000u;
    const int32_t prefix = std::min(equal, n);
    std::vector<uint8_t> narrow((static_cast<size_t>(n) + 8) * 4 + 4), wideBytes(narrow.size());
    std::memcpy(narrow.data() + shift, words.data(), words.size() * 4);
    std::memcpy(wideBytes.data() + shift, words.data(), words.size() * 4);
    const int32_t doneNarrow = qePainterRuns::RepeatRunNarrow(narrow.data() + shift, n, last, result);
    ASSERT_EQ(doneNarrow, prefix / 4 * 4) << "n " << n << ", equal " << equal;
    for (int32_t i = 0; i < n + 8; ++i) {
      uint32_t w;
      std::memcpy(&w, narrow.data() + shift + static_cast<size_t>(i) * 4, 4);
      ASSERT_EQ(w, i < doneNarrow ? result : words[static_cast<size_t>(i)]) << "n " << n << ", word " << i;
    }
    if (!wide) continue;
    const int32_t doneWide = qePainterRuns::RepeatRunWide(wideBytes.data() + shift, n, last, result);
    ASSERT_EQ(doneWide, doneNarrow) << "n " << n << ", equal " << equal;
    ASSERT_EQ(narrow, wideBytes) << "n " << n << ", equal " << equal;
    ++checked;
  }
  if (!wide) GTEST_SKIP() << "no AVX2 here: the narrow kernel alone was checked";
  EXPECT_GT(checked, 0);
}

// Spans blended one after another over backgrounds of long stretches of a
// few values (so that runs repeat a result, and the next span starts over
// the value the last one ended on), while the colour and the opacity
// change now and then, back and forth: every pixel must be the double
// arithmetic of its old value, whichever path blended it.
TEST(PainterBlend, SpansAcrossColourChangesMatchTheArithmetic) {
  constexpr int32_t kW = 203, kH = 9;
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC dc(engine.get(), kW, kH);
  uint32_t seed = 5;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 4;
  };
  std::vector<uint32_t> want(static_cast<size_t>(kW) * kH);
  const uint32_t values[] = {0, 0x00204060, 0x5A204060, 0x00FFFFFF, 0x00010203};
  {
    const plat::TextSurface s = dc.GetSurface();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW;) {
        const uint32_t v = values[next() % 5];
        for (int32_t k = static_cast<int32_t>(1 + next() % 60); k > 0 && x < kW; --k, ++x) {
          want[static_cast<size_t>(y) * kW + x] = v;
          std::memcpy(s.pixels + ((kH - 1 - y) * kW + x) * 4, &v, 4);
        }
      }
  }
  const int32_t colours[3][3] = {{250, 120, 9}, {0, 0, 0}, {255, 255, 255}};
  const int32_t alphas[] = {204, 204, 77, 255, 1};
  int32_t colour = 0, alpha = 204;
  for (int32_t i = 0; i < 4000; ++i) {
    if (next() % 7 == 0) colour = static_cast<int32_t>(next() % 3);
    if (next() % 11 == 0) alpha = alphas[next() % 5];
    dc.SetColor(colours[colour][0], colours[colour][1], colours[colour][2]);
    dc.SetAlpha(alpha);
    const int32_t y = static_cast<int32_t>(next() % kH), x0 = static_cast<int32_t>(next() % kW);
    const int32_t x1 = std::min<int32_t>(kW - 1, x0 + static_cast<int32_t>(next() % 90));
    dc.FillRect(x0, y, x1, y);
    const double blend = alpha / 255.0, keep = 1.0 - alpha / 255.0;
    for (int32_t x = x0; x <= x1; ++x) {
      uint32_t& w = want[static_cast<size_t>(y) * kW + x];
      uint32_t out = w & 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const int32_t c = colours[colour][2 - k], old = static_cast<int32_t>((w >> (8 * k)) & 0xFF);
        const int32_t v = alpha == 255 ? c : static_cast<int32_t>(c * blend + old * keep);
        out |= static_cast<uint32_t>(v) << (8 * k);
      }
      w = out;
    }
  }
  int32_t wrong = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t got;
      std::memcpy(&got, dc.GetBits() + ((kH - 1 - y) * kW + x) * 4, 4);
      if (got != want[static_cast<size_t>(y) * kW + x] && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << ", want "
                      << want[static_cast<size_t>(y) * kW + x];
    }
  EXPECT_EQ(wrong, 0);
}

// A painter reset over an old picture and an old stamp mask, then drawn on
// by random primitives (stamped and not, translucent and opaque, pixels
// read between), must give the bytes, pixels and stamp cells of a new
// painter drawing the same: the rows and the mask are cleared as they are
// first used, and no old byte may show through.
TEST(PainterBitmap, ResetPainterMatchesANewOneOverRandomDrawing) {
  constexpr int32_t kW = 41, kH = 29;
  auto engine = plat::CreateFixedTextEngine();
  qePainterDC reused(engine.get(), kW, kH);
  uint32_t seed = 31;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 4;
  };
  for (int32_t round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // The old picture: every byte set, the stamp mask written over a
    // random part and its stamp moved on.
    {
      const plat::TextSurface s = reused.GetSurface();
      for (int32_t i = 0; i < kW * kH * 4; ++i) s.pixels[i] = static_cast<uint8_t>(next() | 1);
    }
    reused.SetStampMode(true);
    for (int32_t k = static_cast<int32_t>(next() % 6); k > 0; --k) {
      reused.NextStamp();
      reused.MarkCircle(static_cast<int32_t>(next() % kW), static_cast<int32_t>(next() % kH), 1 + next() % 9);
    }
    reused.FillRect(0, static_cast<int32_t>(next() % kH), kW, static_cast<int32_t>(next() % kH));
    reused.Reset(qePoint());
    qePainterDC fresh(engine.get(), kW, kH);
    const int32_t steps = static_cast<int32_t>(next() % 12);
    for (int32_t step = 0; step < steps; ++step) {
      const uint32_t kind = next() % 9;
      const int32_t x1 = static_cast<int32_t>(next() % (kW + 10)) - 5, y1 = static_cast<int32_t>(next() % (kH + 10)) - 5;
      const int32_t x2 = static_cast<int32_t>(next() % (kW + 10)) - 5, y2 = static_cast<int32_t>(next() % (kH + 10)) - 5;
      const int32_t red = static_cast<int32_t>(next() % 256), alpha = next() % 2 == 0 ? 255 : 204;
      const bool stamped = next() % 2 == 0, newStamp = next() % 3 == 0;
      for (qePainterDC* dc : {&fresh, &reused}) {
        dc->SetColor(red, 90, 200);
        dc->SetAlpha(alpha);
        dc->SetStampMode(stamped);
        if (newStamp) dc->NextStamp();
        switch (kind) {
          case 0: dc->BlendPixel(x1, y1); break;
          case 1: dc->DrawThinLine(x1, y1, x2, y2); break;
          case 2: dc->FillRect(x1, y1, x2, y2); break;
          case 3: dc->DrawCircle(x1, y1, 1 + (x2 & 7), true); break;
          case 4: dc->MarkCircle(x1, y1, 1 + (x2 & 7)); break;
          case 5: {
            const qeIntPoint ring[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2 / 2}};
            dc->FillPolygonStamped(ring, 4, -5, -5, kW + 5, kH + 5);
            break;
          }
          case 6: dc->DrawLine(x1, y1, x2, y2, 2.5, QE_LINE_FILLED, QE_END_ROUND); break;
          case 7:
            if (x1 >= 0 && x1 < kW && y1 >= 0 && y1 < kH && x2 >= 0 && x2 < kW && y2 >= 0 && y2 < kH) {
              dc->SetStampMode(false);
              dc->SetAlpha(255);
              dc->ThinLineInsideOpaque(x1, y1, x2, y2);
            }
            break;
          default: dc->Clear(red, 0, 0); break;
        }
      }
      if (next() % 4 == 0) {
        const int32_t x = static_cast<int32_t>(next() % kW), y = static_cast<int32_t>(next() % kH);
        ASSERT_EQ(reused.GetPixel(x, y), fresh.GetPixel(x, y)) << "step " << step << ", " << x << ", " << y;
        ASSERT_EQ(reused.GetStampCell(x, y), fresh.GetStampCell(x, y)) << "step " << step << ", " << x << ", " << y;
      }
    }
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        ASSERT_EQ(reused.GetPixel(x, y), fresh.GetPixel(x, y)) << x << ", " << y;
        ASSERT_EQ(reused.GetStampCell(x, y), fresh.GetStampCell(x, y)) << x << ", " << y;
      }
    ASSERT_EQ(std::memcmp(fresh.GetBits(), reused.GetBits(), kW * kH * 4), 0);
    ASSERT_EQ(reused.GetCurrentStamp(), fresh.GetCurrentStamp());
  }
}

// The pixel-centre fills against the distance of each pixel's centre: a
// capsule paints exactly the pixels whose centres lie within its radius of
// its segment (centres within a hair of the edge may go either way), a
// rectangle those whose centres lie inside it; both across as along, off
// the pixel grid, partly outside the bitmap and as a dot.
TEST(PainterShapes, CentreFillsPaintThePixelsWhoseCentresTheyCover) {
  const struct {
    double x1, y1, x2, y2, r;
  } capsules[] = {
      {3, 5, 12, 5, 1.33},          // a 2.66-pixel stroke across: 2 rows
      {5.5, 2, 5.5, 14, 1.33},      // along, centred on a pixel: 3 columns
      {2.2, 3.7, 15.1, 11.4, 1.6},  // slanting
      {8.3, 7.9, 8.3, 7.9, 2.4},    // a dot
      {8, 8, 8, 8, 0.7072},         // the least flash, on a pixel corner: 4 pixels
      {-4, 6, 9, 20, 3},            // partly outside
      {1, 1, 14.5, 1.2, 0.5},       // a stroke of one pixel
  };
  auto near = [](double d, double r) { return std::fabs(d - r) < 1e-9; };
  for (const auto& k : capsules) {
    SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2 << " r " << k.r);
    Canvas c(16, 16);
    c.dc.FillCapsule(k.x1, k.y1, k.x2, k.y2, k.r);
    int painted = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const double px = x + 0.5, py = y + 0.5, dx = k.x2 - k.x1, dy = k.y2 - k.y1, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((px - k.x1) * dx + (py - k.y1) * dy) / l2, 0.0, 1.0) : 0;
        const double d = std::hypot(px - (k.x1 + t * dx), py - (k.y1 + t * dy));
        const bool on = c.dc.GetPixel(x, y) != 0;
        painted += on;
        if (!near(d, k.r)) {
          EXPECT_EQ(on, d < k.r) << x << "," << y << " at " << d;
        }
      }
    EXPECT_GT(painted, 0);
  }
  const struct {
    double x1, y1, x2, y2;
    int painted;
  } rects[] = {
      {2, 2, 6, 5, 12}, {2.4, 2.6, 6.4, 5.6, 12}, {6.2, 5.7, 2.1, 1.2, 20}, {-3, -3, 2, 30, 32}, {5.1, 5.1, 5.4, 5.4, 0},
  };
  for (const auto& k : rects) {
    Canvas c(16, 16);
    c.dc.FillRectByCentres(k.x1, k.y1, k.x2, k.y2);
    EXPECT_EQ(CountPainted(c.dc), k.painted) << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const bool inside = px >= std::min(k.x1, k.x2) && px < std::max(k.x1, k.x2) && py >= std::min(k.y1, k.y2) &&
                            py < std::max(k.y1, k.y2);
        EXPECT_EQ(c.dc.GetPixel(x, y) != 0, inside) << x << "," << y;
      }
  }
}
