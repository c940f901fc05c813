// The design compare's results: one job (the last comparison), one item per
// compared layer pair, one result per difference found on that pair.
//
// The job belongs to the compare output page, which lists its results; the
// comparison fills a job of its own on its worker thread and the page takes
// its items over on the user-interface thread (TakeItems), so the page's job
// is only ever touched on that thread.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "geometry/qeRasterMask.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeLibBoard;
class qePCBView;

// One difference: where it is, its box in design units, its area in square
// millimetres (-1.0: a difference without an area, drawn as a plain
// rectangle) and the rectangles that cover it, which it owns.
class qeComparePCBResult {
 public:
  qeComparePCBResult() = default;
  qeComparePCBResult(const qeComparePCBResult&) = delete;
  qeComparePCBResult& operator=(const qeComparePCBResult&) = delete;
  ~qeComparePCBResult();

  // The summed area of the cells in square design units.
  double CellArea() const;

  qePoint position;
  qeRect bounds;
  double area = 0.0;
  qeContainerVector<qeRect*> cells;
};

// The differences of one compared layer pair.
class qeComparePCBItem {
 public:
  qeComparePCBItem() = default;
  qeComparePCBItem(const qeComparePCBItem&) = delete;
  qeComparePCBItem& operator=(const qeComparePCBItem&) = delete;
  ~qeComparePCBItem() { Reset(); }

  // Layers and number to 0; every difference and cell deleted.
  void Reset();

  uint32_t referenceLayer = 0;
  uint32_t comparisonLayer = 0;
  int32_t number = 0;
  // Differences found on the pair, also those beyond the job's maximum
  // that were counted but not kept.
  int32_t found = 0;
  qeContainerVector<qeComparePCBResult*> differences;
  qeContainerVector<qeRect*> cells;
};

// Display methods of the results.
constexpr int32_t kCompareShowRectangle = 1, kCompareShowMesh = 2;

class qeComparePCBJob {
 public:
  qeComparePCBJob();
  qeComparePCBJob(const qeComparePCBJob&) = delete;
  qeComparePCBJob& operator=(const qeComparePCBJob&) = delete;
  ~qeComparePCBJob();

  // Boards and views forgotten, the maximum back to 1000, every item with
  // its differences deleted. The display method stays.
  void Clear();
  // Moves the other job's boards, views, maximum, display method and items
  // into this one (whose items are deleted first); the other is left
  // cleared.
  void TakeItems(qeComparePCBJob& other);
  // The differences of all items, also those not kept.
  int32_t FoundCount() const;

  qeLibBoard* referenceBoard = nullptr;
  qeLibBoard* comparisonBoard = nullptr;
  qePCBView* referenceView = nullptr;
  qePCBView* comparisonView = nullptr;
  qeContainerVector<qeComparePCBItem*> items;
  // Side of one compare cell in design units.
  double cellSize = 0.0;
  int32_t maxErrors = 1000;
  // The compare rectangle (empty: the boards' whole area).
  qeRect area;
  int32_t displayMethod = kCompareShowMesh;
  // Workspaces of a comparison; the job's readers never look at them.
  qeRasterMask referenceMask, comparisonMask, differenceMask;
  // Whether only the objects each view shows took part.
  bool visibleOnly = false;
  // The run ended early (a stop); its items are then incomplete.
  bool stopped = false;
};

}  // namespace qeLibrary
