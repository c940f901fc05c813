/*
 * Software drawing on a bitmap with four bytes a pixel and its rows stored bottom-up, while
 * callers count y from the top. Filling, framing, scaling and text all end in Put, which turns y
 * over and drops points outside the picture, so rectangles may reach past its edges. Text is first
 * drawn by the engine on a copy of the clip's rows and then comes back through Put.
 */
#include "ui/qeControlPicture.h"

#include <algorithm>

namespace qeLibrary {

namespace {

void Put(plat::ui::Bitmap& p, int32_t x, int32_t y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  // Bytes are stored blue, green, red, and the fourth is left as it was. In a picture 4 wide and 3
  // high, point (1, 0) starts at byte ((3 - 1 - 0) * 4 + 1) * 4 = 36.
  size_t at = (static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
  p.pixels[at] = static_cast<uint8_t>(rgb);
  p.pixels[at + 1] = static_cast<uint8_t>(rgb >> 8);
  p.pixels[at + 2] = static_cast<uint8_t>(rgb >> 16);
}
}  // namespace

plat::ui::Bitmap qeMakePicture(int32_t width, int32_t height, uint32_t rgb) {
  plat::ui::Bitmap p;
  // A negative size becomes 0; cast to size_t unchanged, it would ask for a huge buffer.
  p.width = std::max(0, width);
  p.height = std::max(0, height);
  p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
  qeFillPicture(p, plat::WindowRect{0, 0, p.width, p.height}, rgb);
  return p;
}

void qeFillPicture(plat::ui::Bitmap& p, const plat::WindowRect& r, uint32_t rgb) {
  for (int32_t y = std::max(0, r.top); y < std::min(p.height, r.bottom); ++y)
    for (int32_t x = std::max(0, r.left); x < std::min(p.width, r.right); ++x) Put(p, x, y, rgb);
}

void qeFramePicture(plat::ui::Bitmap& p, const plat::WindowRect& r, uint32_t light, uint32_t dark) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (int32_t x = r.left; x < r.right; ++x) {
    Put(p, x, r.top, light);
    Put(p, x, r.bottom - 1, dark);
  }
  // The verticals come last, so the top right corner ends dark and the bottom left one light.
  for (int32_t y = r.top; y < r.bottom; ++y) {
    Put(p, r.left, y, light);
    Put(p, r.right - 1, y, dark);
  }
}

void qeStretchPicture(plat::ui::Bitmap& p, const plat::ui::Bitmap& s, const plat::WindowRect& r) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || s.width <= 0 || s.height <= 0) return;
  // Integer division picks the source pixel: 2 columns stretched to 4 are read as 0, 0, 1, 1.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) Put(p, r.left + x, r.top + y, s.Pixel(x * s.width / w, y * s.height / h));
}

void qeDrawTextLine(plat::ui::Bitmap& p, plat::TextEngine& engine, int32_t x, int32_t top, const std::string& text,
                    uint32_t rgb, const plat::WindowRect& clip) {
  const int32_t first = std::max(0, clip.top), last = std::min(p.height, clip.bottom);
  if (text.empty() || p.pixels.empty() || first >= last) return;
  // Drawn on a copy of the clip's rows only, so nothing outside the clip
  // changes and a line costs its band, not the whole picture. The rows are
  // bottom-up, so the band is one run of memory; the text moves up by the
  // rows above it.
  const size_t rowBytes = static_cast<size_t>(p.width) * 4;
  // With height 10 and clip rows 2 up to 5, the band starts at stored row 10 - 5 = 5 and takes 3
  // rows.
  const auto from = p.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(p.height - last) * rowBytes);
  plat::ui::Bitmap band;
  band.width = p.width;
  band.height = last - first;
  band.pixels.assign(from, from + static_cast<ptrdiff_t>(static_cast<size_t>(band.height) * rowBytes));
  plat::TextSurface surface{band.pixels.data(), band.width, band.height, true};
  plat::TextExtent e = engine.Measure(text);
  engine.Draw(surface, x, top - first + e.height, text, static_cast<uint8_t>(rgb >> 16),
              static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  // The band spans the picture's full width, so text beside the clip is dropped here.
  for (int32_t y = first; y < last; ++y)
    for (int32_t xx = std::max(0, clip.left); xx < std::min(p.width, clip.right); ++xx)
      Put(p, xx, y, band.Pixel(xx, y - first));
}

std::string qeEllipsis(plat::TextEngine& engine, const std::string& text, int32_t width) {
  if (engine.Measure(text).width <= width) return text;
  std::string cut = text;
  while (!cut.empty() && engine.Measure(cut + "...").width > width) cut.pop_back();
  return cut + "...";
}

std::unique_ptr<plat::TextEngine> qeMakeFaceEngine(bool bold, bool italic) {
  std::unique_ptr<plat::TextEngine> e = plat::CreateStyledTextEngine(bold, italic);
  if (!e) e = plat::CreateFixedTextEngine();
  return e;
}

}  // namespace qeLibrary
