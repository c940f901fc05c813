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

// What qeFillSyntheticNetBoard lays out.
struct stSyntheticNets {
  // Ordinary nets, each of 2 to 8 through-hole pins on two-pin parts, in
  // cells of a grid: a routed comb (trunk on the top layer, branches to the
  // pins, every other one dropping through a via to an inner layer, some
  // with a jog) with shortcuts between trunk points.
  int32_t nets = 100;
  uint32_t seed = 1;
  // One net in four (which one turns with the seed) leaves its last pin
  // unrouted; with guides, a guide joins it.
  bool guides = true;
  // Every fifth net ends at a series resistor that leads to a second net,
  // and every 97th cell holds an eight-pin network between eight nets.
  bool seriesParts = true;
  // With n > 1: one net "MESH" routed as an n x n grid of traces with a pin
  // at each corner, or at every point of the grid.
  int32_t meshSize = 0;
  bool meshPinEverywhere = false;
};

// Fills the board, whose layer, library and net managers are attached (no
// net manager: nothing is made), with the nets described, registers the
// nets, chains the segments into traces and builds the connection points.
// Returns the number of nets registered. The same description always gives
// the same board, object for object.
int32_t qeFillSyntheticNetBoard(qeLibBoard& board, const stSyntheticNets& what);

}  // namespace qeLibrary
