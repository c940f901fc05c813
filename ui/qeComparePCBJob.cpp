/*
 * Keeps the ownership of the raw pointers in a job's containers: a job deletes its items, an item
 * its differences and cells, a result its covering rectangles. Clearing and destroying share one
 * path, and TakeItems hands the items over without copying them.
 */
#include "ui/qeComparePCBJob.h"

namespace qeLibrary {

namespace {

template <class T>
void DeleteAll(qeContainerVector<T*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  // Emptying the list leaves no freed pointers behind, so a destructor that runs after an explicit
  // Reset or Clear finds nothing to delete twice.
  list.RemoveAll();
}

}  // namespace

qeComparePCBResult::~qeComparePCBResult() { DeleteAll(cells); }

double qeComparePCBResult::CellArea() const {
  double sum = 0.0;
  for (int32_t i = 0; i < cells.GetCount(); ++i)
    if (const qeRect* r = cells.GetAt(i)) sum += r->GetWidth() * r->GetHeight();
  return sum;
}

void qeComparePCBItem::Reset() {
  referenceLayer = comparisonLayer = 0;
  number = 0;
  found = 0;
  DeleteAll(differences);
  DeleteAll(cells);
}

qeComparePCBJob::qeComparePCBJob() { Clear(); }

qeComparePCBJob::~qeComparePCBJob() { Clear(); }

void qeComparePCBJob::Clear() {
  referenceBoard = comparisonBoard = nullptr;
  referenceView = comparisonView = nullptr;
  cellSize = 0.0;
  maxErrors = 1000;
  area = qeRect();
  visibleOnly = false;
  stopped = false;
  DeleteAll(items);
}

void qeComparePCBJob::TakeItems(qeComparePCBJob& other) {
  // Clear below would delete the items before they could be moved.
  if (&other == this) return;
  Clear();
  referenceBoard = other.referenceBoard;
  comparisonBoard = other.comparisonBoard;
  referenceView = other.referenceView;
  comparisonView = other.comparisonView;
  cellSize = other.cellSize;
  maxErrors = other.maxErrors;
  displayMethod = other.displayMethod;
  area = other.area;
  visibleOnly = other.visibleOnly;
  stopped = other.stopped;
  for (int32_t i = 0; i < other.items.GetCount(); ++i) items.Add(other.items.GetAt(i));
  // The pointers now belong to this job; if they stayed in the other list, its Clear would delete
  // the items just taken.
  other.items.RemoveAll();
  other.Clear();
}

int32_t qeComparePCBJob::FoundCount() const {
  int32_t sum = 0;
  for (int32_t i = 0; i < items.GetCount(); ++i)
    if (const qeComparePCBItem* item = items.GetAt(i)) sum += item->found;
  return sum;
}

}  // namespace qeLibrary
