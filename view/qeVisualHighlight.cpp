// The visual-highlight window: message 1025 steps the sweep band of the
// active schematic view.
#include "view/qeVisualHighlight.h"

#include "geometry/qeRect.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

qeVisualHighlight::qeVisualHighlight(qeViewFrame* frame, plat::ui::Widget* parent)
    : plat::ui::Widget("qeVisualHighlight", parent), m_frame(frame) {}

qeVisualHighlight::~qeVisualHighlight() { m_flag = 0; }

intptr_t qeVisualHighlight::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == MSG_UPDATE_HIGHLIGHT) {
    OnUpdateHighlight();
    return 0;
  }
  return plat::ui::Widget::OnMessage(message, wparam, lparam);
}

void qeVisualHighlight::OnUpdateHighlight() {
  if (m_frame == nullptr) return;
  qePCBView* view = m_frame->GetActiveDesignView();
  if (view == nullptr || !view->ShowsSchematic()) return;
  qeRect box;
  if (m_frame->GetHighlightBounds(&box)) {
    view->m_sweepRect = box;
    if (view->m_sweepPos == -1) view->m_sweepPos = 0;
    view->Invalidate();
    view->m_sweepStep = 1;
    return;
  }
  // Nothing highlighted any more: one repaint hides the band.
  if (view->m_sweepPos != -1) {
    view->Invalidate();
    view->m_sweepStep = 1;
  }
  view->m_sweepPos = -1;
}

}  // namespace qeLibrary
