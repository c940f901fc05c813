// The LIBRARY section of the export layout and the records cells share with
// the layout: pins, labels and shapes.
#include <cmath>
#include <memory>

#include "formats/qea/qePcbWriterQEA.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Strokes no wider than this cover no area, and a ring whose inner radius is no larger than this
// is written as a solid disc.
constexpr double kTolerance = 4e-6;

// The top byte of the kind decides, so 0x2010000 is generic and 0x10000 is not. WriteLayout uses
// the same test to leave out components placed from such a cell.
bool IsGenericCell(const qeLibComp& cell) {
  return (static_cast<uint32_t>(cell.GetKind()) & 0xFF000000u) == 0x2000000u;
}

uint32_t LayerClass(int32_t id) { return static_cast<uint32_t>(id) & 0xFFFFF000u; }

// A point at `r` from `c` in the direction of the unit vector (ux, uy).
qePoint Along(const qePoint& c, double ux, double uy, double r) { return qePoint(c.x + ux * r, c.y + uy * r); }

// A polygon stores an arc as three vertices: start, centre, end. The centre carries the radius in
// `r`, and its sign gives the direction, positive being counter-clockwise.
qePoint ArcCentre(double x, double y, double r) {
  qePoint p(x, y);
  p.r = r;
  return p;
}

}  // namespace

// ---- pad outline strokes --------------------------------------------------------

// A stroke of width w along from-to: a slot with round ends.
static qeGfxShape* MakeSegmentStrokeShape(double w, const qePoint& from, const qePoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
  // A stroke without length gets the direction (1, 0), which avoids dividing by zero and yields a
  // round dot of diameter w.
  const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
  // Maps stroke coordinates to pad coordinates: x runs along the stroke from its start, y to its
  // left.
  auto at = [&](double x, double y) { return qePoint(from.x + x * ux - y * uy, from.y + x * uy + y * ux); };
  const double h = w / 2;
  auto* outline = new qePolygon();
  // For a width of 0.2 from (0, 0) to (1, 0) the outline starts at (0, 0.1), turns round the start
  // to (0, -0.1), runs to (1, -0.1), turns round the end to (1, 0.1) and closes. Both caps have
  // radius 0.1.
  outline->AddPoint(at(0, h), false);
  qePoint c0 = at(0, 0);
  outline->AddPoint(ArcCentre(c0.x, c0.y, h), false);
  outline->AddPoint(at(0, -h), false);
  outline->AddPoint(at(length, -h), false);
  qePoint c1 = at(length, 0);
  outline->AddPoint(ArcCentre(c1.x, c1.y, h), false);
  outline->AddPoint(at(length, h), false);
  outline->AddPoint(at(0, h), false);
  outline->UpdateBounds();
  auto* shape = new qeGfxShape();
  shape->SetOutline(outline);
  return shape;
}

// The band of width w along an arc, with round caps.
static qeGfxShape* MakeArcStrokeShape(const qePoint& start, const qePoint& centre, const qePoint& end, double w) {
  // The sign of the centre's `r` is kept in `turn`, so the band follows the arc in its own
  // direction. The radius itself is taken as positive.
  const double r = std::fabs(centre.r), h = w / 2, turn = centre.r >= 0 ? 1 : -1;
  const double sx = r > 0 ? (start.x - centre.x) / r : 1, sy = r > 0 ? (start.y - centre.y) / r : 0;
  const double ex = r > 0 ? (end.x - centre.x) / r : 1, ey = r > 0 ? (end.y - centre.y) / r : 0;
  auto* outline = new qePolygon();
  // With radius 1 and width 0.2 the path follows the outer arc at 1.1, a cap of 0.1 round the end,
  // the inner arc at 0.9 backwards and a cap round the start. The inner arc therefore has the
  // opposite sign, while both caps keep the direction of the outer one.
  outline->AddPoint(Along(centre, sx, sy, r + h), false);
  outline->AddPoint(ArcCentre(centre.x, centre.y, turn * (r + h)), false);
  outline->AddPoint(Along(centre, ex, ey, r + h), false);
  outline->AddPoint(ArcCentre(end.x, end.y, turn * h), false);
  outline->AddPoint(Along(centre, ex, ey, r - h), false);
  outline->AddPoint(ArcCentre(centre.x, centre.y, -turn * (r - h)), false);
  outline->AddPoint(Along(centre, sx, sy, r - h), false);
  outline->AddPoint(ArcCentre(start.x, start.y, turn * h), false);
  outline->AddPoint(Along(centre, sx, sy, r + h), false);
  outline->UpdateBounds();
  auto* shape = new qeGfxShape();
  shape->SetOutline(outline);
  return shape;
}

// A full circle is an arc whose start and end are the same point, here the rightmost one.
static qePolygon* Circle(const qePoint& c, double r) {
  auto* circle = new qePolygon();
  circle->AddPoint(qePoint(c.x + r, c.y), false);
  circle->AddPoint(ArcCentre(c.x, c.y, r), false);
  circle->AddPoint(qePoint(c.x + r, c.y), false);
  circle->UpdateBounds();
  return circle;
}

// A full stroked circle: the outer circle with the inner one as a void.
static qeGfxShape* MakeRingShape(double w, const qePoint& centre) {
  const double r = std::fabs(centre.r);
  auto* shape = new qeGfxShape();
  shape->SetOutline(Circle(centre, r + w / 2));
  // Radius 0.5 with width 0.2 gives a disc of 0.6 with a void of 0.4. With a width of 1 nothing is
  // left inside, so no void is added.
  if (r - w / 2 > kTolerance) shape->AddVoid(Circle(centre, r - w / 2));
  return shape;
}

// Turns a pad's drawn outlines into areas. The shapes added to the list are new ones that belong
// to the caller, and WritePadLib deletes them after writing.
void qePcbWriterQEA::ConvertPadOutlines(const qeLibPad& pad, qeContainerVector<qeGfxShape*>& shapes) {
  for (int32_t i = 0; i < pad.GetShapes().GetCount(); ++i) {
    const qeGfxShape* shape = pad.GetShapes().GetAt(i);
    const qePolygon* outline = shape != nullptr ? shape->GetOutline() : nullptr;
    if (outline == nullptr || outline->GetCount() < 2) continue;
    const bool closed = outline->IsClosed() && outline->GetCount() > 2;
    // An open line without width covers nothing and is left out, whereas a closed outline without
    // width is still an area.
    if (std::fabs(shape->width) <= kTolerance && !closed) continue;
    if (closed || outline->IsCircle()) {
      shapes.Add(shape->Clone());
      continue;
    }
    const double w = shape->width;
    const int32_t n = outline->GetCount();
    // An arc uses three vertices and a straight edge two, and the last vertex of each piece starts
    // the next. For start, centre, end, point the loop makes an arc stroke at k = 0 and a segment
    // at k = 2, then stops. An arc that returns to its start becomes a ring.
    for (int32_t k = 0; k + 1 < n;) {
      const qePoint& a = outline->GetAt(k);
      const qePoint& b = outline->GetAt(k + 1);
      if (b.IsArc() && k + 2 < n) {
        const qePoint& e = outline->GetAt(k + 2);
        shapes.Add(a == e ? MakeRingShape(w, b) : MakeArcStrokeShape(a, b, e, w));
        k += 2;
      } else {
        shapes.Add(MakeSegmentStrokeShape(w, a, b));
        k += 1;
      }
    }
  }
}

// ---- library records ----------------------------------------------------------------

bool qePcbWriterQEA::WritePadLib(std::string& out, const qeLibPad& pad) {
  // Pads that were not marked as used are left out, without touching `out`.
  if (!setUsedPad[pad.GetName()]) return false;
  const auto& shapes = pad.GetShapes();
  const qeGfxShape* single = shapes.GetCount() == 1 ? shapes.GetAt(0) : nullptr;
  // One shape of these kinds is described by a word, its position and the pad's size. Everything
  // else, several shapes included, becomes eCustom with its outlines as SHAPE records.
  const bool standard = single != nullptr && (single->kind == 256 || single->kind == 512 || single->kind == 1024 ||
                                              single->kind == 1280);
  std::string body;
  int32_t count = 0;
  if (!standard) {
    qeContainerVector<qeGfxShape*> converted;
    ConvertPadOutlines(pad, converted);
    for (int32_t i = 0; i < converted.GetCount(); ++i) {
      count += WriteShape(body, *converted.GetAt(i), 1, 1, true) ? 1 : 0;
      delete converted.GetAt(i);
    }
  }
  out += "PADLIB\t";
  Quote(out, pad.GetName());
  out += '\t';
  out += GetUnitWord(pad.GetUnit());
  out += (pad.GetPadUse() & 7) == qeLibPad::USE_THERMAL ? "\teThermal\t" : "\teRegular\t";
  out += standard ? GetPadShapeWord(single->kind) : "eCustom";
  out += '\t';
  // A custom pad has offset zero because its shapes carry their own coordinates.
  Real(out, standard ? single->position.x : 0);
  out += '\t';
  Real(out, standard ? single->position.y : 0);
  out += '\t';
  Real(out, pad.GetWidth());
  out += '\t';
  Real(out, pad.GetHeight());
  out += '\t';
  Int(out, count);
  EndLine(out);
  out += body;
  out += "END\tPADLIB\r\n";
  return true;
}

bool qePcbWriterQEA::WriteHoleLib(std::string& out, const qeLibHole& hole) {
  if (!setUsedHole[hole.GetName()]) return false;
  out += "HOLELIB\t";
  Quote(out, hole.GetName());
  out += '\t';
  out += GetUnitWord(hole.GetUnit());
  out += '\t';
  out += GetPadShapeWord(hole.kind);
  const int32_t plating = hole.GetPlatingCode();
  // Any plating code other than 2 and 4 is written as eOptional. The record is a single line
  // without an END.
  out += plating == 2 ? "\tePlated\t" : (plating == 4 ? "\teNPlated\t" : "\teOptional\t");
  Real(out, hole.size.width);
  out += '\t';
  Real(out, hole.size.height);
  out += '\t';
  Real(out, hole.GetPositiveTolerance());
  out += '\t';
  Real(out, hole.GetNegativeTolerance());
  EndLine(out);
  return true;
}

bool qePcbWriterQEA::IsPadInSpan(const qeLibStack& padstack, const qeInstPad& pad) const {
  const auto& spans = padstack.GetBuildups();
  // Without a second span there is nothing to limit the pads to.
  if (spans.GetCount() < 2) return true;
  const int32_t start = spans.GetAt(1).first;
  int32_t end = spans.GetAt(1).last;
  // LAYER_BOTTOM is a marker, not a position, so it is replaced by the number of conductor layers
  // before comparing. On a six-layer board a span from 2 to the bottom takes pads on layers 2 to
  // 6.
  if (end == qeCadPcb::LAYER_BOTTOM && pMgrLayer != nullptr) end = pMgrLayer->GetConductorLayerCount();
  const int32_t number = pad.GetLayer() & 0xFFF;
  return number >= start && number <= end;
}

bool qePcbWriterQEA::WritePad(std::string& out, const qeInstPad& pad) {
  // The name given when the library was prepared goes first, and the pad's link name is used when
  // there is none. The const_cast serves the map's key type; the pad is not changed.
  qeString name = mapPadName[const_cast<qeInstPad*>(&pad)];
  if (name.IsEmpty()) name = pad.GetLinkName();
  out += "PAD\t";
  Quote(out, name);
  out += '\t';
  GetLayerWord(pad.GetLayer(), qeString(""), out);
  EndLine(out);
  return true;
}

bool qePcbWriterQEA::WriteStackLib(std::string& out, const qeLibStack& padstack) {
  qeString name = mapStackName[const_cast<qeLibStack*>(&padstack)];
  if (name.IsEmpty()) name = padstack.GetName();
  qeString upper(name);
  upper.MakeUpper();
  // The used set is asked in upper case, the written map with the name as it is. The map spans
  // both library managers, so of several padstacks with one name the first is written.
  if (!setUsedStack[upper] || mapWrittenStack[name]) return false;
  mapWrittenStack[name] = true;
  // A padstack with a blind or buried span (low kind word 2) writes only
  // the pads of that span for Allegro.
  const bool spanOnly = nNameTarget == QE_WRITER_ALLEGRO && (padstack.GetKindFlags() & 0xFFFF) == 2 &&
                        padstack.GetBuildups().GetCount() != 1;
  std::string body;
  int32_t pads = 0;
  // The HOLE line comes ahead of the pads and is not part of the pad count in the head.
  if (padstack.GetHole() != nullptr) {
    qeString hole = mapHoleName[padstack.GetHole()];
    if (hole.IsEmpty()) hole = padstack.GetHole()->GetLinkName();
    body += "HOLE\t";
    Quote(body, hole);
    EndLine(body);
  }
  for (auto it = padstack.GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const qeInstPad* pad = it.GetNode()->value;
    // Pads outside the span are dropped before counting, so the head matches the PAD lines.
    if (pad == nullptr || (spanOnly && !IsPadInSpan(padstack, *pad))) continue;
    pads += WritePad(body, *pad) ? 1 : 0;
  }
  out += "STACKLIB\t";
  Quote(out, name);
  out += '\t';
  out += GetUnitWord(padstack.GetUnit());
  out += '\t';
  out += GetStackWord(padstack.GetKindFlags());
  out += '\t';
  Int(out, pads);
  out += '\t';
  Bool(out, (padstack.GetKindFlags() & qeLibStack::KIND_VIA) != 0);
  out += '\t';
  Bool(out, padstack.GetFlipMode() == 0);
  EndLine(out);
  out += body;
  out += "END\tSTACKLIB\r\n";
  return true;
}

bool qePcbWriterQEA::WriteCompLib(std::string& out, qeLibComp& cell) {
  qeString upper = cell.GetName();
  upper.MakeUpper();
  // Used cell names are kept in upper case, so the lookup needs the upper-case copy while the
  // record prints the original name.
  if (!setUsedComp[upper]) return false;
  qeContainerVector<qePcbShape*> shapes;
  qeContainerVector<qePcbLabel*> labels;
  qeContainerVector<qeInstPin*> pins;
  qeContainerMap<qeString, bool> numbers;
  const auto& children = cell.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_PCBSHAPE) {
      auto* shape = static_cast<qePcbShape*>(child);
      const uint32_t cls = LayerClass(shape->GetLayer());
      // Each matching shape replaces the one before, so the last cell written with such a shape
      // decides. WriteLayout generates an outline or keep-in when these are still null, which
      // makes the order library first, layout second necessary.
      if (cls == 0x10001000u) pBoardOutline = shape;
      if (cls == 0x10010000u) pPlaceKeepin = shape;
      if (cls == 0x10011000u) pRouteKeepin = shape;
      if (IsLayerKnown(shape->GetLayer())) shapes.Add(shape);
    } else if (code == QE_TYPE_PCBLABEL) {
      if (IsLayerKnown(child->GetLayer())) labels.Add(static_cast<qePcbLabel*>(child));
    } else if (code == QE_TYPE_INSTPIN) {
      auto* pin = static_cast<qeInstPin*>(child);
      const qeString number = pin->GetPinNumber();
      // Same rule as in WriteComp: the first pin of a number stays, and pins without a number are
      // all kept.
      if (!number.IsEmpty() && numbers[number]) continue;
      if (!number.IsEmpty()) numbers[number] = true;
      pins.Add(pin);
    }
  }
  std::string body;
  int32_t pinCount = 0, labelCount = 0, shapeCount = 0;
  for (int32_t i = 0; i < pins.GetCount(); ++i) pinCount += WritePin(body, *pins.GetAt(i), nullptr) ? 1 : 0;
  qeContainerMap<int32_t, bool> partTextLayers;
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    const qePcbLabel& label = *labels.GetAt(i);
    int32_t layer = label.GetLayer();
    const int32_t kind = label.GetLabelKind();
    // For PADS sources labels of kind 3 and 4 move to class 0x10002000 when visible and 0x10003000
    // when not, keeping their layer number. One such label is taken per resulting layer: after a
    // visible kind 3 label on 0x10002001, a visible kind 4 label that maps there is skipped.
    if (SourceKind() == QE_WRITER_PADS && (kind == 3 || kind == 4)) {
      layer = static_cast<int32_t>((label.visible != 0 ? 0x10002000u : 0x10003000u) | (static_cast<uint32_t>(layer) & 0xFFFu));
      if (partTextLayers[layer]) continue;
      partTextLayers[layer] = true;
    }
    labelCount += WriteLabel(body, label, layer) ? 1 : 0;
  }
  for (int32_t i = 0; i < shapes.GetCount(); ++i) shapeCount += WriteCellShape(body, *shapes.GetAt(i)) ? 1 : 0;

  // The factor turns millimetres into the cell's unit, so the box is at least 100 mm to each side
  // of the origin. In a millimetre cell reaching to x = 120 the maximum is 120 and the other sides
  // stay at 100. A factor of 0 means no conversion, and the cell's own box is used.
  const double f = qeGetUnitFactor(QE_UNIT_MM, cell.GetUnit());
  const qeRect box = cell.GetBoundBox();
  double x1 = -100 * f, y1 = -100 * f, x2 = 100 * f, y2 = 100 * f;
  if (f == 0) {
    x1 = box.GetMinX(), y1 = box.GetMinY(), x2 = box.GetMaxX(), y2 = box.GetMaxY();
  } else if (!box.IsEmpty()) {
    x1 = std::min(x1, box.GetMinX()), y1 = std::min(y1, box.GetMinY());
    x2 = std::max(x2, box.GetMaxX()), y2 = std::max(y2, box.GetMaxY());
  }
  out += "COMPLIB\t";
  Quote(out, cell.GetName());
  out += '\t';
  out += GetUnitWord(cell.GetUnit());
  out += '\t';
  // The kind comes first and the package class stands in when it is 0. GetLabelValue asks in the
  // opposite order.
  out += GetPackageWord(cell.GetKind() != 0 ? cell.GetKind() : cell.GetPackageClass());
  for (double v : {x1, y1, x2, y2}) {
    out += '\t';
    Real(out, v);
  }
  for (int32_t v : {pinCount, labelCount, shapeCount}) {
    out += '\t';
    Int(out, v);
  }
  EndLine(out);
  out += body;
  out += "END\tCOMPLIB\r\n";
  return true;
}

// Builds the whole section in memory from the shared manager and then the writer's own: pads,
// holes, padstacks, cells, each referring to names written earlier. On the way it sets
// pBoardGeomCell, which WriteLayout needs. The text is emitted in one piece at the end.
bool qePcbWriterQEA::WriteLibrary() {
  const qeMgrPcbLib* managers[] = {pMgrPcbLib, pMgrPcbLibOwn};
  int32_t counts[4] = {0, 0, 0, 0};
  for (const qeMgrPcbLib* m : managers) {
    if (m == nullptr) continue;
    counts[0] += m->GetPads().GetCount();
    counts[1] += m->GetHoles().GetCount();
    counts[2] += m->GetStacks().GetCount();
    counts[3] += m->GetComps().GetCount();
  }
  std::string out = "LIBRARY";
  for (int32_t c : counts) {
    out += '\t';
    Int(out, c);
  }
  EndLine(out);
  for (const qeMgrPcbLib* m : managers)
    if (m != nullptr)
      for (int32_t i = 0; i < m->GetPads().GetCount(); ++i) WritePadLib(out, *static_cast<const qeLibPad*>(m->GetPads().GetAt(i)));
  out += "\r\n";
  for (const qeMgrPcbLib* m : managers)
    if (m != nullptr)
      for (int32_t i = 0; i < m->GetHoles().GetCount(); ++i) WriteHoleLib(out, *static_cast<const qeLibHole*>(m->GetHoles().GetAt(i)));
  out += "\r\n";
  for (const qeMgrPcbLib* m : managers)
    if (m != nullptr)
      for (int32_t i = 0; i < m->GetStacks().GetCount(); ++i) WriteStackLib(out, *static_cast<const qeLibStack*>(m->GetStacks().GetAt(i)));
  out += "\r\n";
  qeContainerMap<qeLibComp*, bool> written;
  auto writeCell = [&](qeLibComp* cell) {
    // Cells are reached both through parts and through the managers, so the pointer is marked to
    // have each one handled once. The null test covers a part naming a cell that the library
    // cannot find.
    if (cell == nullptr || written[cell]) return;
    written[cell] = true;
    WriteCompLib(out, *cell);
    if (IsGenericCell(*cell)) pBoardGeomCell = cell;
  };
  // Cells used by a part go first, while pPartPinList points at that part's pin names for
  // WritePin. A cell shared by several parts is written with the list of the first.
  if (pMgrPart != nullptr && pMgrPcbLib != nullptr) {
    for (auto it = pMgrPart->GetParts().GetIterator(); it.GetNode() != nullptr; it++) {
      const qeCadPart* part = it.GetNode()->value;
      if (part == nullptr) continue;
      pPartPinList = &part->GetList(qeCadPart::kPinNameList);
      for (auto g = part->GetGeometryIterator(); g.GetNode() != nullptr; g++) writeCell(pMgrPcbLib->FindComp(g.GetNode()->value));
    }
  }
  // Cleared so that the remaining cells, and later the pins of placed components, use their own
  // pin numbers instead of the last part's list.
  pPartPinList = nullptr;
  for (const qeMgrPcbLib* m : managers)
    if (m != nullptr)
      for (int32_t i = 0; i < m->GetComps().GetCount(); ++i) writeCell(static_cast<qeLibComp*>(m->GetComps().GetAt(i)));
  out += "END\tLIBRARY\r\n\r\n";
  return Emit(out);
}

// ---- records shared by cells and the layout --------------------------------------------

bool qePcbWriterQEA::WritePin(std::string& out, const qeInstPin& pin, const qeTransform* transform) {
  // The padstack name assigned to this pin goes before its link name. The shared library is
  // searched first, then the writer's own, then the shared one again by link name. A pin without a
  // padstack is reported and left out before anything is appended, so callers do not count it.
  qeString name = mapPinStack[const_cast<qeInstPin*>(&pin)];
  if (name.IsEmpty()) name = pin.GetLinkName();
  const qeLibStack* stack = pMgrPcbLib != nullptr ? pMgrPcbLib->FindStack(name) : nullptr;
  if (stack == nullptr) stack = pMgrPcbLibOwn->FindStack(name);
  if (stack == nullptr && pMgrPcbLib != nullptr) stack = pMgrPcbLib->FindStack(pin.GetLinkName());
  if (stack == nullptr) {
    Warn("pin without padstack", name);
    return false;
  }
  qePoint position = pin.GetOrigin();
  double angle = pin.GetAngle();
  // Given for pins of nested components, whose position and angle must both follow the parent.
  // Other callers pass null and the pin is written as stored.
  if (transform != nullptr) {
    transform->TransformPoint(position);
    angle += transform->angle;
  }
  qeString number = pin.GetPinNumber();
  const int32_t index = pin.GetPinIndex();
  // The pin index counts from 1, so index 3 reads entry 2. An index outside the list leaves the
  // pin's own number in place.
  if (SourceKind() == QE_WRITER_PADS && pPartPinList != nullptr && index > 0 && index <= pPartPinList->GetCount())
    number = pPartPinList->GetAt(index - 1);
  out += "PIN\t";
  Quote(out, name);
  out += '\t';
  Real(out, position.x);
  out += '\t';
  Real(out, position.y);
  out += '\t';
  Real(out, angle);
  out += '\t';
  Bool(out, pin.IsMirrored());
  out += '\t';
  Quote(out, number);
  out += '\t';
  Quote(out, pin.GetNetName());
  EndLine(out);
  return true;
}

void qePcbWriterQEA::GetLabelValue(const qePcbLabel& label, qeString& text) const {
  const qeObject* owner = label.GetOwner();
  const auto* cell = owner != nullptr && static_cast<const qeObjCad*>(owner)->GetTypeCode() == QE_TYPE_LIBCOMP
                         ? static_cast<const qeLibComp*>(owner)
                         : nullptr;
  // Label kind 2 in a library cell shows a placeholder, as no designator exists yet. Other labels,
  // and those not owned by a cell, give their own text.
  if (label.GetLabelKind() != 2 || cell == nullptr) {
    text = static_cast<const qeString&>(static_cast<const qeGfxLabel&>(label));
    return;
  }
  const int32_t code = cell->GetPackageClass() != 0 ? cell->GetPackageClass() : cell->GetKind();
  // The third byte selects the letter: 0x40003 gives 0x40000 and so "J*" for Allegro or "J?"
  // otherwise.
  const int32_t cls = code & 0xFF0000;
  text = cls == 0x10000 ? "U" : (cls == 0x40000 ? "J" : "R");
  text += nNameTarget == QE_WRITER_ALLEGRO ? "*" : "?";
}

bool qePcbWriterQEA::WriteLabel(std::string& out, const qePcbLabel& label, int32_t layer) {
  // Layer 0 asks for the label's own layer; WriteCompLib passes a layer because it may have moved
  // the label.
  if (layer == 0) layer = label.GetLayer();
  if (!IsLayerKnown(layer)) return false;
  // A hidden label is left out unless it is the kind 2 label in class 0x10002000, which is written
  // even when hidden.
  if (label.visible == 0 && !(label.GetLabelKind() == 2 && LayerClass(layer) == 0x10002000u)) return false;
  qeString value;
  GetLabelValue(label, value);
  // WriteLabelLine changes the font and the name, so it gets a copy. The value is read from the
  // original, whose kind and owner decide it.
  std::unique_ptr<qeGfxLabel> copy(static_cast<const qeGfxLabel&>(label).Clone());
  WriteLabelLine(out, *copy, value, layer, label.GetLabelKind() == 2);
  return true;
}

bool qePcbWriterQEA::WriteInstLabel(std::string& out, const qePcbLabel& label, const qeInstComp& component) {
  // Label kind 1 is the one repeated for every placed component.
  if (label.GetLabelKind() != 1 || !IsLayerKnown(label.GetLayer())) return false;
  std::unique_ptr<qePcbLabel> copy(label.Clone());
  qeTransform t;
  // The copy is moved to where the component stands; the cell's label must stay in place for the
  // next component that uses the cell.
  if (component.BuildPlacementTransform(t)) copy->Transform(t);
  copy->XUpdateBoundBox();
  qeString value = static_cast<const qeString&>(static_cast<const qeGfxLabel&>(*copy));
  WriteLabelLine(out, *copy, value, label.GetLayer(), false);
  return true;
}

void qePcbWriterQEA::WriteLabelLine(std::string& out, qeGfxLabel& copy, const qeString& value, int32_t layer,
                                    bool refDes) {
  const int32_t source = SourceKind();
  double cw = copy.charWidth, ch = copy.charHeight;
  const double stroke = copy.strokeWidth;
  double space = copy.spacing;
  // PADS heights and spacings shrink to 0.7, and the width is derived from the new height rather
  // than from the label: a height of 1 gives 0.7 and a width of 0.49.
  if (source == QE_WRITER_PADS) {
    ch *= 0.7;
    space *= 0.7;
    cw = ch * 0.7;
  }
  if (nNameTarget == QE_WRITER_ALLEGRO && source != QE_WRITER_ALLEGRO)
    copy.ConvertFontInPlace("ansifont", layer);
  else if (nNameTarget == QE_WRITER_EXCHANGE && source != QE_WRITER_EXCHANGE)
    copy.ConvertFontInPlace("vf_xtd", layer);
  if (refDes) copy.name = "RefDes";
  out += "LABEL\t";
  Quote(out, copy.name);
  out += '\t';
  Quote(out, value);
  out += '\t';
  Quote(out, copy.fontName);
  out += '\t';
  GetLayerWord(layer, pMgrLayer->GetLayerName(static_cast<uint32_t>(layer)), out);
  for (double v : {copy.position.x, copy.position.y, copy.angle}) {
    out += '\t';
    Real(out, v);
  }
  out += '\t';
  Bool(out, copy.mirror != 0);
  out += '\t';
  out += GetJustifyWord(copy.hJustify);
  out += '\t';
  out += GetJustifyWord(copy.vJustify);
  // Width, height, stroke and spacing are the values saved before the font change, while the extra
  // length is read from the converted copy.
  for (double v : {cw, ch, stroke, space, copy.extraLength}) {
    out += '\t';
    Real(out, v);
  }
  out += '\t';
  Bool(out, copy.angleMode != 3);
  out += "\tF\tF\tF\r\n";
}

}  // namespace qeLibrary
