// A small board, library items and archive helpers shared by the tests of
// placed instances, library items and the library manager.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeArchive.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbLayer.h"
#include "model/qeTypedObject.h"

namespace qeTest {

using namespace qeLibrary;

constexpr int32_t KIND_ALLEGRO = 0x10000;
constexpr int32_t KIND_BOARDSTATION = 0x20000;
constexpr int32_t KIND_XPEDITION = 0x30000;
constexpr int32_t KIND_PADS = 0x40000;
constexpr int32_t KIND_GDS = 0x70000;

// Registers a new layer under the id; the manager owns it.
inline qePcbLayer* AddLayer(qeMgrLayer& layers, int32_t id) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(id);
  layers.AddLayer(layer);
  return layer;
}

// A board: the container with the board's code and the managers a loaded
// design hands it.
class TestBoard : public qeLibComp {
 public:
  explicit TestBoard(int32_t designKind = KIND_PADS, int32_t unit = QE_UNIT_MIL)
      : qeLibComp(nullptr, QE_TYPE_LIBBOARD) {
    SetDesignKind(designKind);
    SetUnit(unit);
  }
  qeMgrPcbLib* GetLibraryManager() const override { return library.get(); }
  qeMgrPart* GetPartManager() const override { return parts.get(); }
  qeMgrLayer* GetLayerManager() const override { return layers.get(); }

  // Conductor layers 1 .. n-1 and 4094.
  void SetConductorLayers(int n) {
    layers = std::make_unique<qeMgrLayer>();
    for (int i = 1; i <= n; ++i) AddLayer(*layers, i == n ? LAYER_BOTTOM : i);
  }

  std::unique_ptr<qeMgrPcbLib> library = std::make_unique<qeMgrPcbLib>();
  std::unique_ptr<qeMgrPart> parts = std::make_unique<qeMgrPart>();
  std::unique_ptr<qeMgrLayer> layers;
};

// A library pad holding one sized shape.
inline qeLibPad* MakePad(const char* name, int32_t kind, double w, double h,
                         int32_t unit = QE_UNIT_MIL) {
  auto* pad = new qeLibPad();
  pad->SetName(name);
  pad->SetUnit(unit);
  auto* shape = new qeGfxShape();
  shape->kind = kind;
  shape->size = qeSize(w, h);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  return pad;
}

// A pad instance of the library pad on a layer, at (x, y).
inline qeInstPad* PlacePad(qeLibPad* pad, int32_t layerId, double x = 0, double y = 0) {
  auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(x, y, 0, false, false));
  instance->SetLayer(layerId);
  return instance;
}

// A padstack with the given pads (all of one library pad) and no hole.
inline qeLibStack* MakeStack(const char* name, qeLibPad* pad,
                             std::initializer_list<int32_t> layers, int32_t unit = QE_UNIT_MIL) {
  auto* stack = new qeLibStack();
  stack->SetName(name);
  stack->SetUnit(unit);
  for (int32_t layer : layers) stack->AddPad(PlacePad(pad, layer));
  return stack;
}

// A pin of the padstack at (x, y) on the net; the caller owns it.
inline qeInstPin* MakePin(qeLibStack* stack, const char* net, double x, double y) {
  auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
  qeInstPin* pin = via->CreatePinCopy();
  delete via;
  pin->SetNetName(net);
  return pin;
}

// An archive version after every record change of the library items.
constexpr uint32_t VERSION_NOW = 20200101;

// Writes the object through the per-class protocol and reads it back as a
// fresh object of the registered class; null when nothing was read.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object, uint32_t version = VERSION_NOW) {
  qeArchiveString out;
  out.SetVersion(version);
  WriteOptionalObject(out, &object);
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(version);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  if (in.HasFailed() || in.GetRemaining() != 0) {
    delete slot;
    return nullptr;
  }
  auto* typed = dynamic_cast<T*>(slot);
  if (typed == nullptr) delete slot;
  return std::unique_ptr<T>(typed);
}

}  // namespace qeTest
