// Geometry binding: the geometries of the geometry file become padstacks and
// library components with their shapes, texts, dimensions, pins, holes and
// attributes; "$$add" commands place instances into them, and the board
// geometry is placed on the board as "$MechaBoard".
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "formats/boardstation/qeMbsText.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

using mbstext::Upper;

namespace {

// An absolute tolerance in the unit of the values compared; a line width below it counts as zero
// in BindCircle.
constexpr double kTol = 4e-6;
constexpr uint32_t kSideMask = 0xFFF;
constexpr uint32_t kClassPad = 0x13037000;
constexpr uint32_t kClassPower = 0x10009000;
constexpr uint32_t kNoLayer = 0x60005000;
constexpr uint32_t kCreatePin = 0x12030012;
// A damaged file can repeat a fault endlessly: the first ones are named,
// the rest counted.
constexpr int32_t kNamedReports = 20;

bool Near(double a, double b) { return std::fabs(a - b) < kTol; }
bool SamePoint(const qePoint& a, const qePoint& b) { return Near(a.x, b.x) && Near(a.y, b.y); }

// This helper and the two below each change one field and keep the others: family in the top byte,
// mounting in the next, subtype in the low sixteen bits. Family 0x02, mounting 0x02 and subtype 1
// read 0x02020001.
void SetFamily(qeLibStack* s, uint32_t family) { s->SetKindFlags((s->GetKindFlags() & 0x00FFFFFFu) | (family << 24)); }
// Padstacks keep these fields in their kind flags, library components in their kind; another
// object is left unchanged.
void SetMounting(qePcbLib* o, uint32_t mounting) {
  if (auto* s = dynamic_cast<qeLibStack*>(o))
    s->SetKindFlags((s->GetKindFlags() & 0xFF00FFFFu) | (mounting << 16));
  else if (auto* c = dynamic_cast<qeLibComp*>(o))
    c->SetKind(static_cast<int32_t>((static_cast<uint32_t>(c->GetKind()) & 0xFF00FFFFu) | (mounting << 16)));
}
void SetSubtype(qePcbLib* o, uint32_t subtype) {
  if (auto* s = dynamic_cast<qeLibStack*>(o))
    s->SetKindFlags((s->GetKindFlags() & 0xFFFF0000u) | subtype);
  else if (auto* c = dynamic_cast<qeLibComp*>(o))
    c->SetKind(static_cast<int32_t>((static_cast<uint32_t>(c->GetKind()) & 0xFFFF0000u) | subtype));
}

// A polygon closed by a copy of its first point unless it is a circle or
// already closed (four or more points, the last equal to the first).
void CloseLikePolygon(qePolygon* p) {
  // BuildPolygon returns null for no points, hence the first test.
  if (p == nullptr || p->GetCount() == 0 || p->IsCircle()) return;
  const int32_t n = p->GetCount();
  // A closed triangle already has four points, so three points do not count as closed, even with
  // equal ends.
  if (n >= 4 && SamePoint(p->GetAt(0), p->GetAt(n - 1))) return;
  // Only x and y are copied: a radius would turn the closing point into an arc centre.
  p->AddPoint(qePoint(p->GetAt(0).x, p->GetAt(0).y), true);
}

// "%f" cut behind `decimals` decimals; with 0 the point stays.
std::string DimensionText(double distance, int32_t decimals) {
  // Large enough for the longest finite double in this format, which has 309 digits before the
  // point.
  char text[400];
  std::snprintf(text, sizeof text, "%f", distance);
  std::string s = text;
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return s;
  if (decimals < 0) decimals = 0;
  // Cuts and does not round: 12.349 with 2 decimals gives 12.34, and with 0 it gives 12 followed
  // by its point. The format has six decimals, so a larger count changes nothing.
  if (static_cast<size_t>(decimals) < s.size() - dot - 1) s.resize(dot + 1 + static_cast<size_t>(decimals));
  return s;
}

qeGfxLine* Line(double x1, double y1, double x2, double y2, double width) {
  auto* l = new qeGfxLine();
  l->start = qePoint(x1, y1);
  l->end = qePoint(x2, y2);
  l->width = width;
  return l;
}

std::vector<std::string> Tokens(const std::string& value, char delimiter) {
  std::vector<std::string> out;
  // The split is not asked to drop empty fields, since the callers read the fields by position.
  mbstext::Split(value, delimiter, 0, "", out);
  return out;
}

}  // namespace

// ------------------------------------------------------------ builders

qePolygon* qePcbParserMBS::BuildPolygon(const std::vector<qePoint>& points) {
  // No points give null, which the callers pass on as the outline. The radius is carried over
  // because a point with one is an arc centre.
  if (points.empty()) return nullptr;
  auto* p = new qePolygon();
  for (const qePoint& v : points) p->AddPoint(qePoint(v.x, v.y, v.z, v.r), false);
  p->UpdateBounds();
  return p;
}

// An arc is three points: start, centre with the radius in r, end. The radius is measured from the
// start, so (3, 4) around (0, 0) gives 5; the end is taken as given.
qePolygon* qePcbParserMBS::BuildCenterArc(const qePoint& c, const qePoint& s, const qePoint& e) {
  auto* p = new qePolygon();
  p->AddPoint(qePoint(s.x, s.y), false);
  p->AddPoint(qePoint(c.x, c.y, 0, std::hypot(s.x - c.x, s.y - c.y)), false);
  p->AddPoint(qePoint(e.x, e.y), false);
  p->UpdateBounds();
  return p;
}

// The arc runs from p1 through p2 to p3. Its centre is where the perpendicular bisectors of the
// two chords meet; level and upright chords are handled apart because their slope or its inverse
// would divide by zero.
qePolygon* qePcbParserMBS::BuildThreePointArc(const qePoint& p1, const qePoint& p2, const qePoint& p3) {
  double cx = 0, cy = 0;
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
  const bool firstHorizontal = Near(y1, y2), firstVertical = Near(x1, x2);
  const bool secondHorizontal = Near(y2, y3), secondVertical = Near(x2, x3);
  // Slopes compared crosswise, so that vertical chords compare too.
  const bool sameSlope = Near((y2 - y1) * (x3 - x2), (y3 - y2) * (x2 - x1));
  // The perpendicular bisector of the second chord at a given x or y.
  const double mx2 = (x2 + x3) / 2, my2 = (y2 + y3) / 2;
  // With equal ends the points describe a full circle, p1 and p2 being opposite each other, so the
  // centre lies halfway.
  if (SamePoint(p1, p3)) {
    cx = (x1 + x2) / 2;
    cy = (y1 + y2) / 2;
  } else if (sameSlope) {
    // Points on one line have no finite centre; the middle point stands in, and the division by
    // det below is not reached.
    cx = x2;
    cy = y2;
  } else if (firstHorizontal) {
    // For (0, 0), (2, 0), (2, 2) the first chord gives x = 1 and the upright second one y = 1.
    cx = (x1 + x2) / 2;
    if (secondVertical)
      cy = my2;
    else
      cy = my2 - (x3 - x2) / (y3 - y2) * (cx - mx2);
  } else if (firstVertical) {
    cy = (y1 + y2) / 2;
    if (secondHorizontal)
      cx = mx2;
    else
      cx = mx2 - (y3 - y2) / (x3 - x2) * (cy - my2);
  } else {
    // Both bisectors: (p - m) . d = 0 for each chord direction d.
    const double mx1 = (x1 + x2) / 2, my1 = (y1 + y2) / 2;
    const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x2, by = y3 - y2;
    // The slope test above compared the same two products, so det is at least kTol in size here.
    const double det = ax * by - ay * bx;
    const double c1 = ax * mx1 + ay * my1, c2 = bx * mx2 + by * my2;
    cx = (c1 * by - ay * c2) / det;
    cy = (ax * c2 - c1 * bx) / det;
  }
  double radius = std::hypot(x1 - cx, y1 - cy);
  // The sum is negative for a counterclockwise arc: (1, 0), (0, 1), (-1, 0) gives -2 and keeps the
  // radius at +1. The reverse order gives 2 and -1, so the sign carries the direction.
  if ((x2 - x3) * y1 + (x3 - x1) * y2 + (x1 - x2) * y3 > 0) radius = -radius;
  auto* p = new qePolygon();
  p->AddPoint(qePoint(x1, y1), false);
  p->AddPoint(qePoint(cx, cy, 0, radius), false);
  p->AddPoint(qePoint(x3, y3), false);
  p->UpdateBounds();
  return p;
}

// ------------------------------------------------------------ the step

bool qePcbParserMBS::BindGeometry() {
  // The order of the steps matters. Padstacks come first because pin attributes of the components
  // look them up; instances come after the geometries so that an add may name a later one; the
  // board is last so that the pins added to it are copied too.
  if (pMgrPcbLib == nullptr) return false;
  std::vector<std::pair<qePcbLib*, size_t>> made;
  auto bind = [&](qePcbLib* object, size_t i) {
    const stGEO_MBS& g = store.geometries[i];
    // Content is bound before the library is asked, so a refused object may already have left
    // entries in the maps, which are removed below.
    BindGeometryContent(object, g);
    if (pMgrPcbLib->Add(object)) {
      // One-based, matching the 0 that BindComponent uses for no entry.
      mapGeometryIndex[g.name] = static_cast<int32_t>(i + 1);
      made.emplace_back(object, i);
      return true;
    }
    // A second geometry of a kind and name: the first one stays.
    if (object == pBoardGeometry) pBoardGeometry = nullptr;
    // Nothing keyed by its address may outlive it: a later object could
    // take the address over.
    mapMechaPinCount.erase(object);
    mapMechaCompCount.erase(object);
    mapPlacedInside.erase(object);
    if (auto* comp = dynamic_cast<qeLibComp*>(object)) defaultStacks.erase(comp);
    delete object;
    return false;
  };
  // 1. Padstacks.
  for (size_t i = 0; i < store.geometries.size(); ++i) {
    const uint32_t cmd = static_cast<uint32_t>(store.geometries[i].command);
    if (cmd != kCreatePin && cmd != mbs::eGeomCreateVia) continue;
    auto* s = new qeLibStack();
    // BindTech later tells vias from pins by this byte.
    SetFamily(s, cmd == kCreatePin ? 0x02 : 0x01);
    bind(s, i);
  }
  // 2. Other library objects.
  for (size_t i = 0; i < store.geometries.size(); ++i) {
    const stGEO_MBS& g = store.geometries[i];
    int32_t kind = 0;
    switch (static_cast<uint32_t>(g.command)) {
      case 0x12030008:
        kind = 0x02000000;
        break;  // board
      case 0x1203000A:
        kind = 0;
        break;  // component
      case 0x1203000C:
        kind = 0x04000000;
        break;  // drawing
      case 0x1203000D:
        kind = 0x01000000;
        break;  // generic part
      default:
        continue;
    }
    auto* c = new qeLibComp();
    c->SetKind(kind);
    // Must come before bind, because BindText compares with pBoardGeometry to choose a label kind.
    // The factor converts millimetres to the board's unit for the placed components.
    if (g.command == 0x12030008) {
      boardUnit = g.pageUnit;
      unitFactor = qeGetUnitFactor(QE_UNIT_MM, boardUnit);
      GetBoardServices()->SetUnit(pBoard, boardUnit);
      pBoardGeometry = c;
    }
    bind(c, i);
  }
  // 3. Instances, in creation order.
  for (auto& [object, i] : made) {
    BindAdds(object, store.geometries[i].adds);
    object->XUpdateBoundBox();
  }
  // 4. The board geometry on the board.
  if (pBoardGeometry != nullptr) {
    auto* comp = new qeInstComp();
    comp->SetLibItem(pBoardGeometry);
    // The reference is set before the children are copied, since it becomes part of the pins'
    // qualified names.
    comp->SetRefDes("$MechaBoard");
    comp->SetGeometryName(pBoardGeometry->GetName());
    comp->SetLinkName(pBoardGeometry->GetName());
    comp->XUpdateBoundBox();
    CopyGeometryChildren(comp, pBoardGeometry);
    GetBoardServices()->AddChild(pBoard, comp);
  }
  if (nRefusedAdds > kNamedReports) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_SELFADD_D", nRefusedAdds);
  return true;
}

void qePcbParserMBS::BindGeometryContent(qePcbLib* object, const stGEO_MBS& g) {
  // Unit and name come first because the pads made for a padstack take both from it.
  object->SetDesignKind(QE_KIND_BOARDSTATION);
  object->SetUnit(g.pageUnit);
  object->SetName(g.name.c_str());
  for (const stARC_MBS& r : g.arcs) BindArc(object, r);
  for (const stCIR_MBS& r : g.circles) BindCircle(object, r);
  for (const stPATH_MBS& r : g.paths) BindPath(object, r);
  for (const stPOLY_MBS& r : g.polygons) BindPolygon(object, r);
  for (const stTEXT_MBS& r : g.texts) BindText(object, r);
  for (const stDIM_MBS& r : g.dimensions) BindDimension(object, r);
  // Attributes may create pins and name the default padstack in either order, which is why the
  // default is filled in only after the loop.
  for (const stATTR_MBS& r : g.attributes) BindAttribute(object, g, r);
  if (auto* c = dynamic_cast<qeLibComp*>(object)) SetDefaultPadstack(c);
  object->XUpdateBoundBox();
}

// Resolves a layer text for an element. Power layers are looked up again by name. Shapes on a pad
// layer lose the class, so 0x13037001 becomes 1, while texts keep it and AddTextToPadstack sorts
// them out.
uint32_t qePcbParserMBS::ElementLayer(const std::string& layer, bool shape) {
  uint32_t id = ResolveLayerName(layer, 0);
  const uint32_t cls = id & ~kSideMask;
  if (cls == kClassPower) id = Layers().GetLayerIdByName(layer.c_str());
  if (shape && cls == kClassPad) id &= kSideMask;
  return id;
}

// Takes over the shape: a padstack passes it on to a pad, and for other objects it is copied into
// a board shape and deleted. Callers must not touch it afterwards.
void qePcbParserMBS::PlaceShape(qePcbLib* object, qeGfxShape* shape, uint32_t layerId, const std::string& layerText) {
  if (auto* stack = dynamic_cast<qeLibStack*>(object)) {
    AddShapeToPadstack(stack, shape, layerId, layerText);
    return;
  }
  auto* ps = new qePcbShape();
  // The qualified call copies only the graphic part, leaving layer and box to be set below.
  ps->qeGfxShape::CopyFrom(*shape);
  delete shape;
  ps->SetLayer(static_cast<int32_t>(layerId));
  ps->XUpdateBoundBox();
  object->AddChild(ps);
}

void qePcbParserMBS::BindArc(qePcbLib* object, const stARC_MBS& r) {
  const uint32_t id = ElementLayer(r.layer, true);
  auto* s = new qeGfxShape();
  const qePoint p1(r.x1, r.y1), p2(r.x2, r.y2), p3(r.x3, r.y3);
  // The flags choose the meaning of the points: with center set, the arc passes through the third
  // and ends at the second; with radius set, the first is the centre; otherwise the arc runs
  // through them in order.
  if (r.center)
    s->SetOutline(BuildThreePointArc(p1, p3, p2));
  else if (r.radius)
    s->SetOutline(BuildCenterArc(p1, p2, p3));
  else
    s->SetOutline(BuildThreePointArc(p1, p2, p3));
  s->width = r.width;
  s->filled = 0;
  PlaceShape(object, s, id, r.layer);
}

void qePcbParserMBS::BindCircle(qePcbLib* object, const stCIR_MBS& r) {
  const uint32_t id = ElementLayer(r.layer, true);
  auto* s = new qeGfxShape();
  s->kind = QE_SHAPE_CIRCLE;
  // A radius is doubled first: 0.5 gives a size of 1.0 each way.
  const double d = r.isRadius ? r.diameter * 2 : r.diameter;
  s->size = qeSize(d, d);
  s->position = qePoint(r.x, r.y);
  s->width = r.width;
  // No line width means a solid disc; with one, only the ring is drawn.
  s->filled = std::fabs(r.width) < kTol ? 1 : 0;
  s->UpdateOutline();
  PlaceShape(object, s, id, r.layer);
}

void qePcbParserMBS::BindPath(qePcbLib* object, const stPATH_MBS& r) {
  const uint32_t id = ElementLayer(r.layer, true);
  auto* s = new qeGfxShape();
  s->SetOutline(BuildPolygon(r.points));
  s->width = r.width;
  s->filled = 0;
  PlaceShape(object, s, id, r.layer);
}

void qePcbParserMBS::BindPolygon(qePcbLib* object, const stPOLY_MBS& r) {
  const uint32_t id = ElementLayer(r.layer, true);
  auto* s = new qeGfxShape();
  qePolygon* p = BuildPolygon(r.points);
  CloseLikePolygon(p);
  s->SetOutline(p);
  s->width = 0;
  // Polygons in these two layer classes, 0x10001 and 0x1000D, stay unfilled outlines.
  const bool outline = (id >= 0x10001000 && id <= 0x10001FFF) || (id >= 0x1000D000 && id <= 0x1000DFFF);
  s->filled = outline ? 0 : 1;
  PlaceShape(object, s, id, r.layer);
}

void qePcbParserMBS::BindText(qePcbLib* object, const stTEXT_MBS& r) {
  const uint32_t id = ElementLayer(r.layer, false);
  // Shared by both label types: a padstack's text is a plain graphic label, another object's a
  // board label with layer and kind.
  auto fill = [&](qeGfxLabel& l) {
    static_cast<qeString&>(l) = r.text.c_str();
    l.position = qePoint(r.x, r.y);
    l.charHeight = r.height;
    l.hJustify = r.justification & 0x0F;
    l.vJustify = r.justification & 0xF0;
    l.angle = r.rotation;
    // The width is given as a share of the height: ratio 0.8 at height 50 gives 40.
    l.charWidth = r.ratio * r.height;
    l.strokeWidth = r.strokeWidth;
    l.fontName = r.font.c_str();
    l.secondFlag = r.notMirrored ? 1 : 0;
    // Only a text on side 0xFFE is mirrored, unless it is marked as not mirrored.
    l.mirror = (!r.notMirrored && (id & kSideMask) == 0xFFE) ? 1 : 0;
    l.visible = 1;
    l.angleMode = r.rightReading ? 2 : 3;
  };
  if (auto* stack = dynamic_cast<qeLibStack*>(object)) {
    auto* l = new qeGfxLabel();
    fill(*l);
    qeRect box;
    l->BuildStrokes(&box);
    AddTextToPadstack(stack, l, id, r.layer);
    return;
  }
  auto* label = new qePcbLabel();
  fill(*label);
  label->SetLayer(static_cast<int32_t>(id));
  int32_t kind = 9;
  if (r.text == "^$ref")
    kind = 2;
  else if (r.text == "^$comp")
    kind = 3;
  else {
    auto* comp = dynamic_cast<qeLibComp*>(object);
    // The kind was set before the content was bound; a nonzero top byte means board, drawing or
    // generic part, so only plain components keep 9.
    if (object == pBoardGeometry || (comp != nullptr && (static_cast<uint32_t>(comp->GetKind()) >> 24) != 0)) kind = 1;
  }
  label->SetLabelKind(kind);
  qeRect box;
  label->BuildStrokes(&box);
  label->XUpdateBoundBox();
  object->AddChild(label);
  // CopyGeometryText looks this mark up by the library label's id, so that a text whose layer
  // names no side can move with the component.
  if ((ResolveLayerName(r.layer, 1) & kSideMask) == 0) mapSideFollowingText[label->GetObjectId()] = true;
}

void qePcbParserMBS::BindDimension(qePcbLib* object, const stDIM_MBS& r) {
  const bool horizontal = static_cast<uint32_t>(r.kind) == mbs::eOptHorizontal;
  const bool vertical = static_cast<uint32_t>(r.kind) == mbs::eOptVertical;
  if (!horizontal && !vertical) return;
  const stDimTemplateMBS& t = r.dimTemplate;
  // Work in a frame where the dimension is horizontal; a vertical one
  // exchanges x and y on the way in and out.
  auto in = [&](double x, double y) { return vertical ? qePoint(y, x) : qePoint(x, y); };
  qePoint p1 = in(r.from.x, r.from.y), p2 = in(r.to.x, r.to.y);
  const qePoint tp = in(r.textX, r.textY);
  double w1 = t.s4, l1 = t.s5, w2 = t.s9, l2 = t.s10;
  // From here on x1 is the smaller coordinate; the arrow sizes are exchanged with the points they
  // belong to.
  if (p1.x > p2.x) {
    std::swap(p1, p2);
    std::swap(w1, w2);
    std::swap(l1, l2);
  }
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  const double mid = (x1 + x2) / 2;
  // The template's decimals are a count of digits; a damaged one is held
  // to what a double can show.
  const int32_t decimals = t.s14 < 0 ? 0 : (t.s14 > 17 ? 17 : t.s14);
  if (decimals != t.s14 && nClampedDecimals++ < kNamedReports)
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_DIMDECIMALS_D", t.s14);
  const std::string text = DimensionText(std::fabs(x1 - x2), decimals);
  double offset = t.s15;
  // The offset leaves a gap at the measured point and the same overshoot past the dimension line.
  // With y1 at 0, the text at 100 and an offset of 10 the line runs from 10 to 110; with the text
  // at -100, from -10 to -110.
  if (y1 > tp.y) offset = -offset;
  const double charWidth = t.s21 * t.s18;
  // One character more than the text leaves room around it: 12.34 at a width of 10 takes 60, so
  // each half of the dimension line starts 30 from the middle.
  const double w = static_cast<double>(text.size() + 1) * charWidth;
  qePoint at(mid, tp.y);
  double gap = w / 2;
  // A text beyond the points is set outside them. With x1 = 0, x2 = 100 and the text at -40, mid
  // is 50 and gap 90: the first half runs from -40 to 0, the second from 140 to 100.
  if (tp.x < x1) {
    at = qePoint(tp.x - w / 2, tp.y);
    gap = std::fabs(mid - tp.x);
  } else if (tp.x > x2) {
    at = qePoint(tp.x + w / 2, tp.y);
    gap = std::fabs(mid - tp.x);
  }
  // In that case the arrows also turn round: a negated length puts their base outside the measured
  // span.
  if (std::fabs(mid - tp.x) > std::fabs(mid - x1)) {
    l1 = -l1;
    l2 = -l2;
  }
  const double lw = t.s24;
  auto out = [&](double x, double y) { return vertical ? qePoint(y, x) : qePoint(x, y); };
  auto line = [&](double ax, double ay, double bx, double by) {
    const qePoint a = out(ax, ay), b = out(bx, by);
    return Line(a.x, a.y, b.x, b.y, lw);
  };
  auto arrow = [&](double x, double length, double width) {
    auto* s = new qeGfxShape();
    auto* p = new qePolygon();
    // The tip lies at x and the base towards the other point. The exact comparison holds because
    // the caller passes x1 itself.
    const double dir = x == x1 ? 1 : -1;
    for (const qePoint& v :
         {out(x, tp.y), out(x + dir * length, tp.y - width / 2), out(x + dir * length, tp.y + width / 2), out(x, tp.y)})
      p->AddPoint(qePoint(v.x, v.y), true);
    s->SetOutline(p);
    s->width = lw;
    return s;
  };
  auto* dim = new qePcbDim();
  dim->SetFirstExtensionLine(line(x1, y1 + offset, x1, tp.y + offset));
  dim->SetSecondExtensionLine(line(x2, y2 + offset, x2, tp.y + offset));
  dim->SetFirstDimensionLine(line(mid - gap, tp.y, x1, tp.y));
  dim->SetSecondDimensionLine(line(mid + gap, tp.y, x2, tp.y));
  dim->SetFirstArrow(arrow(x1, l1, w1));
  dim->SetSecondArrow(arrow(x2, l2, w2));
  auto* label = new qeGfxLabel();
  static_cast<qeString&>(*label) = text.c_str();
  label->position = out(at.x, at.y);
  label->hJustify = QE_JUSTIFY_CENTRE;
  label->vJustify = QE_JUSTIFY_MIDDLE;
  label->angle = vertical ? 90 : 0;
  label->charHeight = t.s18;
  label->charWidth = charWidth;
  label->strokeWidth = t.s22;
  label->fontName = t.s23.c_str();
  qeRect box;
  label->BuildStrokes(&box);
  dim->SetText(label);
  dim->SetLayer(r.layer);
  dim->XUpdateBoundBox();
  if (!object->AddChild(dim)) delete dim;  // a padstack holds no dimensions
}

// ------------------------------------------------------------ attributes

bool qePcbParserMBS::BindAttribute(qePcbLib* object, const stGEO_MBS& g, const stATTR_MBS& r) {
  // Codes outside this range are plain attributes, kept under their name as written. The result
  // tells whether the property could be applied; BindGeometryContent does not use it.
  const uint32_t code = static_cast<uint32_t>(r.code);
  if (code < 0x02032000 || code > 0x0203202D) {
    object->GetAttributes().SetAttribute(r.name.c_str(), r.value.c_str());
    return true;
  }
  auto* comp = dynamic_cast<qeLibComp*>(object);
  auto* stack = dynamic_cast<qeLibStack*>(object);
  const std::string n = Upper(r.name);
  if (n == "BOARD_DEFAULT_PADSTACK" || n == "COMPONENT_DEFAULT_PADSTACK") {
    if (comp == nullptr) return false;
    // The component's default padstack is the padstack its pins without
    // one of their own take (SetDefaultPadstack).
    qeLibStack* def = pMgrPcbLib->FindStack(r.value.c_str());
    // May record null for an unknown padstack, which SetDefaultPadstack treats as no default.
    defaultStacks[comp] = def;
    return true;
  }
  if (n == "BOARD_PLACEMENT_CLEARANCE" || n == "BOARD_PLACEMENT_GRID" || n == "COMPONENT_HEIGHT") {
    // These need exactly one point and are dropped otherwise.
    if (r.points.size() != 1) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%f, %f", r.points[0].x, r.points[0].y);
    object->GetAttributes().SetAttribute(r.name.c_str(), text);
    return true;
  }
  if (n == "BOARD_PLACEMENT_KEEPOUT" || n == "BOARD_PLACEMENT_OUTLINE" || n == "BOARD_ROUTING_OUTLINE" ||
      n == "COMPONENT_BODY_OUTLINE" || n == "COMPONENT_PLACEMENT_OUTLINE" || n == "ROUTING_KEEPOUT" ||
      n == "TESTPOINT_OUTLINE" || n == "TRACE_KEEPOUT" || n == "VIA_KEEPOUT") {
    BindArea(object, r);
    return true;
  }
  if (n == "COMPONENT_PADSTACK_OVERRIDE" || n == "COMPONENT_PIN_DEFINITION")
    return comp != nullptr && BindPinDefinition(comp, g, r);
  if (n == "DRILL_DEFINITION" || n == "DRILL_DEFINITION_UNPLATED")
    return comp != nullptr && BindDrillDefinition(comp, g, r, n == "DRILL_DEFINITION");
  if (n == "FIXED_COMPONENT_LOCATION") return comp != nullptr && BindFixedComponent(comp, r);
  if (n == "TERMINAL_BURIED_VIA_DEFINITION") {
    SetSubtype(object, 2);
    return true;
  }
  if (n == "TERMINAL_DRILL_SIZE") return stack != nullptr && BindTerminalDrill(stack, r);
  if (n == "TERMINAL_SURFACE_DEFINITION") {
    SetMounting(object, 0x01);
    return true;
  }
  if (n == "TERMINAL_THRUHOLE_DEFINITION" || n == "TERMINAL_THRUVIA_DEFINITION") {
    SetMounting(object, 0x02);
    return true;
  }
  return true;  // the properties with no effect here
}

void qePcbParserMBS::BindArea(qePcbLib* object, const stATTR_MBS& r) {
  // Name and value together choose the layer, and joined they name the padstack's pad in
  // PlaceShape.
  const uint32_t id = ResolveLayerName(r.name, 0, r.value);
  auto* s = new qeGfxShape();
  qePolygon* p = BuildPolygon(r.points);
  CloseLikePolygon(p);
  s->SetOutline(p);
  s->filled = 0;
  PlaceShape(object, s, id, r.name + r.value);
}

bool qePcbParserMBS::BindPinDefinition(qeLibComp* comp, const stGEO_MBS& g, const stATTR_MBS& r) {
  const bool override = Upper(r.name) == "COMPONENT_PADSTACK_OVERRIDE";
  std::vector<std::string> tokens;
  if (override) {
    for (const std::string& t : Tokens(r.value, ',')) tokens.emplace_back(mbstext::TrimSet(t, "\" );"));
  } else {
    tokens.push_back(r.value);
  }
  const std::string name = tokens.empty() ? std::string() : tokens[0];
  qeInstPin* pin = comp->FindPin(name.c_str());
  // Definition and override may come in either order: the first one creates the pin with the
  // geometry's default padstack, or else the board's, and the other finds it. An unknown padstack
  // leaves the pin without one until SetDefaultPadstack.
  if (pin == nullptr) {
    pin = new qeInstPin();
    pin->SetPinNumber(name.c_str());
    const std::string geometry = !g.defaultPadstack.empty() ? g.defaultPadstack : boardDefaultPadstack;
    pin->SetGeometryName(geometry.c_str());
    pin->SetLibItem(pMgrPcbLib->FindStack(geometry.c_str()));
    pin->XUpdateBoundBox();
    comp->AddChild(pin);
  }
  if (override) {
    // An override reads pin, then padstack; without the second field the pin keeps its geometry
    // name.
    if (tokens.size() > 1 && !tokens[1].empty()) {
      pin->SetGeometryName(tokens[1].c_str());
      pin->SetLinkName(tokens[1].c_str());
    }
    pin->SetLibItem(pMgrPcbLib->FindStack(pin->GetGeometryName()));
    pin->XUpdateBoundBox();
  } else if (!r.points.empty()) {
    pin->SetX(r.points[0].x);
    pin->SetY(r.points[0].y);
    pin->XUpdateBoundBox();
  }
  return true;
}

void qePcbParserMBS::SetDefaultPadstack(qeLibComp* comp) {
  auto it = defaultStacks.find(comp);
  qeLibStack* def = it == defaultStacks.end() ? nullptr : it->second;
  if (def == nullptr) return;
  for (int32_t childAt = 0; childAt < (comp->GetChildren()).GetCount(); ++childAt) {
    qeCadPcb* child = (comp->GetChildren()).GetAt(childAt);
    if (child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    auto* pin = static_cast<qeInstPin*>(child);
    // Pins that found their own padstack keep it.
    if (pin->GetLibItem() != nullptr) continue;
    pin->SetLibItem(def);
    pin->SetGeometryName(def->GetName());
    pin->XUpdateBoundBox();
  }
}

bool qePcbParserMBS::BindDrillDefinition(qeLibComp* comp, const stGEO_MBS& g, const stATTR_MBS& r, bool plated) {
  std::vector<std::string> tokens;
  mbstext::Split(r.value, ' ', mbstext::kDropEmpty, "", tokens);
  if (tokens.empty()) return false;
  // The value holds the hole size and, if there is a second field, the pad size; without it the
  // padstack has a hole only.
  const double h = PhysicalLength(mbstext::Number(tokens[0]), g.pageUnit);
  const bool withPad = tokens.size() >= 2;
  const double d = withPad ? PhysicalLength(mbstext::Number(tokens[1]), g.pageUnit) : 0;
  qeLibPad* pad = nullptr;
  if (withPad) pad = pMgrPcbLib->FindOrCreateStandardPad(QE_SHAPE_CIRCLE, g.pageUnit, QE_KIND_BOARDSTATION, d, d, 0, 0);
  qeLibHole* hole = pMgrPcbLib->FindOrCreateStandardHole(plated, QE_KIND_BOARDSTATION, g.pageUnit, h, h, 0, 0);
  if (hole == nullptr) return false;
  qeString name = plated ? "drill_th_" : "drill_nth_";
  if (withPad) {
    name.Append(d);
    name += "d";
  }
  name.Append(h);
  // The name is built from plating and sizes, pad before hole, so equal drills share one padstack
  // instead of adding another.
  qeLibStack* stack = pMgrPcbLib->FindStack(name);
  if (stack == nullptr) {
    stack = new qeLibStack();
    stack->SetDesignKind(QE_KIND_BOARDSTATION);
    stack->SetUnit(g.pageUnit);
    // Pin family, mounting 2 for a hole, subtype 1.
    stack->SetKindFlags(0x02020001);
    stack->SetName(name);
    auto* hi = new qeInstHole();
    hi->SetLibItem(hole);
    hi->SetGeometryName(hole->GetName());
    hi->XUpdateBoundBox();
    stack->SetHole(hi);
    if (pad != nullptr) {
      // The same pad goes on 1, 4095 and 4094, the layers AddShapeToPadstack fills for a shape on
      // 4095.
      for (uint32_t layer : {1u, 4095u, 4094u}) stack->AddPad(CreatePadInstance(pad, layer));
    }
    stack->XUpdateBoundBox();
    if (!pMgrPcbLib->AddStack(stack)) {
      delete stack;
      return false;
    }
  }
  auto* pin = new qeInstPin();
  pin->SetLibItem(stack);
  pin->SetGeometryName(stack->GetName());
  if (!r.points.empty()) {
    pin->SetX(r.points[0].x);
    pin->SetY(r.points[0].y);
  }
  pin->XUpdateBoundBox();
  qeString number;
  // AddMechaPin counts in the same map, so drilled and added pins of a component share one series
  // from 1 and their numbers do not clash.
  number.Format("$MechaPin_%d", ++mapMechaPinCount[comp]);
  pin->SetPinNumber(number);
  comp->AddChild(pin);
  return true;
}

bool qePcbParserMBS::BindTerminalDrill(qeLibStack* stack, const stATTR_MBS& r) {
  // The drill size stands in the x of the first point; no point gives 0.
  const double size = r.points.empty() ? 0 : r.points[0].x;
  qeLibHole* hole =
      pMgrPcbLib->FindOrCreateStandardHole(true, QE_KIND_BOARDSTATION, stack->GetUnit(), size, size, 0, 0);
  if (hole == nullptr) return false;
  auto* hi = new qeInstHole();
  hi->SetLibItem(hole);
  hi->SetGeometryName(hole->GetName());
  hi->SetLayer(static_cast<int32_t>(kNoLayer));
  hi->XUpdateBoundBox();
  stack->SetHole(hi);
  hi->SetOwner(stack);
  stack->XUpdateBoundBox();
  // A drill size implies mounting 2 even when no through-hole attribute is given.
  SetMounting(stack, 0x02);
  return true;
}

bool qePcbParserMBS::BindFixedComponent(qeLibComp* comp, const stATTR_MBS& r) {
  const std::vector<std::string> tokens = Tokens(r.value, ',');
  if (tokens.size() < 2) return false;
  // Content is bound in file order, so a geometry of this run can be found only if it was bound
  // earlier.
  qeLibComp* lib = pMgrPcbLib->FindComp(tokens[1].c_str());
  if (lib == nullptr) return false;
  // Acceptance also records the placement, so it is asked just before the instance is made.
  if (!AcceptPlacement(comp, lib, "FIXED_COMPONENT_LOCATION")) return false;
  auto* inst = new qeInstComp();
  inst->SetLibItem(lib);
  inst->SetRefDes(tokens[0].c_str());
  inst->SetGeometryName(tokens[1].c_str());
  // The first point carries side and angle, the second the position; with another number of points
  // the component is added but left unplaced.
  if (r.points.size() == 2) {
    // The integer part of x is 1 exactly on [1, 2); compared as a double,
    // so that no value of the file overflows a cast.
    const double side = r.points[0].x;
    inst->SetMirror(!(side >= 1.0 && side < 2.0));
    inst->SetAngle(r.points[0].y);
    inst->XUpdateBoundBox();
    inst->SetX(r.points[1].x);
    inst->SetY(r.points[1].y);
  } else {
    inst->SetPlaced(false);
  }
  CopyGeometryChildren(inst, lib);
  inst->XUpdateBoundBox();
  comp->AddChild(inst);
  // Lets BindComponent skip the same reference when the board geometry holds it.
  mapFixedReference[tokens[0]] = true;
  return true;
}

// ------------------------------------------------------------ instances

bool qePcbParserMBS::AcceptPlacement(const qePcbLib* owner, const qePcbLib* added, const std::string& how) {
  // Would `added` hold `owner`, at any depth, once placed? Then the owner
  // would hold itself, and every walk into placed components would never
  // end.
  std::set<const qePcbLib*> seen;
  // The search starts at added and follows the recorded placements. If A holds B and B holds C,
  // placing A into C reaches C and is refused; placing an object into itself fails at the first
  // step.
  std::vector<const qePcbLib*> todo{added};
  while (!todo.empty()) {
    const qePcbLib* at = todo.back();
    todo.pop_back();
    if (at == owner) {
      if (nRefusedAdds++ >= kNamedReports) return false;
      const std::string text = std::string(static_cast<const char*>(owner->Name())) + " <- " +
                               static_cast<const char*>(added->Name()) + " (" + how + ")";
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERBS_SELFADDREFUSED_S", text.c_str());
      return false;
    }
    if (!seen.insert(at).second) continue;
    auto inside = mapPlacedInside.find(at);
    if (inside != mapPlacedInside.end()) todo.insert(todo.end(), inside->second.begin(), inside->second.end());
  }
  // Recorded only after acceptance, which keeps the records free of loops for the next search.
  mapPlacedInside[owner].insert(added);
  return true;
}

bool qePcbParserMBS::ContainsRefDes(const qeLibComp* comp, const std::string& refDes) const {
  // Each library component is searched once: one placed many times, at
  // many depths, would otherwise be searched once per path to it.
  std::set<const qeLibComp*> searched;
  std::vector<const qeLibComp*> todo;
  if (comp != nullptr) todo.push_back(comp);
  while (!todo.empty()) {
    const qeLibComp* at = todo.back();
    todo.pop_back();
    if (!searched.insert(at).second) continue;
    const auto& children = at->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      if (children.GetAt(i)->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      auto* placed = static_cast<qeInstComp*>(children.GetAt(i));
      if (std::string(static_cast<const char*>(placed->GetRefDes())) == refDes) return true;
      // A placed component refers to a library one, so the search goes on inside that; a null
      // start finds nothing.
      qePcbLib* lib = placed->GetLibItem();
      if (lib != nullptr && lib->GetTypeCode() == QE_TYPE_LIBCOMP) todo.push_back(static_cast<const qeLibComp*>(lib));
    }
  }
  return false;
}

void qePcbParserMBS::BindAdds(qePcbLib* object, const std::vector<stADD_MBS>& adds) {
  for (const stADD_MBS& add : adds) {
    qePcbLib* lib = pMgrPcbLib->FindLib(add.name.c_str());
    if (lib == nullptr) continue;
    if (lib->GetTypeCode() == QE_TYPE_LIBCOMP)
      AddMechaComp(object, static_cast<qeLibComp*>(lib), add);
    else if (lib->GetTypeCode() == QE_TYPE_LIBSTACK)
      AddMechaPin(object, static_cast<qeLibStack*>(lib), add);
  }
}

void qePcbParserMBS::AddMechaComp(qePcbLib* owner, qeLibComp* lib, const stADD_MBS& add) {
  // Only library components hold placed components.
  if (dynamic_cast<qeLibComp*>(owner) == nullptr) return;
  if (!AcceptPlacement(owner, lib, "$$add")) return;
  auto* inst = new qeInstComp();
  inst->SetLibItem(lib);
  inst->SetOwner(pBoard);
  inst->SetGeometryName(add.name.c_str());
  inst->SetSourcePartName(add.pinName.empty() ? add.name.c_str() : add.pinName.c_str());
  // Converted before dividing, so 3 over 2 gives 1.5; a zero divisor means no scaling.
  inst->SetScale(add.seventhArg != 0 ? static_cast<double>(add.sixthArg) / add.seventhArg : 1.0);
  qeString ref;
  ref.Format("$MechaComp_%d", ++mapMechaCompCount[owner]);
  inst->SetRefDes(ref);
  inst->SetX(add.x);
  inst->SetY(add.y);
  inst->SetMirror(add.mirrored);
  inst->SetAngle(add.angle);
  inst->XUpdateBoundBox();
  // Needs reference and placement set, and the box is taken again afterwards to include the
  // copies.
  CopyGeometryChildren(inst, lib);
  inst->XUpdateBoundBox();
  owner->AddChild(inst);
  owner->XUpdateBoundBox();
}

void qePcbParserMBS::AddMechaPin(qePcbLib* owner, qeLibStack* stack, const stADD_MBS& add) {
  if (dynamic_cast<qeLibComp*>(owner) == nullptr) return;  // a padstack holds no pins
  auto* pin = new qeInstPin();
  pin->SetLibItem(stack);
  qeString number;
  number.Format("$MechaPin_%d", ++mapMechaPinCount[owner]);
  pin->SetPinNumber(number);
  pin->SetGeometryName(stack->GetName());
  pin->SetX(add.x);
  pin->SetY(add.y);
  pin->SetMirror(add.mirrored);
  pin->SetAngle(add.angle);
  pin->XUpdateBoundBox();
  owner->AddChild(pin);
  owner->XUpdateBoundBox();
}

// ------------------------------------------------------------ padstack pads

// The pad a padstack keeps for one layer, named after both; made and put in
// the library the first time. Null when the library refuses the new pad.
qeLibPad* qePcbParserMBS::PadstackLayerPad(qeLibStack* stack, const std::string& layerText) {
  qeString padName;
  padName.Format("%s_%s", static_cast<const char*>(stack->Name()), layerText.c_str());
  // Further shapes and texts on the same layer text find the pad made earlier and add to it.
  qeLibPad* pad = pMgrPcbLib->FindPad(padName);
  if (pad != nullptr) return pad;
  pad = new qeLibPad();
  pad->SetDesignKind(QE_KIND_BOARDSTATION);
  pad->SetUnit(stack->GetUnit());
  pad->SetName(padName);
  if (pMgrPcbLib->AddPad(pad)) return pad;
  delete pad;
  return nullptr;
}

// Takes over the shape, also when the pad is refused.
void qePcbParserMBS::AddShapeToPadstack(qeLibStack* stack, qeGfxShape* shape, uint32_t a,
                                        const std::string& layerText) {
  qeLibPad* pad = PadstackLayerPad(stack, layerText);
  if (pad == nullptr) {
    delete shape;
    return;
  }
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  const int conductors = Layers().GetConductorLayerCount();
  // The last conductor is written as 0xFFE: with four conductors layer 4 becomes 4094, class bits
  // kept.
  if (conductors > 0 && (a & kSideMask) == static_cast<uint32_t>(conductors)) a = (a & ~kSideMask) | 0xFFE;
  auto add = [&](uint32_t layer) { stack->AddPad(CreatePadInstance(pad, layer)); };
  if (a == 4095) {
    add(4095);
    // A pad already set on an outer layer is not replaced by the general one.
    if (stack->GetPads().Lookup(1) == nullptr) add(1);
    if (stack->GetPads().Lookup(4094) == nullptr) add(4094);
  } else if (a == kClassPower) {
    add(0x10009FFF);
    add(0x10009001);
    add(0x10009FFE);
  } else if (a == 0x13037001) {
    add(1);
  } else if (a == 0x13037FFE) {
    add(4094);
  } else {
    add(a);
  }
  stack->XUpdateBoundBox();
}

void qePcbParserMBS::AddTextToPadstack(qeLibStack* stack, qeGfxLabel* label, uint32_t a, const std::string& layerText) {
  qeLibPad* pad = PadstackLayerPad(stack, layerText);
  if (pad == nullptr) {
    delete label;
    return;
  }
  pad->AddLabel(label);
  pad->XUpdateBoundBox();
  // The text has joined the pad above; an instance is added only where the padstack has none on
  // this layer. Texts keep the pad class, so the whole class 0x13037000 is spread over the three
  // layers here.
  if (stack->GetPad(static_cast<int32_t>(a)) == nullptr) {
    auto add = [&](uint32_t layer) { stack->AddPad(CreatePadInstance(pad, layer)); };
    if (a == 4095) {
      add(4095);
      if (stack->GetPads().Lookup(1) == nullptr) add(1);
      if (stack->GetPads().Lookup(4094) == nullptr) add(4094);
    } else if (a == kClassPad) {
      add(4095);
      add(1);
      add(4094);
    } else if (a == 0x13037001) {
      add(1);
    } else if (a == 0x13037FFE) {
      add(4094);
    } else {
      add(a);
    }
  }
  stack->XUpdateBoundBox();
}

}  // namespace qeLibrary
