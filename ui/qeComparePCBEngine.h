// qeComparePCBEngine: the graphical comparison of two boards.
//
// For every layer pair, the objects of each board on its layer are drawn by
// the view's renderer into a picture whose pixels are compare cells (a cell
// is set where anything is drawn), over the area both boards cover (or the
// compare rectangle when one is given). Cells set on one side only are
// differences; the differing cells are joined into regions (cells that
// share an edge), and each region at least as large as the ignore area
// becomes one result: the mean of its cell centres, its box, its area in
// square millimetres and the rectangles that cover it.
//
// The area is drawn in square tiles on worker threads, and the regions are
// joined across tile edges on the calling thread as the tiles come in row by
// row, while the workers draw the next ones a few tiles ahead; so the memory
// a run needs follows the tile size and the thread count, not the board's
// size. A run polls its stop token between tiles.
//
// Thread: Run may be called on any thread. It only reads the boards; the
// caller keeps them (and the display settings it hands in) alive and
// unchanged until Run returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/qeRect.h"
#include "platform/thread.h"
#include "ui/qeCompareLayerPairing.h"
#include "ui/qeComparePCBJob.h"

namespace qeLibrary {

class qeDisplayDB;
class qeLibBoard;
class qePCBView;

struct stCompareRequest {
  qeLibBoard* reference = nullptr;
  qeLibBoard* comparison = nullptr;
  // Only stored into the job: the engine never reads the views.
  qePCBView* referenceView = nullptr;
  qePCBView* comparisonView = nullptr;
  // With these (copies of the views' display settings), only the objects
  // they show take part; without, every object of the pair's layer.
  std::shared_ptr<const qeDisplayDB> referenceDisplay, comparisonDisplay;
  std::vector<stCompareLayerPair> pairs;
  // Side of one cell in design units, and millimetres per design unit.
  double cellSize = 0.0;
  double mmPerUnit = 1.0;
  // Regions smaller than this (square millimetres) are dropped.
  double ignoreArea = 0.0;
  int32_t maxErrors = 1000;
  int32_t displayMethod = kCompareShowMesh;
  // When not empty, only this world rectangle is compared.
  qeRect area;
  // The most cells a pair's grid may hold: a finer cell is enlarged to fit
  // (with a warning). The default, 2^28, still gives a 0.05 mm cell on a
  // board of 800 mm square, and makes a far finer one, typed or kept from
  // another design, end in about a second per pair instead of minutes.
  int64_t maxCells = int64_t{1} << 28;
  // Cells per tile side and worker threads (0: as many as the processors,
  // at most four).
  int32_t tileSide = 1024;
  int32_t threads = 0;
};

class qeComparePCBEngine {
 public:
  // (tiles done, tiles in all) after every tile.
  using Progress = std::function<void(int64_t done, int64_t total)>;

  // The largest grid side in cells: a larger area is compared with a
  // larger cell, so that a typing slip in the cell size cannot make a run
  // that never ends.
  static constexpr int64_t kMaxGridSide = 1 << 16;

  // Fills `job` (cleared first) with one item per pair, numbered from 1 in
  // the request's order; at most maxErrors results are kept over all
  // items, every region is counted. False when the stop token ended the
  // run (the job then has `stopped` set) or the request cannot be run (no
  // boards, no cell size, or an area that is not finite, which is
  // reported).
  static bool Run(const stCompareRequest& request, qeComparePCBJob& job, const plat::StopToken& stop,
                  const Progress& progress = {});

  // The world rectangle a pair is compared over: the compare rectangle,
  // else the union of both boards' boxes; grown to whole cells.
  static qeRect CompareArea(const stCompareRequest& request);
};

}  // namespace qeLibrary
