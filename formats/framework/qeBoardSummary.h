// What a loaded board holds, in a few lines: its objects counted per kind,
// its library, design nets and layers, and its extent. For the board-info
// harness and for tests that check a reader's result as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qeLibrary {

class qeLibBoard;

struct stBoardSummary {
  // (kind, count) in a fixed order; kinds the board does not hold are left
  // out. Pins and texts of components count with the components.
  std::vector<std::pair<std::string, int32_t>> kinds;
  int32_t pads = 0, holes = 0, padstacks = 0, cells = 0;
  int32_t designNets = 0, powerNets = 0;
  std::vector<std::pair<uint32_t, std::string>> layers;  // identifier order
  bool hasBounds = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

  // 0 when the board holds no object of the kind.
  int32_t Count(const std::string& kind) const;
};

stBoardSummary qeSummariseBoard(const qeLibBoard& board);
// "kind: count" lines, then "library: ...", "nets: ...", "bounds: ..." and
// "layers: n" followed by one "  0xIDENTIFIER name" line per layer.
std::string qeFormatBoardSummary(const stBoardSummary& summary);

}  // namespace qeLibrary
