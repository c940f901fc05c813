#include "ui/qeAppIconPicture.h"

#include <cstdlib>

namespace qeLibrary {

namespace {

void Put(plat::ui::Bitmap& b, int32_t x, int32_t y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  // Rows lie bottom-up, each pixel blue, green, red and a full alpha.
  const size_t at = (static_cast<size_t>(b.height - 1 - y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4;
  b.pixels[at] = static_cast<uint8_t>(rgb);
  b.pixels[at + 1] = static_cast<uint8_t>(rgb >> 8);
  b.pixels[at + 2] = static_cast<uint8_t>(rgb >> 16);
  b.pixels[at + 3] = 0xFF;
}

void Fill(plat::ui::Bitmap& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) Put(b, x, y, rgb);
}

}  // namespace

plat::ui::Bitmap qeAppIconPicture() {
  plat::ui::Bitmap b;
  b.width = b.height = 32;
  b.pixels.assign(32 * 32 * 4, 0);
  // A white-edged board, two pads at opposite corners and the trace
  // between them, thick enough to survive the header's shrinking to 16.
  Fill(b, 0, 0, 32, 32, kAppIconEdge);
  Fill(b, 2, 2, 30, 30, kAppIconBoard);
  Fill(b, 5, 5, 13, 13, kAppIconPad);
  Fill(b, 19, 19, 27, 27, kAppIconPad);
  Fill(b, 8, 12, 12, 22, kAppIconPad);
  Fill(b, 8, 20, 20, 24, kAppIconPad);
  return b;
}

}  // namespace qeLibrary
