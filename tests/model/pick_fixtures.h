// A small board for the per-type hit tests: four conductor layers, a
// manager whose candidates the tests fill by hand and a filter with every
// conductor layer on, plus builders of vias, pins and components.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "library_fixtures.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicShape.h"

namespace qeTest {

using namespace qeLibrary;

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
    auto* footprint = new qeLibComp();
    footprint->SetName(board.library->FindComp(refDes) == nullptr ? refDes : Unique(refDes).c_str());
    footprint->SetUnit(QE_UNIT_MIL);
    footprint->SetBoundBox(qeRect(-w / 2, -h / 2, w / 2, h / 2));
    footprint->EnsurePlaceOutline();
    board.library->AddComp(footprint);
    auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(x, y, 0, bottom, false));
    comp->SetRefDes(refDes);
    board.AddChild(comp);
    comp->XUpdateBoundBox();
    return comp;
  }
  void Candidates(std::initializer_list<qeCadPcb*> objects) {
    int32_t i = 0;
    for (qeCadPcb* o : objects) mgr.GetCandidates().GetAt(i++) = o;
    mgr.candidateCount = i;
  }
  std::vector<qeObjCad*> Picked() const {
    std::vector<qeObjCad*> out;
    for (auto* n = target.GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
  }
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
