// A synthetic routed board of a chosen size, for tests and benchmarks of
// the view: components with two through-hole pins, placement outlines, silk
// boxes and reference labels, traces on four layers, vias, and plane fills
// with voids on the inner layers, laid out in a grid of 16:9.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeLibBoard;

// Fills the board, whose layer and library managers are attached, with
// about `objects` drawn objects (13 per grid cell); a board outline of
// layer 0x10001000 surrounds the grid.
void qeFillSyntheticBoard(qeLibBoard& board, int32_t objects);

}  // namespace qeLibrary
