// The LAYOUT section of the export layout: board texts and shapes, placed
// components, and the nets with their routing and fills.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/qea/qePcbWriterQEA.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qePolygon.h"
#include "geometry/qePolygonOps.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

// Widths, angles and distances up to this size count as zero here. Numbers are printed with six
// decimals, so a width of 0.000003 is taken as no stroke at all, while 0.00001 is a real one.
// Traces are simplified with the same value.
constexpr double kTolerance = 4e-6;

// The low twelve bits hold a layer number and the rest the class, so 0x10011002 and 0x10011000
// both give 0x10011000. Class comparisons must go through this mask first.
uint32_t LayerClass(int32_t id) { return static_cast<uint32_t>(id) & 0xFFFFF000u; }

// The type code is tested before the cast, so null and items that are not cells answer false. Kind
// 0x2040000 has top byte 2 and passes, 0x40000 does not. WriteLibrary picks pBoardGeomCell by the
// same test; if the two differed, WriteLayout would drop a component that WriteBoardComp does not
// stand in for.
bool IsGenericCell(const qePcbLib* item) {
  return item != nullptr && (item->GetTypeCode() == QE_TYPE_LIBCOMP) &&
         (static_cast<uint32_t>(static_cast<const qeLibComp*>(item)->GetKind()) & 0xFF000000u) == 0x2000000u;
}

// What one net collects while WriteLayout walks the board. The pointers are borrowed from the
// board and are not deleted here.
struct NetObjects {
  std::vector<qeInstVia*> vias;
  std::vector<qeNetTrace*> traces;
  std::vector<qeNetTie*> ties;
  std::vector<qeNetTear*> tears;
  std::vector<qeNetFill*> fills;
  // Set by a via, a trace, a tear or an accepted fill. Ties alone do not set it, so a net whose
  // fill has no members gets no block for its ties.
  bool routing = false;
};

// A polygon as it is written: for exchange-format sources a copy without
// the vertices within `tolerance` of their neighbours' line or arc; then
// without repeated and straight-run vertices.
const qePolygon* Cleaned(qePolygon& own, bool simplify, double tolerance, std::unique_ptr<qePolygon>& holder) {
  // This branch edits the caller's polygon in place. In the other branch the result lives in
  // `holder`, which must therefore outlast every use of the returned pointer. Point counts have to
  // be read from the result, since either path can drop vertices.
  if (!simplify) {
    own.RemoveRedundantPoints();
    return &own;
  }
  holder = std::make_unique<qePolygon>();
  own.Simplify(holder.get(), true, tolerance);
  holder->RemoveRedundantPoints();
  return holder.get();
}

// For a field written without quotes: a TAB inside it would start a new field and a CR or LF a new
// record. Double quotes stay as they are.
std::string Plain(const qeString& text) {
  std::string out(static_cast<const char*>(text));
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = '_';
  return out;
}

}  // namespace

void qePcbWriterQEA::WritePoints(std::string& out, const qePolygon& polygon, const qeInstPin* first,
                                 const qeInstPin* last) {
  // One POINT line goes out per vertex, arc centres included, so the count a caller puts in its
  // head must come from this same polygon. The third number is the vertex's `r`, which is what
  // marks an arc centre.
  const int32_t n = polygon.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    const qePoint& p = polygon.GetAt(i);
    out += "POINT\t";
    Real(out, p.x);
    out += '\t';
    Real(out, p.y);
    out += '\t';
    Real(out, p.r);
    // Pin names go on the two end vertices alone. With a single vertex the first pin wins.
    const qeInstPin* pin = i == 0 ? first : (i == n - 1 ? last : nullptr);
    if (pin != nullptr) {
      out += '\t';
      Quote(out, pin->GetAlternateName());
    }
    EndLine(out);
  }
}

bool qePcbWriterQEA::WriteShape(std::string& out, const qeGfxShape& shape, int32_t layer, int32_t role, bool filled) {
  qePolygon* outline = shape.GetOutline();
  // Every refusal comes before anything is appended to `out`, so callers can count a shape by the
  // result and no half record is left behind.
  if (outline == nullptr || !IsLayerKnown(layer)) return false;
  const bool simplify = SourceKind() == QE_WRITER_EXCHANGE;
  std::unique_ptr<qePolygon> holder;
  const qePolygon* written = Cleaned(*outline, simplify, 0.00005, holder);
  if (written->GetCount() < 2) return false;
  // The voids are gathered apart because the SHAPE head, which comes first in the output, already
  // states how many there are. Null voids are skipped and not counted.
  std::string body;
  int32_t voids = 0;
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i) {
    qePolygon* hole = shape.GetVoids().GetAt(i);
    if (hole == nullptr) continue;
    std::unique_ptr<qePolygon> voidHolder;
    const qePolygon* cut = Cleaned(*hole, simplify, 0.00005, voidHolder);
    body += "VOID\t";
    Int(body, cut->GetCount());
    EndLine(body);
    WritePoints(body, *cut, nullptr, nullptr);
    body += "END\tVOID\r\n";
    ++voids;
  }
  out += "SHAPE\t";
  GetLayerWord(layer, pMgrLayer->GetLayerName(static_cast<uint32_t>(layer)), out);
  out += '\t';
  Real(out, shape.width);
  out += '\t';
  // The callers in the writer's layout and library code pass role 1, which falls through to
  // eStatic.
  out += role == 2 ? "eParent" : (role == 3 ? "eChild" : (role == 4 ? "eActual" : "eStatic"));
  out += '\t';
  Bool(out, filled);
  out += '\t';
  Int(out, written->GetCount());
  out += '\t';
  Int(out, voids);
  EndLine(out);
  WritePoints(out, *written, nullptr, nullptr);
  out += body;
  out += "END\tSHAPE\r\n";
  return true;
}

namespace {

// Board outlines, place outlines, keep-ins and keep-outs: areas whose
// edge is the outline's centre line, whatever width it is drawn with.
bool IsBoundaryClass(uint32_t cls) {
  // The range takes in the place keep-in 0x10010000, the route keep-in 0x10011000 and the class
  // 0x10013000 that WriteCellShape gives to keep-outs. The argument must already have passed
  // through LayerClass.
  return cls == 0x10001000u || cls == 0x1000D000u || (cls >= 0x10010000u && cls <= 0x1001F000u) ||
         cls == 0x10021000u;
}

// Turns a closed outline drawn with a width into the filled band the
// stroke covers; false (the shape untouched) for an open or degenerate one.
bool StrokeToBand(qeGfxShape& shape) {
  qePolygon* outline = shape.GetOutline();
  if (outline == nullptr || !(outline->IsClosed() || outline->IsCircle())) return false;
  // With a width of 0.2 the outline moves out by 0.1 and in by 0.1, which gives a band 0.2 wide
  // centred on the drawn line. The outer polygon is made and checked before the shape is changed,
  // so a false answer leaves it intact.
  const double half = shape.width / 2;
  std::unique_ptr<qePolygon> source(outline->Clone()), outer(new qePolygon()), inner(new qePolygon());
  if (qePolygonOperator::OffsetPolygon(source.get(), outer.get(), 0, half) == nullptr || outer->GetCount() < 3)
    return false;
  // The first offset had write access to its source, so the second starts from a fresh clone of
  // the outline. Both offsets must be done before SetOutline replaces that outline.
  source.reset(outline->Clone());
  const bool hole = qePolygonOperator::OffsetPolygon(source.get(), inner.get(), 0, -half) != nullptr &&
                    inner->GetCount() >= 3;
  outer->UpdateBounds();
  shape.SetOutline(outer.release());
  // When the stroke is wider than the inside, the inward offset collapses. No void is added then
  // and the whole outer area is solid.
  if (hole) {
    inner->UpdateBounds();
    shape.AddVoid(inner.release());
  }
  // The band already contains the stroke; a width left here would be written in the SHAPE head and
  // thicken the edge a second time.
  shape.width = 0;
  return true;
}

}  // namespace

bool qePcbWriterQEA::WriteCellShape(std::string& out, qePcbShape& shape) {
  int32_t layer = shape.GetLayer();
  bool filled = shape.filled != 0;
  // Bit 0 marks a keep-out. It moves to class 0x10013000 with its layer number kept, so 0x10002001
  // becomes 0x10013001, and it is written as a filled area whatever its drawn width.
  if ((shape.GetKeepoutFlags() & 1) != 0) {
    layer = static_cast<int32_t>(0x10013000u | (static_cast<uint32_t>(layer) & 0xFFFu));
    filled = true;
  }
  // Tested after the keep-out step on purpose of order: a keep-out drawn in class 0x1000D000 has
  // changed class by now and is still written.
  if (LayerClass(layer) == 0x1000D000u && SourceKind() == QE_WRITER_PADS && nNameTarget == QE_WRITER_ALLEGRO)
    return false;
  if (filled || std::fabs(shape.width) <= kTolerance) return WriteShape(out, shape, layer, 1, filled);
  // Both conversions below change outline, voids or width, so they work on a copy and the board's
  // shape stays as drawn.
  std::unique_ptr<qeGfxShape> solid(static_cast<const qeGfxShape&>(shape).Clone());
  if (solid->kind == QE_SHAPE_FREE && !IsBoundaryClass(LayerClass(layer))) {
    // A drawn outline: the band its stroke covers, the outline moved out
    // and in by half the width. Written as the outline alone it read back
    // as a solid area. An open line has no inside: it keeps its width.
    if (!StrokeToBand(*solid)) return WriteShape(out, shape, layer, 1, false);
    return WriteShape(out, *solid, layer, 1, true);
  }
  // Boundary outlines and shapes of a fixed kind come here. They are converted by the shape itself
  // instead of being offset into a band.
  solid->ConvertWidthToVoid();
  return WriteShape(out, *solid, layer, 1, true);
}

// An existing layer keeps its name. WriteLayout calls this for the outline and keep-ins it
// generates, before they are written, because WriteShape refuses a shape whose layer is not known.
void qePcbWriterQEA::GetOrCreateLayer(int32_t id, const char* name) {
  if (pMgrLayer == nullptr || pMgrLayer->FindLayer(static_cast<uint32_t>(id)) != nullptr) return;
  auto* layer = new qePcbLayer(pBoard);
  layer->SetLayer(id);
  layer->SetName(name);
  pMgrLayer->AddLayer(layer);
}

void qePcbWriterQEA::AddCompPinsByNet(const qeInstComp& component) {
  const auto& pins = component.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    // `list` is a reference to the map's slot, so the vector created on first use is stored under
    // the net name and later pins of that net join it. The index must be filled before WriteTrace
    // runs, which is why WriteLayout does it during its first walk.
    qeContainerVector<qeInstPin*>*& list = mapPinsByNet[pin->GetNetName()];
    if (list == nullptr) list = new qeContainerVector<qeInstPin*>();
    list->Add(pin);
  }
}

void qePcbWriterQEA::FindTraceEndPins(const qeNetTrace& trace, const qeInstPin*& first, const qeInstPin*& last) {
  first = last = nullptr;
  const qeContainerVector<qeInstPin*>* pins = mapPinsByNet.Lookup(trace.GetNetName());
  if (pins == nullptr || trace.GetCount() == 0) return;
  const qePoint start = trace.GetAt(0), end = trace.GetAt(trace.GetCount() - 1);
  // The reach is 0.000204 on each axis, a square rather than a circle: a pin 0.0002 beside the
  // trace end matches, one 0.0003 away does not.
  const double reach = 0.0002 + kTolerance;
  auto near = [reach](const qePoint& a, const qePoint& b) {
    return std::fabs(a.x - b.x) <= reach && std::fabs(a.y - b.y) <= reach;
  };
  for (int32_t i = 0; i < pins->GetCount(); ++i) {
    const qeInstPin* pin = pins->GetAt(i);
    // The loop runs to the end, so the last matching pin in the list wins. A pin near both ends
    // counts for the start, because the second test is an else.
    if (near(pin->GetOrigin(), start))
      first = pin;
    else if (near(pin->GetOrigin(), end))
      last = pin;
  }
}

qeString qePcbWriterQEA::BoardGeomName() const {
  // WriteBoardComp and the generic branch of WriteComp both take the name from here, so they refer
  // to the same cell. The cell is set by WriteLibrary, which has to run first. Without a named
  // cell, a board called "main" gives "main", or "main_brdgeom" when the library already uses that
  // name.
  if (pBoardGeomCell != nullptr && !pBoardGeomCell->GetName().IsEmpty()) return pBoardGeomCell->GetName();
  qeString name = BoardName();
  if (IsLibraryNameTaken(name)) name += "_brdgeom";
  return name;
}

bool qePcbWriterQEA::WriteBoardComp(std::string& out) {
  if (pBoardGeomCell == nullptr) return false;
  // The fields follow the order WriteComp uses: no designator, part or value, position and angle
  // zero, layer 1, no pins or labels, placed, not mirrored, not fixed.
  out += "COMP\t\"\"\t";
  Quote(out, BoardGeomName());
  out += "\t\"\"\t\"\"\t0.0\t0.0\t0.0\t1\t0\t0\tT\tF\tF\r\nEND\tCOMP\r\n";
  return true;
}

// Returns how many COMP records were written, nested components included, so WriteLayout can add
// the result straight to its total. A component without a cell yields a warning and 0.
int32_t qePcbWriterQEA::WriteComp(std::string& out, qeInstComp& component, const qeInstComp* parent) {
  qePcbLib* item = component.GetLibItem();
  if (item == nullptr) {
    Warn("component without cell", component.GetRefDes());
    return 0;
  }
  qeTransform t;
  // For a top-level component `t` stays as constructed. For a nested one it carries the parent's
  // placement, which is applied to position, angle and pins.
  if (parent != nullptr) parent->BuildPlacementTransform(t);
  qeString cellName;
  if (IsGenericCell(item)) {
    cellName = BoardGeomName();
  } else {
    cellName = mapCompName[&component];
    if (cellName.IsEmpty()) cellName = component.GetLinkName();
  }
  const qePoint position = t.GetTransformedPoint(component.GetOrigin());
  double angle = t.angle + component.GetAngle();
  const int32_t source = SourceKind();
  // For these sources a mirrored angle is turned round and then folded to one turn: 90 becomes
  // 270, and 0 becomes 360 and then 0. Values within the tolerance of 360 also fold, so 359.999998
  // ends just below zero instead of printing as almost a full turn.
  if (source != QE_WRITER_ALLEGRO && source != QE_WRITER_EXCHANGE) {
    if (component.IsMirrored()) angle = 360 - angle;
    while (angle < -kTolerance) angle += 360;
    while (angle >= 360 + kTolerance || std::fabs(angle - 360) <= kTolerance) angle -= 360;
  }
  // Labels and pins are written here first because the COMP head states how many of each follow.
  std::string body;
  int32_t labels = 0, pins = 0;
  const auto& own = component.GetLabels();
  for (int32_t i = 0; i < own.GetCount(); ++i)
    if (own.GetAt(i) != nullptr && own.GetAt(i)->GetTypeCode() == QE_TYPE_PCBLABEL)
      labels += WriteLabel(body, *static_cast<const qePcbLabel*>(own.GetAt(i)), 0) ? 1 : 0;
  const qeLibComp* cell = item->GetTypeCode() == QE_TYPE_LIBCOMP ? static_cast<const qeLibComp*>(item) : nullptr;
  if (cell != nullptr)
    for (int32_t i = 0; i < cell->GetChildren().GetCount(); ++i) {
      const qeCadPcb* child = cell->GetChildren().GetAt(i);
      if (child != nullptr && child->GetTypeCode() == QE_TYPE_PCBLABEL)
        labels += WriteInstLabel(body, *static_cast<const qePcbLabel*>(child), component) ? 1 : 0;
    }
  qeContainerMap<qeString, bool> numbers;
  for (int32_t i = 0; i < component.GetPins().GetCount(); ++i) {
    const qeInstPin* pin = component.GetPins().GetAt(i);
    if (pin == nullptr) continue;
    const qeString number = pin->GetPinNumber();
    // The first pin with a given number is kept and later ones are dropped; pins without a number
    // are all kept. WriteCompLib filters the cell's pins in the same way, so change both together.
    if (!number.IsEmpty() && numbers[number]) continue;
    if (!number.IsEmpty()) numbers[number] = true;
    pins += WritePin(body, *pin, parent != nullptr ? &t : nullptr) ? 1 : 0;
  }
  out += "COMP\t";
  Quote(out, component.GetRefDes());
  out += '\t';
  Quote(out, cellName);
  out += '\t';
  Quote(out, component.GetPartName());
  out += '\t';
  Quote(out, component.GetValue());
  for (double v : {position.x, position.y, angle}) {
    out += '\t';
    Real(out, v);
  }
  out += '\t';
  Int(out, component.GetLayer());
  out += '\t';
  Int(out, pins);
  out += '\t';
  Int(out, labels);
  out += '\t';
  Bool(out, component.IsPlaced());
  out += '\t';
  Bool(out, component.IsMirrored());
  out += '\t';
  Bool(out, component.IsFixed());
  EndLine(out);
  out += body;
  out += "END\tCOMP\r\n";
  int32_t written = 1;
  // Nested components follow the parent's END line as records of their own, not inside its block.
  if (cell != nullptr)
    for (int32_t i = 0; i < cell->GetChildren().GetCount(); ++i) {
      qeCadPcb* child = cell->GetChildren().GetAt(i);
      if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP)
        written += WriteComp(out, *static_cast<qeInstComp*>(child), &component);
    }
  return written;
}

bool qePcbWriterQEA::WriteVia(std::string& out, const qeInstVia& via) {
  const bool stack = via.GetLibStack() != nullptr;
  out += "VIA\t";
  Quote(out, via.GetLinkName());
  out += '\t';
  Real(out, via.GetOrigin().x);
  out += '\t';
  Real(out, via.GetOrigin().y);
  out += '\t';
  // Without a padstack there is no span to name, so both layer fields hold NO_LAYER.
  Int(out, stack ? via.GetStartLayer() : qeInstVia::NO_LAYER);
  out += '\t';
  Int(out, stack ? via.GetEndLayer() : qeInstVia::NO_LAYER);
  out += '\t';
  Real(out, via.GetAngle());
  out += "\tF\r\n";
  return true;
}

bool qePcbWriterQEA::WriteTrace(std::string& out, qeNetTrace& trace) {
  if (trace.GetCount() < 2) return false;
  std::unique_ptr<qePolygon> holder;
  const qePolygon* written = Cleaned(trace, SourceKind() == QE_WRITER_EXCHANGE, kTolerance, holder);
  // Checked again because cleaning can reduce a trace to fewer than two vertices.
  if (written->GetCount() < 2) return false;
  out += "TRACE\t";
  Int(out, trace.GetLayer());
  out += '\t';
  Real(out, trace.GetWidth());
  out += '\t';
  Int(out, written->GetCount());
  EndLine(out);
  const qeInstPin* first = nullptr;
  const qeInstPin* last = nullptr;
  // The ends are looked up on the trace itself and the names then land on the first and last
  // vertex of the cleaned copy.
  FindTraceEndPins(trace, first, last);
  WritePoints(out, *written, first, last);
  out += "END\tTRACE\r\n";
  return true;
}

bool qePcbWriterQEA::WriteTie(std::string& out, qeNetTie& tie) {
  qeExaminedSet examined;
  const qeInstVia* owner = tie.FindConnectedInstance(&examined);
  if (owner == nullptr) {
    Warn("thermal tie without pin or via on net", tie.GetNetName());
    return false;
  }
  const qePoint o = owner->GetOrigin();
  for (int32_t i = 0; i < tie.GetSpokes().GetCount(); ++i) {
    const qeGfxLine* leg = tie.GetSpokes().GetAt(i);
    if (leg == nullptr) continue;
    const double d1 = o.GetDistance(leg->start), d2 = o.GetDistance(leg->end);
    // The leg's end farther from the pin or via is used; when both are equally far, within the
    // tolerance, its start is.
    const qePoint far = d2 > d1 + kTolerance ? leg->end : leg->start;
    // The line runs from the owner's origin to a point one tenth beyond the far end: with the
    // owner at (0, 0) and the far end at (1, 0), it ends at (1.1, 0).
    const qePoint moved(far.x + (far.x - o.x) / 10, far.y + (far.y - o.y) / 10);
    out += "TIE\t";
    Int(out, tie.GetLayer());
    out += '\t';
    Real(out, leg->width);
    for (double v : {o.x, o.y, moved.x, moved.y}) {
      out += '\t';
      Real(out, v);
    }
    if (owner->GetTypeCode() == QE_TYPE_INSTPIN) {
      out += '\t';
      out += Plain(static_cast<const qeInstPin*>(owner)->GetAlternateName());
    }
    EndLine(out);
  }
  return true;
}

bool qePcbWriterQEA::WriteTear(std::string& out, const qeNetTear& tear) {
  const qeGfxShape* shape = tear.GetShape();
  const qePolygon* outline = shape != nullptr ? shape->GetOutline() : nullptr;
  if (outline == nullptr || outline->GetCount() < 2) return false;
  out += "TEAR\t";
  Int(out, tear.GetLayer());
  out += '\t';
  Real(out, shape->width);
  out += '\t';
  Int(out, outline->GetCount());
  EndLine(out);
  WritePoints(out, *outline, nullptr, nullptr);
  out += "END\tTEAR\r\n";
  return true;
}

// Xpedition boards keep the pieces Allegro wants in the second member
// list; a fill whose second list is empty (every fill the exchange reader
// makes) gives its first list rather than nothing.
bool qePcbWriterQEA::UsesSecondMembers(const qeNetFill& fill) const {
  // WriteLayout asks this too when it decides whether a fill has anything to write, so both look
  // at the same list.
  return nNameTarget == QE_WRITER_ALLEGRO && SourceKind() == QE_WRITER_EXCHANGE &&
         fill.GetMode() != qeNetFill::MODE_FIRST_SHAPE && fill.GetSecondShapes().GetCount() > 0;
}

int32_t qePcbWriterQEA::WriteFill(std::string& out, const qeNetFill& fill, int32_t& shapes) {
  const bool second = UsesSecondMembers(fill);
  const auto& members = second ? fill.GetSecondShapes() : fill.GetShapes();
  // In MODE_FIRST_SHAPE at most one member is written; the minimum keeps an empty list from being
  // read.
  const int32_t n = fill.GetMode() == qeNetFill::MODE_FIRST_SHAPE ? std::min<int32_t>(1, members.GetCount()) : members.GetCount();
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    const qeNetShape* member = members.GetAt(i);
    if (member == nullptr || !WriteShape(out, *member, member->GetLayer(), 1, fill.filled != 0)) continue;
    ++written;
    // This feeds the last count of the LAYOUT head: a member with two voids adds 3.
    shapes += 1 + member->GetVoids().GetCount();
  }
  return written;
}

// Walks the board's children once and sorts them by type and net, then fills in a missing outline
// and keep-ins, then writes texts, shapes, components and nets into `body`. The LAYOUT head
// carries the totals, so it is built last and emitted first. It relies on WriteLibrary having run,
// since that sets pBoardGeomCell and any outline or keep-in found in a cell.
bool qePcbWriterQEA::WriteLayout() {
  if (pBoard == nullptr) return false;
  std::vector<qePcbShape*> shapes;
  std::vector<qePcbLabel*> texts;
  std::vector<qeInstComp*> comps;
  std::map<std::string, NetObjects> nets;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_PCBSHAPE: {
        auto* shape = static_cast<qePcbShape*>(child);
        // A board outline or keep-in drawn on the board itself counts as
        // found: the generated rectangle would lie on top of it.
        const uint32_t cls = LayerClass(shape->GetLayer());
        // A shape already found in a library cell has priority, and among the board's own the
        // first one counts. The shape is remembered even if its layer is unknown and it is not
        // written.
        if (cls == 0x10001000u && pBoardOutline == nullptr) pBoardOutline = shape;
        if (cls == 0x10010000u && pPlaceKeepin == nullptr) pPlaceKeepin = shape;
        if (cls == 0x10011000u && pRouteKeepin == nullptr) pRouteKeepin = shape;
        if (IsLayerKnown(shape->GetLayer())) shapes.push_back(shape);
        break;
      }
      case QE_TYPE_PCBLABEL:
        texts.push_back(static_cast<qePcbLabel*>(child));
        break;
      case QE_TYPE_INSTCOMP:
        comps.push_back(static_cast<qeInstComp*>(child));
        AddCompPinsByNet(*comps.back());
        break;
      case QE_TYPE_INSTVIA: {
        NetObjects& net = nets[static_cast<const char*>(static_cast<qeInstVia*>(child)->GetNetName())];
        net.vias.push_back(static_cast<qeInstVia*>(child));
        net.routing = true;
        break;
      }
      case QE_TYPE_NETFILL: {
        auto* fill = static_cast<qeNetFill*>(child);
        NetObjects& net = nets[static_cast<const char*>(fill->GetNetName())];
        qeContainerVector<qeNetTie*> ties;
        fill->GetAllTies(ties);
        for (int32_t k = 0; k < ties.GetCount(); ++k)
          if (ties.GetAt(k) != nullptr) net.ties.push_back(ties.GetAt(k));
        // A fill without members does not open a net block. MODE_FIRST_SHAPE is accepted without
        // looking at the list; WriteFill then answers 0 for an empty one and it is not counted.
        const bool take = fill->GetMode() == qeNetFill::MODE_FIRST_SHAPE ||
                          (UsesSecondMembers(*fill) ? fill->GetSecondShapes() : fill->GetShapes()).GetCount() > 0;
        if (take) {
          net.fills.push_back(fill);
          net.routing = true;
        }
        break;
      }
      case QE_TYPE_NETTEAR: {
        NetObjects& net = nets[static_cast<const char*>(static_cast<qeNetTear*>(child)->GetNetName())];
        net.tears.push_back(static_cast<qeNetTear*>(child));
        net.routing = true;
        break;
      }
      case QE_TYPE_NETTRACE: {
        NetObjects& net = nets[static_cast<const char*>(static_cast<qeNetTrace*>(child)->GetNetName())];
        net.traces.push_back(static_cast<qeNetTrace*>(child));
        net.routing = true;
        break;
      }
      default:
        break;
    }
  }
  // Components inside the board geometry cell are written like top-level ones, because components
  // that use a generic cell are skipped further down.
  if (pBoardGeomCell != nullptr)
    for (int32_t i = 0; i < pBoardGeomCell->GetChildren().GetCount(); ++i) {
      qeCadPcb* child = pBoardGeomCell->GetChildren().GetAt(i);
      if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP) comps.push_back(static_cast<qeInstComp*>(child));
    }

  // These own the generated shapes while the members and `shapes` point at them, so they must live
  // until `body` is complete.
  std::unique_ptr<qePcbShape> outline, routeKeepin, placeKeepin;
  if (pBoardOutline == nullptr) {
    outline = std::make_unique<qePcbShape>();
    MakeBoardOutline(outline.get());
    GetOrCreateLayer(0x10001000, "Board Outline");
    pBoardOutline = outline.get();
    shapes.push_back(outline.get());
  }
  const struct {
    qePcbShape** found;
    std::unique_ptr<qePcbShape>* made;
    int32_t layer;
    const char* name;
  } keepins[] = {{&pRouteKeepin, &routeKeepin, 0x10011000, "Route Keepin"},
                 {&pPlaceKeepin, &placeKeepin, 0x10010000, "Place Keepin"}};
  // The outline has to be settled before this loop, because a missing keep-in is a clone of it
  // moved to the keep-in layer.
  for (const auto& k : keepins) {
    if (*k.found != nullptr) continue;
    k.made->reset(pBoardOutline->Clone());
    (*k.made)->SetLayer(k.layer);
    GetOrCreateLayer(k.layer, k.name);
    *k.found = k.made->get();
    shapes.push_back(k.made->get());
  }

  std::string body;
  int32_t textCount = 0, shapeCount = 0, compCount = 0, netCount = 0, fillCount = 0;
  for (qePcbLabel* text : texts) textCount += WriteLabel(body, *text, 0) ? 1 : 0;
  for (qePcbShape* shape : shapes) shapeCount += WriteCellShape(body, *shape) ? 1 : 0;
  if (bBoardGeom && WriteBoardComp(body)) ++compCount;
  for (qeInstComp* comp : comps)
    if (!IsGenericCell(comp->GetLibItem())) compCount += WriteComp(body, *comp, nullptr);
  body += "UPDATE\tPINNET\r\n";
  for (auto& [name, net] : nets) {
    // Each block here holds vias, traces, ties and tears. Its head counts traces and vias; the
    // fill count is 0 because fills come in the second pass.
    if (!net.routing) continue;
    std::string records;
    int32_t traces = 0, vias = 0;
    for (qeInstVia* via : net.vias) vias += WriteVia(records, *via) ? 1 : 0;
    for (qeNetTrace* trace : net.traces) traces += WriteTrace(records, *trace) ? 1 : 0;
    for (qeNetTie* tie : net.ties) WriteTie(records, *tie);
    for (qeNetTear* tear : net.tears) WriteTear(records, *tear);
    body += "NET\t";
    Quote(body, qeString(name.c_str()));
    body += '\t';
    Int(body, traces);
    body += '\t';
    Int(body, vias);
    body += "\t0\r\n";
    body += records;
    body += "END\tNET\r\n";
    ++netCount;
  }
  // A net with accepted fills gets a second NET block under the same name. As such a fill also
  // sets `routing`, a net with one fill and nothing else appears twice and adds 2 to the net
  // count.
  for (auto& [name, net] : nets) {
    if (net.fills.empty()) continue;
    std::string records;
    int32_t fills = 0;
    for (qeNetFill* fill : net.fills) fills += WriteFill(records, *fill, fillCount) > 0 ? 1 : 0;
    body += "NET\t";
    Quote(body, qeString(name.c_str()));
    body += "\t0\t0\t";
    Int(body, fills);
    EndLine(body);
    body += records;
    body += "END\tNET\r\n";
    ++netCount;
  }
  body += "END\tLAYOUT\r\n";

  const qeRect box = pBoard->GetBoundBox();
  const double x1 = box.GetMinX(), y1 = box.GetMinY(), x2 = box.GetMaxX(), y2 = box.GetMaxY();
  std::string out = "LAYOUT\t";
  out += GetUnitWord(pBoard->GetUnit());
  // Each side moves outward by half its own absolute value: a minimum of 10 becomes 5, a minimum
  // of -10 becomes -15 and a maximum of 100 becomes 150. A side at 0 stays at 0.
  for (double v : {x1 - std::fabs(x1) / 2, y1 - std::fabs(y1) / 2, x2 + std::fabs(x2) / 2, y2 + std::fabs(y2) / 2}) {
    out += '\t';
    Real(out, v);
  }
  for (int32_t v : {textCount, shapeCount, compCount, netCount, fillCount}) {
    out += '\t';
    Int(out, v);
  }
  EndLine(out);
  // The body is not sent when the head could not be written.
  const bool ok = Emit(out) && Emit(body);
  // The generated shapes go; the members that named them are cleared.
  if (outline) pBoardOutline = nullptr;
  if (routeKeepin) pRouteKeepin = nullptr;
  if (placeKeepin) pPlaceKeepin = nullptr;
  return ok;
}

}  // namespace qeLibrary
