// Cells, board items, placed components and vias of the ".qea" reader.
// Pins and vias name their padstack, components their cell; all are found
// by name in the board's library manager.
#include <cmath>
#include <numbers>
#include <string>

#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaPadOutline.h"
#include "formats/qea/qeQeaShapeBind.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kPlaneKeepout = 0x10014000;
constexpr uint32_t kBoardOutline = 0x10001000;
constexpr uint32_t kSmdBit = 0x10000;
constexpr uint32_t kKeepinPlace = 0x10010000;
constexpr uint32_t kKeepinRoute = 0x10011000;

bool IsInnerLayer(int32_t n) { return n >= 2 && n <= 4093; }

// A transform's point mapping turns an arc only for a mirror in x; after a
// mirror in y the arcs of an outline must be turned here, or each one would
// bulge to the other side of its chord.
void TurnArcs(qePolygon* polygon) {
  if (polygon == nullptr) return;
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++) {
    qePoint& vertex = it.GetNode()->value;
    if (vertex.IsArc()) vertex.r = -vertex.r;
  }
}

void TurnArcs(qePcbShape& shape) {
  TurnArcs(shape.GetOutline());
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i) TurnArcs(shape.GetVoids().GetAt(i));
}

}  // namespace

qeInstPin* qePcbParserMXE::MakePin(const stPIN_QEA& r) const {
  if (pMgrPcbLib == nullptr) return nullptr;
  const bool linked = r.strGeom4Link.GetLength() > 0;
  qeLibStack* stack = linked ? pMgrPcbLib->FindStack(r.strGeom4Link) : nullptr;
  if (stack == nullptr) stack = pMgrPcbLib->FindStack(r.strGeom);
  if (stack == nullptr) return nullptr;
  stack->SetKindFlags(stack->GetKindFlags() | 0x2000000);  // used by a pin
  auto* pin = new qeInstPin();
  pin->SetLibItem(stack);
  pin->SetGeometryName(r.strGeom);
  pin->SetLinkName(linked ? stack->GetName() : r.strGeom);
  pin->SetX(r.nX);
  pin->SetY(r.nY);
  pin->SetAngle(r.nAngle);
  pin->SetMirror(r.bMirror);
  pin->SetPinNumber(r.strPinNum);
  pin->SetNetName(r.strNetName);
  if ((stack->GetKindFlags() & kSmdBit) != 0) pin->SetSpanIndex(stack->GetPad(4094) != nullptr ? 1 : 0);
  return pin;
}

qePcbShape* qePcbParserMXE::MakeShape(const stSHAPE_QEA& r) const {
  auto* shape = new qePcbShape();
  if ((r.eLayer & ~0xFFFu) == kPlaneKeepout) {
    // A plane keep-out is marked in the shape's keep-out flag word and sits
    // on the conductor layer its number names; without a number the shape
    // keeps the layer it was made with.
    shape->SetKeepoutFlags(shape->GetKeepoutFlags() | qePcbShape::KEEPOUT_PLANE);
    if ((r.eLayer & 0xFFF) != 0) shape->SetLayer(static_cast<int32_t>(r.eLayer & 0xFFF));
  } else {
    shape->SetLayer(static_cast<int32_t>(r.eLayer));
  }
  shape->SetOutline(qeQeaPointsToPolygon(r.points));
  shape->width = r.nWidth;
  // A board outline is a boundary, drawn as its edge whatever the file
  // says. Our writer adds route and place keep-ins as copies of the filled
  // outline; read as areas they would hide the whole board under one
  // opaque colour, so in its files they are boundaries too.
  const uint32_t cls = r.eLayer & ~0xFFFu;
  const bool boundary = cls == kBoardOutline || (bExportLayout && (cls == kKeepinPlace || cls == kKeepinRoute));
  shape->filled = boundary ? 0 : (r.bFilled ? 1 : 0);
  for (int32_t i = 0; i < r.voids.GetCount(); ++i) shape->AddVoid(qeQeaPointsToPolygon(r.voids.GetAt(i)));
  shape->XUpdateBoundBox();
  return shape;
}

qePcbLabel* qePcbParserMXE::MakeLabel(const stLABEL_QEA& r, int32_t otherKind) const {
  auto* label = new qePcbLabel();
  label->SetLabelKind(r.strName == "RefDes" ? 2 : r.strName == "PartNumber" ? 4 : otherKind);
  static_cast<qeString&>(*label) = r.strValue;
  label->name = r.strName;
  label->fontName = r.strFont;
  label->position = qePoint(r.nX, r.nY);
  label->angle = r.nAngle;
  label->mirror = r.bMirror ? 1 : 0;
  label->hJustify = static_cast<int32_t>(r.eSideHor);
  label->vJustify = static_cast<int32_t>(r.eSideVer);
  label->charWidth = r.nCharWidth;
  label->charHeight = r.nCharHeight;
  label->strokeWidth = r.nLineWidth;
  label->spacing = r.nCharSpace;
  label->BuildStrokes(nullptr);
  label->SetLayer(static_cast<int32_t>(r.eLayer));
  label->XUpdateBoundBox();
  return label;
}

void qePcbParserMXE::BindCompLib(const stCOMPLIB_QEA& r) {
  if (r.strGeom.GetLength() == 0) return;
  auto* cell = new qeLibComp();
  cell->SetDesignKind(QE_KIND_XPEDITION);
  cell->SetName(r.strGeom);
  cell->SetUnit(static_cast<int32_t>(r.eUnit));
  if (r.ePackage == 0x1000000 || r.ePackage == 0x4000000)
    cell->SetKind(static_cast<int32_t>(r.ePackage));
  else
    cell->SetPackageClass(static_cast<int32_t>(r.ePackage));
  for (int32_t i = 0; i < r.pins.GetCount(); ++i)
    if (qeInstPin* pin = MakePin(r.pins.GetAt(i))) cell->AddChild(pin);
  for (int32_t i = 0; i < r.labels.GetCount(); ++i) cell->AddChild(MakeLabel(r.labels.GetAt(i), 9));
  for (int32_t i = 0; i < r.shapes.GetCount(); ++i) cell->AddChild(MakeShape(r.shapes.GetAt(i)));
  cell->XUpdateBoundBox();
  if (!pMgrPcbLib->AddComp(cell)) delete cell;
}

qeString qePcbParserMXE::InnerStackName(const qeString& stack, int32_t layer) {
  qeString name;
  name.Format("%s_L%d", static_cast<const char*>(stack), layer);
  if (pMgrPcbLib->FindStack(name) == nullptr) {
    if (const qeLibStack* base = pMgrPcbLib->FindStack(stack)) {
      qeLibStack* copy = base->Clone();
      copy->SetName(name);
      if (!pMgrPcbLib->AddStack(copy)) delete copy;
    }
  }
  return name;
}

qeLibComp* qePcbParserMXE::MakeEditedCompLib(const stCOMP_QEA& r, const qeLibComp& base, int32_t layer) {
  qeString name;
  if (IsInnerLayer(layer)) {
    // One cell per cell name and inner layer.
    name.Format("%s_L%d", static_cast<const char*>(r.strGeom), layer);
    if (qeLibComp* found = pMgrPcbLib->FindComp(name)) return found;
  } else {
    const int32_t k = ++mapEditCount[std::string(static_cast<const char*>(r.strGeom))];
    name.Format("%s_Edit%d", static_cast<const char*>(r.strGeom), k);
  }
  auto* cell = new qeLibComp();
  cell->SetDesignKind(QE_KIND_XPEDITION);
  cell->SetName(name);
  cell->SetUnit(base.GetUnit());
  cell->SetKind(base.GetKind());
  if (base.GetKind() == 0) cell->SetPackageClass(base.GetPackageClass());

  // Board coordinates into the cell's own: translate, rotate back, scale.
  const double f = qeGetUnitFactor(static_cast<int32_t>(utilQEA.layout.eUnit), base.GetUnit());
  qeTransform t;
  t.Scale(f, r.bMirror ? -f : f);
  t.Rotate(-r.nAngle);
  t.Translate(-r.nX, -r.nY);
  for (int32_t i = 0; i < r.pins.GetCount(); ++i) {
    stPIN_QEA pin = r.pins.GetAt(i);
    if (IsInnerLayer(layer)) pin.strGeom4Link = InnerStackName(pin.strGeom, layer);
    if (qeInstPin* made = MakePin(pin)) cell->AddChild(made);
  }
  for (int32_t i = 0; i < r.labels.GetCount(); ++i) cell->AddChild(MakeLabel(r.labels.GetAt(i), 9));
  for (int32_t i = 0; i < r.shapes.GetCount(); ++i) cell->AddChild(MakeShape(r.shapes.GetAt(i)));
  cell->Transform(t);
  for (int32_t i = 0; i < cell->GetChildren().GetCount(); ++i) {
    qeCadPcb* child = cell->GetChildren().GetAt(i);
    if (child == nullptr) continue;
    if (r.bMirror) {
      if (child->GetTypeCode() == QE_TYPE_INSTPIN) {
        auto* pin = static_cast<qeInstPin*>(child);
        pin->SetMirror(!pin->IsMirrored());
      } else {
        if (child->GetTypeCode() == QE_TYPE_PCBSHAPE) TurnArcs(*static_cast<qePcbShape*>(child));
        if (child->GetTypeCode() == QE_TYPE_PCBLABEL) {
          // A text read mirrored on the bottom reads right in the cell, as a
          // pin does: the component's own mirror shows it mirrored again.
          auto* label = static_cast<qePcbLabel*>(child);
          label->mirror = label->mirror != 0 ? 0 : 1;
          label->BuildStrokes(nullptr);
        }
        if (child->GetLayer() > 4095) {
          // Fabrication layers swap sides with the component.
          const int32_t n = child->GetLayer() & 0xFFF;
          if (n == 1 || n == 4094) child->SetLayer((child->GetLayer() & ~0xFFF) | (n == 1 ? 4094 : 1));
        }
      }
    }
    child->XUpdateBoundBox();
  }
  cell->XUpdateBoundBox();
  if (!pMgrPcbLib->AddComp(cell)) {
    delete cell;
    return nullptr;
  }
  return cell;
}

void qePcbParserMXE::BindBoard() {
  qeBoardServices& board = *GetBoardServices();
  for (int32_t i = 0; i < utilQEA.layoutLabels.GetCount(); ++i)
    board.AddChild(pBoard, MakeLabel(utilQEA.layoutLabels.GetAt(i), 1));
  for (int32_t i = 0; i < utilQEA.layoutShapes.GetCount(); ++i)
    board.AddChild(pBoard, MakeShape(utilQEA.layoutShapes.GetAt(i)));
  for (int32_t i = 0; i < utilQEA.layoutPins.GetCount(); ++i)
    if (qeInstPin* pin = MakePin(utilQEA.layoutPins.GetAt(i))) board.AddChild(pBoard, pin);
  if (bExportLayout) BindBoardGeometryPins();
}

void qePcbParserMXE::BindBoardGeometryPins() {
  // Our writer moves the board's own pins (mounting holes, fiducials) into
  // the cell of a board geometry, placed as a component without reference
  // designator and without pin records: they come back as board pins.
  for (int32_t i = 0; i < utilQEA.comps.GetCount(); ++i) {
    const stCOMP_QEA& comp = utilQEA.comps.GetAt(i);
    if (comp.strRefDes.GetLength() != 0 || comp.pins.GetCount() != 0) continue;
    for (int32_t k = 0; k < utilQEA.compLibs.GetCount(); ++k) {
      const stCOMPLIB_QEA& cell = utilQEA.compLibs.GetAt(k);
      if (!(cell.strGeom == comp.strGeom)) continue;
      const double f = qeGetUnitFactor(static_cast<int32_t>(cell.eUnit), static_cast<int32_t>(utilQEA.layout.eUnit));
      const double a = comp.nAngle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
      for (int32_t p = 0; p < cell.pins.GetCount(); ++p) {
        stPIN_QEA pin = cell.pins.GetAt(p);
        const double x = pin.nX * f, y = pin.nY * f;
        pin.nX = comp.nX + x * c - y * s;
        pin.nY = comp.nY + x * s + y * c;
        pin.nAngle += comp.nAngle;
        if (qeInstPin* made = MakePin(pin)) GetBoardServices()->AddChild(pBoard, made);
      }
      break;
    }
  }
}

void qePcbParserMXE::BindComponents() {
  if (pMgrPcbLib == nullptr) return;
  // A pin's "refdes.number", composed in buffers kept from pin to pin.
  std::string joined;
  qeString full;
  for (int32_t i = 0; i < utilQEA.comps.GetCount(); ++i) {
    const stCOMP_QEA& r = utilQEA.comps.GetAt(i);
    qeLibComp* cell = pMgrPcbLib->FindComp(r.strGeom);
    if (cell == nullptr) continue;
    int32_t layer = BoardLayer(static_cast<uint32_t>(r.nLayer));
    bool edited = r.bEdited || IsInnerLayer(layer);
    for (int32_t k = 0; k < r.pins.GetCount(); ++k)
      if (r.pins.GetAt(k).strGeom4Link.GetLength() > 0) edited = true;
    qeString link = r.strGeom;
    if (edited) {
      // An edited component (or one on an inner layer) gets a cell of its own.
      cell = MakeEditedCompLib(r, *cell, layer);
      if (cell == nullptr) continue;
      link = cell->GetName();
    }
    auto* comp = new qeInstComp();
    comp->SetLibItem(cell);
    comp->SetGeometryName(r.strGeom);
    comp->SetLinkName(link);
    comp->SetRefDes(r.strRefDes);
    comp->SetPartName(r.strPart);
    comp->SetValue(r.strValue);
    comp->SetX(r.nX);
    comp->SetY(r.nY);
    comp->SetLayer(layer);
    comp->SetPlaced(r.bPlaced);
    comp->SetMirror(r.bMirror);
    comp->SetEdited(edited);
    comp->SetAngle(qeQeaComponentAngle(r.nAngle, r.bMirror));
    comp->SetFixed(r.bFixed);
    for (int32_t k = 0; k < r.pins.GetCount(); ++k) {
      // Only a pin on an inner layer needs a record of its own.
      const stPIN_QEA* record = &r.pins.GetAt(k);
      stPIN_QEA inner;
      if (IsInnerLayer(layer)) {
        inner = *record;
        inner.strGeom4Link = InnerStackName(inner.strGeom, layer);
        record = &inner;
      }
      const stPIN_QEA& p = *record;
      qeInstPin* pin = MakePin(p);
      if (pin == nullptr) continue;
      if (r.bMirror) pin->SetAngle(pin->GetAngle() + 180);
      auto* stack = static_cast<qeLibStack*>(pin->GetLibItem());
      if (IsInnerLayer(layer)) {
        // The pin sits on the inner layer only: its span, and an inner pad
        // copied from the mounting side when the padstack has none.
        const int32_t entry = r.bMirror ? stack->SetMirroredSpan(layer, layer) : stack->SetPinSpan(layer, layer);
        pin->SetSpanIndex(entry);
        if (stack->GetPad(4095) == nullptr) {
          const qeInstPad* side = stack->GetPad(r.bMirror ? 4094 : 1);
          if (side == nullptr) side = stack->GetPad(r.bMirror ? 1 : 4094);
          if (side != nullptr) {
            auto* inner = static_cast<qeInstPad*>(side->Clone());
            inner->SetLayer(4095);
            stack->AddPad(inner);
          }
        }
      } else if (pin->GetSpanIndex() != 0) {
        pin->SetSpanIndex(pin->IsMirrored() ? 2 : 1);
      }
      joined.assign(static_cast<const char*>(r.strRefDes)).append(1, '.').append(static_cast<const char*>(p.strPinNum));
      full.SetBytes(joined.data(), static_cast<int>(joined.size()));
      pin->SetQualifiedName(full);
      pin->SetOwner(comp);
      comp->AddPin(pin);
    }
    for (int32_t k = 0; k < r.labels.GetCount(); ++k) {
      qePcbLabel* label = MakeLabel(r.labels.GetAt(k), 9);
      label->SetOwner(comp);
      comp->AddLabel(label);
    }
    for (int32_t k = 0; k + 1 < r.props.GetCount(); k += 2)
      comp->GetAttributes().SetProperty(r.props.GetAt(k), r.props.GetAt(k + 1));
    comp->XUpdateBoundBox();
    GetBoardServices()->AddChild(pBoard, comp);
    // A component is placed on the board and its pins through its cell, both
    // known only now: their boxes are the ones a saved document's link gives.
    comp->XUpdateBoundBox();
    for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k)
      if (qeInstPin* pin = comp->GetPins().GetAt(k)) pin->XUpdateBoundBox();
  }
}

void qePcbParserMXE::BindVia(const stVIA_QEA& r, const qeString& net) {
  if (pMgrPcbLib == nullptr) return;
  qeLibStack* stack = r.strGeom4Link.GetLength() > 0 ? pMgrPcbLib->FindStack(r.strGeom4Link) : nullptr;
  if (stack == nullptr) stack = pMgrPcbLib->FindStack(r.strGeom);
  if (stack == nullptr) return;
  stack->SetKindFlags(stack->GetKindFlags() | 0x1000000);  // used by a via
  auto* via = new qeInstVia();
  via->SetLibItem(stack);
  via->SetGeometryName(r.strGeom);
  via->SetLinkName(stack->GetName());
  via->SetNetName(net);
  via->SetX(r.nX);
  via->SetY(r.nY);
  via->SetAngle(r.nAngle);
  const int32_t last = BoardLayer(static_cast<uint32_t>(r.nEnd));
  via->SetSpanIndex(stack->AddBuildup(r.nStart, last));
  if (!(r.nStart == 1 && last == 4094))  // a blind or buried via padstack
    stack->SetKindFlags((stack->GetKindFlags() & 0xFFFF0000u) | 2);
  via->XUpdateBoundBox();
  GetBoardServices()->AddChild(pBoard, via);
}

}  // namespace qeLibrary
