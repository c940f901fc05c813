// qeReviewItemProc: the review procedure of one design view. It creates
// review comments on the board, commits them with a copy of the view's
// display settings, answers them with replies, deletes reviews and replies,
// and lets the user draw comment shapes (text boxes, rectangles, ellipses
// and three kinds of line) that belong to a review. It numbers new reviews
// and keeps the default style of text boxes and of the other shapes.
//
// Reviews exist only on boards: for a schematic every entry point that
// would create one shows "The schematic review function is not supported
// yet." and creates nothing.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

class qeLibBoard;
class qePCBView;
class qePcbReview;

class qeReviewItemProc {
 public:
  // What a stroke does: nothing, draws a new shape, edits the selected
  // shape, or places a text box from the ribbon.
  enum { MODE_IDLE = 0, MODE_NEW = 1, MODE_EDIT = 2, MODE_PLACE = 3 };
  // Tools of the ribbon's shape gallery.
  enum { TOOL_NONE = -1, TOOL_TEXT = 0, TOOL_RECT = 1, TOOL_ELLIPSE = 2, TOOL_LINE = 3, TOOL_ARROW = 4,
         TOOL_DOUBLE_ARROW = 5 };
  // Shape kinds of comment shapes (qePcbShape's markup kind).
  enum { KIND_NONE = -1, KIND_TEXT = 0, KIND_LINE = 1, KIND_ARROW = 2, KIND_DOUBLE_ARROW = 3, KIND_RECT = 4,
         KIND_ELLIPSE = 5 };
  // Grips of a box-like shape held in the view (the rectangle position
  // code shifted left by 8) and the two ends of a line.
  static constexpr int32_t GRIP_FIRST = 1, GRIP_SECOND = 2;
  // A press and release closer than this many pixels in both directions
  // is a click: the shape gets the default size.
  static constexpr double kClickPixels = 4.0;
  // The default size of a clicked shape, in window pixels.
  static constexpr double kClickShapePixels = 100.0;
  // A text box's frame is this fraction of its text size wide.
  static constexpr double kTextBoxLineRatio = 0.04;
  // Points of an ellipse outline: one per whole degree, both ends included.
  static constexpr int32_t kEllipsePoints = 361;
  // Colours of the default styles (qeColor's packed form).
  static constexpr uint32_t kDefaultLineColor = 0x0032F5EC, kDefaultFillColor = 0xFFFFFFFF,
                            kDefaultTextColor = 0x0000FFFF;

  qeReviewItemProc();
  qeReviewItemProc(const qeReviewItemProc&) = delete;
  qeReviewItemProc& operator=(const qeReviewItemProc&) = delete;
  virtual ~qeReviewItemProc();

  // After every load: remembers the view and resets the styles.
  void Bind(qePCBView* view);
  qePCBView* GetView() const { return m_view; }

  // A new pending review of the view's board (the previous pending one is
  // deleted), or null for a schematic or without a design.
  qePcbReview* CreateReview(qePCBView* view);
  // Puts the review on the board when it is not there yet (raising the
  // counter), makes it current and stores the view's display settings
  // under its id.
  void CommitReview(qePCBView* view, qePcbReview* review);
  // A new reply to the review, current in the view, or null.
  qePcbReview* ReplyToReview(qePCBView* view, qePcbReview* review);
  // Deletes a reply or a review with its stored settings and makes the
  // next one current; false when nothing was deleted.
  bool DeleteReview(qePCBView* view, qePcbReview* review);

  // The stroke of a shape tool, at window points.
  void StartShape(qePCBView* view, const qePoint& windowPoint);
  void DragShape(qePCBView* view, const qePoint& windowPoint);
  void FinishShape(qePCBView* view, const qePoint& windowPoint);
  // Drops the new shapes of the stroke and a review created for it; a
  // shape taken for editing stays in its review.
  void CancelShape(qePCBView* view);

  // The shape's line width, text size, flags and colours become the
  // default style of its kind.
  void TakeShapeStyle(const qePcbShape* shape);
  // The default style of the shape's kind goes to the shape.
  void ApplyShapeStyle(qePcbShape* shape) const;
  qeColor GetBoxStyleLineColor() const { return m_boxStyle.GetLineColor(); }
  // Idle, no tool, no pending review, the default styles of the board's
  // unit, and the counter after the highest numeric id on the board.
  void ResetStyles(qePCBView* view);
  // Rebuilds the shape's outline for its kind from the rectangle (world
  // coordinates, first and second corner) and updates the boxes of the
  // shape and of the review that owns it.
  static void BuildShapeGeometry(qePcbShape* shape, const qeRect& rect);
  // The shape kind of a gallery tool (KIND_NONE for any other tool).
  static int32_t KindOfTool(int32_t tool);
  // Millimetres to the unit's length.
  static double UnitFactor(int32_t unit);

  int32_t GetMode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode; }
  int32_t GetTool() const { return m_tool; }
  void SetTool(int32_t tool) { m_tool = tool; }
  int32_t GetCounter() const { return m_counter; }
  const qeString& GetText() const { return m_text; }
  void SetText(const qeString& text) { m_text = text; }
  const qeContainerVector<qePcbShape*>& GetShapesInWork() const { return m_shapes; }
  const qeRect& GetStrokeRect() const { return m_stroke; }
  const qePcbShape& GetBoxStyle() const { return m_boxStyle; }
  const qePcbShape& GetTextStyle() const { return m_textStyle; }
  qePcbReview* GetPendingReview() const { return m_pending; }

 private:
  qePcbReview* XNewReview(qePCBView& view, qeObjCad* owner) const;
  void XDropPending();
  static void XCopyStyle(const qePcbShape& from, qePcbShape& to);

  qePCBView* m_view = nullptr;
  int32_t m_mode = MODE_IDLE;
  int32_t m_tool = TOOL_NONE;
  int32_t m_counter = 0;
  qeString m_text;
  qeContainerVector<qePcbShape*> m_shapes;
  // Shapes of the stroke that StartShape made (not taken from the board).
  qeContainerVector<qePcbShape*> m_newShapes;
  qeRect m_stroke;
  // The window point of the press, for the click test.
  qePoint m_pressPoint;
  qePcbShape m_boxStyle;
  qePcbShape m_textStyle;
  qePcbReview* m_pending = nullptr;
};

}  // namespace qeLibrary
