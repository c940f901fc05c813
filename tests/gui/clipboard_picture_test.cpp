// The picture the desktop clipboard hands to a program that pastes: a PNG
// made from the program clipboard's bitmap bytes, read back here with
// cairo's PNG reader (libpng), pixel for pixel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/clipboard_picture.h"
#include "platform/clipboard.h"

namespace qeLibrary::gui {
namespace {

struct PngReader {
  const std::string& png;
  size_t at = 0;
};

// The pixels of a PNG as 0x00RRGGBB, rows top first; empty when cairo
// cannot read it.
plat::ClipBitmap ReadPng(const std::string& png) {
  PngReader reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto& r = *static_cast<PngReader*>(closure);
        if (r.png.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r.png.data() + r.at, length);
        r.at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  plat::ClipBitmap out;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
  }
  cairo_surface_destroy(surface);
  return out;
}

plat::ClipBitmap Noise(int32_t width, int32_t height) {
  plat::ClipBitmap picture{width, height, {}};
  std::mt19937 random(7);
  for (int32_t i = 0; i < width * height; ++i) picture.pixels.push_back(random() & 0xFFFFFF);
  return picture;
}

TEST(ClipboardPicture, PicturesComeBackPixelForPixel) {
  const struct {
    const char* what;
    plat::ClipBitmap picture;
  } cases[] = {
      {"one pixel", {1, 1, {0x123456}}},
      // Differences from the left neighbour wrap past 0 and 255.
      {"colours that wrap", {3, 2, {0xFF0001, 0x01FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x7F8081}}},
      {"a column", {1, 5, {1, 2, 3, 4, 5}}},
      // Too noisy to compress: several blocks of compressed data.
      {"noise", Noise(700, 400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string png = EncodeFastPng(plat::EncodeBitmap(c.picture));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(ReadPng(png), c.picture);
  }
}

TEST(ClipboardPicture, BytesThatAreNoPictureGiveNoPng) {
  std::string cut = plat::EncodeBitmap({2, 2, {1, 2, 3, 4}});
  cut.pop_back();
  std::string longer = plat::EncodeBitmap({2, 2, {1, 2, 3, 4}}) + "x";
  // A size whose pixel count overflows 32 bits with a few bytes behind it.
  std::string huge = plat::EncodeBitmap({65536, 65536, {}}) + std::string(16, '\0');
  for (const std::string& bytes : {std::string(), std::string("\1\0\0\0", 4), plat::EncodeBitmap({}),
                                   plat::EncodeBitmap({0, 3, {}}), cut, longer, huge}) {
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(PictureSize(bytes, width, height)) << bytes.size();
    EXPECT_EQ(EncodeFastPng(bytes), "");
  }
}

TEST(ClipboardPicture, TheClipboardsBytesAreEncodedAtTheFirstRequestOnly) {
  const plat::ClipBitmap picture = Noise(40, 30);
  auto held = std::make_shared<const std::string>(plat::EncodeBitmap(picture));
  ClipboardPicture offered(held);
  EXPECT_EQ(offered.GetFormat().GetId(), "image/png");
  EXPECT_FALSE(offered.Encoded());
  const size_t size = offered.GetDataSize();
  EXPECT_TRUE(offered.Encoded());
  std::string png(size, '\0');
  ASSERT_TRUE(offered.GetDataHere(png.data()));
  EXPECT_EQ(ReadPng(png), picture);
  EXPECT_EQ(offered.GetDataSize(), size);
  // Nothing comes in from the desktop this way.
  EXPECT_FALSE(offered.SetData(png.size(), png.data()));
}

}  // namespace
}  // namespace qeLibrary::gui
