// Zoom and pan: every change of what the view shows anchors a world point
// at a window point and then takes the world image of the whole window as
// the view rectangle.
#include <cmath>
#include <set>
#include <string>

#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qeSchObject.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kTypeDesignNet = 0x01010100;
constexpr uint32_t kTypeComponent = 0x01020201, kTypePin = 0x01020202, kTypeVia = 0x01020203, kTypeFill = 0x01020411,
                   kTypeSegment = 0x01020421;
constexpr uint32_t kTypeSchInstance = 0x01030007, kTypeSchPin = 0x01030008, kTypeSchSameNet = 0x0103000A;

}  // namespace

void qePCBView::AnchorView(const qePoint& window, const qePoint& world) {
  qeTransform transform;
  ComputeTransform(transform, window, world);
  // A zero or non-finite scale (a degenerate rectangle, a window of no
  // size) would leave transforms that map everything to one point or to
  // nowhere; beyond the limit the design is lost in one pixel. Such a
  // change is undone whether or not the fit scale is known yet.
  const bool unusable = !std::isfinite(m_scale) || m_scale <= 0.0;
  if (unusable || (m_fitScale != 0.0 && m_scale > QE_VIEW_MAX_SCALE)) {
    m_viewRect = m_prevRect;
    m_scale = m_toScreen.GetScaleX();
    return;
  }
  m_toScreen = transform;
  m_toWorld = transform.GetInverse();
}

void qePCBView::XVisibleRect() {
  const qeRect window(0, 0, m_clientWidth, m_clientHeight);
  m_prevRect = m_viewRect;
  m_viewRect = m_toWorld.GetTransformedRect(window);
}

void qePCBView::ZoomStep(int32_t step, int32_t mode, const qePoint& window) {
  const double f = step <= 0 ? 0.5 : -0.25;
  qeRect rect = m_viewRect;
  rect.Inflate(f * rect.GetWidth(), f * rect.GetHeight(), 0);
  const qePoint centre(m_clientWidth / 2.0, m_clientHeight / 2.0);
  qePoint anchor = window, world = ToWorld(window);
  if (mode == 2) {
    anchor = centre;
    world = ToWorld(centre);
  } else if (mode == 3) {
    anchor = centre;
  }
  m_prevRect = m_viewRect;
  m_viewRect = rect;
  AnchorView(anchor, world);
  XVisibleRect();
}

void qePCBView::ZoomToRect(double x1, double y1, double x2, double y2) {
  if (std::fabs(x2 - x1) == 0 && std::fabs(y2 - y1) == 0) return;
  m_prevRect = m_viewRect;
  m_viewRect = qeRect(x1, y1, x2, y2);
  AnchorView(qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0), m_viewRect.GetCenter());
  XVisibleRect();
}

void qePCBView::ZoomToWindowRect(double x1, double y1, double x2, double y2) {
  const qeRect world = m_toWorld.GetTransformedRect(qeRect(x1, y1, x2, y2));
  m_prevRect = m_viewRect;
  m_viewRect = world;
  AnchorView(qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0), m_viewRect.GetCenter());
  XVisibleRect();
}

void qePCBView::SetViewRect(double x1, double y1, double x2, double y2) {
  const qeRect before = m_viewRect;
  m_viewRect = qeRect(x1, y1, x2, y2);
  qeTransform transform;
  const double scale = m_scale;
  ComputeTransform(transform, qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0), m_viewRect.GetCenter());
  if (!std::isfinite(m_scale) || m_scale <= 0.0) {
    m_viewRect = before;
    m_scale = scale;
    return;
  }
  m_toScreen = transform;
  m_toWorld = transform.GetInverse();
  XVisibleRect();
}

void qePCBView::ZoomAll(bool skipDrawnArea) {
  m_viewRect = m_extentRect;
  const qePoint centre(std::trunc(m_clientWidth * 0.5), std::trunc(m_clientHeight * 0.5));
  if (m_schematic != nullptr) {
    const qeSchSheet* sheet = m_schematic->FindSheet(m_displayDB.GetActiveSheet());
    if (sheet != nullptr) {
      if (!skipDrawnArea && sheet->GetViewRect() != nullptr) {
        m_viewRect = *sheet->GetViewRect();
      } else {
        m_viewRect = sheet->GetFrameRect() != nullptr ? *sheet->GetFrameRect() : sheet->GetBoundBox();
        AnchorView(centre, m_viewRect.GetCenter());
        m_fitScale = m_scale;
        if (m_scale != 0) m_viewRect.Inflate(15.0 / m_scale, 15.0 / m_scale, 0);
      }
    }
  }
  AnchorView(centre, m_viewRect.GetCenter());
  m_fitScale = m_scale;
}

double qePCBView::FitMargin(bool board, int32_t count, uint32_t firstType) {
  if (board) return 50;
  if (count > 1) return 20;
  return firstType == kTypeSchSameNet ? 30 : 120;
}

void qePCBView::FitSelected() {
  if (m_board == nullptr) return;
  FitObjects(m_board->GetSelectionManager().GetList(1));
}

void qePCBView::GrowByNetBounds(std::set<std::string>& nets, qeRect& rect, bool& any) const {
  if (nets.empty() || m_board == nullptr) return;
  auto grow = [&](const qeObjCad* object, const qeString& net) {
    if (nets.count(static_cast<const char*>(net)) == 0) return;
    if (!any)
      rect = object->GetBoundBox();
    else
      rect.Extend(object->GetBoundBox());
    any = true;
  };
  const qeContainerVector<qeCadPcb*>& children = m_board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* object = children.GetAt(i);
    if (object == nullptr) continue;
    if (const auto* component = dynamic_cast<const qeInstComp*>(object)) {
      const qeContainerVector<qeInstPin*>& pins = component->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k)
        if (pins.GetAt(k) != nullptr) grow(pins.GetAt(k), pins.GetAt(k)->GetNetName());
    } else if (const auto* via = dynamic_cast<const qeInstVia*>(object)) {
      grow(via, via->GetNetName());
    } else if (object->GetTypeCode() == kTypeFill ||
               (object->GetTypeCode() >= kTypeSegment && object->GetTypeCode() <= kTypeSegment + 3)) {
      // Fills, and segments, guides, wires and arcs: not the traces built
      // from them.
      if (const auto* net = dynamic_cast<const qePcbNet*>(object)) grow(net, net->GetNetName());
    }
  }
  nets.clear();
}

void qePCBView::FitObjects(const qeContainerLinear<qeObjCad*>* list) {
  if (list == nullptr || list->GetCount() == 0) return;
  qeRect bounds;
  bool any = false;
  uint32_t firstType = 0;
  int32_t count = 0;
  std::set<std::string> nets;
  auto take = [&](const qeRect& rect) {
    if (!any)
      bounds = rect;
    else
      bounds.Extend(rect);
    any = true;
  };
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    if (object == nullptr) continue;
    const uint32_t type = object->GetTypeCode();
    if (count++ == 0) firstType = type;
    switch (type) {
      case kTypeDesignNet:
        if (const auto* net = dynamic_cast<const qeCadNet*>(object))
          nets.insert(static_cast<const char*>(net->GetNetName()));
        break;
      case kTypeComponent: {
        // The placement outline where the part sits, else its box.
        const auto* component = dynamic_cast<const qeInstComp*>(object);
        const qePolygon* outline = component != nullptr ? component->GetPlaceOutline() : nullptr;
        qeTransform placement;
        if (outline != nullptr && component->BuildPlacementTransform(placement))
          take(placement.GetTransformedRect(outline->GetBounds()));
        else
          take(object->GetBoundBox());
        break;
      }
      case kTypePin:
      case kTypeVia:
      case kTypeFill:
      case kTypeSegment:
        take(object->GetBoundBox());
        break;
      case kTypeSchInstance:
      case kTypeSchPin:
      case kTypeSchSameNet: {
        take(object->GetBoundBox());
        const auto* item = dynamic_cast<const qeCadSch*>(object);
        const qeSchSheet* sheet = item != nullptr ? item->GetSheet() : nullptr;
        if (sheet != nullptr) m_displayDB.SetActiveSheet(sheet->GetNumber());
        break;
      }
      default:
        break;  // adds nothing of its own
    }
  }
  GrowByNetBounds(nets, bounds, any);
  if (m_frame != nullptr) m_frame->UpdateSelectionPanes(list);
  if (!any) return;
  const double margin = FitMargin(m_board != nullptr, count, firstType);
  bounds.Inflate(margin, margin, 1);
  ZoomToRect(bounds.x1, bounds.y1, bounds.x2, bounds.y2);
  Redraw();
}

void qePCBView::Pan(int32_t mode, const qePoint& window) {
  qePoint P = window;
  qePoint Q = window;
  if (mode == 8) {
    if (m_hasStrokeStart) {
      const qePoint& S = m_strokeStart;
      // The world point 30 % of the drag's offset away from the stroke's
      // start is brought to the start: the view travels towards where the
      // pointer points, so the picture moves against the drag. Towards the
      // lower right a step is capped at 200 pixels; towards the upper left
      // it is not.
      P = qePoint(std::trunc(S.x + std::min(200.0, 0.3 * (P.x - S.x))),
                  std::trunc(S.y + std::min(200.0, 0.3 * (P.y - S.y))));
      Q = S;
    } else {
      Q = qePoint(0, 0);
    }
  }
  const qePoint world = ToWorld(P);
  if (mode == 2) {
    Q = qePoint(m_clientWidth / 2.0, m_clientHeight / 2.0);
  } else if (mode == 1) {
    Q = P + (P - m_prevMousePoint);
  } else if (mode == 4) {
    double dx = -10, dy = 0;
    switch (m_autoPanDirection) {
      case 5:
        return;
      case 7:
        dx = 10, dy = 10;
        break;
      case 8:
        dx = 0, dy = 10;
        break;
      case 9:
        dx = -10, dy = 10;
        break;
      case 4:
        dx = 10, dy = 0;
        break;
      case 1:
        dx = 10, dy = -10;
        break;
      case 2:
        dx = 0, dy = -10;
        break;
      case 3:
        dx = -10, dy = -10;
        break;
      default:
        break;
    }
    Q = qePoint(P.x + dx, P.y + dy);
  }
  AnchorView(Q, world);
  XVisibleRect();
}

void qePCBView::PanByFraction(int32_t code) {
  double dx = 0, dy = 0;
  if (code == 1)
    dx = 0.2 * m_clientWidth;
  else if (code == 4)
    dx = -0.2 * m_clientWidth;
  else if (code == 16)
    dy = 0.2 * m_clientHeight;
  else if (code == 64)
    dy = -0.2 * m_clientHeight;
  else
    return;
  const qePoint centre(m_clientWidth / 2.0, m_clientHeight / 2.0);
  const qePoint world = ToWorld(centre);
  AnchorView(qePoint(centre.x + dx, centre.y + dy), world);
  XVisibleRect();
  Redraw();
}

int32_t qePCBView::PanDirection(double angle, double distance) {
  if (distance < 10) return 5;
  struct Sector {
    double from, to;
    int32_t code;
  };
  static const Sector kSectors[] = {{22.5, 67.5, 3},   {67.5, 112.5, 2},  {112.5, 157.5, 1}, {157.5, 202.5, 4},
                                    {202.5, 247.5, 7}, {247.5, 292.5, 8}, {292.5, 337.5, 9}};
  for (const Sector& s : kSectors)
    if (angle > s.from && angle < s.to) return s.code;
  return 6;
}

int32_t qePCBView::XDirectionAt(const qePoint& cursor) {
  m_mousePoint = cursor;
  const double dx = cursor.x - m_autoPanOrigin.x, dy = cursor.y - m_autoPanOrigin.y;
  double angle = std::atan2(dy, dx) * 180.0 / M_PI;
  if (angle < 0) angle += 360.0;
  m_autoPanDirection = PanDirection(angle, std::hypot(dx, dy));
  return m_autoPanDirection;
}

// Each step shows the way the view travels in the cursor, after the move:
// the pointer is the only sign of a pan that runs while the hand rests.
void qePCBView::AutoPanStep(const qePoint& cursor) {
  XDirectionAt(cursor);
  Pan(4, cursor);
  Redraw();
  SetToolCursor();
}

void qePCBView::StrokePanStep(const qePoint& cursor) {
  if (XDirectionAt(cursor) != 5) {
    Pan(8, cursor);
    Redraw();
  }
  SetToolCursor();
}

void qePCBView::NextLayer() {
  m_displayDB.NextActiveLayer();
  // Every layer may be excluded: the walk stops after one full round.
  for (int32_t steps = 0; steps <= m_displayDB.GetLayerCount() &&
                          m_stackup->IsLayerExcluded(static_cast<uint32_t>(m_displayDB.GetActiveLayer()));
       ++steps)
    m_displayDB.NextActiveLayer();
  if (m_schematic != nullptr) {
    ZoomAll(false);
    UpdateTitle();
  }
  Redraw();
}

void qePCBView::PrevLayer() {
  m_displayDB.PrevActiveLayer();
  for (int32_t steps = 0; steps <= m_displayDB.GetLayerCount() &&
                          m_stackup->IsLayerExcluded(static_cast<uint32_t>(m_displayDB.GetActiveLayer()));
       ++steps)
    m_displayDB.PrevActiveLayer();
  if (m_schematic != nullptr) {
    ZoomAll(false);
    UpdateTitle();
  }
  Redraw();
}

void qePCBView::Redraw() {
  m_relayer = true;
  // The picture changed under a resting pointer (a zoom, a pan, a new
  // selection): the next idle pass picks what now lies under it.
  m_idleCursor = qePoint(-1, -1);
  Invalidate();
}

}  // namespace qeLibrary
