// A small board for the per-type hit tests: four conductor layers, a
// manager whose candidates the tests fill by hand and a filter with every
// conductor layer on, plus builders of vias, pins and components. Builders
// of polygons, board shapes, components and Gerber objects are shared with
// the tests of the whole picks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/qePolygon.h"
#include "library_fixtures.h"
#include "model/qeCadFilter.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicShape.h"

namespace qeTest {

using namespace qeLibrary;

// The filter key that stands for a whole type.
constexpr uint32_t kAll = QE_FILTER_ALL_ITEMS;

using Objects = std::vector<qeObjCad*>;

// The entries of a list in order; none for a null list.
inline Objects Items(const qeMgrObjCad::ObjectList* list) {
  Objects out;
  if (list == nullptr) return out;
  for (auto* n = list->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
  return out;
}

// A closed axis-parallel rectangle outline from (x1, y1) to (x2, y2).
inline qePolygon* Square(double x1, double y1, double x2, double y2) {
  auto* p = new qePolygon();
  for (const qePoint& v : {qePoint(x1, y1), qePoint(x2, y1), qePoint(x2, y2), qePoint(x1, y2),
                           qePoint(x1, y1)})
    p->AddPoint(v, true);
  return p;
}

// A w by h board shape on layer 1 centred at (x, y).
inline qePcbShape* Box(double x, double y, double w = 4, double h = 4) {
  auto* shape = new qePcbShape();
  shape->kind = QE_SHAPE_RECT;
  shape->position = qePoint(x, y);
  shape->size = qeSize(w, h);
  shape->UpdateOutline();
  shape->SetLayer(1);
  shape->XUpdateBoundBox();
  return shape;
}

// A component of a w by h footprint (place outline around it) centred at
// (x, y), on the bottom when mirrored, added to the board. The library
// keeps one footprint per name: `footprint` must be new to it.
inline qeInstComp* AddComponent(qeMgrPcbLib& library, qeLibComp& board, const std::string& footprint,
                                double w, double h, double x, double y, bool bottom,
                                const char* refDes) {
  auto* item = new qeLibComp();
  item->SetName(footprint.c_str());
  item->SetUnit(QE_UNIT_MIL);
  item->SetBoundBox(qeRect(-w / 2, -h / 2, w / 2, h / 2));
  item->EnsurePlaceOutline();
  library.AddComp(item);
  auto* comp = static_cast<qeInstComp*>(item->CreateInstance(x, y, 0, bottom, false));
  comp->SetRefDes(refDes);
  board.AddChild(comp);
  comp->XUpdateBoundBox();
  return comp;
}

// A Gerber flash of an aperture of the kind, size 2, at (x, y).
inline std::unique_ptr<qeGbrShape> Flash(int32_t apertureKind, double x, double y,
                                         int32_t layer) {
  qeGbrAperture aperture;
  aperture.kind = apertureKind;
  aperture.sizeX = aperture.sizeY = 2;
  aperture.XUpdateBoundBox();
  auto flash = std::make_unique<qeGbrShape>();
  flash->SetLayer(layer);
  flash->AddOutlinePoint(x, y, 0);
  flash->SetAperture(&aperture);
  flash->BuildOutline(false);
  return flash;
}

// A Gerber draw 1 wide.
inline std::unique_ptr<qeGbrLine> Draw(double x1, double y1, double x2, double y2,
                                       int32_t layer) {
  auto draw = std::make_unique<qeGbrLine>();
  draw->Set(x1, y1, x2, y2);
  draw->width = 1;
  draw->SetLayer(layer);
  draw->XUpdateBoundBox();
  return draw;
}

// Layers 1, 2, 3 and 4094.
struct PickBoard {
  PickBoard() {
    board.SetConductorLayers(4);
    mgr.SetBoard(&board);
    for (int32_t layer : {1, 2, 3, 4094}) filter.SetLayerFlag(layer, true);
    filter.transform.scaleX = 1;
  }
  // The library keeps one item per name and leaves a refused one with the
  // caller, so every item made here gets a name of its own.
  std::string Unique(const char* prefix) { return prefix + std::to_string(++names); }
  int names = 0;

  qeLibPad* Pad(double diameter) {
    qeLibPad* pad = MakePad(Unique("P").c_str(), QE_SHAPE_CIRCLE, diameter, diameter);
    board.library->AddPad(pad);
    return pad;
  }
  // A padstack with a round pad of the given diameter on each listed layer
  // and, with `drill` above 0, a round drill hole.
  qeLibStack* Stack(std::initializer_list<std::pair<int32_t, double>> pads, double drill = 0,
                    uint32_t kindFlags = 0) {
    auto* stack = new qeLibStack();
    stack->SetName(Unique("S").c_str());
    stack->SetUnit(QE_UNIT_MIL);
    stack->SetKindFlags(kindFlags);
    for (const auto& [layer, diameter] : pads) stack->AddPad(PlacePad(Pad(diameter), layer));
    if (drill > 0) {
      auto* hole = new qeLibHole();
      hole->SetName(Unique("H").c_str());
      hole->SetUnit(QE_UNIT_MIL);
      hole->kind = QE_SHAPE_CIRCLE;
      hole->size = qeSize(drill, drill);
      hole->UpdateOutline();
      hole->XUpdateBoundBox();
      board.library->AddHole(hole);
      stack->SetHole(static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
      stack->XUpdateBoundBox();
    }
    board.library->AddStack(stack);
    return stack;
  }
  // A via at (x, y) with a pad of the given diameter on each listed layer.
  qeInstVia* Via(std::initializer_list<std::pair<int32_t, double>> pads, double x = 0,
                 double y = 0) {
    auto* via = static_cast<qeInstVia*>(Stack(pads)->CreateInstance(x, y, 0, false, false));
    board.AddChild(via);
    return via;
  }
  // A pin of the padstack at (x, y), on the board or in the component.
  qeInstPin* Pin(qeLibStack* stack, double x, double y, qeInstComp* comp = nullptr) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    qeInstPin* pin = via->CreatePinCopy();
    delete via;
    if (comp != nullptr) {
      comp->AddPin(pin);
    } else {
      board.AddChild(pin);
    }
    pin->XUpdateBoundBox();
    return pin;
  }
  // A component of a w by h footprint (place outline around it) centred at
  // (x, y), on the bottom when mirrored.
  qeInstComp* Component(double w, double h, double x, double y, bool bottom = false,
                        const char* refDes = "U1") {
    const std::string name = board.library->FindComp(refDes) == nullptr ? refDes : Unique(refDes);
    return AddComponent(*board.library, board, name, w, h, x, y, bottom, refDes);
  }
  void Candidates(const std::vector<qeCadPcb*>& objects) {
    int32_t i = 0;
    for (qeCadPcb* o : objects) mgr.GetCandidates().GetAt(i++) = o;
    mgr.candidateCount = i;
  }
  Objects Picked() const { return Items(&target); }
  // Empties the list and the filter's places, keeping layers and types.
  void Reset() {
    target.RemoveAll();
    filter.points.RemoveAll();
    filter.rects.RemoveAll();
    filter.SetText("");
  }

  TestBoard board;
  qeMgrObjCad mgr;
  qePcbFilter filter;
  qeMgrObjCad::ObjectList target;
};

}  // namespace qeTest
