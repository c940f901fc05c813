/*
 * Turns mouse strokes into markup shapes and manages the reviews that hold them. A stroke runs
 * through StartShape, DragShape and then FinishShape or CancelShape, which share the mode, the
 * stroke rectangle and two lists: m_shapes names the shapes being worked on, m_newShapes those
 * this object must still delete. A review made for a stroke waits in m_pending until CommitReview
 * puts it on the board. Outlines are rebuilt through BuildShapeGeometry, and m_counter supplies
 * the ids of new reviews and replies.
 */
#include "view/qeReviewItemProc.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "platform/user.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

const char* const kNoSchematicReview = "The schematic review function is not supported yet.";
// The frame's select tool, which a finished stroke returns to.
constexpr int kToolSelect = 0;

bool IsLineKind(int32_t kind) {
  return kind == qeReviewItemProc::KIND_LINE || kind == qeReviewItemProc::KIND_ARROW ||
         kind == qeReviewItemProc::KIND_DOUBLE_ARROW;
}

// The type code is checked before the cast, so an object that is unowned, or owned by something
// other than a review, gives null.
qePcbReview* OwnerReview(const qeObjCad* object) {
  qeObject* owner = object != nullptr ? object->GetOwner() : nullptr;
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW ? static_cast<qePcbReview*>(owner) : nullptr;
}

// The review id as a whole decimal number; false for any other text.
bool NumericId(const qeString& id, long long& value) {
  const char* text = id.GetText();
  if (text == nullptr || *text == '\0') return false;
  // strtoll reports overflow through errno and does not clear it on success, so an old error would
  // otherwise reject a good id. The end pointer rejects trailing text: "12" passes and "12a" does
  // not.
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

qeString Decimal(int32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return qeString(buffer);
}

qeString Subject(int32_t value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Subject %d", value);
  return qeString(buffer);
}

int32_t IndexOfChild(const qeLibBoard& board, const qeCadPcb* object) {
  const qeContainerVector<qeCadPcb*>& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) == object) return i;
  return -1;
}

// A rectangle with neither width nor height is skipped, so a review without extent does not
// stretch the board's box to its point. A level line, with width but no height, still counts.
void MergeIntoBoard(qeLibBoard& board, const qeRect& rect) {
  if (rect.GetWidth() != 0 || rect.GetHeight() != 0) board.SetBoundBox(board.GetBoundBox().GetMerged(rect));
}

// Adds five points, the last equal to the first, so that the outline is closed.
void AddClosedRect(qePolygon& outline, double x1, double y1, double x2, double y2) {
  outline.AddPointXY(x1, y1, true);
  outline.AddPointXY(x1, y2, true);
  outline.AddPointXY(x2, y2, true);
  outline.AddPointXY(x2, y1, true);
  outline.AddPointXY(x1, y1, true);
}

}  // namespace

// XCopyStyle looks at the target's kind to decide on the frame width, so the two style holders
// need their kinds before a style is copied into them.
qeReviewItemProc::qeReviewItemProc() {
  m_boxStyle.SetMarkupKind(KIND_RECT);
  m_textStyle.SetMarkupKind(KIND_TEXT);
}

// m_newShapes holds shapes that no review has taken yet, and m_pending a review not yet on the
// board; both are still owned here. Shapes named just in m_shapes belong to their reviews.
qeReviewItemProc::~qeReviewItemProc() {
  for (int32_t i = 0; i < m_newShapes.GetCount(); ++i) delete m_newShapes.GetAt(i);
  delete m_pending;
}

// Binding also discards an unfinished stroke and a pending review, and takes the id counter from
// the new view's board.
void qeReviewItemProc::Bind(qePCBView* view) {
  m_view = view;
  ResetStyles(view);
}

// ------------------------------------------------------------------ styles

double qeReviewItemProc::UnitFactor(int32_t unit) {
  // Gives the factor that turns millimetres into the unit. A unit not listed gets 1, which leaves
  // sizes as they are.
  switch (unit) {
    case QE_UNIT_MIL:
    case QE_UNIT_INCH:
    case QE_UNIT_CENTI:
    case QE_UNIT_TMIL:
    case QE_UNIT_MIL10:
    case QE_UNIT_MICRON:
    case QE_UNIT_TNANO:
    case QE_UNIT_BASIC:
      return qeGetUnitFactor(QE_UNIT_MM, unit);
    default:
      return 1.0;
  }
}

int32_t qeReviewItemProc::KindOfTool(int32_t tool) {
  // Indexed by tool number, so the order of the kinds must follow the tool numbers. A number
  // outside the table gives KIND_NONE.
  static constexpr int32_t kKinds[] = {KIND_TEXT, KIND_RECT, KIND_ELLIPSE, KIND_LINE, KIND_ARROW, KIND_DOUBLE_ARROW};
  return tool >= 0 && tool < 6 ? kKinds[tool] : KIND_NONE;
}

// Copies the look and leaves kind, text and outline alone. The target must have its kind already,
// because a text box gets its width from its text height instead of from the source.
void qeReviewItemProc::XCopyStyle(const qePcbShape& from, qePcbShape& to) {
  to.width = from.width;
  to.SetTextHeight(from.GetTextHeight());
  to.flagOne = from.flagOne;
  to.filled = from.filled;
  to.SetLineColor(from.GetLineColor());
  to.SetFillColor(from.GetFillColor());
  to.SetTextColor(from.GetTextColor());
  // A text box's frame follows its text size.
  if (to.GetMarkupKind() == KIND_TEXT) to.width = kTextBoxLineRatio * to.GetTextHeight();
}

void qeReviewItemProc::TakeShapeStyle(const qePcbShape* shape) {
  if (shape == nullptr) return;
  XCopyStyle(*shape, shape->GetMarkupKind() == KIND_TEXT ? m_textStyle : m_boxStyle);
}

void qeReviewItemProc::ApplyShapeStyle(qePcbShape* shape) const {
  if (shape == nullptr) return;
  XCopyStyle(shape->GetMarkupKind() == KIND_TEXT ? m_textStyle : m_boxStyle, *shape);
}

// Forgets the stroke as well as the styles. m_shapes must be emptied along with m_newShapes, as it
// may point to the shapes just deleted.
void qeReviewItemProc::ResetStyles(qePCBView* view) {
  XDropPending();
  for (int32_t i = 0; i < m_newShapes.GetCount(); ++i) delete m_newShapes.GetAt(i);
  m_newShapes.RemoveAll();
  m_shapes.RemoveAll();
  m_mode = MODE_IDLE;
  m_tool = TOOL_NONE;
  m_counter = 0;
  const qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  // The default sizes are in millimetres and are scaled to the board's unit; without a board they
  // stay in millimetres.
  const double f = UnitFactor(board != nullptr ? board->GetUnit() : QE_UNIT_MM);
  for (qePcbShape* style : {&m_boxStyle, &m_textStyle}) {
    style->width = 0.2 * f;
    style->SetTextHeight(4 * f);
    style->flagOne = style == &m_boxStyle ? 1 : 0;
    style->filled = 0;
    style->SetFillColor(qeColor(kDefaultFillColor));
    style->SetLineColor(qeColor(kDefaultLineColor));
    style->SetTextColor(qeColor(kDefaultTextColor));
  }
  m_textStyle.width = kTextBoxLineRatio * m_textStyle.GetTextHeight();
  if (board == nullptr) return;
  // New ids go after every numeric id on the board: a loaded design's
  // reviews keep their stored settings.
  long long highest = -1;
  const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
  // Ids that are not numbers are passed over. With the ids "3", "A" and "7" the highest is 7 and
  // the counter becomes 8; with no numeric id it stays at -1 and the counter starts at 0.
  auto consider = [&highest](const qePcbReview* review) {
    long long id = 0;
    if (NumericId(review->GetReviewId(), id) && id > highest) highest = id;
  };
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBREVIEW) continue;
    const auto* review = static_cast<const qePcbReview*>(child);
    consider(review);
    const qeContainerVector<qePcbReview*>& replies = review->GetReplies();
    for (int32_t r = 0; r < replies.GetCount(); ++r)
      if (replies.GetAt(r) != nullptr) consider(replies.GetAt(r));
  }
  // Ids past the counter's range leave it where the range ends.
  m_counter = highest >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(highest + 1);
}

// ------------------------------------------------------------------ reviews

qePcbReview* qeReviewItemProc::XNewReview(qePCBView& view, qeObjCad* owner) const {
  // Uses the counter without advancing it. CommitReview does that once the review is on the board,
  // so a dropped review leaves its number to the next one.
  auto* review = new qePcbReview(owner);
  review->SetReviewId(Decimal(m_counter));
  review->SetSubject(Subject(m_counter));
  review->SetReviewer(qeString(plat::GetLoginName().c_str()));
  review->SetLayer(qePcbReview::LAYER_REVIEW);
  review->SetViewRect(view.GetViewRect());
  return review;
}

void qeReviewItemProc::XDropPending() {
  delete m_pending;
  m_pending = nullptr;
}

// The returned review stays owned here as the pending one: the next call, a cancel or a reset
// deletes it unless CommitReview has taken it. Without a board the user gets a message and the
// result is null.
qePcbReview* qeReviewItemProc::CreateReview(qePCBView* view) {
  if (view == nullptr) return nullptr;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) {
    if (view->GetFrame() != nullptr) view->GetFrame()->ShowMessageBox(qeString(kNoSchematicReview));
    return nullptr;
  }
  qePcbReview* review = XNewReview(*view, board);
  XDropPending();
  m_pending = review;
  return review;
}

// Also accepts a review already on the board, or a reply. Then nothing is added and the counter
// stays, but the review becomes current and the view's present display settings are stored for it.
void qeReviewItemProc::CommitReview(qePCBView* view, qePcbReview* review) {
  if (view == nullptr || review == nullptr) return;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) return;
  // A review that is not on the board yet goes there, whatever is current:
  // a current review left off the board could never be reached again.
  // Replies live in their review.
  if (OwnerReview(review) == nullptr && IndexOfChild(*board, review) < 0) {
    review->SetOwner(board);
    // Only the new review goes into the quadtree: a rebuild of a big
    // board's tree costs far more than one shape.
    const bool follow = board->IsFollowingEdits();
    board->SetFollowEdits(false);
    board->AddChild(review);
    board->SetFollowEdits(follow);
    if (follow) board->XUpdateQuadTreeFor(review);
    MergeIntoBoard(*board, review->GetBoundBox());
    if (m_counter < INT32_MAX) ++m_counter;
  }
  view->m_currentReview = review;
  // The review gets its own copy of the display settings, filed under its id, so the id must be
  // set before this point.
  auto* settings = new qeDisplayDB();
  settings->CopyFrom(&view->m_displayDB);
  view->SetReviewDisplay(review->GetReviewId(), settings);
  view->Redraw();
  // The board holds the review now, so the pointer is let go without a delete.
  if (m_pending == review) m_pending = nullptr;
}

// A reply belongs to its review from the start and needs no commit, so the counter moves on here.
qePcbReview* qeReviewItemProc::ReplyToReview(qePCBView* view, qePcbReview* review) {
  if (view == nullptr || review == nullptr || view->GetBoardPtr() == nullptr) return nullptr;
  qePcbReview* reply = review->CreateReply();
  reply->SetReviewer(qeString(plat::GetLoginName().c_str()));
  reply->SetReviewId(Decimal(m_counter));
  reply->SetSubject(Subject(m_counter));
  reply->SetLayer(qePcbReview::LAYER_REVIEW);
  reply->SetViewRect(view->GetViewRect());
  view->m_currentReview = reply;
  view->Redraw();
  if (m_counter < INT32_MAX) ++m_counter;
  return reply;
}

// Picks the review that becomes current afterwards: the following one, else the one before. Of
// replies A, B and C, deleting B selects C and deleting C selects B; deleting a lone reply selects
// the review it answered. For a lone review nothing is current. Returns false, changing nothing,
// when the review is not found.
bool qeReviewItemProc::DeleteReview(qePCBView* view, qePcbReview* review) {
  if (view == nullptr || review == nullptr) return false;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) return false;
  qePcbReview* next = nullptr;
  if (review->flagState == qeGfxReview::FLAG_REPLY) {
    qePcbReview* owner = OwnerReview(review);
    if (owner == nullptr) return false;
    const qeContainerVector<qePcbReview*>& replies = owner->GetReplies();
    int32_t index = -1;
    for (int32_t i = 0; i < replies.GetCount() && index < 0; ++i)
      if (replies.GetAt(i) == review) index = i;
    if (index < 0) return false;
    owner->RemoveReply(review);
    // The reply is already out of the list, so the same index now names the one that followed it.
    if (index < replies.GetCount())
      next = replies.GetAt(index);
    else if (replies.GetCount() > 0)
      next = replies.GetAt(replies.GetCount() - 1);
    else
      next = owner;
  } else {
    const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
    int32_t index = -1;
    qePcbReview* before = nullptr;
    // Other kinds of board children are skipped. Until the review is found, before tracks the
    // latest review passed; the first one after it becomes next and ends the search.
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBREVIEW) continue;
      if (index < 0) {
        if (child == review)
          index = i;
        else
          before = static_cast<qePcbReview*>(child);
      } else {
        next = static_cast<qePcbReview*>(child);
        break;
      }
    }
    if (index < 0) return false;
    if (next == nullptr) next = before;
    // This comes before RemoveChild because the id is read from the review here and the loop below
    // asks the shapes for their owner.
    view->RemoveReviewDisplay(review->GetReviewId());
    // The stroke may hold the review's shapes: they go with it.
    for (int32_t i = m_shapes.GetCount() - 1; i >= 0; --i)
      if (OwnerReview(m_shapes.GetAt(i)) == review) m_shapes.RemoveAt(i);
    board->RemoveChild(review);
  }
  view->m_currentReview = next;
  view->Redraw();
  view->m_displayDB.UpdateVisibleObjects();
  return true;
}

// ------------------------------------------------------------------ shapes

void qeReviewItemProc::BuildShapeGeometry(qePcbShape* shape, const qeRect& rect) {
  // Replaces the whole outline with one made from the rectangle. The corners need not be in order:
  // x2 may be less than x1 when a stroke runs to the left, and for lines the first corner is the
  // start and the second the end.
  if (shape == nullptr) return;
  qePolygon* outline = shape->GetOutline();
  if (outline == nullptr) {
    outline = new qePolygon();
    shape->SetOutline(outline);
  }
  outline->RemoveAll();
  const double w = rect.x2 - rect.x1, h = rect.y2 - rect.y1;
  switch (shape->GetMarkupKind()) {
    // For a rectangle from (10, 10) to (30, 20) the width is 20 and the height 10, so the box runs
    // from (0, 5) to (20, 15), with (10, 10) at its centre.
    case KIND_TEXT:
      // The box is centred on the first corner.
      AddClosedRect(*outline, rect.x1 - w / 2, rect.y1 - h / 2, rect.x2 - w / 2, rect.y2 - h / 2);
      break;
    case KIND_RECT:
      AddClosedRect(*outline, rect.x1, rect.y1, rect.x2, rect.y2);
      break;
    case KIND_ELLIPSE: {
      const double cx = (rect.x1 + rect.x2) / 2, cy = (rect.y1 + rect.y2) / 2;
      // One point per degree, starting on the x2 side. With the centre at (0, 0), width 20 and
      // height 10, degree 0 gives (10, 0) and degree 90 gives (0, 5).
      for (int32_t degree = 0; degree < kEllipsePoints; ++degree) {
        const double a = degree * std::numbers::pi / 180.0;
        outline->AddPointXY(cx + w / 2 * std::cos(a), cy + h / 2 * std::sin(a), true);
      }
      break;
    }
    case KIND_LINE:
    case KIND_ARROW:
    case KIND_DOUBLE_ARROW:
      outline->AddPointXY(rect.x1, rect.y1, true);
      outline->AddPointXY(rect.x2, rect.y2, true);
      break;
    default:
      break;
  }
  // The order matters: the shape's box depends on the outline's bounds, and the review's box on
  // its shapes.
  outline->UpdateBounds();
  shape->XUpdateBoundBox();
  if (qePcbReview* review = OwnerReview(shape)) review->XUpdateBoundBox();
}

// Begins a stroke by the current mode. Drawing makes a shape that joins no review before
// FinishShape; editing takes up the selected shape. In another mode the old stroke is dropped and
// nothing new starts.
void qeReviewItemProc::StartShape(qePCBView* view, const qePoint& windowPoint) {
  if (view == nullptr) return;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) {
    if (view->GetSchematic() != nullptr && view->GetFrame() != nullptr)
      view->GetFrame()->ShowMessageBox(qeString(kNoSchematicReview));
    return;
  }
  const qePoint world = view->ToWorld(windowPoint);
  // A stroke that was never finished leaves nothing behind.
  for (int32_t i = 0; i < m_newShapes.GetCount(); ++i) delete m_newShapes.GetAt(i);
  m_newShapes.RemoveAll();
  m_shapes.RemoveAll();
  m_pressPoint = windowPoint;
  if (m_mode == MODE_NEW || m_mode == MODE_PLACE) {
    // With a current review the shape will join it, so a pending one is not needed. Otherwise a
    // pending review is kept or made, and it reaches the board when the stroke is finished.
    if (view->m_currentReview != nullptr) {
      XDropPending();
    } else if (m_pending == nullptr && CreateReview(view) == nullptr) {
      return;
    }
    auto* shape = new qePcbShape();
    shape->SetOutline(new qePolygon());
    shape->SetMarkupKind(KindOfTool(m_tool));
    shape->SetLayer(qePcbReview::LAYER_REVIEW);
    shape->SetText(m_text);
    // Comes after SetMarkupKind because the copy reads the target's kind.
    XCopyStyle(m_tool == TOOL_TEXT ? m_textStyle : m_boxStyle, *shape);
    m_shapes.Add(shape);
    // Being in this list as well makes the shape ours to delete until a review takes it.
    m_newShapes.Add(shape);
    m_stroke = qeRect(world.x, world.y, world.x, world.y);
    // A text box gets its outline, still without size, at the press; other kinds stay empty until
    // the first drag or the finish.
    if (m_tool == TOOL_TEXT) BuildShapeGeometry(shape, m_stroke);
  } else if (m_mode == MODE_EDIT) {
    // Takes the first selected object alone, and just when it is a markup shape of a review.
    // Otherwise m_shapes stays empty and the following drags do nothing.
    const qeContainerLinear<qeObjCad*>* selection = board->GetSelectionManager().GetList(1);
    qeObjCad* first = selection != nullptr && selection->GetHead() != nullptr ? selection->GetHead()->value : nullptr;
    auto* shape = dynamic_cast<qePcbShape*>(first);
    if (shape != nullptr && OwnerReview(shape) != nullptr && shape->GetOutline() != nullptr) {
      m_shapes.Add(shape);
      // The bounds at the press are the base that later drags resize from.
      m_stroke = shape->GetOutline()->GetBounds();
    }
  }
}

// While drawing, the first corner stays at the press point and the second follows the cursor. A
// text box has both corners at the cursor, so it has no size until FinishShape measures its text.
void qeReviewItemProc::DragShape(qePCBView* view, const qePoint& windowPoint) {
  if (view == nullptr) return;
  const qePoint p = view->ToWorld(windowPoint);
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) {
    qePcbShape* shape = m_shapes.GetAt(i);
    qePolygon* outline = shape->GetOutline();
    if (outline == nullptr) continue;
    if (m_mode == MODE_NEW || m_mode == MODE_PLACE) {
      m_stroke.x2 = p.x, m_stroke.y2 = p.y;
      // The text box moves with the cursor.
      if (shape->GetMarkupKind() == KIND_TEXT) m_stroke.x1 = p.x, m_stroke.y1 = p.y;
      BuildShapeGeometry(shape, m_stroke);
    } else if (m_mode == MODE_EDIT) {
      const int32_t grip = view->m_gripCode;
      if (IsLineKind(shape->GetMarkupKind())) {
        // A line is changed by its two end grips; another grip, or an outline without two points,
        // leaves it as it is.
        if (outline->GetCount() < 2 || (grip != GRIP_FIRST && grip != GRIP_SECOND)) continue;
        outline->GetAt(grip == GRIP_FIRST ? 0 : 1) = p;
        const qePoint& a = outline->GetAt(0);
        const qePoint& b = outline->GetAt(outline->GetCount() - 1);
        // The rectangle copies the coordinates before the call empties the outline that a and b
        // refer to.
        BuildShapeGeometry(shape, qeRect(a.x, a.y, b.x, b.y));
        continue;
      }
      // Works on a copy, so each move starts from the bounds at the press. In the codes below, a
      // leading 1 moves x1 and a leading 4 moves x2, while a second digit of 1 moves y1 and of 4
      // moves y2; a 2 leaves that direction alone. With a rectangle from (0, 0) to (10, 5) and the
      // cursor at x = 3, code 0x1200 gives (3, 0) to (10, 5).
      qeRect r = m_stroke;
      switch (grip) {
        case 0x1100: r.x1 = p.x, r.y1 = p.y; break;
        case 0x1200: r.x1 = p.x; break;
        case 0x1400: r.x1 = p.x, r.y2 = p.y; break;
        case 0x2100: r.y1 = p.y; break;
        case 0x2400: r.y2 = p.y; break;
        case 0x4100: r.x2 = p.x, r.y1 = p.y; break;
        case 0x4200: r.x2 = p.x; break;
        case 0x4400: r.x2 = p.x, r.y2 = p.y; break;
        // Continues the loop over the shapes, so an unknown grip skips the rebuild.
        default: continue;
      }
      BuildShapeGeometry(shape, r);
    }
  }
}

// Ends drawing and editing alike. Drawn shapes are sized, given to the current review and
// selected; after that both kinds of stroke store the settings of the reviews involved, return to
// the select tool and update the quadtree.
void qeReviewItemProc::FinishShape(qePCBView* view, const qePoint& windowPoint) {
  if (view == nullptr) return;
  qeLibBoard* board = view->GetBoardPtr();
  qeViewFrame* frame = view->GetFrame();
  const bool drawing = m_mode == MODE_NEW || m_mode == MODE_PLACE;
  if (drawing && board != nullptr) {
    // Must come before the current review is read, as the commit is what makes the pending review
    // current.
    if (m_pending != nullptr) CommitReview(view, m_pending);
    qePcbReview* review = view->m_currentReview;
    qeMgrObjCad& lists = board->GetSelectionManager();
    for (int32_t i = 0; i < m_shapes.GetCount(); ++i) {
      qePcbShape* shape = m_shapes.GetAt(i);
      if (shape->GetMarkupKind() != KIND_TEXT) {
        // A release within kClickPixels of the press in both directions counts as a click and
        // gives a shape of preset size. The size is added in window pixels and then converted, so
        // it looks the same at different zooms.
        if (std::abs(windowPoint.x - m_pressPoint.x) <= kClickPixels &&
            std::abs(windowPoint.y - m_pressPoint.y) <= kClickPixels) {
          const qePoint a = view->ToWorld(windowPoint);
          const qePoint b = view->ToWorld(qePoint(windowPoint.x + kClickShapePixels, windowPoint.y + kClickShapePixels));
          m_stroke = qeRect(a.x, a.y, b.x, b.y);
          BuildShapeGeometry(shape, m_stroke);
        }
      } else {
        // The box takes its size from the measured text, and BuildShapeGeometry centres it on the
        // release point.
        const qeRect box = view->MeasureCommentText(*shape);
        const qePoint at = view->ToWorld(windowPoint);
        m_stroke = qeRect(at.x, at.y, at.x + box.GetWidth(), at.y + box.GetHeight());
        BuildShapeGeometry(shape, m_stroke);
      }
      if (review != nullptr) {
        review->AddChild(shape);
        // The review owns it now.
        for (int32_t n = m_newShapes.GetCount() - 1; n >= 0; --n)
          if (m_newShapes.GetAt(n) == shape) m_newShapes.RemoveAt(n);
        review->XUpdateBoundBox();
        MergeIntoBoard(*board, review->GetBoundBox());
      }
      // The shape's own flag and the selection list are both cleared before the shape is selected
      // again, so the new shape ends up as the selection by itself.
      shape->SetFlags(shape->GetFlags() & ~qeObjCad::FLAG_SELECTED);
      lists.ClearMode(1);
      if (OwnerReview(shape) != nullptr) lists.SetObjectMode(shape, true, 1);
      if (frame != nullptr) frame->UpdateSelectionPanes(lists.GetList(1));
    }
    // A text box made here sets the style of the next ones.
    if (m_shapes.GetCount() > 0 && m_shapes.GetAt(0)->GetMarkupKind() == KIND_TEXT &&
        OwnerReview(m_shapes.GetAt(0)) != nullptr)
      TakeShapeStyle(m_shapes.GetAt(0));
  }
  // Remembers the owners, because m_shapes is emptied before the quadtree step at the end needs
  // them.
  qeContainerVector<qePcbReview*> changed;
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (qePcbReview* owner = OwnerReview(m_shapes.GetAt(i))) {
      view->StoreReviewSettings(owner);
      changed.Add(owner);
    }
  if (frame != nullptr) frame->RefreshReviewPane();
  // Shapes of the stroke that found no review are not kept.
  for (int32_t i = 0; i < m_newShapes.GetCount(); ++i) delete m_newShapes.GetAt(i);
  m_newShapes.RemoveAll();
  m_mode = MODE_IDLE;
  if (frame != nullptr && frame->GetToolMode() != kToolSelect) {
    frame->EndToolMode();
    frame->SetToolMode(kToolSelect);
    frame->BeginToolMode();
  }
  view->SetToolCursor();
  m_shapes.RemoveAll();
  // The changed reviews move in the board's quadtree; picks find them as
  // after a rebuild.
  if (board != nullptr) {
    // A board that is not following edits gets its whole tree updated first; the changed reviews
    // are then entered one by one.
    if (!board->IsFollowingEdits()) board->XUpdateQuadTree();
    for (int32_t i = 0; i < changed.GetCount(); ++i) board->XUpdateQuadTreeFor(changed.GetAt(i));
  }
  view->Redraw();
}

// Deletes the shapes this stroke made and the pending review. Shapes being edited belong to a
// review, so they are just dropped from the list.
void qeReviewItemProc::CancelShape(qePCBView* view) {
  if (view != nullptr && view->m_currentReview == nullptr) XDropPending();
  for (int32_t i = 0; i < m_newShapes.GetCount(); ++i) delete m_newShapes.GetAt(i);
  m_newShapes.RemoveAll();
  // A review left pending belongs to no one once the stroke is gone.
  XDropPending();
  m_shapes.RemoveAll();
  m_mode = MODE_IDLE;
}

}  // namespace qeLibrary
