// The pieces a frame is drawn in on several threads: 2 x 2 tiles, each
// cut into strips of rows, taken by the threads first come first served.
// The design view and the tools' frames (boardpng, the render benchmark)
// split their frames here, so that the benchmark measures the view's split.
//
// A shape cut at a bitmap edge is rasterised from the cut, so a piece is
// drawn with a margin of qeSeamMargin pixels beyond each cut inside its
// tile and keeps only its own part. With `seamless` the tiles' own inner
// edges get the margin as well, as in the design view; without, the tiles
// are drawn to their edges (boardpng's pictures are made that way). The
// margin keeps most cuts out of sight, not all: a polygon or line clipped
// at a piece's own box is rounded from the cut, which can move a pixel
// anywhere along its edges, so pieces give the picture of one bitmap only
// where nothing reaching them was clipped.
#pragma once

#include <cstdint>
#include <vector>

namespace qeLibrary {

constexpr int32_t qeSeamMargin = 32;

// Strips per tile. More pieces than threads would let threads of uneven
// speed (a processor shared with other work) even out, at the cost of the
// margins' rows drawn twice, but every further cut moves pixels of the
// shapes it clips (above; seen on real jobs, where boardpng's pictures must
// stay as they are). Until the painter clips at the whole frame's box, the
// tiles are not cut.
constexpr int32_t qeStripsPerTile = 1;
// The pieces of a frame cut into tiles.
constexpr int32_t qeFramePieceCount = 4 * qeStripsPerTile;

struct qeFramePiece {
  // The part of the frame the piece keeps.
  int32_t x = 0, y = 0, w = 0, h = 0;
  // The part it draws: the kept part and its margins.
  int32_t rx = 0, ry = 0, rw = 0, rh = 0;
};

// The pieces of a width x height frame: with tiles 4 the 2 x 2 tiles (the
// right and bottom ones take the odd column and row), each cut into
// `strips` strips of rows, in reading order of the tiles and top to bottom
// within each; with any other count one piece, the whole frame. Kept
// parts cover the frame once.
std::vector<qeFramePiece> qeSplitFrame(int32_t width, int32_t height, int32_t tiles, int32_t strips, bool seamless);

}  // namespace qeLibrary
