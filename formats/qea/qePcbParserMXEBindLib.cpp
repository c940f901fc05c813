// Library binding of the ".qea" reader: pads, holes and padstacks, each
// registered in the board's library manager under its name.
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaPadOutline.h"
#include "formats/qea/qeQeaShapeBind.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"

namespace qeLibrary {

namespace {

// Turns the parsed library records in utilQEA into model objects and registers them with
// pMgrPcbLib. Pads and holes are bound before padstacks, because BindStack looks both up by name
// and links to what it finds. Pads, holes and padstacks are named before they are offered to the
// manager, and one that it refuses is deleted on the spot.
constexpr uint32_t kRadiusRect = 0x1000000;
constexpr uint32_t kFinger = 0x1600;
constexpr uint32_t kChamfer = 0x1700;
constexpr uint32_t kSmdBit = 0x10000;

}  // namespace

void qePcbParserMXE::BindLibrary() {
  // BindPad, BindHole and BindStack use pMgrPcbLib without a test of their own and rely on this
  // one.
  if (pMgrPcbLib == nullptr) return;
  for (int32_t i = 0; i < utilQEA.padLibs.GetCount(); ++i) BindPad(utilQEA.padLibs.GetAt(i));
  for (int32_t i = 0; i < utilQEA.holeLibs.GetCount(); ++i) BindHole(utilQEA.holeLibs.GetAt(i));
  // List order matters here: a padstack can copy another one from the list only if that one was
  // bound earlier.
  for (int32_t i = 0; i < utilQEA.stackLibs.GetCount(); ++i) BindStack(utilQEA.stackLibs.GetAt(i));
  for (int32_t i = 0; i < utilQEA.compLibs.GetCount(); ++i) BindCompLib(utilQEA.compLibs.GetAt(i));
}

void qePcbParserMXE::BindPad(const stPADLIB_QEA& r) {
  auto* pad = new qeLibPad();
  pad->SetDesignKind(QE_KIND_XPEDITION);
  if (r.eSymbol == 0) {
    // A custom pad is the union of its SHAPE blocks.
    for (int32_t i = 0; i < r.shapes.GetCount(); ++i) {
      auto* shape = new qeGfxShape();
      qeQeaShapeFromRecord(r.shapes.GetAt(i), *shape);
      pad->AddShape(shape);
    }
  } else if (r.eSymbol == kRadiusRect || r.eSymbol == kFinger || r.eSymbol == kChamfer) {
    auto* shape = new qeGfxShape();
    // The outline arrives ready-made from one of the three builders, so this branch sets no size
    // and does not call UpdateOutline.
    shape->kind = QE_SHAPE_FREE;
    shape->SetOutline(r.eSymbol == kRadiusRect ? qeQeaBuildRadiusRect(r)
                      : r.eSymbol == kFinger   ? qeQeaBuildFinger(r)
                                               : qeQeaBuildChamfer(r));
    pad->AddShape(shape);
  } else {
    auto* shape = new qeGfxShape();
    shape->kind = static_cast<int32_t>(r.eSymbol);
    shape->size = qeSize(r.nWidth, r.nHeight);
    // An offset of (10, -5) therefore places the shape at (-10, 5).
    shape->position = qePoint(-r.nOffX, -r.nOffY);  // the file gives the origin's offset from the shape
    shape->UpdateOutline();
    pad->AddShape(shape);
  }
  pad->SetName(r.strGeom);
  pad->SetUnit(static_cast<int32_t>(r.eUnit));
  pad->XUpdateBoundBox();
  if (!pMgrPcbLib->AddPad(pad)) delete pad;
}

void qePcbParserMXE::BindHole(const stHOLELIB_QEA& r) {
  auto* hole = new qeLibHole();
  hole->SetDesignKind(QE_KIND_XPEDITION);
  hole->SetName(r.strGeom);
  hole->SetUnit(static_cast<int32_t>(r.eUnit));
  // ORed in, so bits already set in kind survive.
  hole->kind |= static_cast<int32_t>(r.eSymbol);
  hole->SetPlatingCode(static_cast<int32_t>(r.eDrill));
  hole->size = qeSize(r.nWidth, r.nHeight);
  hole->SetTolerances(r.nTolPos, r.nTolNeg);
  hole->SetFigureName(r.strFigure);
  // Makes sure there is a polygon before UpdateOutline runs.
  if (hole->GetOutline() == nullptr) hole->SetOutline(new qePolygon());
  hole->UpdateOutline();
  hole->XUpdateBoundBox();
  if (!pMgrPcbLib->AddHole(hole)) delete hole;
}

void qePcbParserMXE::BindStack(const stSTACKLIB_QEA& r) {
  qeLibStack* stack = nullptr;
  if (r.strGeomOrigin.GetLength() > 0) {
    // A padstack modified from another starts as a copy of it.
    if (const qeLibStack* origin = pMgrPcbLib->FindStack(r.strGeomOrigin)) stack = origin->Clone();
  }
  // Also reached when the named origin is not found: the padstack then starts empty instead of
  // being dropped.
  if (stack == nullptr) stack = new qeLibStack();
  stack->SetDesignKind(QE_KIND_XPEDITION);
  stack->SetName(r.strGeom);
  stack->SetUnit(static_cast<int32_t>(r.eUnit));
  // The low 24 bits come from the record and exactly one of two higher bits is added. An eStack of
  // 0x10000 gives 0x1010000 for a via and 0x2010000 otherwise, so kSmdBit can still be tested
  // below.
  const uint32_t kind = (r.eStack & 0xFFFFFF) | (r.bVia ? 0x1000000u : 0x2000000u);
  stack->SetKindFlags(kind);
  stack->SetFlipMode(static_cast<int32_t>(r.eBtmFlip));

  if (qeLibHole* hole = r.strHole.GetLength() > 0 ? pMgrPcbLib->FindHole(r.strHole) : nullptr) {
    auto* instance = new qeInstHole();
    instance->SetLibItem(hole);
    instance->SetGeometryName(r.strHole);
    instance->SetLinkName(r.strHole);
    stack->SetHole(instance);
  }

  const bool smd = (kind & kSmdBit) != 0;
  const bool sameSides = smd && qeQeaIsTopBottomPadSame(r);
  // Overrides the flip mode taken from the record, since the bottom pad is left out below.
  if (sameSides) stack->SetFlipMode(1);
  for (int32_t i = 0; i < r.pads.GetCount(); ++i) {
    const stPAD_QEA& p = r.pads.GetAt(i);
    // One pad stands for both sides of a symmetric surface-mount padstack.
    if (sameSides && (p.eLayer & 0xFFF) == 4094) continue;
    qeLibPad* pad = pMgrPcbLib->FindPad(p.strGeom);
    // A pad name that is not in the library costs the padstack that one pad; the others are still
    // added.
    if (pad == nullptr) continue;
    auto* instance = new qeInstPad();
    instance->SetLibItem(pad);
    instance->SetGeometryName(p.strGeom);
    instance->SetLayer(static_cast<int32_t>(p.eLayer));
    stack->AddPad(instance);
  }
  if (smd && !sameSides) {
    stack->AddBuildup(1, 1);
    stack->AddBuildup(4094, 4094);
  }
  stack->XUpdateBoundBox();
  if (!pMgrPcbLib->AddStack(stack)) delete stack;
}

}  // namespace qeLibrary
