// qeMoveProc: moves, turns and mirrors the selected board objects (placed
// components, board texts, board shapes) or one dimension.
//
// The main frame owns one for all design views (qeViewFrame::GetMoveProc).
// While moving, the origin, offset, angle and flip say where the objects
// would be put down; the objects themselves change only in Apply (called by
// End). Every moving object carries FLAG_MOVING from Begin until the move
// ends. A single dimension is moved through the dimension tool, which then
// holds and draws the moved copy.
//
// Drawing: the view's overlay pass draws the ghosts. For each moving object
// it runs TransformLabel / TransformComponent / TransformShape with the
// matching ghost (GetGhostLabel ...) and draws the ghost; nothing while a
// dimension moves; a marker at the origin when IsOriginSet.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeContainerLinear.h"
#include "geometry/qePoint.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

class qeInstComp;
class qeLibBoard;
class qeNetSeg;
class qeObjCad;
class qePCBView;
class qePcbLabel;
class qePcbShape;
class qeViewFrame;

class qeMoveProc {
 public:
  // Flag bit of a moving object (kept in step with the manager's mode 32).
  static constexpr uint32_t FLAG_MOVING = 0x20;
  // The tool modes of a move and of setting its origin.
  static constexpr int TOOL_MODE = 5, TOOL_MODE_SET_ORIGIN = 18;

  // The frame gives the active view, the dimension tool and the status bar.
  explicit qeMoveProc(qeViewFrame* frame = nullptr);
  virtual ~qeMoveProc();
  qeMoveProc(const qeMoveProc&) = delete;
  qeMoveProc& operator=(const qeMoveProc&) = delete;
  void SetFrame(qeViewFrame* frame) { m_frame = frame; }

  // Both lists emptied (the moving bit cleared on what was listed), no
  // dimension moving, no board, origin not set.
  void Reset();
  // Collects what to move from the list (a selection list; objects that
  // cannot move are dropped from it and deselected) with the cursor at the
  // world point. "Can not move." in the status bar when nothing can move.
  void Begin(qeContainerLinear<qeObjCad*>* list, const qePoint& point);
  // Follows the cursor (world point). A moving dimension goes to the
  // dimension tool with the window point and the modifier keys (kMod*).
  void Track(const qePoint& point, qePCBView* view, uint32_t keys = 0);
  // Puts the objects down at the current offset, angle and flip, shows
  // them in the properties pane and resets. Nothing without a view.
  void End(const qePoint& point, qePCBView* view);
  // Moves the real objects by the current offset, angle and flip.
  void Apply(qePCBView* view);
  // The move applied to a copy (the ghost) or, with null, to the object.
  void TransformLabel(qePcbLabel* label, qePcbLabel* ghost) const;
  void TransformComponent(qeInstComp* component, qeInstComp* ghost) const;
  void TransformShape(qePcbShape* shape, qePcbShape* ghost) const;
  // Angle + 90, folded into [0, 360).
  void Rotate90();
  void ToggleFlip() { m_flip = !m_flip; }
  // The Rotate and Flip commands: with objects moving, turn or mirror the
  // move; otherwise move the active view's selection by that step at once
  // about the origin of its last object.
  void RotateCommand();
  void FlipCommand();
  // The set-move-origin click: the reference point, with its marker.
  void SetOrigin(const qePoint& origin);
  // The world transform of the move: to the cursor, mirrored, turned.
  qeTransform GetMoveTransform() const;

  // The objects and pointers of this board are let go (their board is
  // going, or objects of it are deleted): the move is abandoned.
  void ForgetBoard(const qeLibBoard* board);

  // ---- State -------------------------------------------------------------
  bool IsMoving() const { return m_moving.GetCount() > 0; }
  const qeContainerLinear<qeObjCad*>& GetMovingObjects() const { return m_moving; }
  const qeContainerLinear<qeNetSeg*>& GetMovingSegments() const { return m_movingSegments; }
  qeLibBoard* GetBoard() const { return m_board; }
  bool IsOriginSet() const { return m_originSet != 0; }
  const qePoint& GetOrigin() const { return m_origin; }
  double GetOffsetX() const { return m_dx; }
  double GetOffsetY() const { return m_dy; }
  double GetAngle() const { return m_angle; }
  bool IsFlipped() const { return m_flip; }
  void SetFlip(bool flip) { m_flip = flip; }
  bool IsMovingDimension() const { return m_movingDimension; }
  // Scratch copies the overlay pass draws the moving objects with.
  qePcbLabel& GetGhostLabel() { return *m_ghostLabel; }
  qeInstComp& GetGhostComponent() { return *m_ghostComponent; }
  qePcbShape& GetGhostShape() { return *m_ghostShape; }

 private:
  void XStatus(const char* key);
  void XClearMovingFlags();
  void XStepSelection(bool rotate);

  qeViewFrame* m_frame = nullptr;
  qeLibBoard* m_board = nullptr;
  int32_t m_originSet = 0;
  qePoint m_origin;
  double m_dx = 0, m_dy = 0;
  double m_angle = 0;
  bool m_flip = false;
  qeContainerLinear<qeObjCad*> m_moving;
  qeContainerLinear<qeNetSeg*> m_movingSegments;
  std::unique_ptr<qePcbLabel> m_ghostLabel;
  std::unique_ptr<qeInstComp> m_ghostComponent;
  std::unique_ptr<qePcbShape> m_ghostShape;
  bool m_movingDimension = false;
};

}  // namespace qeLibrary
