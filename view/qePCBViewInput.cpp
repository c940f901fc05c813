// Mouse and keyboard input of the design view: the wheel, the three
// buttons, mouse moves, keys, the actions of recognised strokes and the
// cursor of each tool mode. Which action the middle and right buttons, the
// wheel and the paging keys perform is the user's setting of the document
// kind, read at every event so a changed setting applies at once.
#include <cmath>
#include <cstdlib>

#include "foundation/qeEnvironmentINI.h"
#include "model/qeCadPart.h"
#include "model/qeCadPcb.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qePCBViewTools.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using Env = qeEnvironmentINI;
using plat::ui::InputEvent;

// Turns pointer and key events into view actions. OnInput is the entry: it keeps the held buttons
// and passes each event to its handler. A press captures the mouse and starts m_stroke, moves pan,
// drag or stretch m_rubberBand, and the release recognises the stroke, where result 1 means a
// plain click. With stroke drags m_dragState goes from 1 to 3 on release, and the stroke must keep
// its points until timer 600 has had its turn. XAbandonDrag is the common way out for Esc and a
// lost capture, and it marks buttons whose later release must do nothing.
constexpr int kToolSelect = 0, kToolHighlight = 3, kToolSnapshot = 4, kToolMove = 5, kToolNetLength = 6, kToolHand = 7,
              kToolBusy = 8, kToolClosing = 9, kToolAutoPan = 10, kToolZoomArea = 11, kToolShape1 = 12, kToolShape2 = 13,
              kToolDimension = 16, kToolMoveOrigin = 18;
// The auto-pan and stroke-pan timers run until they are killed, so each way out of those modes has
// to kill its timer. The typed-number and stroke timers are one-shot.
constexpr uint32_t kTimerAutoPan = 100, kTimerStrokePan = 300, kTimerTypedNumber = 500, kTimerStroke = 600;
// Button bits of a mouse move (left, right, middle).
constexpr uint32_t kHeldLeft = 0x01, kHeldRight = 0x02, kHeldMiddle = 0x10;
// Cursor resources: the closed and open hand; the crosshair on dark and
// light backgrounds; the auto-pan arrows by keypad direction.
constexpr int32_t kCursorHandClosed = 215, kCursorHandOpen = 214, kCursorCrossLight = 255, kCursorCrossDark = 245;
// Keys beyond the kit's named ones (virtual-key numbering).
constexpr int32_t kKeyPrior = 0x21, kKeyNext = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24, kKeyAdd = 0x6B,
                  kKeySubtract = 0x6D, kKeyPlus = 0xBB, kKeyMinus = 0xBD, kKeyF1 = 0x70, kKeyF5 = 0x74;

// Decides what a left drag on a board may pick up from the hover list. With no such object under
// the pointer the drag draws the selection band instead.
bool IsMovable(uint32_t type) {
  return type == QE_TYPE_PCBLABEL || type == QE_TYPE_INSTCOMP || type == QE_TYPE_PCBSHAPE || type == QE_TYPE_PCBDIM;
}

// The net name of a routed object, pin or via; empty for anything else.
qeString NetNameOf(const qeObjCad* object) {
  // The casts are unchecked, so the type code alone vouches for the class: pins are read through
  // the via class, and the three segment codes through qeNetSeg. The object must not be null. The
  // double click takes an empty name to mean that there is no net to select.
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA:
      return static_cast<const qeInstVia*>(object)->GetNetName();
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_NETSEGARC:
      return static_cast<const qeNetSeg*>(object)->GetNetName();
    default:
      return qeString("");
  }
}

}  // namespace

// ------------------------------------------------------------------ helpers

int32_t qePCBView::XHotkey(int key) const {
  // Without a frame there are no settings, and 0 matches none of the numbered actions that the
  // handlers test for.
  if (m_frame == nullptr) return 0;
  return m_frame->Settings().GetKeyValue(key, GetSettingsKind());
}

// Value 7 makes the wheel and several strokes pan by PanByFraction and swaps the zoom direction of
// strokes 4 and 5.
bool qePCBView::XIsZuken() const { return XHotkey(Env::TOOLS) == 7; }

void qePCBView::XSetTool(int mode) {
  if (m_frame == nullptr) return;
  // The old mode is ended while it is still set, and the new one begins after it is stored.
  // Setting the mode that is already active also runs both calls.
  m_frame->EndToolMode();
  m_frame->SetToolMode(mode);
  m_frame->BeginToolMode();
}

// The board is asked first, then the schematic. The result is null when the view has neither, so
// callers must test it.
qeMgrObjCad* qePCBView::XSelectionManager() const {
  if (m_board != nullptr) return &m_board->GetSelectionManager();
  if (m_schematic != nullptr) return &m_schematic->GetSelectionManager();
  return nullptr;
}

// ------------------------------------------------------------------ dispatch

bool qePCBView::OnInput(const InputEvent& event) {
  const qePoint point(event.x, event.y);
  // OnMouseMove receives buttons only, so the modifiers are kept here for the dimension and move
  // tools.
  m_heldModifiers = event.modifiers;
  const uint32_t bit = event.button == InputEvent::Button::Left     ? kHeldLeft
                       : event.button == InputEvent::Button::Right  ? kHeldRight
                       : event.button == InputEvent::Button::Middle ? kHeldMiddle
                                                                    : 0;
  switch (event.kind) {
    case InputEvent::Kind::Wheel:
      OnMouseWheel(event.modifiers, event.wheelDelta, point);
      return true;
    // The release may now go to another window, so the drag is ended here instead of waiting for
    // it.
    case InputEvent::Kind::CaptureLost:
      XAbandonDrag();
      return true;
    case InputEvent::Kind::ButtonDown:
      // The kit's moves carry no button state: the view keeps it.
      m_heldButtons |= bit;
      // A new press makes the button count again, even if the release of an abandoned drag never
      // arrived.
      m_abandonedButtons &= ~bit;
      if (bit == kHeldLeft) OnLButtonDown(event.modifiers, point);
      if (bit == kHeldRight) OnRButtonDown(event.modifiers, point);
      if (bit == kHeldMiddle) OnMButtonDown(event.modifiers, point);
      return true;
    case InputEvent::Kind::ButtonUp:
      // A release whose press the view never had (pressed in a dialog that
      // let go of the mouse before it) is no click: a right one opened the
      // context menu.
      if (bit == kHeldRight && (m_heldButtons & bit) == 0 && (m_abandonedButtons & bit) == 0) return true;
      m_heldButtons &= ~bit;
      // This button's drag was abandoned, so its release is swallowed: a right drag ended by Esc
      // opens no context menu when the button comes up. The capture is kept while another button
      // is still down.
      if ((m_abandonedButtons & bit) != 0) {
        m_abandonedButtons &= ~bit;
        if (m_heldButtons == 0) ReleaseCapture();
        return true;
      }
      if (bit == kHeldLeft) OnLButtonUp(event.modifiers, point);
      if (bit == kHeldRight) OnRButtonUp(event.modifiers, point);
      if (bit == kHeldMiddle) OnMButtonUp(event.modifiers, point);
      return true;
    case InputEvent::Kind::DoubleClick:
      if (bit == kHeldRight) m_heldButtons |= bit;  // its release is a click's
      if (bit == kHeldLeft) {
        // The second press of a double click comes as this event and not as ButtonDown, so the
        // held bit has to be set here for the moves that follow.
        m_heldButtons |= bit;
        OnLButtonDblClk(event.modifiers, point);
      }
      return true;
    case InputEvent::Kind::MouseMove:
      OnMouseMove(m_heldButtons, point);
      return true;
    case InputEvent::Kind::KeyDown:
      OnKeyDown(event.key, event.modifiers);
      return true;
    default:
      return plat::ui::View::OnInput(event);
  }
}

// ------------------------------------------------------------------ wheel

void qePCBView::OnMouseWheel(uint32_t modifiers, int32_t delta, const qePoint& point) {
  const bool zuken = XIsZuken();
  const int32_t w = m_clientWidth, h = m_clientHeight;
  // A delta of -120 is towards the user and 120 away from the user; 0 counts as towards.
  const bool towards = delta < 1;
  int32_t action = 0;
  enum { kNone, kZoomIn, kZoomOut, kPrevLayer, kNextLayer, kScroll } what = kNone;
  // Ctrl wins when Shift is held as well. The numbers depend on the modifier: 1 and 2 zoom with
  // Ctrl or with no modifier but change the layer with Shift, and 3, scrolling, is not offered
  // with Ctrl.
  if ((modifiers & plat::ui::kModControl) != 0) {
    action = XHotkey(towards ? Env::SCROLLDOWNCTRL : Env::SCROLLUPCTRL);
    what = action == 1 ? kZoomIn : action == 2 ? kZoomOut : kNone;
  } else if ((modifiers & plat::ui::kModShift) != 0) {
    action = XHotkey(towards ? Env::SCROLLDOWNSHIFT : Env::SCROLLUPSHIFT);
    what = action == 1 ? kPrevLayer : action == 2 ? kNextLayer : action == 3 ? kScroll : kNone;
  } else {
    action = XHotkey(towards ? Env::SCROLLDOWN : Env::SCROLLUP);
    what = action == 1 ? kZoomIn : action == 2 ? kZoomOut : action == 3 ? kScroll : kNone;
  }
  switch (what) {
    case kZoomIn:
      ZoomStep(10, 1, point);
      break;
    case kZoomOut:
      ZoomStep(-15, 1, point);
      break;
    case kPrevLayer:
      if (m_frame != nullptr) m_frame->PrevLayer();
      break;
    case kNextLayer:
      if (m_frame != nullptr) m_frame->NextLayer();
      break;
    case kScroll: {
      // Shift scrolls sideways (towards the user: right), plain wheel up and
      // down (towards the user: down).
      const bool sideways = (modifiers & plat::ui::kModShift) != 0;
      if (zuken) {
        // The codes are 4 for right, 1 for left, 64 for down and 16 for up; RunStrokeAction passes
        // the same ones.
        PanByFraction(sideways ? (towards ? 4 : 1) : (towards ? 64 : 16));
      } else {
        // Scrolling makes a point five percent off the middle the new centre. In a window 1010
        // wide the step is 50, so a sideways notch towards the user centres on x 555 instead of
        // 505.
        const double sx = std::trunc(0.05 * w), sy = std::trunc(0.05 * h);
        qePoint centre(w / 2, h / 2);
        if (sideways)
          centre.x += towards ? sx : -sx;
        else
          centre.y += towards ? sy : -sy;
        Pan(2, centre);
      }
      break;
    }
    case kNone:
      break;
  }
  Redraw();
}

// ------------------------------------------------------------------ middle button

void qePCBView::OnMButtonDown(uint32_t, const qePoint& point) {
  // The capture brings moves and the release here even when the pointer leaves the window.
  // OnMButtonUp gives it back.
  SetCapture();
  m_stroke.Clear();
  m_stroke.AddPoint(point);
  const int32_t drag = XHotkey(Env::MDRAG);
  // State 1 makes OnMouseMove draw the trail and do nothing else. Any other setting resets the
  // state, so no earlier stroke lingers.
  m_dragState = drag == 1 ? 1 : 0;
  if (m_dragState == 1) DrawStrokeTrail();
  SetStrokeStart(point);
  // A zoom-area drag starts its band here; the click form keeps the corner
  // of the click that entered the mode.
  if (drag == 4 && GetToolMode() != 11) m_rubberBand = qeRect(point.x, point.y, point.x, point.y);
  m_mousePoint = point;
}

void qePCBView::OnMButtonUp(uint32_t modifiers, const qePoint& point) {
  // The release point has to be in the stroke before it is recognised, since the result decides
  // between a click and a drag.
  m_stroke.AddPoint(point);
  m_stroke.Recognize();
  const int32_t drag = XHotkey(Env::MDRAG);
  if (drag == 1) {
    // State 3 lasts from the release on, and meanwhile moves are only recorded. It is set before
    // the result is looked at, so a plain click passes through it too.
    m_dragState = 3;
    plat::SetTimer(Handle(), kTimerStroke, 10, plat::TimerKind::OneShot);
  }
  if (m_stroke.GetResult() == 1) {
    switch (XHotkey(Env::MCLICK)) {
      case 1:  // "Floating Pan"
        // The click toggles the mode: the first one sets the origin and starts the timer, the
        // second kills the timer before it returns to selection.
        m_autoPanOrigin = point;
        if (GetToolMode() == kToolAutoPan) {
          plat::KillTimer(Handle(), kTimerAutoPan);
          XSetTool(kToolSelect);
        } else {
          XSetTool(kToolAutoPan);
          plat::SetTimer(Handle(), kTimerAutoPan, 50);
        }
        break;
      case 2:  // "Center View"
        Pan(2, point);
        break;
      case 3:  // "Zoom in/out"
        ZoomStep((modifiers & plat::ui::kModControl) != 0 ? -40 : 30, 1, point);
        break;
      case 4:  // "Zoom area"
        // Two clicks span the area. The first enters the mode and puts both corners on the
        // pointer; the second leaves the mode, sets the far corner and zooms.
        if (GetToolMode() != kToolZoomArea) {
          XSetTool(kToolZoomArea);
          m_rubberBand = qeRect(point.x, point.y, point.x, point.y);
        } else {
          XSetTool(kToolSelect);
          m_rubberBand.x2 = point.x, m_rubberBand.y2 = point.y;
          ZoomAreaGesture(true);
        }
        break;
      default:
        break;
    }
  } else if (drag == 4) {
    TrackZoomArea();
    ZoomAreaGesture(false);
  } else if (drag == 3) {
    plat::KillTimer(Handle(), kTimerStrokePan);
    if (m_frame != nullptr) m_frame->SetStrokePan(false);
    SetToolCursor();  // the tool's own cursor in place of the direction
  }
  // A stroke keeps its points for its action on timer 600.
  if (drag != 1) m_stroke.Clear();
  ReleaseCapture();
  Redraw();
}

// Zooms by the direction of the band: drawn upwards it zooms in on the band, drawn downwards it
// zooms out around the band's middle. Window y grows downwards, so upwards means y1 is greater
// than y2. Too low a band is ignored as jitter in the drag form, but shows the whole design in the
// click form. The band is cleared in each case.
void qePCBView::ZoomAreaGesture(bool clickForm) {
  const qeRect band = m_rubberBand;
  const double height = std::abs(band.y2 - band.y1);
  const double w = m_clientWidth, h = m_clientHeight;
  const qePoint centre(std::trunc(w / 2), std::trunc(h / 2));
  // After the zoom the chosen area lies in the middle of the window, so the cursor is moved there
  // with it.
  auto cursorToCentre = [&] {
    if (m_frame != nullptr)
      m_frame->SetCursorPos(*this, static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
  };
  if (band.y1 > band.y2 && height > (clickForm ? 40 : 17)) {
    double x1 = band.x1, y1 = band.y1, x2 = band.x2, y2 = band.y2;
    if (clickForm && h > 0) {
      // The band takes the window's aspect, so the zoom shows all of it.
      x1 = std::trunc(x1), y1 = std::trunc(y1);
      // The height is kept and the width follows from it: in a window of 1000 by 500, a band 100
      // high gets a span of 200. Starting at x 300 it ends at 500, or at 100 if drawn to the left.
      const double span = std::abs(std::trunc(w / h * (std::trunc(y2) - y1)));
      x2 = band.x2 <= x1 ? x1 - span : x1 + span;
    }
    ZoomToWindowRect(x1, y1, x2, y2);
    cursorToCentre();
  } else if (band.y1 <= band.y2 && height > (clickForm ? 40 : 50)) {
    // The higher the band, the further the view opens: 50 pixels give 0, 75 give 50 and 100 give
    // 100.
    const double f = height / 50 * 100 - 100;
    const qePoint world = ToWorld(qePoint((band.x1 + band.x2) / 2, (band.y1 + band.y2) / 2));
    qeRect view = m_viewRect;
    const double vw = view.x2 - view.x1, vh = view.y2 - view.y1;
    // A rectangle of the present view's size is centred on the band's middle and inflated. It goes
    // back to window coordinates afterwards, because ZoomToWindowRect takes those.
    view = qeRect(world.x - vw / 2, world.y - vh / 2, world.x + vw / 2, world.y + vh / 2);
    view.Inflate(f, f, 1);
    const qePoint a = ToScreen(qePoint(view.x1, view.y1)), b = ToScreen(qePoint(view.x2, view.y2));
    ZoomToWindowRect(a.x, a.y, b.x, b.y);
    cursorToCentre();
  } else if (clickForm) {
    ZoomAll(false);
  }
  m_rubberBand = qeRect(0, 0, 0, 0);
}

// ------------------------------------------------------------------ right button

void qePCBView::OnRButtonDown(uint32_t modifiers, const qePoint& point) {
  SetCapture();
  m_stroke.Clear();
  m_stroke.AddPoint(point);
  const int32_t drag = XHotkey(Env::RDRAG);
  m_dragState = drag == 1 ? 1 : 0;
  if (m_dragState == 1) DrawStrokeTrail();
  SetStrokeStart(point);
  m_mousePoint = point;
  m_shiftDown = (modifiers & plat::ui::kModShift) != 0;
  m_ctrlDown = (modifiers & plat::ui::kModControl) != 0;
  // During a move, Shift or Ctrl with the right button turns or flips the part on release, so the
  // press must not open the menu.
  if ((m_shiftDown || m_ctrlDown) && GetToolMode() == kToolMove) return;
  // The menu can open on the press only when a right drag has no action. Otherwise click and drag
  // cannot be told apart yet, and OnRButtonUp opens it. m_popupShown makes OnMouseMove skip one
  // right-drag pan after the menu.
  if (XHotkey(Env::RCLICK) == 1 && drag == 0) {
    m_stroke.Clear();
    m_popupShown = 1;
    const plat::WindowRect r = ScreenRect();
    // The point is relative to the view and the menu wants screen coordinates: with the view's
    // left edge at 200, an x of 30 becomes 230.
    ShowContextMenu(r.left + static_cast<int32_t>(point.x), r.top + static_cast<int32_t>(point.y));
  }
}

void qePCBView::OnRButtonUp(uint32_t modifiers, const qePoint& point) {
  m_stroke.AddPoint(point);
  m_stroke.Recognize();
  const int32_t drag = XHotkey(Env::RDRAG);
  if (drag == 1) {
    m_dragState = 3;
    plat::SetTimer(Handle(), kTimerStroke, 10, plat::TimerKind::OneShot);
  }
  m_shiftDown = (modifiers & plat::ui::kModShift) != 0;
  m_ctrlDown = (modifiers & plat::ui::kModControl) != 0;
  // Shift is tested first, so it rotates even when Ctrl is held too. The branch returns before the
  // click is handled, so it has to free the capture and clear the stroke itself.
  if (GetToolMode() == kToolMove && m_frame != nullptr && (m_shiftDown || m_ctrlDown)) {
    if (m_shiftDown) {
      if (qeMoveProc* move = viewtools::Move(m_frame)) move->Rotate90();
    } else {
      if (qeMoveProc* move = viewtools::Move(m_frame)) move->ToggleFlip();
    }
    Invalidate();
    ReleaseCapture();
    m_stroke.Clear();
    return;
  }
  if (m_stroke.GetResult() == 1) {
    const int32_t click = XHotkey(Env::RCLICK);
    // This is the counterpart of the test in OnRButtonDown: a drag setting of 0 opens the menu on
    // the press, any other on the release, so one click does not open it twice.
    if (click == 1 && drag != 0) {
      m_popupShown = 1;
      const plat::WindowRect r = ScreenRect();
      ShowContextMenu(r.left + static_cast<int32_t>(point.x), r.top + static_cast<int32_t>(point.y));
    } else if (click == 2) {
      Pan(2, point);
      Redraw();
    }
  }
  // Stroke drags keep their points, because RunStrokeAction reads the result and the bounding box
  // after this release.
  if (drag != 1) m_stroke.Clear();
  ReleaseCapture();
}

// ------------------------------------------------------------------ left button

void qePCBView::OnLButtonDown(uint32_t modifiers, const qePoint& raw) {
  SetCapture();
  // This has to be set before SetToolCursor, which shows the closed hand only while m_leftDown is
  // set.
  m_leftDown = 1;
  m_dblClickDone = 0;
  SetToolCursor();
  m_shiftDown = (modifiers & plat::ui::kModShift) != 0;
  m_ctrlDown = (modifiers & plat::ui::kModControl) != 0;
  m_altDown = (modifiers & plat::ui::kModAlt) != 0;
  qePoint point = raw;
  // The press is snapped in world units and converted back, so the stroke and the tools start from
  // the pixel of the grid point and not from the raw pointer.
  if (IsSnapEnabled()) point = ToScreen(SnapToGrid(ToWorld(raw), false));
  m_stroke.Clear();
  m_stroke.AddPoint(point);
  const int tool = GetToolMode();
  if (tool != kToolZoomArea) {
    // A board and the snapshot tool start the band at the snapped point; other bands on a
    // schematic start exactly under the pointer. Zoom-area mode is left out because its first
    // corner is already set.
    const qePoint& corner = m_board != nullptr || tool == kToolSnapshot ? point : raw;
    m_rubberBand = qeRect(corner.x, corner.y, corner.x, corner.y);
  }
  // A left press ends auto-pan and the net length tool. The review code below still receives the
  // mode that was active at the press, as tool is not read again.
  if (tool == kToolAutoPan) {
    plat::KillTimer(Handle(), kTimerAutoPan);
    XSetTool(kToolSelect);
  } else if (tool == kToolNetLength) {
    XSetTool(kToolSelect);
  }
  XReviewPress(tool, point);
}

void qePCBView::OnLButtonDblClk(uint32_t modifiers, const qePoint& point) {
  m_dblClickDone = 1;
  qeMgrObjCad* manager = XSelectionManager();
  // The double click builds on what its first click selected: it acts only on a single selected
  // object, with no modifier and in the selection tool.
  if (manager == nullptr || m_frame == nullptr) return;
  const qeContainerLinear<qeObjCad*>* selection = manager->GetList(1);
  if (selection->GetCount() != 1 || modifiers != 0 || GetToolMode() != kToolSelect) return;
  qeObjCad* object = selection->GetHead()->value;
  // Re-picking confirms the double click landed on the same object.
  auto repick = [&](bool board) {
    // The pick changes the selection, so the list is read again and must hold the very same
    // object. If the pointer now hits something else, nothing is opened.
    if (board)
      SelectAt(true, 0, m_frame->Settings().m_autoSelect ? 1 : 0, point);
    else
      SelectAtSchematic(true, 0, 0, point);
    const qeContainerLinear<qeObjCad*>* now = manager->GetList(1);
    return now->GetCount() == 1 && now->GetHead()->value == object;
  };
  if (m_board != nullptr) {
    const uint32_t type = object->GetTypeCode();
    const qeString net = NetNameOf(object);
    // Review markup (a comment's shape or dimension) opens its editor.
    const qeObject* owner = object->GetOwner();
    if ((type == QE_TYPE_PCBSHAPE || type == QE_TYPE_PCBDIM) && owner != nullptr &&
        owner->GetTypeCode() == QE_TYPE_PCBREVIEW) {
      if (repick(true)) m_frame->EditReviewObject(object);
      return;
    }
    if (!net.IsEmpty()) {
      if (!repick(true) || m_board->GetNetManager() == nullptr) return;
      qeCadNet* found = m_board->GetNetManager()->FindNet(net);
      // An unknown net, or one that is already selected, leaves everything as it is.
      if (found == nullptr || (found->GetFlags() & qeObjCad::FLAG_SELECTED) != 0) return;
      // Selecting the net comes first, so that the net length, the other views and the panes are
      // updated for the new selection.
      manager->SetObjectMode(found, true, 1);
      m_frame->RefreshNetLength();
      qeContainerLinear<qeObjCad*> list;
      list.AddTail(found);
      qeEventManager events;
      events.SynchronizeSelection(this, &list, 0);
      Redraw();
      ShowObjectInPanes(found);
    } else if (type == QE_TYPE_INSTCOMP) {
      if (repick(true)) m_frame->ShowPropertiesPane();
    }
  } else if (m_schematic != nullptr) {
    if (repick(false)) {
      ShowObjectInPanes(object);
      qeContainerLinear<qeObjCad*> list;
      list.AddTail(object);
      qeEventManager events;
      events.SynchronizeSelection(this, &list, 0);
    }
  }
}

void qePCBView::OnLButtonUp(uint32_t modifiers, const qePoint& point) {
  // Every release frees the mouse, even one dropped while a loader works on
  // the view: a capture kept would send all later mouse input here.
  ReleaseCapture();
  // m_leftDown is already clear when the drag was abandoned or turned into a move by
  // XBeginMoveFromHover. Such a release must not select anything.
  if (m_loading.load() != BUSY_IDLE || m_leftDown == 0) return;
  // The flag takes up one release after a double click, so that it does not select again. The next
  // press clears it as well.
  if (m_dblClickDone != 0)
    m_dblClickDone = 0;
  else if (!XReviewRelease(point))
    HandleLeftRelease(modifiers, point.x, point.y);
  qeDimensionProc* dimension = viewtools::Dimension(m_frame);
  if (dimension != nullptr && GetToolMode() == kToolDimension) dimension->OnClick(*m_frame, point);
  m_leftDown = 0;
  // The release has used the band: it is not drawn once the button is up.
  // Zoom-area mode keeps its band, which the pointer still drags.
  if (GetToolMode() != kToolZoomArea) {
    m_rubberBand = qeRect(0, 0, 0, 0);
    Invalidate();
  }
  // The hand opens again as the button comes up.
  SetToolCursor();
}

// ------------------------------------------------------------------ moves

void qePCBView::XBeginMoveFromHover(bool ctrl) {
  // The caller has made sure that there is a board. List 16 holds the hovered objects and list 1
  // the selected ones; the first movable hovered object is taken.
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  const qeContainerLinear<qeObjCad*>* hover = manager.GetList(16);
  qeObjCad* grabbed = nullptr;
  for (auto it = hover->GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* o = it.GetNext();
    if (o != nullptr && IsMovable(o->GetTypeCode())) {
      grabbed = o;
      break;
    }
  }
  if (grabbed == nullptr) return;
  // Grabbing an unselected object without Ctrl replaces the selection. Grabbing one that is
  // already selected keeps the others, so they are moved together.
  if (!ctrl && (grabbed->GetFlags() & qeObjCad::FLAG_SELECTED) == 0) manager.ClearMode(1);
  manager.SetObjectMode(grabbed, true, 1);
  // The selection has to be complete before the move begins. The tool is switched last, since the
  // change of mode calls the frame.
  viewtools::MoveBegin(*this, m_mouseWorld);
  manager.ClearMode(16);
  XSetTool(kToolMove);
  // From here on the object follows the pointer without a held button: OnMouseMove takes its other
  // branch, and the coming release is ignored.
  m_leftDown = 0;
  Redraw();
}

void qePCBView::OnMouseMove(uint32_t buttons, const qePoint& point) {
  // 0x13 covers the left, right and middle bits together.
  if ((buttons & 0x13) != 0) m_stroke.AddPoint(point);
  qePoint world = m_mouseWorld;
  // An event at an unchanged position keeps the stored world point; only a real move is converted
  // and snapped.
  if (std::abs(point.x - m_mousePoint.x) >= 4e-6 || std::abs(point.y - m_mousePoint.y) >= 4e-6) {
    world = ToWorld(point);
    if (IsSnapEnabled()) world = SnapToGrid(world, false);
  }
  // Runs after the tools have been served, because XBeginMoveFromHover still reads the previous
  // m_mouseWorld as the start of the move.
  auto record = [&] {
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    m_mouseWorld = world;
  };
  if (m_dragState == 1 || m_dragState == 2) {
    DrawStrokeTrail();
    record();
    return;
  }
  if (m_dragState == 3) {
    record();
    return;
  }
  if (m_board != nullptr && m_relayer) return;
  // Drops exactly one move, without recording it.
  if (m_skipNextMove != 0) {
    m_skipNextMove = 0;
    return;
  }
  const int tool = GetToolMode();
  // While the stroke still counts as a click the drag action is held back, so a small tremor
  // during a middle click does not pan.
  if ((buttons & kHeldMiddle) != 0 && m_stroke.Recognize() != 1) {
    switch (XHotkey(Env::MDRAG)) {
      case 2:  // "Grab Pan"
        Pan(1, point);
        // The hand is set directly, as SetToolCursor goes by the tool mode and would not choose it
        // for a middle drag.
        m_toolCursor = kCursorHandClosed;
        SetCursorShape(kCursorHandClosed);
        Redraw();
        break;
      case 3:  // "Allegro Pan"
        // The test lets only the first move of the drag set the origin and start the timer; later
        // ones would otherwise shift the origin along with the pointer. OnMButtonUp or
        // XAbandonDrag ends it.
        if (m_frame != nullptr && !m_frame->IsStrokePan()) {
          m_frame->SetStrokePan(true);
          m_autoPanOrigin = point;
          plat::SetTimer(Handle(), kTimerStrokePan, 10);
        }
        break;
      case 4:  // "Zoom area"
        TrackZoomArea();
        Invalidate();
        break;
      default:
        break;
    }
  }
  if ((buttons & kHeldRight) != 0 && XHotkey(Env::RDRAG) == 2) {
    // The first move after the context menu only clears the flag, so the view does not jump by the
    // way the pointer went while the menu was open.
    if (m_popupShown != 0) {
      m_popupShown = 0;
    } else {
      Pan(1, point);
      Redraw();
    }
  }
  // Both tests are needed: the button can still be held after m_leftDown was cleared by a started
  // move or an abandoned drag.
  const bool leftDrag = (buttons & kHeldLeft) != 0 && m_leftDown != 0;
  const bool picked = viewtools::MoveHasPickedUp(m_frame);
  if (leftDrag) {
    if ((tool == kToolSelect || (tool == kToolMove && !picked)) && m_board != nullptr && m_frame != nullptr) {
      // The drag begins once the rectangle from the press to the pointer exceeds 10 square pixels:
      // 4 by 3 is enough, 4 by 2 is not.
      const double area = std::abs((point.x - m_rubberBand.x1) * (point.y - m_rubberBand.y1));
      if (area > 10) XBeginMoveFromHover(m_ctrlDown != 0);
      // No object was grabbed: the drag draws the selection band, which
      // follows the pointer until the release.
      if (m_leftDown != 0) {
        m_rubberBand.x2 = point.x, m_rubberBand.y2 = point.y;
        Invalidate();
      }
    } else if (tool == kToolSnapshot) {
      m_rubberBand.x2 = point.x, m_rubberBand.y2 = point.y;
      Invalidate();
    } else if (tool == kToolHand) {
      Pan(1, point);
      Redraw();
    } else if (tool == kToolShape1 || tool == kToolShape2) {
      // The stroke snaps to the grid as the press did.
      m_reviewProc.DragShape(this, ToScreen(world));
      Invalidate();
    }
  } else {
    if (tool == kToolZoomArea) {
      m_rubberBand.x2 = point.x, m_rubberBand.y2 = point.y;
      Invalidate();
    } else if (tool == kToolDimension && viewtools::Dimension(m_frame) != nullptr) {
      viewtools::Dimension(m_frame)->OnMouseMove(*m_frame, point, m_heldModifiers);
      Invalidate();
    } else if (tool == kToolMove && picked) {
      // The picked-up object is moved to the snapped position, so it travels in grid steps while
      // snapping is on.
      viewtools::MoveTrack(*this, world, m_heldModifiers);
      Invalidate();
    } else if (tool == kToolSelect && buttons == 0) {
      HoverPick(point);
      XReviewHover(point);
      Invalidate();
    } else if (tool == kToolShape2 && buttons == 0) {
      XReviewHover(point);
    } else if (tool == qeMeasure::TOOL_MODE && m_frame != nullptr && m_frame->GetMeasure() != nullptr &&
               m_frame->GetMeasure()->HasFirstPoint()) {
      // The rubber line and its readout follow the cursor from the first
      // point: without a repaint they stayed unseen until the next click.
      Invalidate();
    }
  }
  // The status line shows the snapped coordinates and not those under the raw pointer.
  if (m_frame != nullptr) m_frame->SetStatusCursorPosition(world.x, world.y);
  record();
  if (m_mouseMoveHook) m_mouseMoveHook(point);
}

// ------------------------------------------------------------------ strokes

void qePCBView::XAbandonDrag() {
  bool ended = false;
  // State 3 is left alone: that stroke was already finished by its release and still gets its
  // action.
  if (m_dragState == 1 || m_dragState == 2) {
    m_dragState = 0;
    m_stroke.Clear();
    ended = true;
  }
  // The flag has to be cleared before the cursor is chosen, because SetToolCursor shows a
  // direction arrow as long as stroke pan is on.
  if (m_frame != nullptr && m_frame->IsStrokePan()) {
    plat::KillTimer(Handle(), kTimerStrokePan);
    m_frame->SetStrokePan(false);
    SetToolCursor();
  }
  // Has to run before m_heldButtons is cleared below. With left and right held, 0x03, only the
  // right bit 0x02 is marked; the left release is stopped by m_leftDown.
  m_abandonedButtons |= m_heldButtons & (kHeldRight | kHeldMiddle);
  // The left release finds m_leftDown clear and only frees the mouse: a
  // snapshot cut short by Esc must not select the band's area instead.
  if ((m_heldButtons & kHeldLeft) != 0 || m_leftDown != 0) {
    m_leftDown = 0;
    if (GetToolMode() != kToolZoomArea) m_rubberBand = qeRect(0, 0, 0, 0);
    ended = true;
  }
  m_heldButtons = 0;
  // After a lost capture the mouse may belong to another widget, which must keep it. The button
  // state is cleared first, so a further capture event would find nothing left to abandon.
  if (plat::ui::Widget::Captured() == this) ReleaseCapture();
  // The trail and the band were drawn into the window: a paint takes them off.
  if (ended) Invalidate();
  SetToolCursor();
}

// Carries out the recognised stroke. Result 1, a click, has no case here, since the release
// handlers deal with clicks. The bounding box is in window pixels and still needs the stroke's
// points.
void qePCBView::RunStrokeAction() {
  const int32_t id = m_stroke.GetResult();
  const bool zuken = XIsZuken();
  const qePoint centre(m_clientWidth / 2, m_clientHeight / 2);
  const qeRect box = m_stroke.GetBoundingBox();
  qeViewFrame* frame = m_frame;
  switch (id) {
    case 2:
      ZoomAll(false);
      Redraw();
      break;
    case 3:
      ZoomToWindowRect(box.x1, box.y1, box.x2, box.y2);
      break;
    case 4:
      // The setting swaps the directions: stroke 4 zooms out under it and in otherwise, and stroke
      // 5 does the reverse. Only the normal zoom in aims at the middle of the stroke.
      if (zuken)
        ZoomStep(-40, 1, centre);
      else
        ZoomStep(30, 3, qePoint((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2));
      break;
    case 5:
      if (zuken)
        ZoomStep(30, 1, centre);
      else
        ZoomStep(-40, 1, centre);
      break;
    case 6:
      // The order of the tests is the priority: the pan setting first, then the layers of a
      // schematic, and for a board the second point of a dimension at the last recorded pointer
      // position.
      if (zuken)
        PanByFraction(4);
      else if (m_schematic != nullptr)
        NextLayer();
      else if (GetToolMode() == kToolDimension && viewtools::Dimension(frame) != nullptr &&
               viewtools::Dimension(frame)->GetState() == qeDimensionProc::STATE_SECOND)
        viewtools::Dimension(frame)->OnClick(*frame, m_mousePoint);
      break;
    case 7:
      if (zuken)
        PanByFraction(1);
      else if (m_schematic != nullptr)
        PrevLayer();
      else if (frame != nullptr)
        frame->OnCancelCommand();
      break;
    case 8:
      if (frame != nullptr) frame->ToggleProperties();
      break;
    case 9:
      if (frame != nullptr) frame->ToggleActiveLayerOnly(-1);
      break;
    case 10:
      ToggleGuides();
      break;
    case 11:
      if (frame != nullptr) frame->ShowDisplayControl(1);
      break;
    case 12:
      if (frame != nullptr) frame->OnCancelCommand();
      break;
    case 13:
      if (frame != nullptr) frame->UpdateFilterDialog();
      break;
    case 14:
      if (frame != nullptr) frame->ShowDisplayControl(0);
      break;
    case 15:
      if (frame != nullptr) frame->OnGoTo();
      break;
    case 16:
      // On a board the stroke picks up the current selection, with the same order of calls as a
      // drag from hover. On a schematic it sends the first selected object as a cross-probe, or
      // null when nothing is selected.
      if (m_board != nullptr && frame != nullptr) {
        viewtools::MoveBegin(*this, m_mouseWorld);
        m_board->GetSelectionManager().ClearMode(16);
        XSetTool(kToolMove);
        Redraw();
      } else if (m_schematic != nullptr && frame != nullptr) {
        const qeContainerLinear<qeObjCad*>* selection = m_schematic->GetSelectionManager().GetList(1);
        frame->PostCrossProbeRequest(selection->GetCount() > 0 ? selection->GetHead()->value : nullptr, 1, 0, 0);
      }
      break;
    case 17:
      if (m_board != nullptr) m_board->XGenerateGuide();
      break;
    case 18:
      if (zuken) PanByFraction(16);
      break;
    case 19:
      XDeleteMarkup();
      break;
    case 20:
      if (zuken) PanByFraction(64);
      break;
    default:
      break;
  }
  if (id == 3 || id == 4 || id == 5 || id == 17 || id == 19) Redraw();
}

// ------------------------------------------------------------------ keys

void qePCBView::XDeleteMarkup() {
  if (m_board == nullptr) return;
  // The visible objects are updated after the deletion and before the repaint, so that the paint
  // works with the markup that is left.
  m_board->DeleteSelectedMarkups();
  m_displayDB.UpdateVisibleObjects();
  if (m_frame != nullptr) m_frame->UpdateSelectionInfo();
  Redraw();
}

void qePCBView::XArrowKey(int32_t key, bool ctrl) {
  if (m_frame == nullptr) return;
  const int kind = GetSettingsKind();
  const bool snap = IsSnapEnabled();
  // Ctrl, or snapping turned off, divides the step by ten: a grid of 5 gives steps of 0.5.
  const bool fine = !snap || ctrl;
  double gx = m_frame->Settings().GetGridX(kind), gy = m_frame->Settings().GetGridY(kind);
  if (fine) gx /= 10, gy /= 10;
  double dx = 0, dy = 0;
  int32_t px = 0, py = 0;
  // World y grows upwards and window y downwards, hence the opposite signs of the two steps.
  if (key == plat::ui::kKeyUp) dy = gy, py = -1;
  if (key == plat::ui::kKeyDown) dy = -gy, py = 1;
  if (key == plat::ui::kKeyRight) dx = gx, px = 1;
  if (key == plat::ui::kKeyLeft) dx = -gx, px = -1;
  const qePoint start = m_mousePoint;
  qePoint world = ToWorld(start);
  world = qePoint(world.x + dx, world.y + dy);
  world = SnapToGrid(world, fine);
  qePoint pixel = ToScreen(world);
  pixel = qePoint(std::round(pixel.x), std::round(pixel.y));
  // A grid step can be smaller than a pixel: from 300 it may land on 300.2, which rounds back to
  // 300, and the cursor would stick. It then moves one pixel, as it does whenever snapping is off.
  if (!snap || (pixel.x == std::round(start.x) && pixel.y == std::round(start.y)))
    pixel = qePoint(std::round(start.x) + px, std::round(start.y) + py);
  if (pixel.x > 0 && pixel.x < m_clientWidth && pixel.y > 0 && pixel.y < m_clientHeight) {
    // Stored so that the next arrow key starts from the new position.
    m_mousePoint = pixel;
    m_frame->SetCursorPos(*this, static_cast<int32_t>(pixel.x), static_cast<int32_t>(pixel.y));
    return;
  }
  // At the window's edge the cursor stays and the view moves by the same step instead. Dividing by
  // 2.0 keeps the half pixel of an odd size: 801 gives 400.5.
  const qePoint centre = ToWorld(qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0));
  Pan(2, ToScreen(qePoint(centre.x + dx, centre.y + dy)));
  Redraw();
}

void qePCBView::OnKeyDown(int32_t key, uint32_t modifiers) {
  if ((m_board == nullptr && m_schematic == nullptr) || m_frame == nullptr) return;
  qeViewFrame& frame = *m_frame;
  const bool shift = (modifiers & plat::ui::kModShift) != 0, ctrl = (modifiers & plat::ui::kModControl) != 0,
             alt = (modifiers & plat::ui::kModAlt) != 0;
  // The mouse code reads these as well: a left drag on a board takes m_ctrlDown to decide whether
  // the old selection is kept.
  m_shiftDown = shift, m_ctrlDown = ctrl, m_altDown = alt;
  const int tool = GetToolMode();
  auto paging = [&](int normal, int withCtrl, int withShift) {
    // Ctrl is looked at before Shift, so with both held the Ctrl setting applies.
    frame.RunHotkeyAction(XHotkey(ctrl ? withCtrl : shift ? withShift : normal));
  };
  qeDimensionProc* dimension = viewtools::Dimension(m_frame);
  const qeMoveProc* move = viewtools::Move(m_frame);
  // A dimension can be resized while it is being placed and also while the move tool carries one.
  const bool dimensionSizing =
      dimension != nullptr &&
      (tool == kToolDimension || (tool == kToolMove && move != nullptr && move->IsMovingDimension()));
  switch (key) {
    case plat::ui::kKeyBack:
      frame.ResetToolPick();
      break;
    case plat::ui::kKeyTab:
      if (tool == kToolDimension && dimension != nullptr) dimension->ToggleOrientation();
      break;
    case plat::ui::kKeyEscape:
      // The drag is closed before the command is cancelled, so the buttons still held are already
      // marked and their releases do nothing.
      XAbandonDrag();
      frame.OnCancelCommand();
      break;
    case plat::ui::kKeySpace:
      frame.OnSpaceKey(*this);
      break;
    case kKeyPrior:
      paging(Env::PAGEUPNORMAL, Env::PAGEUPCTRL, Env::PAGEUPSHIFT);
      break;
    case kKeyNext:
      paging(Env::PAGEDOWNNORMAL, Env::PAGEDOWNCTRL, Env::PAGEDOWNSHIFT);
      break;
    case kKeyHome:
      paging(Env::HOMENORMAL, Env::HOMECTRL, Env::HOMESHIFT);
      break;
    case kKeyEnd:
      paging(Env::ENDNORMAL, Env::ENDCTRL, Env::ENDSHIFT);
      break;
    case plat::ui::kKeyDelete:
      XDeleteMarkup();
      break;
    case kKeyAdd:
    case kKeyPlus:
      // With Ctrl these keys only size a dimension; they do not fall back to zooming when there is
      // none.
      if (ctrl) {
        if (dimensionSizing) dimension->GrowSize();
      } else if (frame.HasActiveView()) {
        frame.ZoomInActive();
      }
      break;
    case kKeySubtract:
    case kKeyMinus:
      if (ctrl) {
        if (dimensionSizing) dimension->ShrinkSize();
      } else if (frame.HasActiveView()) {
        frame.ZoomOutActive();
      }
      break;
    case kKeyF1:
      frame.ShowTipOfTheDay(false);
      break;
    case kKeyF5:
      if (!shift && !ctrl && !alt) {
        // The hover marks are cleared first, then F5 switches between the highlight tool and
        // selection. From any other tool it goes to highlight.
        if (m_board != nullptr) m_board->GetSelectionManager().ClearMode(16);
        XSetTool(tool == kToolHighlight ? kToolSelect : kToolHighlight);
      } else if (shift && !ctrl && !alt) {
        UnhighlightAll();
      }
      break;
    case plat::ui::kKeyReturn:
      if (frame.IsCompareResultVisible()) {
        if (shift)
          frame.CompareSelectPrevious();
        else
          frame.CompareSelectNext();
      }
      break;
    case plat::ui::kKeyUp:
    case plat::ui::kKeyDown:
    case plat::ui::kKeyLeft:
    case plat::ui::kKeyRight:
      XArrowKey(key, ctrl);
      break;
    default:
      if (key >= '0' && key <= '9') {
        // Only the first digit starts the timer, and later ones do not extend it. A 1 and a 2
        // typed before it fires make 12.
        if (m_typedNumber.IsEmpty()) plat::SetTimer(Handle(), kTimerTypedNumber, 200, plat::TimerKind::OneShot);
        // A run of digits longer than any layer or sheet number is kept
        // short; timer 500 refuses it as beyond the count anyway.
        if (m_typedNumber.GetLength() < 9) m_typedNumber += static_cast<char>(key);
      } else if (ctrl && key == 'F') {
        if (tool == kToolMove) {
          if (qeMoveProc* m = viewtools::Move(m_frame)) m->ToggleFlip();
          Invalidate();
        } else {
          frame.ShowQuickMenuPage(4);
        }
      } else if (ctrl && key == 'Q') {
        frame.ToggleProperties();
      } else if (ctrl && key == 'E') {
        if (m_board != nullptr) {
          // Works like stroke 16 on a board: the current selection is picked up at the pointer's
          // last world position.
          viewtools::MoveBegin(*this, m_mouseWorld);
          m_board->GetSelectionManager().ClearMode(16);
          XSetTool(kToolMove);
          Redraw();
        }
      } else if (ctrl && key == 'R') {
        if (tool == kToolMove) {
          if (qeMoveProc* m = viewtools::Move(m_frame)) m->Rotate90();
          Invalidate();
        }
      } else if (ctrl && key == 'C') {
        // A schematic's selection as a picture; a board leaves the clipboard alone.
        CopySelectionToClipboard();
      } else if (ctrl && key == 'A') {
        SelectAll();
      } else if (ctrl && key == 'P') {
        frame.ShowBackstagePrint();
      } else if (ctrl && key == 'W') {
        frame.CloseActiveDocument();
      } else if (ctrl && key == 'S') {
        frame.SaveWithStatus();
      }
      break;
  }
  // Reached by handled keys too: a plain digit or Esc is also shown, while any modifier suppresses
  // it.
  if (!shift && !ctrl && !alt) frame.ShowKeyIn(*this, key);
}

// ------------------------------------------------------------------ cursor

void qePCBView::SetToolCursor() {
  const int tool = m_frame != nullptr ? m_frame->GetToolMode() : 0;
  int32_t r = 0, g = 0, b = 0;
  m_displayDB.GetContrastColor(r, g, b);
  // The contrast colour stands out from the background, so a light one means a dark background:
  // 255, 255, 255 counts as dark and 0, 0, 0 as light. All three parts have to be above 100.
  const bool dark = r > 100 && g > 100 && b > 100;
  int32_t cursor = QE_CURSOR_ARROW;
  if (tool == kToolAutoPan || (m_frame != nullptr && m_frame->IsStrokePan())) {
    static constexpr int32_t kDark[10] = {247, 252, 254, 251, 253, 246, 247, 250, 249, 248};
    static constexpr int32_t kLight[10] = {218, 224, 223, 222, 225, 217, 218, 221, 220, 219};
    // Keeps the index within the ten entries. Direction 6 and values outside 1 to 9 use entry 0,
    // which holds the same cursor as entry 6 in both tables.
    const int32_t code =
        m_autoPanDirection >= 1 && m_autoPanDirection <= 9 && m_autoPanDirection != 6 ? m_autoPanDirection : 0;
    cursor = dark ? kDark[code] : kLight[code];
  } else if (tool == kToolSnapshot || tool == kToolMoveOrigin) {
    cursor = dark ? kCursorCrossLight : kCursorCrossDark;
  } else if (tool == kToolHand) {
    // Depends on the button, so the press and the release each have to call this method after
    // changing m_leftDown.
    cursor = m_leftDown != 0 ? kCursorHandClosed : kCursorHandOpen;
  } else if (tool == kToolBusy || tool == kToolClosing) {
    cursor = QE_CURSOR_WAIT;
  } else if (tool == kToolShape2 && m_leftDown != 0) {
    // The crosshair shows only while a shape is being drawn; with the button up this tool keeps
    // the arrow.
    cursor = dark ? kCursorCrossLight : kCursorCrossDark;
  }
  m_toolCursor = cursor;
  SetCursorShape(cursor);
}

}  // namespace qeLibrary
