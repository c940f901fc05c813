// The dimension tool: three clicks pick two features and place a linear
// dimension between them, snapping to the edges and centre lines of pads,
// holes, net segments and Gerber objects near the cursor.
#include "view/qeDimensionProc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/qeMsg.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Degrees where angles are compared; XTestEdge also uses it as a distance in design units.
constexpr double kAngleTolerance = 4e-6;
constexpr uint32_t kModShift = 1, kModAlt = 4;
constexpr int32_t kQueryArea = 1;
// A pad on this layer counts as visible as soon as one conductor layer is visible.
constexpr int32_t kEveryLayer = 4095;
// The display settings' value for "no drafting layer chosen", on which XCommit asks the user for
// one.
constexpr uint32_t kNoDraftingLayer = 0x60005000;
constexpr const char* kDimensionFont = "<Romansim Stroke Font>";
constexpr double kPi = 3.14159265358979323846;

// Folds degrees into [0, 180).
double Fold180(double degrees) {
  // fmod keeps the sign: -90 stays -90 and becomes 90 on the next line, while 270 gives 90 at
  // once.
  double a = std::fmod(degrees, 180.0);
  if (a < 0) a += 180.0;
  // A tiny negative remainder plus 180 can round to exactly 180, which has to become 0 to stay
  // inside the range.
  if (a >= 180.0) a -= 180.0;
  return a;
}

bool Near(double a, double b) { return std::fabs(a - b) < kAngleTolerance; }

// One tenth of a millimetre per size step, in the board's unit.
double UnitFactor(int32_t unit) {
  // The factor stands for ten steps, as XApplySizes multiplies it by m_sizeStep / 10: five steps
  // in unit 5 give 0.5 * 1000 = 500 board units.
  switch (unit) {
    case 0:
      return 39.37007874015748;
    case 2:
      return 0.039370078740157;
    case 3:
      return 0.1;
    case 4:
    case 6:
      return 3.937007874015748;
    case 5:
      return 1000.0;
    case 7:
      return 100000.0;
    case 8:
      return 1500000.0;
    default:
      return 1.0;
  }
}

double DistanceToSegment(const qePoint& p, const qeLine& e) {
  const double vx = e.end.x - e.start.x, vy = e.end.y - e.start.y;
  const double len2 = vx * vx + vy * vy;
  // Start and end coincide: the distance to that point is returned, and the division by zero below
  // is avoided.
  if (len2 == 0) return std::hypot(p.x - e.start.x, p.y - e.start.y);
  double t = ((p.x - e.start.x) * vx + (p.y - e.start.y) * vy) / len2;
  // Beyond either end the nearest point is the end itself. For the segment (0,0)-(10,0) and the
  // point (13,4), t is 1.3, becomes 1, and the distance is 5.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (e.start.x + t * vx), p.y - (e.start.y + t * vy));
}

// The line through `a` along `angle` degrees, as two points `length` apart.
qeLine LineAlong(const qePoint& a, double angle, double length) {
  const double r = angle * kPi / 180.0;
  return qeLine(a, qePoint(a.x + std::cos(r) * length, a.y + std::sin(r) * length));
}

// Intersection of two infinite lines; false when they are parallel.
bool Intersect(const qeLine& l1, const qeLine& l2, qePoint& at) {
  const double d1x = l1.end.x - l1.start.x, d1y = l1.end.y - l1.start.y;
  const double d2x = l2.end.x - l2.start.x, d2y = l2.end.y - l2.start.y;
  const double den = d1x * d2y - d1y * d2x;
  if (den == 0) return false;
  // t is the position along l1, with 0 at its start and 1 at its end. For (0,0)-(10,0) and
  // (5,-5)-(5,5), den is 100 and t is 0.5, which gives (5,0). Values outside 0 to 1 are accepted
  // because the lines are infinite.
  const double t = ((l2.start.x - l1.start.x) * d2y - (l2.start.y - l1.start.y) * d2x) / den;
  at = qePoint(l1.start.x + t * d1x, l1.start.y + t * d1y);
  return true;
}

// The type code is checked before the cast; an object with no owner, or with an owner of another
// type, gives null.
const qeInstComp* OwnerComponent(const qeObjCad* object) {
  const qeObject* owner = object->GetOwner();
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_INSTCOMP ? static_cast<const qeInstComp*>(owner) : nullptr;
}

}  // namespace

// The running result of one snap search. `world` is the cursor, `best` the distance to the nearest
// edge accepted so far, and the fields from `point` to `object` describe that edge. `object` stays
// null when no edge was accepted, which is how XObjectSnap recognises a miss.
struct qeDimensionProc::stSnap {
  qePoint world;
  double best = DBL_MAX;
  qePoint point;
  double angle = 0;
  qeLine edge;
  qeObjCad* object = nullptr;
  const qePCBView* view = nullptr;
  int32_t conductors = 0;
};

qeDimensionProc::qeDimensionProc() { m_pointBuffer.SetCapacity(30000); }

qeDimensionProc::~qeDimensionProc() { XDropPending(); }

// The tool owns m_pending until XCommit hands it to a review or the board and clears the pointer.
// Clearing it here makes a repeated call harmless, as deleting null does nothing.
void qeDimensionProc::XDropPending() {
  delete m_pending;
  m_pending = nullptr;
}

bool qeDimensionProc::IsVertical() const { return Near(Fold180(m_angle), 90.0); }
bool qeDimensionProc::IsHorizontal() const { return Near(Fold180(m_angle), 0.0); }

void qeDimensionProc::Reset() {
  m_state = STATE_NONE;
  XDropPending();
  m_fresh = true;
}

// The view is held as a plain pointer, so this has to be called before the view is destroyed. A
// view other than the one in use changes nothing.
void qeDimensionProc::ForgetView(const qePCBView* view) {
  if (view == nullptr || view != m_view) return;
  Reset();
  m_view = nullptr;
  m_bestObject = nullptr;
}

// The pending dimension has its own points and lines; only m_bestObject points into the board. The
// test needs m_view to return this board still, so the call belongs before the view lets go of it.
void qeDimensionProc::ForgetBoard(const qeLibBoard* board) {
  if (board == nullptr) return;
  if (m_view != nullptr && m_view->GetBoardPtr() == board) m_bestObject = nullptr;
}

// Derives the arrow, text and helper-line sizes from the size step. A base of 1000 gives layout
// sizes of about 533, 1000 and 667, a construction length of 1270 and a character spacing of
// 204.55. Without a pending dimension nothing is set; a changed step then takes effect when XStart
// calls this.
void qeDimensionProc::XApplySizes() {
  if (m_pending == nullptr || m_pending->IsIncomplete() || m_view == nullptr || m_view->GetBoardPtr() == nullptr)
    return;
  const double b = m_sizeStep / 10.0 * UnitFactor(m_view->GetBoardPtr()->GetUnit());
  m_layoutSizes[0] = b * 0.5333333333328001;
  m_layoutSizes[1] = b;
  m_layoutSizes[2] = b * 0.666666666666;
  m_constructionLength = b * 1.27;
  m_textSize = b;
  m_lineWidth = 0;
  m_pending->SetLineWidth(0);
  qeGfxLabel* text = m_pending->GetText();
  text->strokeWidth = 0;
  text->charHeight = b;
  text->charWidth = b;
  text->spacing = b * 0.20455;
}

void qeDimensionProc::GrowSize() {
  m_sizeStep = std::min(m_sizeStep + 1, static_cast<int32_t>(MAX_SIZE_STEP));
  XApplySizes();
  XUpdateAtCursor();
}

void qeDimensionProc::ShrinkSize() {
  m_sizeStep = std::max(m_sizeStep - 1, static_cast<int32_t>(MIN_SIZE_STEP));
  XApplySizes();
  XUpdateAtCursor();
}

void qeDimensionProc::OnMouseMove(qeViewFrame& frame, const qePoint& pixel, uint32_t keys) {
  const int mode = frame.GetToolMode();
  // Mode 5 is accepted only while a dimension is being placed, the state BeginMove leaves the tool
  // in.
  if (mode != TOOL_MODE && !(mode == 5 && m_state == STATE_SECOND)) return;
  m_frame = &frame;
  m_view = frame.GetActiveDesignView();
  if (m_view == nullptr) return;
  qePoint world = m_view->ToWorld(pixel);
  m_snapped = false;
  // Before the first click the angle is 90, or 0 with Shift; an edge found by XObjectSnap replaces
  // it with its own angle.
  if (m_state == STATE_NONE) m_angle = (keys & kModShift) != 0 ? 0 : 90;
  const bool snapGrid = m_view->IsSnapEnabled();
  // Alt turns off both object snapping and the grid for the measured point; the grid still applies
  // to `cursor` below.
  if ((keys & kModAlt) == 0) {
    XObjectSnap(world, pixel);
    if (!m_snapped && snapGrid) world = m_view->SnapToGrid(world, false);
  }
  // Kept apart from `world`: the dimension line follows the mouse while the measured point may sit
  // on a snapped edge some way off.
  qePoint cursor = m_view->ToWorld(pixel);
  if (snapGrid) cursor = m_view->SnapToGrid(cursor, false);
  m_current = world;
  XUpdatePending(cursor);
  if (m_state == STATE_NONE) {
    if (m_view->GetBoardPtr() != nullptr) m_view->GetBoardPtr()->GetSelectionManager().ClearMode(1);
    m_fresh = false;
  }
}

// Looks for the nearest usable edge around the cursor. On success it moves `world` to the middle
// of that edge and takes over its angle; otherwise both stay as they were and OnMouseMove falls
// back to the grid. The last step only places the dimension line, so it does not snap.
void qeDimensionProc::XObjectSnap(qePoint& world, const qePoint& pixel) {
  m_bestObject = nullptr;
  qeLibBoard* board = m_view->GetBoardPtr();
  if (m_state == STATE_SECOND || board == nullptr) return;
  const double w = m_view->GetClientWidth(), h = m_view->GetClientHeight();
  // The pick box reaches SNAP_BOX pixels to each side of the cursor and is cut off at the window's
  // edges.
  const qePoint p1 =
      m_view->ToWorld(qePoint(std::clamp(pixel.x - SNAP_BOX, 0.0, w), std::clamp(pixel.y - SNAP_BOX, 0.0, h)));
  const qePoint p2 =
      m_view->ToWorld(qePoint(std::clamp(pixel.x + SNAP_BOX, 0.0, w), std::clamp(pixel.y + SNAP_BOX, 0.0, h)));
  qePcbFilter filter;
  m_view->FillPcbFilter(filter, kQueryArea);
  // Net segments are found through the traces that hold them.
  for (uint32_t code :
       {QE_TYPE_NETSEG, QE_TYPE_NETTRACE, QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP, QE_TYPE_INSTVIA, QE_TYPE_PCBDIM})
    filter.SetAt(code, QE_FILTER_ALL_ITEMS, true);
  filter.SetAt(QE_TYPE_CADNET, QE_FILTER_ALL_ITEMS, false);
  // p1 and p2 are corners in pixels, and the world axes may run the other way, so the corners are
  // sorted here.
  filter.rects.Add(qeRect(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)));
  qeMgrObjCad& manager = board->GetSelectionManager();
  const qeMgrObjCad::ObjectList* found = manager.PickPcb(&filter, &m_pointBuffer, qeMgrObjCad::COMBINE_LIST_ONLY);
  stSnap snap;
  snap.world = world;
  snap.view = m_view;
  snap.conductors = board->GetConductorLayerCount();
  if (found != nullptr)
    for (auto* n = found->GetHead(); n != nullptr; n = n->next)
      if (n->value != nullptr) XTestObject(n->value, snap);
  // The query borrowed the selection list: it is left empty.
  manager.ClearMode(1);
  if (snap.object == nullptr) return;
  m_bestObject = snap.object;
  m_candidateEdge = snap.edge;
  world = snap.point;
  m_angle = snap.angle;
  m_snapped = true;
  // Only the first pick decides this: a slanted edge of a pin or via starts an aligned dimension.
  // Later moves keep the choice until ToggleOrientation changes it.
  if (m_state == STATE_NONE) {
    const uint32_t code = snap.object->GetTypeCode();
    m_aligned = !IsHorizontal() && !IsVertical() && (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA);
  }
}

// Offers one edge to the search. The distance is taken to the whole edge, but the snap point is
// its middle: with the cursor at (9,1) near (0,0)-(10,0) the distance is 1 and the point is (5,0).
void qeDimensionProc::XTestEdge(const qeLine& edge, qeObjCad* object, stSnap& snap) const {
  const qePoint mid((edge.start.x + edge.end.x) / 2, (edge.start.y + edge.end.y) / 2);
  const double angle = Fold180(std::atan2(edge.end.y - edge.start.y, edge.end.x - edge.start.x) * 180.0 / kPi);
  // For the second pick, an edge centred on the first point is refused, since it would measure
  // nothing. Unless the dimension is aligned, the edge must also be parallel to the first; folded
  // angles make opposite directions count as parallel.
  if (m_state == STATE_FIRST && m_pending != nullptr && m_pending->GetFirstPoint() != nullptr) {
    const qePoint& a = *m_pending->GetFirstPoint();
    if (std::fabs(mid.x - a.x) < kAngleTolerance && std::fabs(mid.y - a.y) < kAngleTolerance) return;
    if (!m_aligned && std::fabs(angle - Fold180(m_angle)) >= kAngleTolerance) return;
  }
  const double d = DistanceToSegment(snap.world, edge);
  // On a tie the edge tested earlier stays, so the order of the calls matters.
  if (d >= snap.best) return;
  snap.best = d;
  snap.point = mid;
  snap.angle = angle;
  snap.edge = edge;
  snap.object = object;
}

void qeDimensionProc::XTestRectEdges(const qePoint& c, double width, double height, const qeTransform& placement,
                                     qeObjCad* object, stSnap& snap) const {
  // The rectangle is given in the object's own coordinates. A pad of 4 by 2 at the origin gives
  // vertical lines at x = -2, 0 and 2 and horizontal ones at y = -1, 0 and 1; `placed` then takes
  // them to the board.
  const double x1 = c.x - width / 2, x2 = c.x + width / 2, y1 = c.y - height / 2, y2 = c.y + height / 2;
  const qeLine edges[6] = {{x1, y1, x1, y2}, {c.x, y1, c.x, y2}, {x2, y1, x2, y2},
                           {x1, y2, x2, y2}, {x1, c.y, x2, c.y}, {x1, y1, x2, y1}};
  auto placed = [&placement](const qeLine& e) {
    return qeLine(placement.GetTransformedPoint(e.start), placement.GetTransformedPoint(e.end));
  };
  for (const qeLine& e : edges) XTestEdge(placed(e), object, snap);
  // Adds the 45-degree diameter of a circle as wide as the rectangle: for a width of 2, r is 0.707
  // and the line's ends lie 1 from the centre. This slanted line lets a plain round pad start an
  // aligned dimension.
  if (m_aligned || m_state == STATE_NONE) {
    const double r = width / 2 * std::sqrt(0.5);
    XTestEdge(placed(qeLine(c.x - r, c.y - r, c.x + r, c.y + r)), object, snap);
  }
}

void qeDimensionProc::XTestObject(qeObjCad* object, stSnap& snap) const {
  // A component is never itself a candidate; an unplaced component's pins
  // are none either.
  auto segmentEdges = [&](const qePoint& p1, const qePoint& p2, double w) {
    // (nx, ny) is half the width across the segment. For (0,0)-(10,0) with a width of 2 it is
    // (0,1), so the edge across the start runs from (0,-1) to (0,1).
    const double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const double nx = -std::sin(a) * w / 2, ny = std::cos(a) * w / 2;
    XTestEdge(qeLine(p1.x - nx, p1.y - ny, p1.x + nx, p1.y + ny), object, snap);
    XTestEdge(qeLine(p2.x - nx, p2.y - ny, p2.x + nx, p2.y + ny), object, snap);
    XTestEdge(qeLine(p1, p2), object, snap);
    XTestEdge(qeLine(p1.x + ny, p1.y - nx, p2.x + ny, p2.y - nx), object, snap);
    XTestEdge(qeLine(p1.x - ny, p1.y + nx, p2.x - ny, p2.y + nx), object, snap);
  };
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA: {
      // Pins are handled through the via class too, so the pin class must stay derived from it.
      auto* via = static_cast<qeInstVia*>(object);
      if (object->GetTypeCode() == QE_TYPE_INSTPIN) {
        const qeInstComp* component = OwnerComponent(object);
        if (component != nullptr && !component->IsPlaced()) return;
      }
      const qeLibStack* stack = via->GetLibStack();
      if (stack == nullptr) return;
      qeTransform placement;
      if (!via->BuildPlacementTransform(placement)) {
        // Reset first, so that nothing a failed build wrote stays in the transform.
        placement = qeTransform();
        placement.Translate(via->GetOrigin().x, via->GetOrigin().y);
        if (via->IsMirrored()) placement.Scale(-1, 1);
        placement.Rotate(via->GetAngle());
      }
      const bool flipped = via->IsMirrored();
      for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr;) {
        const qeInstPad* pad = it.GetNext();
        if (pad == nullptr) continue;
        int32_t layer = pad->GetLayer();
        // A mirrored via or pin has its top pad on the bottom and the reverse; pads on other
        // layers keep their layer.
        if (flipped && (layer == qeCadPcb::LAYER_TOP || layer == qeCadPcb::LAYER_BOTTOM))
          layer = layer == qeCadPcb::LAYER_TOP ? qeCadPcb::LAYER_BOTTOM : qeCadPcb::LAYER_TOP;
        bool visible = false;
        if (layer == kEveryLayer) {
          // The last conductor goes by LAYER_BOTTOM instead of its number: with four conductors
          // the layers asked are 1, 2, 3 and LAYER_BOTTOM.
          for (int32_t n = 1; n <= snap.conductors && !visible; ++n) {
            const int32_t id = n == snap.conductors ? qeCadPcb::LAYER_BOTTOM : n;
            visible = snap.view->m_displayDB.GetLayerVisible(static_cast<uint32_t>(id));
          }
        } else {
          visible = snap.view->m_displayDB.GetLayerVisible(static_cast<uint32_t>(layer));
        }
        if (!visible) continue;
        const qeSize size = pad->GetSize();
        XTestRectEdges(pad->GetOrigin(), size.width, size.height, placement, object, snap);
      }
      // The hole is offered whatever layers are visible, as it belongs to no single one.
      if (const qeInstHole* hole = stack->GetHole(); hole != nullptr && hole->GetLibHole() != nullptr) {
        const qeRect r = hole->GetLibHole()->GetBoundRect();
        XTestRectEdges(hole->GetOrigin(), r.GetWidth(), r.GetHeight(), placement, object, snap);
      }
      break;
    }
    case QE_TYPE_NETSEG: {
      auto* segment = static_cast<qeNetSeg*>(object);
      segmentEdges(segment->start, segment->end, segment->width);
      break;
    }
    case QE_TYPE_GBRSHAPE: {
      auto* flash = static_cast<qeGbrShape*>(object);
      if (flash->GetPlacedAperture() == nullptr) break;
      const qeRect r = flash->GetBoundBox();
      // The bounding box is already in board coordinates, hence the identity transform.
      XTestRectEdges(r.GetCenter(), r.GetWidth(), r.GetHeight(), qeTransform(), object, snap);
      break;
    }
    case QE_TYPE_GBRPOLYGON: {
      auto* region = static_cast<qeGbrPolygon*>(object);
      const qePolygon* outline = region->GetOutline();
      if (outline == nullptr) break;
      // Neighbouring points are taken as strokes of the region's width; the bound also covers
      // outlines with fewer than two points.
      for (int32_t i = 0; i + 1 < outline->GetCount(); ++i)
        segmentEdges(outline->GetAt(i), outline->GetAt(i + 1), region->width);
      break;
    }
    case QE_TYPE_GBRLINE: {
      auto* line = static_cast<qeGbrLine*>(object);
      segmentEdges(line->start, line->end, line->width);
      break;
    }
    default:
      break;
  }
}

// Lays the pending dimension out again for the current state. During the second pick the second
// point follows m_current and the dimension line follows `cursor`; during placement both measured
// points stay and the line follows m_current. The check for an incomplete dimension comes before
// its points are dereferenced.
void qeDimensionProc::XUpdatePending(const qePoint& cursor) {
  if (m_pending == nullptr || m_pending->IsIncomplete()) return;
  const qePoint a = *m_pending->GetFirstPoint();
  qePoint second = *m_pending->GetSecondPoint();
  qePoint position = cursor;
  if (m_state == STATE_FIRST) {
    if (m_aligned) {
      // An aligned dimension takes its angle from the two points on each move, overriding the one
      // a snapped edge set.
      m_angle = std::atan2(m_current.y - a.y, m_current.x - a.x) * 180.0 / kPi;
      second = m_current;
    } else if (IsHorizontal() || IsVertical()) {
      second = m_current;
    } else {
      qePoint at(0, 0);
      // Moves the second point to lie straight across from the first: with the first at (0,0), an
      // angle of 45 and m_current at (10,0), the lines meet at (5,-5). The construction length
      // only gives the lines a direction, but must not be zero or they would count as parallel.
      Intersect(LineAlong(a, m_angle + 90, m_constructionLength), LineAlong(m_current, m_angle, m_constructionLength),
                at);
      second = at;
      // Stored back because OnClick copies m_current into the dimension as its second point.
      m_current = at;
    }
  } else if (m_state == STATE_SECOND) {
    position = m_current;
  }
  m_pending->Layout(a.x, a.y, second.x, second.y, position.x, position.y, m_angle,
                    qeDimSizes{m_layoutSizes[0], m_layoutSizes[1], m_layoutSizes[2]});
  m_pending->XUpdateBoundBox();
}

// For changes made without a mouse move: the layout is redone from the view's last mouse position,
// while m_current keeps the last snapped point.
void qeDimensionProc::XUpdateAtCursor() {
  if (m_view == nullptr) return;
  qePoint cursor = m_view->ToWorld(m_view->m_mousePoint);
  if (m_view->IsSnapEnabled()) cursor = m_view->SnapToGrid(cursor, false);
  XUpdatePending(cursor);
  m_view->Invalidate();
}

void qeDimensionProc::XStart() {
  XDropPending();
  auto* dimension = new qePcbDim();
  // Both points start at the clicked position, so the dimension has no length until the mouse
  // moves. They are separate objects because OnClick later overwrites the second one.
  dimension->SetFirstPoint(new qePoint(m_current));
  dimension->SetSecondPoint(new qePoint(m_current));
  dimension->SetFirstArrow(new qeGfxShape());
  dimension->SetSecondArrow(new qeGfxShape());
  dimension->SetFirstDimensionLine(new qeGfxLine());
  dimension->SetSecondDimensionLine(new qeGfxLine());
  dimension->SetFirstExtensionLine(new qeGfxLine());
  dimension->SetSecondExtensionLine(new qeGfxLine());
  dimension->SetLeader(new qeGfxLine());
  auto* text = new qeGfxLabel();
  text->fontName = kDimensionFont;
  text->hJustify = QE_JUSTIFY_CENTRE;
  text->vJustify = QE_JUSTIFY_MIDDLE;
  dimension->SetText(text);
  const uint32_t layer = m_reviewMode ? REVIEW_LAYER : m_view->m_displayDB.GetDraftingLayer();
  dimension->SetLayer(static_cast<int32_t>(layer));
  dimension->XUpdateBoundBox();
  // Set before XApplySizes, which works on m_pending and skips an incomplete dimension; the lines
  // and the text must therefore be in place by now.
  m_pending = dimension;
  XApplySizes();
}

// Hands the pending dimension to the current review or to the board, which owns it from then on.
// False means that nothing was added.
bool qeDimensionProc::XCommit() {
  if (m_view == nullptr || m_view->GetBoardPtr() == nullptr || m_pending == nullptr) return false;
  qePCBView& view = *m_view;
  if (m_reviewMode) {
    qePcbReview* review = view.m_currentReview;
    if (review == nullptr) return false;
    // Review markup takes the colour of the review's box shapes.
    m_pending->SetColor(view.m_reviewProc.GetBoxStyleLineColor());
    review->AddChild(m_pending);
    // The review holds the dimension now; a pointer left here would be deleted again by
    // XDropPending.
    m_pending = nullptr;
    review->XUpdateBoundBox();
    // The board's box covers its reviews, as a reload computes it.
    view.GetBoardPtr()->SetBoundBox(view.GetBoardPtr()->GetBoundBox().GetMerged(review->GetBoundBox()));
    if (m_frame != nullptr) m_frame->RefreshReviewPane();
    view.Invalidate();
    return true;
  }
  // The drafting layer is asked for only now, so drawing can begin without one. If the dialog
  // fails or leaves none chosen, the dimension is dropped.
  if (view.m_displayDB.GetDraftingLayer() == kNoDraftingLayer) {
    const bool ok = m_frame != nullptr && m_frame->RunDraftingLayerDialog(view);
    if (!ok || view.m_displayDB.GetDraftingLayer() == kNoDraftingLayer) {
      XDropPending();
      return false;
    }
  }
  const uint32_t layer = view.m_displayDB.GetDraftingLayer();
  // Set again because the layer may have been chosen or changed since XStart.
  m_pending->SetLayer(static_cast<int32_t>(layer));
  qePcbDim* dimension = m_pending;
  // Cleared before the handover, so that a refused dimension is deleted once, below, and not again
  // by XDropPending.
  m_pending = nullptr;
  if (!view.GetBoardPtr()->AddChild(dimension)) {
    delete dimension;
    return false;
  }
  // The layer may be switched off, in which case the new dimension would not be seen.
  view.m_displayDB.SetLayerVisible(layer, true);
  view.m_displayDB.UpdateVisibleObjects();
  if (m_frame != nullptr) m_frame->RefreshDisplayPanes();
  view.Redraw();
  return true;
}

// Advances the tool by one step per click. The position comes from m_current, as the last mouse
// move snapped it, and not from `pixel`.
void qeDimensionProc::OnClick(qeViewFrame& frame, const qePoint& pixel) {
  (void)pixel;
  if (frame.GetToolMode() != TOOL_MODE) return;
  m_frame = &frame;
  if (m_view == nullptr) m_view = frame.GetActiveDesignView();
  if (m_view == nullptr) return;
  switch (m_state) {
    case STATE_NONE:
      XStart();
      m_state = STATE_FIRST;
      break;
    case STATE_FIRST:
      // Fixes the measured distance; moves after this click only shift the dimension line.
      if (m_pending != nullptr) *m_pending->GetSecondPoint() = m_current;
      m_state = STATE_SECOND;
      break;
    default: {
      const int32_t active = m_view->m_displayDB.GetActiveLayer();
      if (XCommit())
        qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_SUCCESS_ADDDIM_D", active);
      else
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_FAILED_ADDDIM");
      // Whether or not the commit succeeded, the next click starts a new dimension, and XStart
      // drops one that is left over.
      m_state = STATE_NONE;
      break;
    }
  }
}

// Steps from vertical to aligned to horizontal and back to vertical, during the second pick only.
// Aligned is tested first because its angle follows the mouse and may happen to be vertical.
void qeDimensionProc::ToggleOrientation() {
  if (m_state != STATE_FIRST) return;
  m_angle = Fold180(m_angle);
  if (m_aligned) {
    m_angle = 0;
    m_aligned = false;
  } else if (IsVertical()) {
    m_aligned = true;
  } else {
    m_angle = 90;
    m_aligned = false;
  }
  XUpdateAtCursor();
}

// Goes back one click: from placing to the second pick with the first point kept, or from the
// second pick to nothing. The update at the end also repaints the view, which removes a dropped
// dimension from the screen.
void qeDimensionProc::CancelStep() {
  if (m_state == STATE_FIRST) {
    XDropPending();
    m_state = STATE_NONE;
    m_fresh = true;
  } else if (m_state == STATE_SECOND) {
    m_state = STATE_FIRST;
  }
  if (m_view != nullptr) XUpdateAtCursor();
}

// Starts moving an existing dimension by working on a clone, so the original is not changed here.
// The tool goes straight to the placing state, in which moves shift only the dimension line. An
// unfinished dimension is dropped first, as the clone takes its place.
bool qeDimensionProc::BeginMove(qePcbDim* dimension) {
  m_reviewMode = false;
  if (dimension == nullptr || dimension->IsIncomplete()) return false;
  m_state = STATE_NONE;
  XDropPending();
  m_fresh = true;
  // The tool's angle is that of the measured edges, which the extension
  // lines follow (the dimension line runs across them); taking the
  // dimension line's own direction would turn a horizontal measurement
  // into a vertical one on the first move.
  const qeGfxLine* extension = dimension->GetFirstExtensionLine();
  const qeGfxLine* line = dimension->GetFirstDimensionLine();
  // An extension line from (0,0) to (0,5) gives 90. If it has no length it has no direction, and
  // the dimension line turned by 90 degrees stands in: (0,5)-(10,5) gives 0 + 90, again 90.
  if (extension->start.x != extension->end.x || extension->start.y != extension->end.y)
    m_angle =
        Fold180(std::atan2(extension->end.y - extension->start.y, extension->end.x - extension->start.x) * 180.0 / kPi);
  else
    m_angle = Fold180(std::atan2(line->end.y - line->start.y, line->end.x - line->start.x) * 180.0 / kPi + 90.0);
  m_pending = dimension->Clone();
  m_state = STATE_SECOND;
  return true;
}

}  // namespace qeLibrary
