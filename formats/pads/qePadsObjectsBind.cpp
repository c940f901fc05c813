// The operations that turn intermediate PADS objects into design objects.
#include <cmath>
#include <cstring>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {

namespace {

// Serves both as a limit on sweep angles in degrees and as a limit on the cross product of two
// corner offsets.
constexpr double kZero = 4e-6;

// Tells whether the two corners of a piece are the ends of a diameter rather than vertices of an
// outline. The match is on the exact keyword.
bool IsCircleKind(const qeString& type) {
  for (const char* kind : {"CIRCLE", "BRDCIR", "COPCIR", "CIRCUT", "COPCCO", "KPTCIR", "BASPNT"})
    if (type == kind) return true;
  return false;
}

// An empty keyword counts as "VALUE"; a keyword not listed here gives 0.
int32_t DisplayMode(const qeString& visible) {
  if (visible.IsEmpty() || visible == "VALUE") return 1;
  if (visible == "NAME") return 2;
  if (visible == "BOTH") return 3;
  if (visible == "FULL_NAME") return 4;
  if (visible == "FULL_BOTH") return 5;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ labels

bool qePadsLabel::ToGfxLabel(double dx, double dy, qeGfxLabel* label) const {
  if (label == nullptr) return false;
  label->angle = dRotation;
  label->position = qePoint(dX + dx, dY + dy);
  label->mirror = strMirror == "M" ? 1 : 0;
  label->charHeight = dHeight;
  // The character width follows the height, because dWidth is the thickness of the stroke. A
  // height of 100 gives a spacing of 20.455.
  label->charWidth = dHeight;
  label->strokeWidth = dWidth;
  label->spacing = dHeight * 0.20455;
  label->extraText = strFontStyle;
  label->fontName = strFontFace;
  // Only a free text carries its content in strText; for an attribute label the same field is the
  // attribute's name.
  if (bFreeText) label->Set(strText);
  else label->name = strText;
  label->visible = DisplayMode(strVisible);
  // Any keyword but the two tested, the empty one included, falls back to the centre; the vertical
  // justification below works the same way.
  label->hJustify = strHJust == "LEFT" ? QE_JUSTIFY_LEFT : (strHJust == "RIGHT" ? QE_JUSTIFY_RIGHT : QE_JUSTIFY_CENTRE);
  label->vJustify = strVJust == "UP" ? QE_JUSTIFY_TOP : (strVJust == "DOWN" ? QE_JUSTIFY_BOTTOM : QE_JUSTIFY_MIDDLE);
  label->angleMode = strOrient == "ORTHO" ? 1 : (strOrient == "ANGLED" ? 2 : 3);
  return true;
}

bool qePadsLabel::ToPcbLabel(double dx, double dy, qePcbLabel* label) const {
  if (label == nullptr || !ToGfxLabel(dx, dy, label)) return false;
  label->SetLayer(nLevel);
  // A free text keeps the kind the label already had.
  if (!bFreeText) label->SetLabelKind(strText == "Ref.Des." ? 2 : (strText == "Part Type" ? 3 : 1));
  // Comes last, when text, size, angle, position and layer have their final values.
  label->BuildStrokes(nullptr);
  return true;
}

// ------------------------------------------------------------ pieces

void qePadsPiece::ToPolygon(double dx, double dy, qePolygon* polygon) const {
  if (polygon == nullptr) return;
  // Emptied before the corners are checked, so a circle or "SEG" piece without exactly two usable
  // corners leaves an empty polygon, not the old outline.
  polygon->RemoveAll();
  const int32_t n = vecCorner.GetCount();
  auto at = [&](int32_t i) { return vecCorner.GetAt(i); };
  if (IsCircleKind(strType)) {
    if (n != 2 || at(0) == nullptr || at(1) == nullptr) return;
    const double x0 = at(0)->dX, y0 = at(0)->dY, x1 = at(1)->dX, y1 = at(1)->dY;
    double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    double r = 0.5 * std::hypot(x1 - x0, y1 - y0);
    // On a horizontal or vertical diameter the radius keeps its sign: a
    // second corner left of or below the first turns clockwise.
    if (y0 == y1) {
      // From (10, 0) to (0, 0) the centre is x = 5 and the radius -5; the hypot above would give 5
      // and lose the direction.
      cx = x0 + (x1 - x0) * 0.5;
      cy = y0;
      r = (x1 - x0) * 0.5;
    } else if (x0 == x1) {
      cx = x0;
      cy = y0 + (y1 - y0) * 0.5;
      r = (y1 - y0) * 0.5;
    }
    // The full circle is one arc that starts and ends at the first corner, with the centre record
    // between the two equal points.
    polygon->AddPointXY(x0 + dx, y0 + dy, true);
    polygon->AddArcPoint(cx + dx, cy + dy, r);
    polygon->AddPointXY(x0 + dx, y0 + dy, true);
    return;
  }
  if (strType == "SEG") {
    if (n != 2 || at(0) == nullptr || at(1) == nullptr) return;
    polygon->AddPointXY(at(0)->dX + dx, at(0)->dY + dy, true);
    polygon->AddPointXY(at(1)->dX + dx, at(1)->dY + dy, true);
    // Returning to the first corner closes the outline.
    polygon->AddPointXY(at(0)->dX + dx, at(0)->dY + dy, true);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const qePadsCorner* c = at(i);
    if (c == nullptr) continue;
    if (!c->bArc) {
      polygon->AddPointXY(c->dX + dx, c->dY + dy, true);
      continue;
    }
    // The direction of an arc travels in the sign of the radius given to AddArcPoint: negative is
    // clockwise.
    bool clockwise = c->dSweepAngle < 0;
    // Needs a corner on both sides; a zero sweep at either end of the list stays counterclockwise.
    if (std::fabs(c->dSweepAngle) < kZero && i > 0 && i + 1 < n && at(i - 1) != nullptr && at(i + 1) != nullptr) {
      // A zero sweep takes its direction from the corners around it.
      const double ax = at(i - 1)->dX - c->dX, ay = at(i - 1)->dY - c->dY;
      const double bx = at(i + 1)->dX - c->dX, by = at(i + 1)->dY - c->dY;
      // With the centre at (0, 0) and the previous corner at (1, 0), a next corner at (0, 1) gives
      // 1, counterclockwise, and one at (0, -1) gives -1, clockwise. A value near zero, as for a
      // half circle, counts as counterclockwise.
      const double cross = ax * by - ay * bx;
      clockwise = cross < 0 && std::fabs(cross) >= kZero;
    }
    // A sign stored in dRadius is dropped, so that only the sweep or the neighbouring corners
    // decide the direction.
    const double r = std::fabs(c->dRadius);
    polygon->AddArcPoint(c->dX + dx, c->dY + dy, clockwise ? -r : r);
  }
}

void qePadsPiece::ToShape(qePcbShape* shape, int32_t layer) const {
  if (shape == nullptr) return;
  auto* polygon = new qePolygon();
  ToPolygon(0, 0, polygon);
  shape->SetOutline(polygon);
  shape->SetLayer(layer);
  shape->width = dWidth;
  shape->kind = QE_SHAPE_FREE;
  shape->filled = 0;
  shape->XUpdateBoundBox();
}

void qePadsPiece::AddToFill(qeNetFill* fill, int32_t layer) const {
  if (fill == nullptr) return;
  // Layer, width and kind of the fill are overwritten on every call, so after several pieces the
  // fill has the width of the last one.
  fill->SetLayer(layer);
  fill->width = dWidth;
  fill->kind = QE_SHAPE_FREE;
  auto* polygon = new qePolygon();
  ToPolygon(0, 0, polygon);
  auto* shape = new qeNetShape();
  const bool open = strType == "COPOPN";
  // A closed shape of two vertices has no area and shows only through its stroke. With more
  // vertices the filled area is the copper, and a stroke would enlarge it.
  shape->width = open || polygon->GetCount() == 2 ? dWidth : 0;
  shape->filled = open ? 0 : 1;
  shape->SetOutline(polygon);
  shape->SetLayer(layer);
  fill->AddShape(shape);
  fill->XUpdateBoundBox();
}

uint32_t qePadsPiece::RestrictionFlags(qeString letters) {
  // Each letter adds the keep-out bit 0x40000 and its own bits, which may overlap: "RV" gives
  // 0x4000f | 0x40028 = 0x4002f. Other letters are ignored, and without a known letter the result
  // is 0.
  uint32_t flags = 0;
  const char* text = letters;
  if (std::strchr(text, 'P') != nullptr) flags |= 0x40070;
  if (std::strchr(text, 'R') != nullptr) flags |= 0x4000f;
  if (std::strchr(text, 'C') != nullptr) flags |= 0x40004;
  if (std::strchr(text, 'V') != nullptr) flags |= 0x40028;
  if (std::strchr(text, 'T') != nullptr) flags |= 0x40040;
  if (std::strchr(text, 'A') != nullptr) flags |= 0x40002;
  return flags;
}

// ------------------------------------------------------------ pads and stacks

qeInstPad* qePadsPad::MakeInstance(int32_t top, int32_t bottom, int32_t unit) const {
  const qePcbTransUtilPAD* util = qePcbTransUtilPAD::Current();
  if (util == nullptr || util->pMgrPcbLib == nullptr) return nullptr;
  int32_t kind = 0;
  double width = 0, height = 0, offset = 0;
  // What width and height mean depends on the shape: "A" passes the outer and inner size, the
  // finger shapes their length and size.
  if (strShape == "A") {
    kind = 2560, width = dSize, height = dInner;
  } else if (strShape == "R") {
    kind = 256, width = dSize, height = dSize;
  } else if (strShape == "S") {
    kind = 512, width = dSize, height = dSize;
  } else if (strShape == "OF") {
    kind = 1024, width = dFingerLength, height = dSize, offset = dFingerOffset;
  } else if (strShape == "RF") {
    // Shares its kind with "S" and differs by its sides: length 60 and size 20 give 60 by 20,
    // where "S" gives 20 by 20.
    kind = 512, width = dFingerLength, height = dSize, offset = dFingerOffset;
  } else {
    return nullptr;
  }
  qeLibPad* pad = util->pMgrPcbLib->FindOrCreateStandardPad(kind, unit, util->nKind, width, height, offset, 0);
  if (pad == nullptr) return nullptr;
  auto* instance = new qeInstPad();
  instance->SetLibItem(pad);
  instance->SetGeometryName(pad->GetName());
  instance->SetAngle(dFingerAngle);
  // 4095 stands for all inner layers. With top 1 and bottom 4094, level -2 goes to 1, level 0 to
  // 4094, and level 3 stays 3.
  instance->SetLayer(nLevel == -2 ? top : (nLevel == -1 ? 4095 : (nLevel == 0 ? bottom : nLevel)));
  return instance;
}

namespace {

void AddPads(const qeContainerVector<qePadsPad*>& pads, qeLibStack* stack, int32_t top, int32_t bottom,
             int32_t unit) {
  for (int32_t i = 0; i < pads.GetCount(); ++i) {
    const qePadsPad* pad = pads.GetAt(i);
    // Size 0 means no pad on this level. A shape that MakeInstance does not know is skipped as
    // well, without failing the stack.
    if (pad == nullptr || pad->dSize == 0) continue;
    if (qeInstPad* instance = pad->MakeInstance(top, bottom, unit)) stack->AddPad(instance);
  }
}

qeInstHole* MakeHole(bool plated, int32_t unit, double width, double height) {
  const qePcbTransUtilPAD* util = qePcbTransUtilPAD::Current();
  if (util == nullptr || util->pMgrPcbLib == nullptr) return nullptr;
  // The library supplies the standard hole; the instance made below carries the position and angle
  // for one padstack.
  qeLibHole* hole = util->pMgrPcbLib->FindOrCreateStandardHole(plated, util->nKind, unit, width, height, 0, 0);
  if (hole == nullptr) return nullptr;
  auto* instance = new qeInstHole();
  instance->SetLibItem(hole);
  // The name is what links the hole again when the board is copied or
  // loaded from its archive form (a board writer works on such a copy).
  instance->SetGeometryName(hole->GetName());
  return instance;
}

}  // namespace

bool qePadsStack::MakeLibStack(qeLibStack* stack, int32_t unit, qeString prefix) const {
  if (stack == nullptr) return false;
  stack->SetUnit(unit);
  uint32_t flags = 0x2000000;
  stack->SetName(prefix + "_" + strName);
  stack->AddBuildup(1, 4094);
  if (dDrill == 0) {
    flags |= 0x10000;
  } else {
    flags |= 0x20000;
    // The slot length becomes the hole's width and the drill its height.
    qeInstHole* hole = MakeHole(bPlated != 0, unit, dSlotLength, dDrill);
    if (hole == nullptr) {
      // The flags are set on this exit too; the stack then has unit, name, build-up and flags, but
      // neither hole nor pads.
      stack->SetKindFlags(flags);
      return false;
    }
    hole->SetPosition(qePoint(dSlotOffset, 0.0));
    hole->SetAngle(dSlotAngle);
    stack->SetHole(hole);
  }
  stack->SetKindFlags(flags);
  AddPads(vecPad, stack, 1, 4094, unit);
  stack->XUpdateBoundBox();
  return true;
}

bool qePadsVia::MakeLibStack(qeLibStack* stack, int32_t unit, int32_t layers) const {
  if (stack == nullptr || qePcbTransUtilPAD::Current() == nullptr) return false;
  // Made before the stack is touched, so a failure leaves the stack as it was.
  qeInstHole* hole = MakeHole(true, unit, dDrill, dDrill);
  if (hole == nullptr) return false;
  stack->SetUnit(unit);
  uint32_t flags = 0x1000000 | 0x20000;
  stack->SetName(strName);
  stack->SetHole(hole);
  // On a board of 4 layers, levels 0 and 0 or 1 and 4 are through, while 1 and 2 are partial and
  // get the flag 2.
  const bool through = (nStartLevel == 0 && nEndLevel == 0) || (nStartLevel == 1 && nEndLevel == layers);
  int32_t first = through ? 1 : nStartLevel;
  int32_t last = through ? layers : nEndLevel;
  // The design calls the bottom layer 4094 whatever the layer count, so a partial via from 3 to 4
  // on 4 layers spans 3 to 4094.
  if (last == layers) last = 4094;
  if (!through) flags |= 2;
  stack->SetKindFlags(flags);
  stack->AddBuildup(first, last);
  // The via's own ends serve as top and bottom: on a via from 2 to 3 of 4 layers, a pad of level
  // -2 lands on 2 and one of level 0 on 3.
  AddPads(vecPad, stack, first, last, unit);
  stack->XUpdateBoundBox();
  return true;
}

}  // namespace qeLibrary
