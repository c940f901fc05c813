// The design view's side of review comments: the stroke of the comment
// shape tools, the grips of the selected comment shape, storing the view's
// display settings with a review and measuring a comment's text box.
#include <algorithm>
#include <cmath>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "platform/text.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr int kToolSelect = 0, kToolShape1 = 12, kToolShape2 = 13;

// The selected comment shape: the first of the board's selection when it
// is a shape owned by a review.
qePcbShape* SelectedCommentShape(qeLibBoard* board) {
  if (board == nullptr) return nullptr;
  const qeContainerLinear<qeObjCad*>* selection = board->GetSelectionManager().GetList(1);
  qeObjCad* first = selection != nullptr && selection->GetHead() != nullptr ? selection->GetHead()->value : nullptr;
  auto* shape = dynamic_cast<qePcbShape*>(first);
  return shape != nullptr && shape->IsSelectedReviewMarkup() ? shape : nullptr;
}

}  // namespace

void qePCBView::StoreReviewSettings(qePcbReview* review) {
  if (review == nullptr) return;
  review->SetTimeStamp();
  if (qeDisplayDB* stored = m_reviewViews.Lookup(review->GetReviewId())) stored->CopyFrom(&m_displayDB);
  if (m_frame != nullptr) m_frame->RefreshReviewPane();
}

qeRect qePCBView::MeasureCommentText(const qePcbShape& shape) {
  const qePolygon* outline = shape.GetOutline();
  const qePoint centre = outline != nullptr ? outline->GetBounds().GetCenter() : shape.GetBoundBox().GetCenter();
  const double scale = m_scale > 0 ? m_scale : 1.0;
  const std::string text = shape.GetText().IsEmpty() ? std::string("MIN") : std::string(shape.GetText());
  // The font is asked for in whole pixels at the view's zoom; the box is
  // given back in design units.
  const double pixels = std::clamp(std::trunc(shape.GetTextHeight() * scale), 1.0, 4096.0);
  plat::TextExtent extent;
  plat::TextEngine* engine = XTextEngine();
  if (engine != nullptr && engine->SelectFont("Segoe UI", static_cast<int32_t>(pixels), 0))
    extent = engine->Measure(text);
  double height = extent.height > 0 ? extent.height / scale : shape.GetTextHeight();
  double width = extent.width > 0 ? extent.width / scale : shape.GetTextHeight() * 0.6 * text.size();
  width += height / 2;
  return qeRect(centre.x - width / 2, centre.y - height / 2, centre.x + width / 2, centre.y + height / 2);
}

void qePCBView::XReviewPress(int tool, const qePoint& point) {
  if (tool != kToolShape1 && tool != kToolShape2) return;
  // The ribbon's placement keeps its own mode; the view's modes 12 and 13
  // draw a new shape and edit the selected one.
  if (!(tool == kToolShape1 && m_reviewProc.GetMode() == qeReviewItemProc::MODE_PLACE))
    m_reviewProc.SetMode(tool == kToolShape1 ? qeReviewItemProc::MODE_NEW : qeReviewItemProc::MODE_EDIT);
  m_reviewProc.StartShape(this, point);
  Invalidate();
}

bool qePCBView::XReviewRelease(const qePoint& point) {
  const int tool = GetToolMode();
  if (tool != kToolShape1 && tool != kToolShape2) return false;
  if (m_board != nullptr) {
    qePoint at = point;
    if (IsSnapEnabled()) at = ToScreen(SnapToGrid(ToWorld(point), false));
    at.x = std::clamp(at.x, 0.0, static_cast<double>(m_clientWidth));
    at.y = std::clamp(at.y, 0.0, static_cast<double>(m_clientHeight));
    // The shape reaches the release point even when no move came there.
    m_reviewProc.DragShape(this, at);
    m_reviewProc.FinishShape(this, at);
  }
  m_gripCode = 0;
  return true;
}

void qePCBView::XReviewHover(const qePoint& point) {
  const int tool = GetToolMode();
  const qePcbShape* shape = SelectedCommentShape(m_board);
  const int grip = shape != nullptr ? shape->HitTestGrip(point, m_toScreen, true) : qePcbShape::GRIP_NONE;
  if (grip != qePcbShape::GRIP_NONE) {
    m_gripCode = grip;
    if (tool == kToolSelect) XSetTool(kToolShape2);
  } else if (tool == kToolShape2) {
    m_gripCode = 0;
    XSetTool(kToolSelect);
  }
}

}  // namespace qeLibrary
