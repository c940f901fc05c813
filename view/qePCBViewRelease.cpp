// The left-button release: a click or the end of a dragged band, and what
// the tool mode makes of it (picking, area selection, zoom to an area, a
// snapshot of an area, measure points, net highlights, the move tool).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/qeEnvironmentINI.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/clipboard.h"
#include "render/qePainterDC.h"
#include "render/qeSvgRenderer.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qePCBViewTools.h"
#include "view/qeScreenCapture.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Tool modes that a release is dispatched on. A band under the click limit goes to XReleaseClick
// and a larger one to XReleaseArea, and each switches on the mode separately, so a mode can act on
// one path and do nothing on the other: Measure answers clicks only, Snapshot bands only.
constexpr int kToolSelect = 0, kToolRouting = 1, kToolMeasure = 2, kToolHighlight = 3, kToolSnapshot = 4, kToolMove = 5,
              kToolZoomArea = 11, kToolShape1 = 12, kToolShape2 = 13, kToolMoveOrigin = 18;
// Mode number of the temporary marks a band query uses, separate from mode 1, the selection.
// Clearing this mode ends the query without clearing mode 1.
constexpr int32_t kQueryVisible = 16;
// A band narrower and lower than this many pixels is a click.
constexpr double kClickBand = 5.0;

void Normalize(qeRect& r) {
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
}

}  // namespace

// Settles the release point, closes the band with it, then lets the band's size in pixels decide
// between click and area. Without a recorded left press the band's end stays as it was.
void qePCBView::HandleLeftRelease(uint32_t, double x, double y) {
  const qePoint raw(x, y);
  qePoint point = raw;
  // Snapping goes through world coordinates and comes before the clamp, so a grid point outside
  // the client area is pulled back to its edge: with x at -3 the result is 0.
  if (IsSnapEnabled()) point = ToScreen(SnapToGrid(ToWorld(raw), false));
  point.x = std::clamp(point.x, 0.0, static_cast<double>(m_clientWidth));
  point.y = std::clamp(point.y, 0.0, static_cast<double>(m_clientHeight));
  if (m_leftDown != 0) {
    // A schematic's band ends at the raw point, neither snapped nor clamped, except for the
    // snapshot tool, which uses the adjusted point as a board does.
    const qePoint& corner = m_board != nullptr || GetToolMode() == kToolSnapshot ? point : raw;
    m_rubberBand.x2 = corner.x, m_rubberBand.y2 = corner.y;
  }
  const double w = std::abs(m_rubberBand.x2 - m_rubberBand.x1), h = std::abs(m_rubberBand.y2 - m_rubberBand.y1);
  // Both sides must be short: 4 by 4 pixels is a click, but 2 by 40 is an area.
  if (w < kClickBand && h < kClickBand)
    XReleaseClick(point, raw);
  else
    XReleaseArea();
}

// Tools with their own click action return from the switch. Only Select and Move go on to the
// selection code below it.
void qePCBView::XReleaseClick(const qePoint& clamped, const qePoint& raw) {
  qeViewFrame* frame = m_frame;
  const int tool = GetToolMode();
  const bool picked = viewtools::MoveHasPickedUp(frame);
  qePoint world = ToWorld(clamped);
  // Snapped again because the clamp may have moved the point off the grid.
  if (IsSnapEnabled()) world = SnapToGrid(world, false);
  switch (tool) {
    case kToolMeasure: {
      // The measure takes the raw click and snaps it as the view does.
      if (frame != nullptr && frame->GetMeasure() != nullptr) frame->GetMeasure()->ClickInView(*this, clamped);
      return;
    }
    case kToolHighlight:
      ToggleNetHighlightAt(clamped, raw);
      return;
    case kToolShape1:
    case kToolShape2:
      return;
    // The move starts from the negated click position, so a click at (3, 2) passes (-3, -2). The
    // mode then becomes Move, so the next click is handled by the Move branch below.
    case kToolMoveOrigin:
      if (m_board != nullptr && frame != nullptr) {
        viewtools::MoveBegin(*this, qePoint(-world.x, -world.y));
        m_board->GetSelectionManager().ClearMode(kQueryVisible);
        XSetTool(kToolMove);
        if (qeMoveProc* move = viewtools::Move(frame)) move->SetOrigin(world);
      }
      return;
    case kToolRouting:
      if (m_board != nullptr && frame != nullptr) frame->OnSpaceKey(*this);
      return;
    case kToolSelect:
    case kToolMove:
      break;
    default:
      return;
  }
  // The click that puts objects down returns here, so it neither changes the selection nor starts
  // another move.
  if (tool == kToolMove && picked) {
    viewtools::MoveEnd(*this, m_mouseWorld);
    return;
  }
  const bool autoSelect = frame == nullptr || frame->Settings().m_autoSelect;
  const bool shift = m_shiftDown != 0, ctrl = m_ctrlDown != 0, alt = m_altDown != 0;
  if (m_board != nullptr) {
    // Shift alone takes the first call; no modifier, or Ctrl alone, takes the second. Alt, or
    // Shift with Ctrl, leaves the selection as it is.
    if (shift && !ctrl && !alt)
      SelectAt(false, 1, autoSelect ? 1 : 0, clamped);
    else if (!shift && !alt)
      SelectAt(true, ctrl ? 1 : 0, autoSelect ? 1 : 0, clamped);
    // Runs even when the modifiers skipped the selection above, and starts from the current mouse
    // position rather than the clamped click.
    if (tool == kToolMove && frame != nullptr) {
      viewtools::MoveBegin(*this, m_mouseWorld);
      m_board->GetSelectionManager().ClearMode(kQueryVisible);
    }
  } else if (m_schematic != nullptr) {
    if (shift && !ctrl && !alt)
      SelectAtSchematic(false, 1, autoSelect ? 1 : 0, clamped);
    else if (!shift && !alt)
      SelectAtSchematic(true, ctrl ? 1 : 0, autoSelect ? 1 : 0, clamped);
  }
}

void qePCBView::XReleaseArea() {
  const int tool = GetToolMode();
  switch (tool) {
    case kToolSnapshot: {
      // The band is captured while the snapshot tool is still active; the result is kept because
      // the notice is shown only after the tool change.
      const bool captured = CaptureBand(m_rubberBand);
      XSetTool(kToolSelect);
      ReleaseCapture();
      SetToolCursor();
      // The notice comes once the tool has ended, so the view is usable
      // again behind it.
      if (captured && m_frame != nullptr && m_frame->GetCapture() != nullptr)
        m_frame->GetCapture()->ShowCompleteNotice(m_frame->Settings());
      return;
    }
    case kToolZoomArea:
      XSetTool(kToolSelect);
      ZoomAreaGesture(true);
      Redraw();
      return;
    case kToolShape1:
    case kToolShape2:
      if (m_frame != nullptr && tool == kToolShape2) m_frame->RefreshReviewPane();
      return;
    case kToolSelect:
    case kToolMove:
      if (tool == kToolMove && viewtools::MoveHasPickedUp(m_frame)) {
        // A band dragged while objects are picked up puts them down.
        viewtools::MoveEnd(*this, m_mouseWorld);
        Redraw();
        return;
      }
      if (m_board != nullptr)
        XAreaSelectBoard(tool);
      else if (m_schematic != nullptr)
        XAreaSelectSchematic(tool);
      return;
    default:
      return;
  }
}

// The corners are ordered after the transform, since a leftward drag or a mirrored axis can leave
// them swapped: x from 40 to 10 becomes 10 to 40.
qeRect qePCBView::XRubberBandInWorld() const {
  qeRect world = m_rubberBand;
  m_toWorld.TransformRect(world);
  Normalize(world);
  return world;
}

// What the band found, kept for the tools that act on the area afterwards.
void qePCBView::XKeepAreaPicks(const qeContainerLinear<qeObjCad*>* found) {
  // Emptied even when nothing was found, so picks from an earlier band never linger. The list
  // takes pointers, not copies of the objects.
  m_areaList.RemoveAll();
  if (found != nullptr)
    for (auto it = found->GetIterator(); it.GetNode() != nullptr;) m_areaList.AddTail(it.GetNext());
}

// Ends an area selection: the query marks cleared, the other views told the
// selection (empty when nothing is selected), the view redrawn.
void qePCBView::XEndAreaSelect(qeMgrObjCad& manager) {
  manager.ClearMode(kQueryVisible);
  const qeMgrObjCad::ObjectList* selection = manager.GetList(1);
  qeContainerLinear<qeObjCad*> none;
  qeEventManager events;
  events.SynchronizeSelection(this, selection->GetCount() > 0 ? selection : &none, 0);
  Redraw();
}

void qePCBView::XAreaSelectBoard(int tool) {
  const qeRect world = XRubberBandInWorld();
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  qePcbFilter filter;
  FillPcbFilter(filter, kQueryVisible);
  filter.rects.Add(world);
  const qeMgrObjCad::ObjectList* found = manager.PickPcb(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  const bool autoSelect = m_frame == nullptr || m_frame->Settings().m_autoSelect;
  if (autoSelect && (found == nullptr || found->GetCount() == 0)) {
    // An empty band crossing only traces selects their nets (their
    // segments on a Gerber board, which has no nets to speak of).
    const bool gerber = GetSettingsKind() == qeEnvironmentINI::KIND_GRB;
    // The types are added to the same filter, so the second query keeps the band's rectangle and
    // the types already set.
    filter.SetAt(gerber ? QE_TYPE_NETSEG : QE_TYPE_CADNET, QE_FILTER_ALL_ITEMS, true);
    filter.SetAt(QE_TYPE_NETSEGGUIDE, QE_FILTER_ALL_ITEMS, true);
    found = manager.PickPcb(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  }
  // Kept before the modifiers are looked at, so an Alt drag with Select still records its picks
  // while leaving the selection alone.
  XKeepAreaPicks(found);
  const bool shift = m_shiftDown != 0, ctrl = m_ctrlDown != 0, alt = m_altDown != 0;
  // Alt blocks the change only for Select; Move ignores it. Shift with Ctrl changes nothing in
  // either tool.
  if ((tool == kToolSelect && !alt) || tool == kToolMove) {
    if (shift && !ctrl) {
      // Deselection uses a fresh filter for mode 1, so the net types added by the fallback query
      // are not carried into it.
      qePcbFilter remove;
      FillPcbFilter(remove, 1);
      remove.rects.Add(world);
      manager.DeselectPcb(&remove, &PointBuffer(), true);
      if (m_frame != nullptr) m_frame->UpdateSelectionInfo();
    } else if (!shift) {
      SelectQueryResult(ctrl);
    }
  }
  // Begins after the selection is updated and before XEndAreaSelect clears the query marks, the
  // same order as for a click.
  if (tool == kToolMove) viewtools::MoveBegin(*this, m_mouseWorld);
  XEndAreaSelect(manager);
}

// Follows the board's steps with schematic filters, but only Select changes the selection. With
// Move the band just refreshes the kept picks and starts no move.
void qePCBView::XAreaSelectSchematic(int tool) {
  const qeRect world = XRubberBandInWorld();
  qeMgrObjCad& manager = m_schematic->GetSelectionManager();
  qeSchFilter filter;
  FillSchFilter(filter, kQueryVisible);
  filter.AddPickRect(world);
  const qeMgrObjCad::ObjectList* found = manager.PickSch(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  const bool autoSelect = m_frame == nullptr || m_frame->Settings().m_autoSelect;
  if (autoSelect && (found == nullptr || found->GetCount() == 0)) {
    filter.SetAt(QE_TYPE_SCHSAMENET, QE_FILTER_ALL_ITEMS, true);
    filter.SetAt(QE_TYPE_SCHNETSEG, QE_FILTER_ALL_ITEMS, true);
    found = manager.PickSch(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  }
  XKeepAreaPicks(found);
  const bool shift = m_shiftDown != 0, ctrl = m_ctrlDown != 0, alt = m_altDown != 0;
  if (tool == kToolSelect && !alt) {
    if (shift && !ctrl) {
      qeSchFilter remove;
      FillSchFilter(remove, 1);
      remove.AddPickRect(world);
      manager.DeselectSch(&remove, &PointBuffer(), true);
      if (m_frame != nullptr) m_frame->UpdateSelectionInfo();
    } else if (!shift) {
      SelectQueryResult(ctrl);
    }
  }
  XEndAreaSelect(manager);
}

// True means the bitmap was captured. A schematic's SVG is an extra whose failure to reach the
// clipboard does not change the result.
bool qePCBView::CaptureBand(const qeRect& band) {
  qeCapture* capture = m_frame != nullptr ? m_frame->GetCapture() : nullptr;
  if (capture == nullptr) return false;
  // The picture without the dynamic overlays: the base copy of a board,
  // the layer image of a schematic.
  const qePainterDC* back = m_board != nullptr ? m_baseCopy.get() : m_layerImage.get();
  if (!capture->Capture(this, back, band)) return false;
  if (m_schematic == nullptr) return true;
  // The schematic also goes as SVG beside the bitmap: the clipboard is
  // opened again and not emptied.
  const int32_t x0 = capture->GetLastLeft(), y0 = capture->GetLastTop();
  // Shifts the view's transform so the captured corner becomes the SVG's origin. With the corner
  // at (100, 50), screen point (130, 80) lands at (30, 30). The corner is valid only after Capture
  // has succeeded.
  qeTransform toBand = m_toScreen;
  toBand.m[2] -= x0;
  toBand.m[5] -= y0;
  qeSvgRenderer svg;
  svg.Setup(m_schematic, this, capture->GetLastWidth(), capture->GetLastHeight(), qePoint(0, 0), toBand);
  svg.DrawSheet();
  const qeString text = svg.GetSvgText();
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  const uint32_t format = clipboard.RegisterFormat("image/svg+xml");
  if (!clipboard.Open()) return true;
  clipboard.SetData(format, std::string(static_cast<const char*>(text), static_cast<size_t>(text.GetLength())));
  clipboard.Close();
  return true;
}

// Empties the panes before clearing mode 1, and makes no redraw call of its own, so a caller that
// needs the view repainted must ask for it.
void qePCBView::ClearSelection() {
  if (m_frame != nullptr) {
    m_frame->ShowObjectProperties(nullptr);
    m_frame->ShowStatusSelection(nullptr);
  }
  if (m_board != nullptr) m_board->GetSelectionManager().ClearMode(1);
  if (m_schematic != nullptr) m_schematic->GetSelectionManager().ClearMode(1);
}

void qePCBView::ShowObjectInPanes(qeObjCad* object) {
  if (m_frame == nullptr) return;
  m_frame->ShowObjectProperties(object);
  // A null object gives the status display an empty list rather than a null pointer. The list is
  // local, so the frame must not keep its address after the call.
  qeContainerLinear<qeObjCad*> one;
  if (object != nullptr) one.AddTail(object);
  m_frame->ShowStatusSelection(&one);
}

}  // namespace qeLibrary
