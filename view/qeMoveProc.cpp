// The move tool: picks up the selected components, board texts and shapes
// (or one dimension), follows the cursor with their would-be place and
// puts them down with the offset, the turn and the mirror chosen.
#include "view/qeMoveProc.h"

#include <set>

#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "view/qeDimensionProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The shape field value of a text box, which moves without turning.
constexpr int32_t kShapeKeepsOrientation = qePcbShape::MARKUP_TEXT_BOX;

void SetFlagBits(qeObjCad* object, uint32_t bits, bool on) {
  if (object == nullptr) return;
  const uint32_t flags = object->GetFlags();
  object->SetFlags(on ? flags | bits : flags & ~bits);
}

// The type code test is what makes the callers' static_cast of the owner to qePcbReview valid.
bool IsOwnedByReview(const qeObjCad* object) {
  const qeObject* owner = object->GetOwner();
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW;
}

// The box is merged with the new rectangle, not recomputed, so it still covers the place the
// object left.
void MergeIntoBoard(qeLibBoard* board, const qeRect& rect) {
  if (board != nullptr) board->SetBoundBox(board->GetBoundBox().GetMerged(rect));
}

}  // namespace

qeMoveProc::qeMoveProc(qeViewFrame* frame)
    : m_frame(frame),
      m_ghostLabel(std::make_unique<qePcbLabel>()),
      m_ghostComponent(std::make_unique<qeInstComp>()),
      m_ghostShape(std::make_unique<qePcbShape>()) {}

qeMoveProc::~qeMoveProc() = default;

void qeMoveProc::XClearMovingFlags() {
  for (auto it = m_moving.GetIterator(); it.GetNode() != nullptr;) SetFlagBits(it.GetNext(), FLAG_MOVING, false);
}

void qeMoveProc::Reset() {
  // The flags are reached through the list, so they must be cleared before it is emptied.
  XClearMovingFlags();
  m_moving.RemoveAll();
  m_movingSegments.RemoveAll();
  m_movingDimension = false;
  m_board = nullptr;
  m_originSet = 0;
}

// Ends a move on this board without putting anything down. The dimension tool is told about the
// board even when the current move belongs to another one.
void qeMoveProc::ForgetBoard(const qeLibBoard* board) {
  if (board == nullptr) return;
  qeDimensionProc* tool = m_frame != nullptr ? m_frame->GetDimensionProc() : nullptr;
  if (m_board == board) {
    // A dimension being moved lives on as the dimension tool's copy.
    if (m_movingDimension && tool != nullptr) tool->Reset();
    // Comes after the check above because Reset clears m_movingDimension.
    Reset();
  }
  if (tool != nullptr) tool->ForgetBoard(board);
}

void qeMoveProc::XStatus(const char* key) {
  if (m_frame != nullptr) m_frame->SetStatusText(qeMsgLookup(key));
}

// Starts a move from the caller's list and changes that list: entries that cannot move are
// deselected and removed from it. A lone dimension is handed to the dimension tool; a dimension
// among other objects is dropped like any other unsupported type. If nothing is left, the move
// does not start and the status text says so.
void qeMoveProc::Begin(qeContainerLinear<qeObjCad*>* list, const qePoint& point) {
  Reset();
  if (list == nullptr) return;
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  m_board = view != nullptr ? view->GetBoardPtr() : nullptr;

  if (list->GetCount() == 1 && list->GetHead()->value != nullptr &&
      list->GetHead()->value->GetTypeCode() == QE_TYPE_PCBDIM) {
    auto* dimension = static_cast<qePcbDim*>(list->GetHead()->value);
    qeDimensionProc* tool = m_frame != nullptr ? m_frame->GetDimensionProc() : nullptr;
    if (tool != nullptr && tool->BeginMove(dimension)) {
      m_moving.AddTail(dimension);
      SetFlagBits(dimension, FLAG_MOVING, true);
      m_movingDimension = true;
    } else {
      if (m_board != nullptr) m_board->GetSelectionManager().ClearMode(1);
      XStatus("QEMSG_QED_CANNOT_MOVE");
    }
    return;
  }

  std::set<const qeObjCad*> components;
  // Collected first and removed after the loop, so the list does not change while it is being
  // walked. Null entries land here too.
  std::vector<qeObjCad*> dropped;
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    const uint32_t code = object != nullptr ? object->GetTypeCode() : 0;
    if (code == QE_TYPE_PCBLABEL || code == QE_TYPE_PCBSHAPE || code == QE_TYPE_INSTCOMP) {
      m_moving.AddTail(object);
      SetFlagBits(object, FLAG_MOVING, true);
      if (code == QE_TYPE_INSTCOMP) components.insert(object);
    } else {
      dropped.push_back(object);
    }
  }
  for (qeObjCad* object : dropped) {
    SetFlagBits(object, qeObjCad::FLAG_SELECTED, false);
    list->Remove(object);
  }
  // A component's own texts move with it.
  for (int32_t i = m_moving.GetCount() - 1; i >= 0; --i) {
    // Walking from the tail keeps the indexes still to be visited valid after RemoveAt.
    qeObjCad* object = m_moving.GetAt(i);
    // An object without an owner gives null here, which is never in the set, so it stays in the
    // list. A text left in beside its component would be moved twice.
    if (components.count(dynamic_cast<const qeObjCad*>(object->GetOwner())) == 0) continue;
    SetFlagBits(object, FLAG_MOVING, false);
    m_moving.RemoveAt(i);
  }
  if (m_moving.GetCount() == 0) {
    XStatus("QEMSG_QED_CANNOT_MOVE");
    return;
  }
  if (m_frame != nullptr) m_frame->ShowStatusSelection(&m_moving);
  if (view != nullptr) view->Invalidate();

  m_origin = qePoint(0, 0);
  // The last object in the list supplies the origin, so the whole group turns and mirrors about
  // that one point, and the order of the selection decides which point it is.
  const qeObjCad* last = m_moving.GetTail()->value;
  switch (last->GetTypeCode()) {
    case QE_TYPE_PCBLABEL:
      m_origin = static_cast<const qePcbLabel*>(last)->GetPosition();
      break;
    case QE_TYPE_INSTCOMP:
      m_origin = static_cast<const qeInstComp*>(last)->GetOrigin();
      break;
    case QE_TYPE_PCBSHAPE:
      m_origin = last->GetBoundBox().GetCenter();
      break;
    default:
      break;
  }
  // The offset runs from the origin to the cursor: origin (10, 5) and point (12, 9) give 2 and 4.
  m_dx = point.x - m_origin.x;
  m_dy = point.y - m_origin.y;
  m_flip = false;
  m_angle = 0;
}

// For ordinary objects only the offset changes; the objects stay where they are until End. A
// dimension is followed by the dimension tool instead.
void qeMoveProc::Track(const qePoint& point, qePCBView* view, uint32_t keys) {
  if (!m_movingDimension) {
    m_dx = point.x - m_origin.x;
    m_dy = point.y - m_origin.y;
    return;
  }
  if (view == nullptr || m_frame == nullptr || m_frame->GetDimensionProc() == nullptr) return;
  // The dimension tool takes its mouse position in screen coordinates, so the world point is
  // converted back.
  const qeTransform toScreen = view->GetWorldToScreen();
  m_frame->GetDimensionProc()->OnMouseMove(*m_frame, toScreen.GetTransformedPoint(point), keys);
}

// The steps act from the last call to the first: the origin is brought to zero, the turn and then
// the mirror are done about it, and the result is set down at origin plus offset. Origin (10, 5)
// with offset (2, 4) therefore lands on (12, 9) at any angle, mirrored or not.
qeTransform qeMoveProc::GetMoveTransform() const {
  qeTransform t;
  t.Translate(m_origin.x + m_dx, m_origin.y + m_dy);
  if (m_flip) t.Scale(-1, 1);
  t.Rotate(m_angle);
  t.Translate(-m_origin.x, -m_origin.y);
  return t;
}

// With a ghost, the label stays untouched and the ghost takes its state and the transform; without
// one, the label itself is moved for good. The component and shape versions follow the same
// pattern.
void qeMoveProc::TransformLabel(qePcbLabel* label, qePcbLabel* ghost) const {
  if (label == nullptr) return;
  qePcbLabel* target = label;
  if (ghost != nullptr) {
    ghost->SetOwner(label->GetOwner());
    ghost->SetFlags(label->GetFlags());
    ghost->SetBoundBox(label->GetBoundBox());
    ghost->SetLayer(label->GetLayer());
    // The qualified call copies only the qeGfxLabel part, which is why the other fields are set
    // one by one around it.
    ghost->qeGfxLabel::CopyFrom(*label);
    ghost->SetLabelKind(label->GetLabelKind());
    target = ghost;
  }
  target->Transform(GetMoveTransform());
}

void qeMoveProc::TransformComponent(qeInstComp* component, qeInstComp* ghost) const {
  if (component == nullptr) return;
  qeInstComp* target = component;
  if (ghost != nullptr) {
    ghost->CopyFrom(*component);
    target = ghost;
  }
  // Takes the offset, angle and mirror separately instead of the matrix. The third argument is
  // true only when the real component moves, not its ghost.
  target->MoveRotateFlip(m_flip, m_board, ghost == nullptr, m_origin.x, m_origin.y, m_dx, m_dy, m_angle);
}

void qeMoveProc::TransformShape(qePcbShape* shape, qePcbShape* ghost) const {
  if (shape == nullptr) return;
  qePcbShape* target = shape;
  if (ghost != nullptr) {
    ghost->CopyFrom(*shape);
    target = ghost;
  }
  const qeTransform t = GetMoveTransform();
  if (target->GetMarkupKind() != kShapeKeepsOrientation) {
    target->Transform(t);
    return;
  }
  // A text box keeps its orientation: only its centre follows the move.
  const qePoint centre = target->GetBoundBox().GetCenter();
  // The centre goes through the full transform, turn and mirror included, but the box is only
  // shifted by the difference: a centre going from (10, 5) to (12, 9) shifts it by (2, 4).
  const qePoint moved = t.GetTransformedPoint(centre);
  qeTransform shift;
  shift.Translate(moved.x - centre.x, moved.y - centre.y);
  target->Transform(shift);
}

// Moves the real objects by passing no ghost. A dimension falls to the default case because End
// has already written its new state.
void qeMoveProc::Apply(qePCBView* view) {
  for (auto it = m_moving.GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    switch (object->GetTypeCode()) {
      case QE_TYPE_PCBLABEL:
        TransformLabel(static_cast<qePcbLabel*>(object), nullptr);
        MergeIntoBoard(m_board, object->GetBoundBox());
        break;
      case QE_TYPE_INSTCOMP:
        TransformComponent(static_cast<qeInstComp*>(object), nullptr);
        break;
      case QE_TYPE_PCBSHAPE:
        TransformShape(static_cast<qePcbShape*>(object), nullptr);
        if (IsOwnedByReview(object)) {
          auto* review = static_cast<qePcbReview*>(object->GetOwner());
          // The review's box is brought up to date with the moved shape before the review is shown
          // again.
          review->XUpdateBoundBox();
          if (view != nullptr) view->ShowReview(review);
        }
        break;
      default:
        break;
    }
  }
  // Done once after the loop, when every object has its final place.
  if (m_board != nullptr) m_board->XUpdateQuadTree();
  if (view != nullptr) view->Redraw();
}

// The point is not used: objects land by the offset of the last Track, so that call has to come
// first. With a null view nothing happens and the move stays active.
void qeMoveProc::End(const qePoint& point, qePCBView* view) {
  (void)point;
  if (view == nullptr) return;
  qeDimensionProc* tool = m_frame != nullptr ? m_frame->GetDimensionProc() : nullptr;
  if (m_movingDimension && m_moving.GetCount() == 1 && tool != nullptr && tool->GetPendingDimension() != nullptr &&
      m_moving.GetHead()->value->GetTypeCode() == QE_TYPE_PCBDIM) {
    auto* dimension = static_cast<qePcbDim*>(m_moving.GetHead()->value);
    // The dimension tool has been working on its own copy, so the result is written back into the
    // real dimension here.
    dimension->CopyFrom(*tool->GetPendingDimension());
    // The text strokes are rebuilt before the bounding box is updated.
    if (dimension->GetText() != nullptr) dimension->GetText()->BuildStrokes(nullptr);
    dimension->XUpdateBoundBox();
    // Clears every flag, the selected and moving ones included.
    dimension->SetFlags(0);
    if (IsOwnedByReview(dimension)) {
      auto* review = static_cast<qePcbReview*>(dimension->GetOwner());
      review->XUpdateBoundBox();
      MergeIntoBoard(m_board, review->GetBoundBox());
      view->ShowReview(review);
    } else {
      MergeIntoBoard(m_board, dimension->GetBoundBox());
    }
    // Comes after the copy above, which still needs the tool's pending dimension.
    tool->Reset();
  }
  // Runs for a dimension too: it skips the object itself but updates the quad tree and redraws.
  Apply(view);
  if (m_frame != nullptr) {
    const qeContainerLinear<qeObjCad*> moved(m_moving);
    m_frame->UpdateSelectionPanes(&moved);
  }
  Reset();
}

// Keeps the angle from 0 up to but not including 360: 270 plus 90 wraps to 0.
void qeMoveProc::Rotate90() {
  m_angle += 90;
  while (m_angle >= 360) m_angle -= 360;
  while (m_angle < 0) m_angle += 360;
}

// Must follow Begin, which sets its own origin and clears the mark through Reset. The offset is
// not recomputed until the next Track.
void qeMoveProc::SetOrigin(const qePoint& origin) {
  m_origin = origin;
  m_originSet = 1;
}

// During a move this only changes the pending turn or mirror and repaints. Otherwise it runs a
// whole move, Begin to End, on the current selection so that it turns or mirrors in place.
void qeMoveProc::XStepSelection(bool rotate) {
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (IsMoving()) {
    if (rotate)
      Rotate90();
    else
      ToggleFlip();
    if (view != nullptr) view->Invalidate();
    return;
  }
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  Begin(view->GetBoardPtr()->GetSelectionManager().GetList(1), qePoint(0, 0));
  // Begin may have refused the selection and has then already set the status text.
  if (!IsMoving()) return;
  // Begin measured the offset from the point (0, 0), so an origin of (10, 5) gave -10 and -5.
  // Without zeroing it the selection would jump to the coordinate origin.
  m_dx = 0;
  m_dy = 0;
  if (rotate)
    Rotate90();
  else
    m_flip = !m_flip;
  End(m_origin, view);
}

void qeMoveProc::RotateCommand() { XStepSelection(true); }
void qeMoveProc::FlipCommand() { XStepSelection(false); }

}  // namespace qeLibrary
