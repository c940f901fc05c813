/*
 * Turns PNG bytes into the kit's bottom-up bitmap in two stages: the size is read straight from
 * the header and held against the caller's limit, and then cairo decodes the bytes through a read
 * callback. The decoded pixels are blended over the background colour, so the bitmap keeps no
 * transparency.
 */
#include "platform/ui/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace qeLibrary::plat::ui {

namespace {

struct PngStream {
  const std::string* bytes;
  size_t at;
};

// Comparing what is left, not `at + length`, cannot wrap, since `at` never passes the size.
// Truncated input ends here and comes out as Broken.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* stream = static_cast<PngStream*>(closure);
  if (stream->bytes->size() - stream->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, stream->bytes->data() + stream->at, length);
  stream->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool PngDeclaredSize(const std::string& bytes, int64_t& width, int64_t& height) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the signature (8), the chunk's length and type (8), then width and height (4
  // each).
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return false;
  // Big-endian: bytes 00 00 01 00 give 256. The 64-bit result keeps a set top bit from turning
  // negative.
  auto word = [&bytes](size_t at) {
    int64_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  width = word(16);
  height = word(20);
  return true;
}

PictureDecode DecodePng(const std::string& bytes, int64_t maxPixels, uint32_t background, Bitmap& out) {
  out = Bitmap{};
  int64_t width = 0, height = 0;
  if (!PngDeclaredSize(bytes, width, height)) return PictureDecode::NotPng;
  // With a limit of 1000000, 2000 x 600 passes both side tests but fails on its product, 1200000.
  if (width <= 0 || height <= 0 || width > maxPixels || height > maxPixels || width * height > maxPixels)
    return PictureDecode::TooLarge;
  PngStream stream{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&ReadPng, &stream);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return PictureDecode::Broken;
  }
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The loop below reads 32-bit pixels and trusts these sizes, so other formats or a size unlike
  // the declared one stop here.
  if (data == nullptr || w != width || h != height ||
      (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
    cairo_surface_destroy(surface);
    return PictureDecode::Broken;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  const uint32_t back[3] = {background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF};
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    // Cairo's rows run top-down: with h = 3, row 0 lands in row 2.
    uint8_t* target = out.pixels.data() + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)) * 4;
    for (int x = 0; x < w; ++x) {
      // Premultiplied ARGB: the colour already carries its alpha, so the
      // ground adds only what the pixel leaves uncovered.
      const uint32_t p = row[x];
      // RGB24 leaves its top byte undefined, so it counts as opaque.
      const uint32_t alpha = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
      const uint32_t c[3] = {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
      // Half-covered red 0x80800000 over white: red 128 + 127 = 255, green and blue 0 + 127.
      for (int i = 0; i < 3; ++i)
        target[x * 4 + i] = static_cast<uint8_t>(std::min<uint32_t>(255, c[i] + back[i] * (255 - alpha) / 255));
      target[x * 4 + 3] = 0;
    }
  }
  cairo_surface_destroy(surface);
  return PictureDecode::Decoded;
}

}  // namespace qeLibrary::plat::ui
