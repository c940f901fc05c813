// A small schematic sheet built in code for the sheet drawing and SVG
// tests: nets with wires and a junction dot, a hidden net, free texts, a
// filled shape with holes and a placed symbol with pins.
//
//   net N1: wires (10,10)-(30,10) and (30,10)-(30,30), dot at (30,10),
//           a net text "N1" at (12,12)
//   net N2: wire (10,40)-(50,40)                      (group "HID")
//   text "Hello" at (60,10), property "REF"="U1" at (60,20)
//   shape: rectangle (40,50)-(80,80) with a circle hole at (50,60) r 3
//          and a square hole (60,55)-(70,65)
//   instance U1 at (20,60): symbol box (-5,-5)-(5,5), symbol text "SYM"
//           and property "REF"; own text "REF"="U1" at (20,70); pin
//           (5,0)-(10,0) in symbol space
#pragma once

#include <memory>

#include "geometry/qePolygon.h"
#include "model/qeSchLib.h"
#include "model/qeSchematic.h"

namespace qeTest {

using namespace qeLibrary;

inline qeSchLabel* MakeLabel(const char* text, const char* name, double x, double y,
                             double height = 2.0) {
  auto* label = new qeSchLabel();
  label->SetLabelText(text);
  label->name = name;
  label->position = qePoint(x, y);
  label->charHeight = height;
  label->charWidth = height;
  label->hJustify = 1;
  label->vJustify = 64;
  label->XUpdateBoundBox();
  return label;
}

inline qeSchNetSeg* MakeSegment(double x1, double y1, double x2, double y2, double width = 0.2) {
  auto* segment = new qeSchNetSeg();
  segment->start = qePoint(x1, y1);
  segment->end = qePoint(x2, y2);
  segment->width = width;
  segment->XUpdateBoundBox();
  return segment;
}

inline qeSchDot* MakeDot(double x, double y, double size = 1.0) {
  auto* dot = new qeSchDot();
  dot->position = qePoint(x, y);
  dot->diameter = size;
  dot->XUpdateBoundBox();
  return dot;
}

inline qePolygon* MakeRectPolygon(double x1, double y1, double x2, double y2) {
  auto* p = new qePolygon();
  p->AddPointXY(x1, y1, false);
  p->AddPointXY(x2, y1, false);
  p->AddPointXY(x2, y2, false);
  p->AddPointXY(x1, y2, false);
  p->AddPointXY(x1, y1, false);
  p->UpdateBounds();
  return p;
}

// A circle as three vertices, the centre in the middle.
inline qePolygon* MakeCirclePolygon(double cx, double cy, double r) {
  auto* p = new qePolygon();
  p->AddPointXY(cx - r, cy, false);
  p->AddArcPoint(cx, cy, r);
  p->AddPointXY(cx - r, cy, false);
  p->UpdateBounds();
  return p;
}

struct SheetFixture {
  std::unique_ptr<qeSchematic> design = std::make_unique<qeSchematic>();
  std::unique_ptr<qeSchLib> symbol = std::make_unique<qeSchLib>();
  qeSchSheet* sheet = nullptr;
  qeSchSameNet* group = nullptr;
  qeSchNet* net = nullptr;
  qeSchSameNet* hidden = nullptr;
  qeSchLabel* text = nullptr;
  qeSchLabel* property = nullptr;
  qeSchShape* shape = nullptr;
  qeSchInst* instance = nullptr;
  qeSchPin* pin = nullptr;

  SheetFixture() {
    sheet = new qeSchSheet();
    design->AddSheet(sheet);

    group = new qeSchSameNet();
    group->name = "N1";
    net = new qeSchNet();
    net->name = "N1";
    group->AddNet(net);
    net->AddMember(MakeSegment(10, 10, 30, 10));
    net->AddMember(MakeSegment(30, 10, 30, 30));
    net->AddMember(MakeDot(30, 10));
    net->AddMember(MakeLabel("N1", "", 12, 12));
    group->XUpdateBoundBox();
    sheet->AddItem(group);

    hidden = new qeSchSameNet();
    hidden->name = "HID";
    auto* other = new qeSchNet();
    other->name = "N2";
    hidden->AddNet(other);
    other->AddMember(MakeSegment(10, 40, 50, 40));
    hidden->XUpdateBoundBox();
    sheet->AddItem(hidden);

    text = MakeLabel("Hello", "", 60, 10);
    sheet->AddItem(text);
    property = MakeLabel("U1", "REF", 60, 20);
    sheet->AddItem(property);

    shape = new qeSchShape();
    shape->SetOutline(MakeRectPolygon(40, 50, 80, 80));
    shape->AddVoid(MakeCirclePolygon(50, 60, 3));
    shape->AddVoid(MakeRectPolygon(60, 55, 70, 65));
    shape->filled = 1;
    shape->XUpdateBoundBox();
    sheet->AddItem(shape);

    auto* body = new qeSchShape();
    body->SetOutline(MakeRectPolygon(-5, -5, 5, 5));
    body->filled = 0;
    body->XUpdateBoundBox();
    symbol->AddShape(body);
    symbol->AddLabel(MakeLabel("SYM", "", -4, -4, 1.5));
    symbol->AddLabel(MakeLabel("U?", "REF", -4, 6, 1.5));
    symbol->XUpdateBoundBox();

    instance = new qeSchInst();
    instance->position = qePoint(20, 60);
    instance->symbolName = "AND2";
    instance->SetSymbol(symbol.get());
    instance->AddLabel(MakeLabel("U1", "REF", 20, 70, 1.5));
    pin = new qeSchPin();
    pin->pinName = "1";
    pin->stroke = qeLine(25, 60, 30, 60);
    pin->position = qePoint(30, 60);
    instance->AddPin(pin);
    sheet->AddItem(instance);
    sheet->BuildTypedLists();
    instance->XUpdateBoundBox();
  }
};

}  // namespace qeTest
