/*
 * Works out by integer arithmetic alone which rectangle each piece of a frame keeps and which one,
 * margins added, it draws.
 */
#include "render/qeFramePieces.h"

#include <algorithm>

namespace qeLibrary {

std::vector<qeFramePiece> qeSplitFrame(int32_t width, int32_t height, int32_t tiles, int32_t strips, bool seamless) {
  std::vector<qeFramePiece> pieces;
  if (tiles != 4) {
    qeFramePiece whole;
    whole.w = whole.rw = width;
    whole.h = whole.rh = height;
    pieces.push_back(whole);
    return pieces;
  }
  const int32_t hw = width / 2, hh = height / 2;
  // With zero or less the strip loop would not run and the frame would get no pieces.
  strips = std::max(strips, 1);
  for (int32_t tile = 0; tile < 4; ++tile) {
    const int32_t tx = (tile % 2) * hw, ty = (tile / 2) * hh;
    const int32_t tw = tile % 2 == 0 ? hw : width - hw;
    const int32_t th = tile / 2 == 0 ? hh : height - hh;
    // Where margins may reach: the frame, or the tile alone.
    const int32_t left = seamless ? 0 : tx, right = seamless ? width : tx + tw;
    const int32_t top = seamless ? 0 : ty, bottom = seamless ? height : ty + th;
    for (int32_t s = 0; s < strips; ++s) {
      qeFramePiece p;
      p.x = tx;
      p.w = tw;
      // Neighbouring strips round the same product, so they meet without gap or overlap: 10 rows
      // in 3 strips start at 0, 3 and 6, the last 4 high.
      p.y = ty + static_cast<int32_t>(int64_t{th} * s / strips);
      p.h = ty + static_cast<int32_t>(int64_t{th} * (s + 1) / strips) - p.y;
      p.rx = std::max(left, p.x - qeSeamMargin);
      p.ry = std::max(top, p.y - qeSeamMargin);
      // Needs rx already clamped: in a seamless frame 200 wide, the left tile has rx 0 and rw 132.
      p.rw = std::min(right, p.x + p.w + qeSeamMargin) - p.rx;
      p.rh = std::min(bottom, p.y + p.h + qeSeamMargin) - p.ry;
      pieces.push_back(p);
    }
  }
  return pieces;
}

}  // namespace qeLibrary
