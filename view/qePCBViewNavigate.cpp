// Showing one design object, the busy message and the text box of a
// comment label.
#include <cmath>
#include <cstring>
#include <memory>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Type code of a qePcbLayer, as the cast in ZoomToObject shows.
constexpr uint32_t kTypeLayer = 0x01020105;

// Climbs from the object through its owners to the nearest sheet, the object itself included. It
// returns 0 if there is none, which ZoomToObject takes as a reason to leave the active sheet
// alone.
int32_t SheetOf(const qeObject* object) {
  for (const qeObject* o = object; o != nullptr; o = o->GetOwner())
    if (o->GetTypeCode() == QE_TYPE_SCHSHEET) return static_cast<const qeSchSheet*>(o)->GetNumber();
  return 0;
}

// The fraction is added on each side, so 0.5 doubles the size: x from 0 to 10 becomes -5 to 15. A
// fraction of 2.0 gives five times the size, 0.1 gives 1.2 times.
qeRect Grown(const qeRect& r, double fraction) {
  const double dx = (r.x2 - r.x1) * fraction, dy = (r.y2 - r.y1) * fraction;
  return qeRect(r.x1 - dx, r.y1 - dy, r.x2 + dx, r.y2 + dy);
}

}  // namespace

void qePCBView::OnSetBusyText(uintptr_t state, const char* text) {
  // Copied before anything else runs: a sender's text may be a temporary,
  // and a posted one is freed right here.
  const qeString copy(text != nullptr ? text : "");
  // The flag means the buffer was allocated with new[] by PostBusyText and now belongs to this
  // handler. It is freed even when there is no frame to show the text.
  if ((state & QE_BUSY_TEXT_OWNED) != 0) delete[] text;
  if (m_frame != nullptr) {
    // The ownership flag is masked out first, otherwise a posted state of 1 would not compare
    // equal to 1.
    m_frame->SetToolMode((state & ~QE_BUSY_TEXT_OWNED) == 1 ? 8 : 0);
    m_frame->SetStatusText(copy);
  }
  SetToolCursor();
}

// The text is copied because the message is handled later, when the caller's buffer may be gone.
// Null text is posted as an empty string.
void qePCBView::PostBusyText(plat::WindowHandle view, int32_t state, const char* text) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  char* copy = new char[length + 1];
  if (length > 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  // Going through uint32_t keeps a negative state from filling the upper bits of a wider
  // uintptr_t.
  const uintptr_t wparam = static_cast<uintptr_t>(static_cast<uint32_t>(state)) | QE_BUSY_TEXT_OWNED;
  // Ownership passes to the receiver only if the post succeeds; otherwise the copy has to be freed
  // here.
  if (!plat::PostWindowMessage(view, QE_VIEW_MSG_BUSY_TEXT, wparam, reinterpret_cast<intptr_t>(copy))) delete[] copy;
}

// Chooses sheet or layer and zoom area by the object's type. Layer or sheet is switched before the
// redraw so that the object can be seen, and types without a case change nothing.
void qePCBView::ZoomToObject(qeObjCad* object) {
  if (object == nullptr) return;
  const int32_t sheetBefore = m_displayDB.GetActiveSheet();
  auto showSide = [this](const qeInstComp* component) {
    m_displayDB.SetActiveLayerOnly(1);
    // Mirrored components are shown on layer 4094, others on layer 1.
    m_displayDB.SetActiveLayer(component != nullptr && component->IsMirrored() ? 4094 : 1);
    m_displayDB.UpdateVisibleObjects();
  };
  auto show = [this](const qeRect& rect) {
    ZoomToRect(rect.x1, rect.y1, rect.x2, rect.y2);
    Redraw();
  };
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET: {
      qeRect rect;
      // A net for which no extent is obtained leaves the view where it is.
      if (m_board != nullptr && m_board->GetSelectionManager().GetNetExtent(rect, static_cast<const qeCadNet*>(object)))
        show(Grown(rect, 0.1));
      break;
    }
    case kTypeLayer:
      m_displayDB.SetActiveLayerOnly(1);
      m_displayDB.SetActiveLayer(static_cast<const qePcbLayer*>(object)->GetLayer());
      m_displayDB.UpdateVisibleObjects();
      ZoomAll(false);
      Redraw();
      break;
    case QE_TYPE_INSTCOMP: {
      qeRect rect;
      qeEventManager().GetObjectRect(rect, object, this);
      showSide(static_cast<const qeInstComp*>(object));
      show(Grown(rect, 0.5));
      break;
    }
    case QE_TYPE_INSTPIN: {
      const qeInstComp* component = qeInstVia::GetOwnerComponent(static_cast<const qeCadPcb*>(object));
      const qeRect rect = Grown(object->GetBoundBox(), 2.0);
      // A pin without an owning component is still zoomed to, but the layer settings stay as they
      // are.
      if (component != nullptr) showSide(component);
      show(rect);
      break;
    }
    case QE_TYPE_SCHSHEET:
      m_displayDB.SetActiveSheet(static_cast<const qeSchSheet*>(object)->GetNumber());
      ZoomAll(false);
      Redraw();
      break;
    case QE_TYPE_SCHINST:
    case QE_TYPE_SCHPIN:
    case QE_TYPE_SCHSAMENET: {
      if (const int32_t sheet = SheetOf(object)) m_displayDB.SetActiveSheet(sheet);
      const uint32_t type = object->GetTypeCode();
      const qeRect box =
          type == QE_TYPE_SCHSAMENET ? static_cast<const qeSchSameNet*>(object)->GetRect() : object->GetBoundBox();
      show(Grown(box, type == QE_TYPE_SCHINST ? 0.5 : type == QE_TYPE_SCHPIN ? 2.0 : 0.1));
      break;
    }
    default:
      break;
  }
  // The title is refreshed only if one of the cases changed the sheet.
  if (m_displayDB.GetActiveSheet() != sheetBefore) UpdateTitle();
}

// Measures the text in screen pixels and converts the box back to world coordinates, so the result
// depends on the current scale.
bool qePCBView::GetLabelTextRect(const qePcbLabel* label, qeRect& rect) {
  if (label == nullptr) return false;
  const double height = label->charHeight * m_scale;
  const qeString& own = *label;
  // An empty comment still gets a box a user can see and click.
  const std::string text = own.IsEmpty() ? std::string("MIN") : std::string(static_cast<const char*>(own));
  plat::TextEngine* engine = XTextEngine();
  int32_t extent = 0;
  // If the font can't be selected, extent stays 0 and the box is just half a text height wide.
  if (engine != nullptr && engine->SelectFont("Segoe UI", static_cast<int32_t>(height), 0))
    extent = engine->Measure(text).width;
  // Half a text height is added as margin. With a height of 25 and an extent of 60, 72.5 is cut to
  // 72.
  const double width = std::trunc(extent + height / 2);
  const qeRect& bounds = label->GetBoundBox();
  const qePoint anchor = ToScreen(qePoint((bounds.x1 + bounds.x2) / 2, (bounds.y1 + bounds.y2) / 2));
  // In a mirrored view the box runs to the left of the anchor instead of to the right.
  const double x2 = m_displayDB.IsMirrorView() ? anchor.x - width : anchor.x + width;
  const qePoint a = ToWorld(anchor), b = ToWorld(qePoint(x2, anchor.y + height));
  rect = qeRect(a.x, a.y, b.x, b.y);
  return true;
}

}  // namespace qeLibrary
