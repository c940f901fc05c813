// A short account of what a ".qea" file held: record counts per kind and
// the extent of all coordinates met, for the board-info harness and tests.
#pragma once

#include <cstdint>
#include <string>

#include "formats/qea/qePcbTransUtilQEA.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

struct stQeaSummary {
  int32_t layers = 0, pads = 0, holes = 0, padstacks = 0, cells = 0;
  int32_t boardPins = 0, boardTexts = 0, boardShapes = 0;
  int32_t components = 0, componentPins = 0, nets = 0;
  int32_t traces = 0, segments = 0, arcs = 0, fills = 0, vias = 0, teardrops = 0, tieLegs = 0;
  bool hasBounds = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // of the layout's coordinates
};

stQeaSummary qeSummariseQea(const qePcbTransUtilQEA& records);
// The summary as text lines "kind: count" and "bounds: x1 y1 x2 y2".
std::string qeFormatQeaSummary(const stQeaSummary& summary);

}  // namespace qeLibrary
