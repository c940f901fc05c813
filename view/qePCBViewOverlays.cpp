// The overlays drawn over the layer image, called by the paint in their
// fixed order, and what the mouse handlers draw between paints: the display
// grid, the cursor cross, the rubber band and the zoom bands, the stroke
// trail and the visual-highlight sweep.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qeString.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "view/qeDimensionProc.h"
#include "view/qeMeasure.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// 204 is 0xCC, 80 percent of 255, and equals the top byte of the ghost colour in DrawMoveGhosts.
constexpr int32_t kMarkAlpha = 204;

// "%.1f" whatever the process locale says.
std::string OneDecimal(double value) {
  char text[64];
  // to_chars writes no terminating zero, so the string is cut at the pointer it returns. The one
  // digit after the point is kept for whole numbers too: 4 gives "4.0".
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, r.ptr);
}

// White is the starting value for the three components. Alpha is left to the callers, which set
// theirs after this call.
void ContrastColor(const qeDisplayDB& display, qePainterDC& painter) {
  int32_t red = 255, green = 255, blue = 255;
  display.GetContrastColor(red, green, blue);
  painter.SetColor(red, green, blue);
}

}  // namespace

void qePCBView::DrawGuides(qeRenderer& state) {
  if (m_board == nullptr || !m_displayDB.GetLayerVisible(QE_LAYER_GUIDE)) return;
  const int32_t lineType = m_displayDB.GetOption(QE_OPT_OBJECT_STYLE) == 1 ? 2 : 1;
  const qeRect view(m_viewRect.GetMinX(), m_viewRect.GetMinY(), m_viewRect.GetMaxX(), m_viewRect.GetMaxY());
  const auto& children = m_board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETSEGGUIDE) continue;
    const uint32_t flags = child->GetFlags();
    // A guide in motion is skipped here, and DrawMoveGhosts has no case for guides either, so
    // neither method shows it while the flag is set.
    if ((flags & qeMoveProc::FLAG_MOVING) != 0) continue;
    const qeRect& box = child->GetBoundBox();
    // One axis without overlap is enough to drop a guide. The comparisons are strict, so a box
    // that just touches the edge of the view is still drawn.
    if (box.GetMaxX() < view.x1 || box.GetMinX() > view.x2 || box.GetMaxY() < view.y1 || box.GetMinY() > view.y2)
      continue;
    const auto* guide = static_cast<const qeNetSegGuide*>(child);
    const qeCadNet* net = guide->GetNet();
    qeColor color;
    // The first match decides the colour: selected guide or selected net, then flag 0x10, then
    // highlighted. These three come before the net state test, so a guide of a hidden net still
    // appears while it is selected or highlighted.
    if ((flags & qeObjCad::FLAG_SELECTED) != 0 || (net != nullptr && (net->GetFlags() & qeObjCad::FLAG_SELECTED) != 0))
      m_displayDB.GetColor(1, 3, color);
    else if ((flags & 0x10) != 0)
      m_displayDB.GetColor(1, 8, color);
    else if ((flags & qeObjCad::FLAG_HIGHLIGHTED) != 0)
      m_displayDB.GetColor(1, 4, color);
    else {
      // Nets the display settings list: hidden ones are skipped, shown ones
      // take their own colour when they have one.
      const uint32_t netState = m_displayDB.GetNetState(guide->GetNetName());
      // States 0 and 1 go on to a colour, and any other value hides the guide. The net's own
      // colour is looked up for state 1 alone; without one, the renderer chooses, and its refusal
      // also skips the guide.
      if (netState != 0 && netState != 1) continue;
      const qeColor* netColor = netState != 0 ? m_displayDB.GetNetColor(guide->GetNetName()) : nullptr;
      if (netColor != nullptr)
        color = *netColor;
      else if (!state.GetObjectColor(guide, guide->GetLayer(), color))
        continue;
    }
    state.DrawSegment(*guide, lineType, color, m_toScreen);
  }
}
// The review being edited and the comment shapes of a stroke in work, over
// the layer image at alpha 204.
void qePCBView::DrawReviewOverlay(qeRenderer& state) {
  // The current review and the shapes in work are independent: either one alone is enough to draw.
  // Both follow the visibility of the review layer.
  if (!m_displayDB.GetLayerVisible(qePcbReview::LAYER_REVIEW)) return;
  const qeContainerVector<qePcbShape*>& inWork = m_reviewProc.GetShapesInWork();
  if (m_currentReview == nullptr && inWork.GetCount() == 0) return;
  qePainterDC* painter = state.GetPainter();
  if (painter == nullptr) return;
  const uint32_t objectStyle = m_displayDB.GetOption(QE_OPT_OBJECT_STYLE);
  const bool filled = objectStyle == 2;
  const int32_t lineType = objectStyle == 1 ? 2 : 1;
  const int32_t textType = m_displayDB.GetOption(QE_OPT_TEXT_STYLE) == 1 ? 2 : 1;
  const int32_t alpha = painter->SetAlpha(kMarkAlpha);
  if (m_currentReview != nullptr) state.DrawReview(*m_currentReview, filled, lineType, textType, false);
  for (int32_t i = 0; i < inWork.GetCount(); ++i) {
    const qePcbShape* shape = inWork.GetAt(i);
    // Shapes owned by the current review are left to the DrawReview call above. The second test
    // matters when there is no current review: an ownerless shape would then compare equal, null
    // to null, and be skipped by mistake.
    if (shape->GetOwner() == m_currentReview && m_currentReview != nullptr) continue;
    // Unlike the review above, which takes its fill from the view's object style, a shape in work
    // carries its own fill flag, and its line type becomes 0 when flagOne is not set.
    state.DrawShape(*shape, shape->filled != 0, shape->flagOne != 0 ? lineType : 0, shape->GetFillColor(),
                    shape->GetLineColor(), m_toScreen, nullptr);
  }
  painter->SetAlpha(alpha);
}
// Tool mode 1 (routing) is never entered: nothing to preview.
void qePCBView::DrawRoutingPreview(qeRenderer&) {}

// ------------------------------------------------------------ tools

void qePCBView::DrawMeasureOverlay(qePainterDC& frame) {
  if (m_frame == nullptr || GetToolMode() != qeMeasure::TOOL_MODE) return;
  qeMeasure* measure = m_frame->GetMeasure();
  if (measure == nullptr || !measure->HasFirstPoint()) return;
  qePoint cursor = ToWorld(m_mousePoint);
  // Snapping comes before both the drawing and the measuring, so the line and the three numbers
  // refer to the same point, which may lie some pixels away from the mouse.
  if (IsSnapEnabled()) cursor = SnapToGrid(cursor, false);
  const qePoint a = ToScreen(measure->GetFirstPoint()), b = ToScreen(cursor);
  frame.SetColor(255, 255, 0);
  const int32_t alpha = frame.SetAlpha(kMarkAlpha);
  frame.DrawLine(qePainterDC::ToPixel(a.x), qePainterDC::ToPixel(a.y), qePainterDC::ToPixel(b.x),
                 qePainterDC::ToPixel(b.y), 0.0, 2, 0);
  frame.SetAlpha(alpha);
  // This has to come before the getters below, which supply the numbers for this cursor position.
  measure->Update(cursor);
  // The text stands right of and below the line's end. With the end at pixel (200, 100) the three
  // rows go to (210, 110), (210, 125) and (210, 140).
  const int32_t x = qePainterDC::ToPixel(b.x) + 10, y = qePainterDC::ToPixel(b.y);
  frame.SelectSegoeFont(15, 0);
  frame.SetTextColor(255, 255, 0);
  const std::pair<const char*, double> lines[] = {{"QEMSG_VIEW_MEASURE_DX_S", measure->GetDx()},
                                                  {"QEMSG_VIEW_MEASURE_DY_S", measure->GetDy()},
                                                  {"QEMSG_VIEW_MEASURE_D_S", measure->GetDistance()}};
  for (int32_t i = 0; i < 3; ++i) {
    const qeString text =
        qeMsgFormat(qeMsgLookup(lines[i].first).GetText(), qeMeasure::FormatDistance(lines[i].second).GetText());
    frame.TextOut(x, y + 10 + 15 * i, text.GetText() != nullptr ? text.GetText() : "");
  }
}

void qePCBView::DrawDimensionOverlay(qeRenderer& state, int32_t style, int32_t style2) {
  if (m_frame == nullptr) return;
  qeDimensionProc* tool = m_frame->GetDimensionProc();
  if (tool == nullptr) return;
  int32_t red = 255, green = 255, blue = 255;
  m_displayDB.GetContrastColor(red, green, blue);
  const qeColor contrast(red, green, blue);  // alpha 0xCC
  // The pending dimension needs neither a snap nor a painter, so it is drawn before the tests that
  // guard the snap mark.
  if (const qePcbDim* pending = tool->GetPendingDimension())
    state.DrawDimension(*pending, style, style2, contrast, m_toScreen);
  qeObjCad* best = tool->GetBestObject();
  qePainterDC* painter = state.GetPainter();
  if (!tool->IsSnapped() || tool->IsFresh() || best == nullptr || painter == nullptr) return;
  qeColor mark;
  m_displayDB.GetColor(1, 8, mark);
  state.SetPainterColor(mark);
  const qeLine& edge = tool->GetCandidateEdge();
  const qePoint a = ToScreen(edge.start), b = ToScreen(edge.end);
  const uint32_t type = best->GetTypeCode();
  // A slanted candidate edge on a pin or via is marked by a circle of radius 3 at its midpoint:
  // screen ends (10, 10) and (30, 20) put it at (20, 15). Other edges are drawn as lines,
  // including an edge of zero length, which counts as straight.
  const bool straight = edge.start.x == edge.end.x || edge.start.y == edge.end.y;
  if ((type != QE_TYPE_INSTPIN && type != QE_TYPE_INSTVIA) || straight)
    painter->DrawThinLine(qePainterDC::ToPixel(a.x), qePainterDC::ToPixel(a.y), qePainterDC::ToPixel(b.x),
                          qePainterDC::ToPixel(b.y));
  else
    painter->DrawCircleOutline(qePainterDC::ToPixel((a.x + b.x) / 2.0), qePainterDC::ToPixel((a.y + b.y) / 2.0), 3);
}

// Each moving label, component or shape is transformed into a ghost object of the move tool, and
// that ghost is drawn. Other types in the list are passed over without a mark.
void qePCBView::DrawMoveGhosts(qeRenderer& state, bool filled, int32_t style) {
  if (m_frame == nullptr) return;
  qeMoveProc* move = m_frame->GetMoveProc();
  if (move == nullptr || move->IsMovingDimension()) return;
  const qeColor ghost(0xCCFFFFFFu);
  qePainterDC* painter = state.GetPainter();
  const qeContainerLinear<qeObjCad*>& moving = move->GetMovingObjects();
  for (auto it = moving.GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    switch (object->GetTypeCode()) {
      case QE_TYPE_PCBLABEL: {
        auto* label = static_cast<qePcbLabel*>(object);
        // The move tool hands out a reference to its ghost, which serves the labels one after
        // another. It must be drawn before the next TransformLabel fills it again; the same goes
        // for the component and shape ghosts.
        qePcbLabel& copy = move->GetGhostLabel();
        move->TransformLabel(label, &copy);
        state.DrawLabel(copy, style, ghost, m_toScreen);
        const qeObject* owner = label->GetOwner();
        if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_INSTCOMP && painter != nullptr) {
          // The tie line starts at the origin of the owning component as the model holds it and
          // ends at the moved label, so it shows which part the label belongs to.
          const qePoint from = ToScreen(static_cast<const qeInstComp*>(owner)->GetOrigin());
          const qePoint to = ToScreen(copy.GetPosition());
          painter->SetColor(128, 128, 128);
          painter->SetAlpha(kMarkAlpha);
          painter->DrawThinLine(qePainterDC::ToPixel(from.x), qePainterDC::ToPixel(from.y), qePainterDC::ToPixel(to.x),
                                qePainterDC::ToPixel(to.y));
        }
        break;
      }
      case QE_TYPE_INSTCOMP: {
        qeInstComp& copy = move->GetGhostComponent();
        move->TransformComponent(static_cast<qeInstComp*>(object), &copy);
        state.DrawComponentPreview(copy, filled, style, ghost);
        if (painter != nullptr) {
          painter->SetColor(255, 255, 255);
          painter->SetAlpha(kMarkAlpha);
        }
        break;
      }
      case QE_TYPE_PCBSHAPE: {
        qePcbShape& copy = move->GetGhostShape();
        move->TransformShape(static_cast<qePcbShape*>(object), &copy);
        state.DrawShape(copy, filled, style, ghost, ghost, m_toScreen, nullptr);
        break;
      }
      default:
        break;
    }
  }
  // Drawn after the loop, so the marker lies over the ghosts, and it appears even when the moving
  // list is empty.
  if (move->IsOriginSet()) state.DrawOriginMarker(move->GetOrigin(), qeColor(0, 0, 255));
}

// ------------------------------------------------------------------ grid

void qePCBView::DrawGrid(qePainterDC& painter) const {
  if (m_displayDB.GetOption(QE_OPT_GRID) != 1 || m_frame == nullptr) return;
  qeEnvironmentINI& settings = m_frame->Settings();
  const int kind = GetSettingsKind();
  const double interval = static_cast<double>(settings.GetGridInterval(kind));
  // The spacing is the grid size times the display interval, so a grid of 5 with interval 10 shows
  // a line every 50 units. The sign of either setting does not matter.
  const double stepX = std::fabs(settings.GetGridX(kind) * interval);
  const double stepY = std::fabs(settings.GetGridY(kind) * interval);
  // Written as "not greater than zero" so that NaN is refused as well. The line arithmetic below
  // divides by the step and walks in loops by it, so a zero or infinite step must not get there.
  if (!(stepX > 0.0) || !(stepY > 0.0) || !std::isfinite(stepX) || !std::isfinite(stepY)) return;
  // Spacing below 10 pixels on either axis drops the whole grid: a step of 50 at scale 0.1 is 5
  // pixels and draws nothing, while scale 0.25 gives 12.5 and draws.
  if (stepX * m_scale < 10.0 || stepY * m_scale < 10.0) return;
  const int32_t w = painter.GetWidth(), h = painter.GetHeight();
  if (w <= 0 || h <= 0) return;
  const qePoint a = SnapToGrid(ToWorld(qePoint(0.0, 0.0)), false);
  const qePoint b = SnapToGrid(ToWorld(qePoint(static_cast<double>(w), static_cast<double>(h))), false);
  const qeRect window = m_toWorld.GetTransformedRect(qeRect(0.0, 0.0, w, h));
  // Grid lines in double: a 32-bit step count overflows at deep zoom far
  // from the origin. Each line is first + i x step, so no error piles up.
  auto lines = [](double lo, double hi, double snappedLo, double snappedHi, double step, double& first,
                  int64_t& count) {
    // Widens the range to the snapped corners, then to whole steps. With lo 12, hi 88, snapped
    // ends 0 and 100 and step 25, first is 0, last is 100 and count is 5.
    lo = std::min(lo, snappedLo);
    hi = std::max(hi, snappedHi);
    // Rounding in the division can leave the product slightly above lo, and the loop then steps
    // back until the range is covered. The end is treated the same way with ceil.
    first = step * std::floor(lo / step);
    while (first > lo) first -= step;
    double last = step * std::ceil(hi / step);
    while (last < hi) last += step;
    // The quotient is whole but for rounding error, so it is rounded rather than cut, which could
    // lose a line. The 1 added counts both end lines.
    count = static_cast<int64_t>(std::llround((last - first) / step)) + 1;
  };
  double firstX = 0.0, firstY = 0.0;
  int64_t columns = 0, rows = 0;
  lines(window.GetMinX(), window.GetMaxX(), std::min(a.x, b.x), std::max(a.x, b.x), stepX, firstX, columns);
  lines(window.GetMinY(), window.GetMaxY(), std::min(a.y, b.y), std::max(a.y, b.y), stepY, firstY, rows);
  // One line per 10 pixels at most; the bound only guards a broken transform.
  const int64_t limit = static_cast<int64_t>(w) + h + 4;
  if (columns > limit || rows > limit || columns <= 0 || rows <= 0) return;
  // A column's pixel is worked out at firstY alone and a row's at firstX alone. This relies on a
  // transform that does not turn the axes against the window.
  auto pixelX = [&](int64_t i) {
    return qePainterDC::ToPixel(ToScreen(qePoint(firstX + static_cast<double>(i) * stepX, firstY)).x);
  };
  auto pixelY = [&](int64_t j) {
    return qePainterDC::ToPixel(ToScreen(qePoint(firstX, firstY + static_cast<double>(j) * stepY)).y);
  };
  // The method takes a const painter, yet has to change its colour, alpha and pixels, so a caller
  // must not pass an object that was itself defined const.
  qePainterDC& canvas = const_cast<qePainterDC&>(painter);
  const int32_t style = settings.GetGridStyle(kind);
  const int32_t alpha = canvas.GetAlpha();
  if (style == 1) {
    // One-pixel lines as one-pixel rectangles: the painter fills spans.
    canvas.SetColor(200, 200, 200);
    canvas.SetAlpha(kMarkAlpha);
    for (int64_t i = 0; i < columns; ++i) {
      const int32_t x = pixelX(i);
      // The range was widened to whole steps, so the outer lines can fall outside the window and
      // are dropped here.
      if (x >= 0 && x < w) canvas.FillRect(x, 0, x, h - 1);
    }
    for (int64_t j = 0; j < rows; ++j) {
      const int32_t y = pixelY(j);
      if (y >= 0 && y < h) canvas.FillRect(0, y, w - 1, y);
    }
  } else if (style == 0) {
    // Style 0 marks the crossings with single pixels, columns times rows of them: 100 by 80 lines
    // make 8,000. A style other than 0 or 1 draws nothing.
    ContrastColor(m_displayDB, canvas);
    canvas.SetAlpha(kMarkAlpha);
    for (int64_t i = 0; i < columns; ++i) {
      const int32_t x = pixelX(i);
      if (x < 0 || x >= w) continue;
      for (int64_t j = 0; j < rows; ++j) {
        const int32_t y = pixelY(j);
        if (y >= 0 && y < h) canvas.BlendPixel(x, y);
      }
    }
  }
  canvas.SetAlpha(alpha);
}

// ------------------------------------------------------------ cursor cross

void qePCBView::DrawCursorCross(qePainterDC& frame, int32_t x, int32_t y, int32_t style) {
  const int tool = GetToolMode();
  if (tool == 0 || tool == 7 || tool == 10 || tool == 11) return;
  // While a stroke is under way, the cross stays for tools 5 and 16 alone.
  if (m_hasStrokeStart && tool != 5 && tool != 16) return;
  if (m_frame != nullptr) {
    // The dimension tool's own marks stand in for the cross.
    const qeDimensionProc* dimension = m_frame->GetDimensionProc();
    if (tool == qeDimensionProc::TOOL_MODE && dimension != nullptr && !dimension->IsFresh() &&
        (dimension->IsSnapped() || dimension->GetPendingDimension() != nullptr))
      return;
    const qeMoveProc* move = m_frame->GetMoveProc();
    if (move != nullptr && move->IsMovingDimension()) return;
  }
  const int32_t w = frame.GetWidth(), h = frame.GetHeight();
  ContrastColor(m_displayDB, frame);
  const int32_t alpha = frame.SetAlpha(kMarkAlpha);
  // With a schematic and no board, tool 3 uses this small mark whatever cursor style is set.
  if (tool == 3 && m_schematic != nullptr && m_board == nullptr) {
    // Four short strokes 3 to 5 pixels off the point.
    frame.DrawThinLine(x + 3, y, x + 6, y);
    frame.DrawThinLine(x - 3, y, x - 6, y);
    frame.DrawThinLine(x, y + 3, x, y + 6);
    frame.DrawThinLine(x, y - 3, x, y - 6);
  } else if (style == 2) {
    // The end pixel is not drawn, as with the short strokes above, so +51 makes the arms equal: 50
    // pixels on each side of the point.
    frame.DrawThinLine(x - 50, y, x + 51, y);
    frame.DrawThinLine(x, y - 50, x, y + 51);
  } else if (style == 3 || style == 4) {
    frame.DrawThinLine(0, y, w, y);
    frame.DrawThinLine(x, 0, x, h);
  }
  frame.SetAlpha(alpha);
}

// ------------------------------------------------------------ rubber band

void qePCBView::DrawRubberBand(qePainterDC& frame) {
  const qeRect& d = m_rubberBand;
  // A band covering less than 10 square pixels is ignored: 3 by 3 is skipped, 2 by 5 is drawn. A
  // band without width or height falls out here too.
  if (std::fabs(d.x2 - d.x1) * std::fabs(d.y2 - d.y1) < 10.0) return;
  ContrastColor(m_displayDB, frame);
  const int32_t alpha = frame.SetAlpha(kMarkAlpha);
  const int32_t x1 = qePainterDC::ToPixel(d.x1), y1 = qePainterDC::ToPixel(d.y1);
  const int32_t x2 = qePainterDC::ToPixel(d.x2), y2 = qePainterDC::ToPixel(d.y2);
  if (GetToolMode() != 11) {
    // A first corner at exactly (0, 0) stands for no band; one nonzero coordinate is enough to
    // draw.
    if (d.x1 != 0.0 || d.y1 != 0.0) frame.DrawRect(x1, y1, x2, y2);
    frame.SetAlpha(alpha);
    return;
  }
  // Zoom by vertical drag: the band TrackZoomArea made is centred on the
  // stroke's start; its half height is the drag.
  const double aspect = m_clientHeight > 0 ? static_cast<double>(m_clientWidth) / m_clientHeight : 1.0;
  const int32_t cx = qePainterDC::ToPixel((d.x1 + d.x2) / 2.0), cy = qePainterDC::ToPixel((d.y1 + d.y2) / 2.0);
  const double drag = std::fabs(d.y2 - d.y1) / 2.0;
  auto box = [&](double halfW, double halfH, int32_t r[4]) {
    r[0] = qePainterDC::ToPixel(cx - halfW);
    r[1] = qePainterDC::ToPixel(cy - halfH);
    r[2] = qePainterDC::ToPixel(cx + halfW);
    r[3] = qePainterDC::ToPixel(cy + halfH);
    frame.DrawRect(r[0], r[1], r[2], r[3]);
  };
  int32_t small[4], large[4];
  // y2 above y1 means an upward drag, which zooms in. For a 100 pixel drag at aspect 1.5 the box
  // reaches 75 pixels sideways and 50 up and down from the centre, crossed by its diagonals. Up to
  // 40 pixels, a fixed 160 by 80 box is shown instead.
  if (d.y2 < d.y1) {
    SetCursorShape(kCursorZoomIn);
    if (drag > 40.0) {
      box(drag * aspect / 2.0, drag / 2.0, large);
      frame.DrawThinLine(large[0], large[1], large[2], large[3]);
      frame.DrawThinLine(large[2], large[1], large[0], large[3]);
    } else {
      box(80.0, 40.0, small);
    }
  } else {
    SetCursorShape(kCursorZoomOut);
    // The fixed box is drawn first because its corners, stored in small, are the inner ends of the
    // four joining lines below.
    box(80.0, 40.0, small);
    if (drag > 40.0) {
      box(drag * aspect, drag, large);
      frame.DrawThinLine(large[0], large[1], small[0], small[1]);
      frame.DrawThinLine(large[2], large[1], small[2], small[1]);
      frame.DrawThinLine(large[0], large[3], small[0], small[3]);
      frame.DrawThinLine(large[2], large[3], small[2], small[3]);
    }
  }
  frame.SetAlpha(alpha);
}

void qePCBView::TrackZoomArea() {
  // The size tests protect the division by the client height and give clamp a valid range.
  if (m_stroke.GetPointCount() < 1 || m_clientWidth <= 0 || m_clientHeight <= 0) return;
  const qePoint s = m_stroke.GetPoint(0), e = m_stroke.GetPoint(m_stroke.GetPointCount() - 1);
  if (s.x == 0.0 && s.y == 0.0) return;
  const double half = m_clientHeight / 2.0;
  const double dy = std::clamp(e.y - s.y, -half, half);
  // The half width takes its sign from dy, so an upward drag swaps both pairs of corners, and the
  // drawing methods read the direction from that. In a 1200 by 800 window, a stroke from (600,
  // 400) to (700, 500) gives dy 100, half width 150 and the band (450, 300) to (750, 500).
  // Sideways movement has no effect.
  const double halfWidth = static_cast<double>(m_clientWidth) / m_clientHeight * dy;
  m_rubberBand = qeRect(s.x - halfWidth, s.y - dy, s.x + halfWidth, s.y + dy);
}

// --------------------------------------------------------------- zoom area

void qePCBView::DrawZoomAreaOverlay(qePainterDC& frame) {
  if (m_frame == nullptr || m_dblClickDone) return;
  if (m_frame->Settings().GetMouseDragAction(GetSettingsKind()) != 4) return;
  const qeRect& d = m_rubberBand;
  if (d.x1 == 0.0 && d.y1 == 0.0) return;
  const int32_t w = frame.GetWidth(), h = frame.GetHeight();
  const int32_t sx = qePainterDC::ToPixel(d.x1), sy = qePainterDC::ToPixel(d.y1);
  const int32_t ex = qePainterDC::ToPixel(d.x2), ey = qePainterDC::ToPixel(d.y2);
  const double height = std::fabs(d.y2 - d.y1);
  int32_t red = 255, green = 255, blue = 255;
  m_displayDB.GetContrastColor(red, green, blue);
  const int32_t alpha = frame.GetAlpha();
  // The look of a drag still too short to count: arrow cursor, grey outline and no factor text.
  auto grey = [&] {
    SetCursorShape(QE_CURSOR_ARROW);
    frame.SetColor(127, 127, 127);
    frame.SetAlpha(kMarkAlpha);
  };
  auto factor = [&](double value) {
    frame.SelectSegoeFont(15, 0);
    frame.SetTextColor(red, green, blue);
    frame.TextOut(qePainterDC::ToPixel(m_mousePoint.x) + 10, qePainterDC::ToPixel(m_mousePoint.y) + 10,
                  OneDecimal(value));
    frame.SetTextColor(255, 255, 0);
  };
  if (d.y2 < d.y1) {
    // The threshold also keeps the factor's division below away from a height near zero.
    if (height < 18.0) {
      grey();
    } else {
      SetCursorShape(kCursorZoomIn);
      frame.SetColor(red, green, blue);
      frame.SetAlpha(kMarkAlpha);
      // Each band corner is tied to a window corner, (ex, ey) being the top left. That fits a band
      // whose x2 lies left of x1, as TrackZoomArea makes it for an upward drag.
      frame.DrawThinLine(ex, ey, 0, 0);
      frame.DrawThinLine(sx, ey, w - 1, 0);
      frame.DrawThinLine(ex, sy, 0, h - 1);
      frame.DrawThinLine(sx, sy, w - 1, h - 1);
      // The factor is the window height over the band height: 800 over 200 shows "4.0".
      factor(static_cast<double>(m_clientHeight) / height);
    }
    frame.DrawRect(sx, sy, ex, ey);
    frame.SetAlpha(alpha);
    return;
  }
  if (height < 50.0) {
    grey();
  } else {
    SetCursorShape(kCursorZoomOut);
    frame.SetColor(red, green, blue);
    frame.SetAlpha(kMarkAlpha);
    // Zooming out is measured against the 50 pixel high inner box drawn below, so a band 125
    // pixels high shows "2.5".
    factor(height / 50.0);
  }
  frame.DrawRect(sx, sy, ex, ey);
  // From just over 18 up to 50 pixels the outline is grey and no factor is shown, yet the inner
  // box and its joining lines already appear in the contrast colour.
  if (height > 18.0) {
    const double aspect = m_clientHeight > 0 ? static_cast<double>(m_clientWidth) / m_clientHeight : 1.0;
    const double cx = (d.x1 + d.x2) / 2.0, cy = (d.y1 + d.y2) / 2.0;
    const int32_t bx1 = qePainterDC::ToPixel(cx - 25.0 * aspect), bx2 = qePainterDC::ToPixel(cx + 25.0 * aspect);
    const int32_t by1 = qePainterDC::ToPixel(cy - 25.0), by2 = qePainterDC::ToPixel(cy + 25.0);
    frame.SetColor(red, green, blue);
    frame.SetAlpha(kMarkAlpha);
    frame.DrawRect(bx1, by1, bx2, by2);
    // Sorting the corners makes left join left and top join top, whichever way the band's x runs.
    const int32_t left = std::min(sx, ex), right = std::max(sx, ex), top = std::min(sy, ey), bottom = std::max(sy, ey);
    frame.DrawThinLine(left, top, bx1, by1);
    frame.DrawThinLine(right, top, bx2, by1);
    frame.DrawThinLine(left, bottom, bx1, by2);
    frame.DrawThinLine(right, bottom, bx2, by2);
  }
  frame.SetAlpha(alpha);
}

// ------------------------------------------------------------ stroke trail

void qePCBView::DrawStrokeTrail() {
  if (!m_framePainter || !m_framePainter->HasPixels()) return;
  qePainterDC& window = *m_framePainter;
  const int32_t count = m_stroke.GetPointCount();
  if (m_board != nullptr) {
    if (m_dragState == 1) {
      // The first step of a drag on a board puts the saved overlay image back under the trail. A
      // copy whose size differs from the window is not used, but the state still moves to 2, so
      // the restore is not tried again at the next point.
      if (m_overlayCopy && m_overlayCopy->GetWidth() == window.GetWidth() &&
          m_overlayCopy->GetHeight() == window.GetHeight())
        XBlit(*m_overlayCopy, 0, 0, window, 0, 0, window.GetWidth(), window.GetHeight());
      m_dragState = 2;
    }
  } else if (m_schematic != nullptr) {
    if (count > 1 && m_dragState == 1) m_dragState = 2;
  } else {
    return;
  }
  if (count >= 2) {
    // One segment is added per call, between the two newest points; older ones stay because the
    // frame is not cleared in between. A point added without a call would leave a gap in the
    // trail.
    const qePoint a = m_stroke.GetPoint(count - 2), b = m_stroke.GetPoint(count - 1);
    window.SetColor(244, 5, 5);
    const int32_t alpha = window.SetAlpha(255);
    window.DrawThinLine(qePainterDC::ToPixel(a.x), qePainterDC::ToPixel(a.y), qePainterDC::ToPixel(b.x),
                        qePainterDC::ToPixel(b.y));
    window.SetAlpha(alpha);
  }
  XCopyToWindow(window);
}

// ------------------------------------------------------------ guide layer

void qePCBView::ToggleGuides() {
  // The new visibility must be in place before the visible objects are updated and the panes and
  // view refreshed from it.
  m_displayDB.SetLayerVisible(QE_LAYER_GUIDE, !m_displayDB.GetLayerVisible(QE_LAYER_GUIDE));
  m_displayDB.UpdateVisibleObjects();
  if (m_frame != nullptr) m_frame->RefreshDisplayPanes();
  Invalidate();
}

// ------------------------------------------------------- highlight sweep

void qePCBView::DrawHighlightSweep(qePainterDC& frame) {
  // A position of -1 means no sweep is running.
  if (m_sweepPos == -1) return;
  const qeRect pixels = m_toScreen.GetTransformedRect(m_sweepRect);
  const int32_t left = qePainterDC::ToPixel(pixels.GetMinX()), right = qePainterDC::ToPixel(pixels.GetMaxX());
  // The band is a tenth of the swept rectangle's width in pixels: 2000 units at scale 0.2 are 400
  // pixels, so the band is 40. Far zoomed out it can round to 0, and then nothing is filled.
  const int32_t band =
      qePainterDC::ToPixel(0.1 * std::fabs(m_sweepRect.x2 - m_sweepRect.x1) * std::fabs(m_toScreen.GetScaleX()));
  if (m_sweepPos < left) m_sweepPos = left;
  if (band > 0) {
    frame.SetColor(255, 255, 255);
    const int32_t alpha = frame.SetAlpha(kMarkAlpha);
    // FillRect includes its end pixels, hence the 1 taken off the width and the height.
    frame.FillRect(m_sweepPos, 0, m_sweepPos + band - 1, frame.GetHeight() - 1);
    frame.SetAlpha(alpha);
  }
  // The step flag is used up by one paint, so a repaint for another reason redraws the band where
  // it is. With left 100, right 500 and band 40, the position runs 100, 140 and so on to 500; the
  // next would be 540, so it returns to 100.
  if (m_sweepStep != 0) {
    m_sweepPos += band;
    if (m_sweepPos > right) m_sweepPos = left;
  }
  m_sweepStep = 0;
}

}  // namespace qeLibrary
