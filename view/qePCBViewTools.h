// The view's input reaches the measure, move and dimension tools the main
// frame owns for every view; each step does nothing when the frame has no
// such tool. Internal to the view's input files.
#pragma once

#include "geometry/qePoint.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "view/qeDimensionProc.h"
#include "view/qeMeasure.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary::viewtools {

inline qeMoveProc* Move(qeViewFrame* frame) { return frame != nullptr ? frame->GetMoveProc() : nullptr; }
inline qeDimensionProc* Dimension(qeViewFrame* frame) { return frame != nullptr ? frame->GetDimensionProc() : nullptr; }

// Objects are picked up by the move tool.
inline bool MoveHasPickedUp(qeViewFrame* frame) {
  const qeMoveProc* move = Move(frame);
  return move != nullptr && move->IsMoving();
}

// The move starts on the board's selection with the cursor's world point.
inline void MoveBegin(qePCBView& view, const qePoint& world) {
  qeMoveProc* move = Move(view.GetFrame());
  if (move == nullptr || view.GetBoardPtr() == nullptr) return;
  move->Begin(view.GetBoardPtr()->GetSelectionManager().GetList(1), world);
}

inline void MoveEnd(qePCBView& view, const qePoint& world) {
  if (qeMoveProc* move = Move(view.GetFrame())) move->End(world, &view);
}

inline void MoveTrack(qePCBView& view, const qePoint& world, uint32_t keys = 0) {
  if (qeMoveProc* move = Move(view.GetFrame())) move->Track(world, &view, keys);
}

}  // namespace qeLibrary::viewtools
