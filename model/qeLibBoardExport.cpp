// What the board hands to board-format writers.
#include "model/qeLibBoard.h"

#include "model/qePlaneFill.h"

namespace qeLibrary {

void qeLibBoard::CollectExportFills(qeContainerVector<qeNetFill*>& output) {
  qeCollectExportFills(GetChildren(), GetConductorLayerCount(), GetUnit(), output);
}

}  // namespace qeLibrary
