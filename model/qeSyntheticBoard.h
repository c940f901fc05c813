// A synthetic routed board of a chosen size, for tests, benchmarks and the
// drawing tools: components with two through-hole pins, placement outlines, silk
// boxes and reference labels, traces on four layers, vias, and plane fills
// with voids on the inner layers, laid out in a grid of 16:9.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeCadNet;
class qeLibBoard;

// Fills the board, whose layer and library managers are attached, with
// about `objects` drawn objects (13 per grid cell). With `outline`, a board
// outline of layer 0x10001000 surrounds the grid. With `bigNet`, one net of
// up to 5000 pins spread over the board joins it under that net's name
// (something large to select); returns its pin count.
int32_t qeFillSyntheticBoard(qeLibBoard& board, int32_t objects, bool outline = true, qeCadNet* bigNet = nullptr);

}  // namespace qeLibrary
