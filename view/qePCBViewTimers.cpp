// The view's own timers: auto-pan and stroke-pan steps, the repaint while a
// document loads, the jump to a typed layer or sheet number, the action of
// a finished stroke and the hover pick when the cursor rests.
#include <cstdlib>

#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "platform/window.h"
#include "view/qePCBView.h"
#include "view/qePCBViewTools.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kTimerAutoPan = 100, kTimerStrokePan = 300, kTimerTypedNumber = 500, kTimerStroke = 600,
                   kTimerHover = 700;
constexpr int32_t kBottomLayer = 4094;
constexpr int32_t kQueryVisible = 16;

// The decimal value of typed digits; -1 when it is no number a layer or
// sheet could have (more digits than any count).
int64_t TypedValue(const qeString& text) {
  const char* digits = static_cast<const char*>(text);
  int64_t value = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return -1;
    value = value * 10 + (*c - '0');
    if (value > 0x7FFFFFFF) return -1;
  }
  return value;
}

}  // namespace

void qePCBView::OnTimer(uint32_t id) {
  switch (id) {
    case kTimerAutoPan:
      AutoPanStep(m_mousePoint);
      break;
    case kTimerStrokePan:
      StrokePanStep(m_mousePoint);
      break;
    case QE_VIEW_TIMER_PROGRESS:
      Invalidate();
      break;
    case kTimerTypedNumber: {
      const int64_t n = TypedValue(m_typedNumber);
      if (m_board != nullptr) {
        const int32_t count = m_displayDB.GetLayerCount();
        if (n > 0 && n <= count) {
          // The last layer typed is the bottom layer; a board of one layer
          // has no bottom layer of its own.
          m_displayDB.SetActiveLayer(n == count && count > 1 ? kBottomLayer : static_cast<int32_t>(n));
          m_displayDB.UpdateVisibleObjects();
          m_displayDB.SetActiveLayerOnly(true);
          Redraw();
          if (m_frame != nullptr) m_frame->RefreshDisplayPanes();
          SetFocus();
        }
      } else if (m_schematic != nullptr) {
        if (n > 0 && n <= m_displayDB.GetSheetCount()) {
          m_displayDB.SetActiveSheet(static_cast<int32_t>(n));
          ZoomAll(false);
          if (m_frame != nullptr) m_frame->RefreshAllPanes(true, true);
          Redraw();
        }
      }
      m_typedNumber = "";
      plat::KillTimer(Handle(), kTimerTypedNumber);
      break;
    }
    case kTimerStroke:
      RunStrokeAction();
      plat::KillTimer(Handle(), kTimerStroke);
      m_dragState = 0;
      m_stroke.Clear();
      if (viewtools::MoveHasPickedUp(m_frame)) viewtools::MoveTrack(*this, ToWorld(m_mousePoint));
      break;
    case kTimerHover:
      plat::KillTimer(Handle(), kTimerHover);
      if (m_mousePoint.x == m_idleCursor.x && m_mousePoint.y == m_idleCursor.y) OnHoverTimer(m_mousePoint);
      break;
    default:
      break;
  }
}

void qePCBView::OnIdleCursor(const qePoint& cursor) {
  const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x <= m_clientWidth && cursor.y <= m_clientHeight;
  if (!inside || (cursor.x == m_idleCursor.x && cursor.y == m_idleCursor.y)) return;
  m_idleCursor = cursor;
  plat::SetTimer(Handle(), kTimerHover, 10, plat::TimerKind::OneShot);
}

void qePCBView::OnCursorLeft() {
  // Coming back to the same point picks again.
  m_idleCursor = qePoint(-1, -1);
  if (m_board == nullptr) return;
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  const qeContainerLinear<qeObjCad*>* hovered = manager.GetList(kQueryVisible);
  if (hovered == nullptr || hovered->GetCount() == 0) return;
  manager.ClearMode(kQueryVisible);
  Invalidate();
}

void qePCBView::OnHoverTimer(const qePoint& point) {
  if (m_board != nullptr) {
    m_hoverPoint = point;
    m_hoverPending = 1;
    if (m_loadState.load() != LOAD_PAIR_RUN) HoverPick(point);
    ShowSelectionStatus();
  }
  Invalidate();
}

void qePCBView::HoverPick(const qePoint& point) {
  if (m_board == nullptr) return;
  qePcbFilter filter;
  FillPcbFilter(filter, kQueryVisible);
  filter.points.Add(ToWorld(point));
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  qeMgrObjCad::ObjectList* found = manager.PickPcb(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  if (found == nullptr || found->GetCount() == 0) manager.ClearMode(kQueryVisible);
}

}  // namespace qeLibrary
