/*
 * Builds one pad, pad stack and footprint set in the attached library, then stamps instances of
 * them cell by cell onto the board. The small helpers at the top allocate the polygons, pads,
 * stacks and shapes, and the pad and stack helpers also register what they make with the library.
 * The fill runs in a fixed order: layers, library parts, then for each cell a component, a via and
 * four traces, and last the plane fills and the optional outline. All positions derive from the
 * cell number and the pitch, without random values, so equal arguments give equal geometry.
 */
#include "model/qeSyntheticBoard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kSilk = 0x10002001;
constexpr uint32_t kPlaceTop = 0x1000D001;
constexpr uint32_t kOutline = 0x10001000;
// Distance between cell centres, in mil. The offsets used inside a cell stay within 45 of its
// centre, so they assume this value.
constexpr double kPitch = 100;

// The first corner is added again as a fifth point to close the ring.
qePolygon* Rect(double x1, double y1, double x2, double y2) {
  auto* p = new qePolygon();
  for (const qePoint& q : {qePoint(x1, y1), qePoint(x2, y1), qePoint(x2, y2), qePoint(x1, y2), qePoint(x1, y1)})
    p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

// A circle is a single point that carries the radius, not a ring of corners.
qePolygon* Circle(double x, double y, double r) {
  auto* p = new qePolygon();
  p->AddPoint(qePoint(x, y, 0, r), true);
  p->UpdateBounds();
  return p;
}

qeLibPad* Pad(qeMgrPcbLib& library, const char* name, int32_t kind, double w, double h) {
  auto* pad = new qeLibPad();
  pad->SetName(name);
  pad->SetUnit(QE_UNIT_MIL);
  auto* shape = new qeGfxShape();
  shape->kind = kind;
  shape->size = qeSize(w, h);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  library.AddPad(pad);
  return pad;
}

// Puts one instance of the same pad on each of three layers, since the layer is set on the
// instance. The hole becomes a library entry of its own, named after the stack: "PIN" gives
// "PINH".
qeLibStack* Stack(qeMgrPcbLib& library, const char* name, qeLibPad* pad, double drill) {
  auto* stack = new qeLibStack();
  stack->SetName(name);
  stack->SetUnit(QE_UNIT_MIL);
  stack->AddBuildup(1, 4094);
  for (int32_t layer : {1, 0xFFF, 4094}) {
    auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    instance->SetLayer(layer);
    stack->AddPad(instance);
  }
  auto* hole = new qeLibHole();
  hole->SetName((std::string(name) + "H").c_str());
  hole->SetUnit(QE_UNIT_MIL);
  hole->kind = QE_SHAPE_CIRCLE;
  hole->size = qeSize(drill, drill);
  hole->UpdateOutline();
  hole->SetPlatingCode(qeLibHole::PLATED);
  hole->XUpdateBoundBox();
  library.AddHole(hole);
  stack->SetHole(static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
  stack->XUpdateBoundBox();
  library.AddStack(stack);
  return stack;
}

qePcbShape* Shape(uint32_t layer, qePolygon* outline, bool filled, double width) {
  auto* shape = new qePcbShape();
  shape->SetOutline(outline);
  shape->filled = filled ? 1 : 0;
  shape->width = width;
  shape->SetLayer(static_cast<int32_t>(layer));
  return shape;
}

}  // namespace

int32_t qeFillSyntheticBoard(qeLibBoard& board, int32_t objects, bool outline, qeCadNet* bigNet) {
  qeMgrLayer* layers = board.GetLayerManager();
  qeMgrPcbLib* library = board.GetLibraryManager();
  // Leaves before anything is allocated. The result 0 also comes back from a full run without a
  // big net.
  if (layers == nullptr || library == nullptr) return 0;
  qeRegisterFontTextStroker();
  board.SetUnit(QE_UNIT_MIL);
  for (uint32_t id : {1u, 2u, 3u, 4094u, kSilk, kPlaceTop, kOutline}) {
    if (id == kOutline && !outline) continue;
    auto* layer = new qePcbLayer();
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(("L" + std::to_string(id)).c_str());
    layers->AddLayer(layer);
  }
  qeLibStack* pinStack = Stack(*library, "PIN", Pad(*library, "P16", QE_SHAPE_RECT, 16, 16), 8);
  qeLibStack* viaStack = Stack(*library, "VIA", Pad(*library, "P12", QE_SHAPE_CIRCLE, 12, 12), 6);
  auto* footprint = new qeLibComp();
  footprint->SetName("R0805");
  footprint->SetUnit(QE_UNIT_MIL);
  library->AddComp(footprint);
  footprint->AddChild(Shape(kPlaceTop, Rect(-32, -14, 32, 14), false, 2));
  footprint->AddChild(Shape(kSilk, Rect(-30, -12, 30, 12), false, 3));

  // Fewer than 13 objects, or a negative number, still give one cell.
  const int32_t cells = std::max(1, objects / 13);
  // With 1300 objects there are 100 cells: sqrt(177.8) rounds up to 14 columns, and the rows round
  // up to 8, the last holding only 2 cells.
  const int32_t columns = std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(cells * 16.0 / 9.0))));
  const int32_t rows = (cells + columns - 1) / columns;
  // Spreads the big net over the grid. 10000 cells give a step of 4, so 2500 cells with two pins
  // each reach 5000.
  const int32_t bigEvery = std::max(1, cells / 2500);
  const std::string bigName = bigNet != nullptr ? std::string(static_cast<const char*>(bigNet->GetNetName())) : "";
  int32_t bigPins = 0;
  for (int32_t n = 0; n < cells; ++n) {
    const double cx = (n % columns) * kPitch + kPitch / 2, cy = (n / columns) * kPitch + kPitch / 2;
    // Names repeat after 997 cells, so cells 0 and 997 both use N0 and larger boards get nets with
    // pins far apart.
    const std::string net = "N" + std::to_string(n % 997);
    // The step rounds down, so the cap is needed too: 6000 cells give a step of 2, and the pins
    // run out after cell 4998. Pins are added in pairs, so the count ends at exactly 5000.
    const bool big = bigNet != nullptr && n % bigEvery == 0 && bigPins < 5000;
    auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(cx, cy, 0, false, false));
    comp->SetRefDes(("U" + std::to_string(n)).c_str());
    board.AddChild(comp);
    for (int side : {-1, 1}) {
      // The stack yields a via; the pin is copied from it, and the temporary via is deleted
      // without ever joining the board.
      auto* via = static_cast<qeInstVia*>(pinStack->CreateInstance(cx + side * 20, cy, 0, false, false));
      qeInstPin* pin = via->CreatePinCopy();
      delete via;
      pin->SetPinNumber(side < 0 ? "1" : "2");
      pin->SetNetName(big ? bigName.c_str() : net.c_str());
      if (big) {
        pin->SetDesignNet(bigNet);
        ++bigPins;
      }
      comp->AddPin(pin);
    }
    auto* label = new qePcbLabel();
    label->SetLayer(static_cast<int32_t>(kSilk));
    label->SetLabelKind(1);
    // Assigns through the string base of the label, which sets its text and leaves the other
    // fields alone.
    static_cast<qeString&>(*label) = comp->GetRefDes();
    label->position = qePoint(cx, cy + 22);
    label->charHeight = label->charWidth = 10;
    label->strokeWidth = 1.5;
    label->fontName = "std";
    qeRect box;
    // Needs the text, position, sizes and font set above, and yields the box the label is given
    // below. The component's box is updated after that, once its pins and label are in place.
    label->BuildStrokes(&box);
    comp->AddLabel(label);
    label->SetBoundBox(box);
    comp->XUpdateBoundBox();

    auto* via = static_cast<qeInstVia*>(viaStack->CreateInstance(cx + 35, cy + 35, 0, false, false));
    via->SetNetName(net.c_str());
    board.AddChild(via);

    // One path per layer. In the first cell, centred on (50, 50), the first runs from the left pin
    // at (30, 50) through (30, 85) to the via at (85, 85), and the last starts at the right pin.
    // The middle two are straight lines along the cell's edges, ending 5 short of its border.
    const qePoint paths[4][3] = {{{cx - 20, cy}, {cx - 20, cy + 35}, {cx + 35, cy + 35}},
                                 {{cx - 45, cy - 40}, {cx, cy - 40}, {cx + 45, cy - 40}},
                                 {{cx + 45, cy - 45}, {cx + 45, cy}, {cx + 45, cy + 45}},
                                 {{cx + 20, cy}, {cx + 20, cy - 30}, {cx + 35, cy - 45}}};
    const int32_t traceLayers[4] = {1, 2, 3, 4094};
    for (int t = 0; t < 4; ++t) {
      auto* trace = new qeNetTrace();
      trace->SetLayer(traceLayers[t]);
      trace->SetNetName(t == 0 && big ? bigName.c_str() : net.c_str());
      if (t == 0 && big) trace->SetNet(bigNet);
      trace->SetWidth(t == 0 ? 8 : 6);
      for (const qePoint& p : paths[t]) trace->AddPoint(p, true);
      trace->UpdateBounds();
      board.AddChild(trace);
    }
  }
  // Each block of up to 8 x 8 cells gets one fill per inner layer.
  for (int32_t by = 0; by * 8 < rows; ++by)
    for (int32_t bx = 0; bx * 8 < columns; ++bx)
      for (int32_t layer : {2, 3}) {
        // The inset of 5 keeps neighbouring fills 10 apart. With 14 columns the blocks span 5 to
        // 795 and 805 to 1395, the second cut off at the grid's edge.
        const double x1 = bx * 8 * kPitch + 5, y1 = by * 8 * kPitch + 5;
        const double x2 = std::min(bx * 8 + 8, columns) * kPitch - 5, y2 = std::min(by * 8 + 8, rows) * kPitch - 5;
        auto* fill = new qeNetFill();
        fill->SetLayer(layer);
        fill->SetNetName(layer == 2 ? "GND" : "VCC");
        fill->SetOutline(Rect(x1, y1, x2, y2));
        auto* shape = new qeNetShape();
        shape->SetLayer(layer);
        shape->SetOutline(Rect(x1, y1, x2, y2));
        shape->filled = 1;
        // Taking off the inset and adding half a pitch plus 35 lands on the via positions: 85, 185
        // and so on to 785 in the first block. Unused cells of the last row get voids too.
        for (double y = y1 - 5 + kPitch / 2 + 35; y < y2; y += kPitch)
          for (double x = x1 - 5 + kPitch / 2 + 35; x < x2; x += kPitch) shape->AddVoid(Circle(x, y, 10));
        fill->AddShape(shape);
        board.AddChild(fill);
      }
  if (outline) {
    board.AddChild(Shape(kOutline, Rect(0, 0, columns * kPitch, rows * kPitch), false, 5));
    board.XUpdateBoundBox();
  }
  return bigPins;
}

}  // namespace qeLibrary
