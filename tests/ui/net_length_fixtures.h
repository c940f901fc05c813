// Boards built in code for the net-length engine's tests: conductor layers
// 1, 2, 3 and 4094, padstacks for surface pins (top only), through pins
// (every layer) and inner pins (layer 2 only), parts with or without a
// library item, routed segments chained into traces by the board's own
// step, guides, vias, nets (power or not) and the selection.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qeGfxShape.h"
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
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbLayer.h"
#include "model/qeTypedObject.h"
#include "ui/qeNetLength.h"

namespace qeTest {

using namespace qeLibrary;

enum class Stack { Smd, Through, Inner };

struct PinAt {
  const char* net;
  double x, y;
  Stack stack = Stack::Smd;
};

// A design: managers declared before the board, which uses them until it
// is gone.
struct NetLengthDesign {
  std::unique_ptr<qeMgrLayer> layers = std::make_unique<qeMgrLayer>();
  std::unique_ptr<qeMgrPcbLib> library = std::make_unique<qeMgrPcbLib>();
  std::unique_ptr<qeMgrNet> nets = std::make_unique<qeMgrNet>();
  std::unique_ptr<qeMgrPart> parts = std::make_unique<qeMgrPart>();
  std::unique_ptr<qeLibBoard> board = std::make_unique<qeLibBoard>();

  void Attach() {
    board->SetLayerManager(layers.get());
    board->SetLibraryManager(library.get());
    board->SetNetManager(nets.get());
    board->SetPartManager(parts.get());
  }
};

class NetLengthBoard {
 public:
  NetLengthBoard() {
    design_.Attach();
    board().SetUnit(QE_UNIT_MIL);
    for (int32_t id : {1, 2, 3, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layer->SetName(("L" + std::to_string(id)).c_str());
      design_.layers->AddLayer(layer);
    }
    stacks_[0] = MakeStack("SMD", {1}, 1, 1);
    stacks_[1] = MakeStack("THRU", {1, 2, 3, 4094}, 1, 4094);
    stacks_[2] = MakeStack("INNER", {2}, 2, 2);
  }

  qeLibBoard& board() { return *design_.board; }
  NetLengthDesign& design() { return design_; }

  qeCadNet* Net(const char* name, bool power = false) {
    if (qeCadNet* known = design_.nets->FindNet(name)) return known;
    auto* net = new qeCadNet();
    net->SetNetName(name);
    net->SetPower(power);
    design_.nets->AddNet(net);
    return net;
  }

  // A placed part without library item; its pins in the order given.
  qeInstComp* Part(const char* refDes, const char* geometry, std::initializer_list<PinAt> pins,
                   double angle = 0, const char* partName = "PART", const char* value = "") {
    auto* component = new qeInstComp();
    component->SetRefDes(refDes);
    component->SetGeometryName(geometry);
    component->SetPartName(partName);
    component->SetValue(value);
    component->SetAngle(angle);
    if (pins.size() > 0) component->SetPosition(qePoint(pins.begin()->x, pins.begin()->y));
    for (const PinAt& at : pins) AddPin(component, at);
    board().AddChild(component);
    return component;
  }

  // Appends a pin to a part, numbered after the pins it has.
  qeInstPin* AddPin(qeInstComp* component, const PinAt& at) {
    if (at.net[0] != '\0') Net(at.net);
    qeInstPin* pin = MakePin(at, component->GetPins().GetCount() + 1);
    component->AddPin(pin);
    return pin;
  }

  // A two-pin resistor from a to b.
  qeInstComp* Resistor(const char* refDes, PinAt a, PinAt b, const char* value = "10K") {
    return Part(refDes, "R0603", {a, b}, 0, "RES", value);
  }

  // A part with a library item whose pins sit at `library` (library
  // coordinates); the placed pins are given separately.
  qeInstComp* LibraryPart(const char* refDes, std::initializer_list<qePoint> library,
                          std::initializer_list<PinAt> pins) {
    auto* item = new qeLibComp();
    item->SetName(refDes);
    item->SetUnit(QE_UNIT_MIL);
    int32_t number = 1;
    for (const qePoint& p : library) item->AddChild(MakePin(PinAt{"", p.x, p.y}, number++));
    design_.library->AddComp(item);
    qeInstComp* component = Part(refDes, refDes, pins);
    component->SetLibItem(item);
    return component;
  }

  // Routed segments through the points on one layer, width 8.
  std::vector<qeNetSeg*> Track(const char* net, int32_t layer, std::initializer_list<qePoint> points) {
    std::vector<qeNetSeg*> made;
    const qePoint* previous = nullptr;
    for (const qePoint& p : points) {
      if (previous != nullptr) {
        auto* segment = new qeNetSeg();
        segment->start = *previous;
        segment->end = p;
        segment->width = 8;
        segment->SetLayer(layer);
        segment->SetNetName(net);
        board().AddChild(segment);
        made.push_back(segment);
      }
      previous = &p;
    }
    return made;
  }

  qeNetSegGuide* Guide(const char* net, qePoint a, qePoint b, int32_t layerA = 1, int32_t layerB = 1) {
    auto* guide = new qeNetSegGuide();
    guide->start = a;
    guide->end = b;
    guide->SetLayer(layerA);
    guide->SetSecondLayer(layerB);
    guide->SetNetName(net);
    board().AddChild(guide);
    return guide;
  }

  qeInstVia* Via(const char* net, double x, double y) {
    auto* via = static_cast<qeInstVia*>(stacks_[1]->CreateInstance(x, y, 0, false, false));
    via->SetNetName(net);
    board().AddChild(via);
    return via;
  }

  // The board's own steps after a load: traces from the segments, then the
  // connection points.
  void Derive() {
    board().XGenerateNetTrace();
    board().UpdateNetConnections();
  }

  void Select(qeObjCad* object) { board().GetSelectionManager().SetObjectMode(object, true, 1); }

 private:
  qeLibStack* MakeStack(const char* name, std::initializer_list<int32_t> padLayers, int32_t first,
                        int32_t last) {
    auto* pad = new qeLibPad();
    pad->SetName((std::string(name) + "P").c_str());
    pad->SetUnit(QE_UNIT_MIL);
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(10, 10);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    design_.library->AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName(name);
    stack->SetUnit(QE_UNIT_MIL);
    stack->AddBuildup(first, last);
    for (int32_t layer : padLayers) {
      auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
      instance->SetLayer(layer);
      stack->AddPad(instance);
    }
    stack->XUpdateBoundBox();
    design_.library->AddStack(stack);
    return stack;
  }

  qeInstPin* MakePin(const PinAt& at, int32_t number) {
    qeLibStack* stack = stacks_[static_cast<int>(at.stack)];
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(at.x, at.y, 0, false, false));
    qeInstPin* pin = via->CreatePinCopy();
    delete via;
    pin->SetNetName(at.net);
    pin->SetPinNumber(std::to_string(number).c_str());
    return pin;
  }

  NetLengthDesign design_;
  qeLibStack* stacks_[3] = {};
};

// Walking length of an item's path: routed and unrouted (guide) parts.
struct PathLength {
  double routed = 0;
  double unrouted = 0;
  double Total() const { return routed + unrouted; }
};

inline PathLength LengthOf(const qeNetLengthResultItem& item) {
  PathLength length;
  const auto& traces = item.GetTraces();
  for (int32_t t = 0; t < traces.GetCount(); ++t) {
    const auto& segments = traces.GetAt(t)->GetSegments();
    for (int32_t s = 0; s < segments.GetCount(); ++s) {
      const qeNetSeg* segment = segments.GetAt(s);
      const double d = segment->start.GetDistance(segment->end);
      (segment->GetTypeCode() == QE_TYPE_NETSEGGUIDE ? length.unrouted : length.routed) += d;
    }
  }
  return length;
}

// Every item of every group in key and vector order.
inline std::vector<const qeNetLengthResultItem*> AllItems(const qeNetLength& engine) {
  std::vector<const qeNetLengthResultItem*> items;
  for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) {
    const qeNetLength::ItemVector* group = it.GetNext();
    for (int32_t i = 0; group != nullptr && i < group->GetCount(); ++i) items.push_back(group->GetAt(i));
  }
  return items;
}

}  // namespace qeTest
