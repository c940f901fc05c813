// A small board for the draw-state tests: a layer manager, a library, the
// display settings of a fake view over the board's children, and a draw
// state set up on it. 1 pixel per unit by default, y up.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

namespace qeTest {

// What the display settings see of the board: its children in order, a
// label's kind as its display kind.
class BoardOwner : public qeLibrary::qeDisplayOwner {
 public:
  // Keeps only the pointer, so the board must outlive this object.
  explicit BoardOwner(const qeLibrary::qeLibComp* board) : m_board(board) {}
  bool HasBoard() const override { return true; }
  bool HasSchematic() const override { return false; }
  // Reads the children afresh on each call, so objects added to the board later appear at the next
  // update of the visible list.
  void GetBoardObjects(qeLibrary::qeContainerVector<qeLibrary::qeCadPcb*>& objects) const override {
    const auto& children = m_board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) objects.Add(children.GetAt(i));
  }
  int32_t GetDisplayKind(const qeLibrary::qeCadPcb& object) const override {
    // The type code is checked first because the cast to a label is unchecked.
    if (object.GetTypeCode() == qeLibrary::QE_TYPE_PCBLABEL)
      return static_cast<const qeLibrary::qePcbLabel&>(object).GetLabelKind();
    return 0;
  }
  bool IsLayerExcluded(uint32_t) const override { return false; }

 private:
  const qeLibrary::qeLibComp* m_board;
};

// A closed rectangle outline.
inline qeLibrary::qePolygon* RectOutline(double x1, double y1, double x2, double y2) {
  auto* p = new qeLibrary::qePolygon();
  // Five points for four corners: the first is repeated to close the outline.
  for (const qeLibrary::qePoint& q :
       {qeLibrary::qePoint(x1, y1), qeLibrary::qePoint(x2, y1), qeLibrary::qePoint(x2, y2), qeLibrary::qePoint(x1, y2),
        qeLibrary::qePoint(x1, y1)})
    p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

// A filled board shape over the rectangle on the layer.
inline qeLibrary::qePcbShape* FilledBox(int32_t layer, double x1, double y1, double x2, double y2) {
  auto* shape = new qeLibrary::qePcbShape();
  shape->SetOutline(RectOutline(x1, y1, x2, y2));
  shape->filled = true;
  shape->SetLayer(layer);
  // Comes after the outline is set, since the box has to cover it.
  shape->XUpdateBoundBox();
  return shape;
}

// Build the scene with its layer ids, add objects through the helpers, call Ready, then Begin to
// set up the draw state. Packages and Filed then tell what was filed. The members are public so
// that a test can adjust them between these steps.
struct BoardScene {
  static constexpr int32_t kUnit = qeLibrary::QE_UNIT_MIL;

  // A board with the layer ids given, drawn on width x height pixels.
  explicit BoardScene(std::initializer_list<uint32_t> ids, int32_t conductorCount = 4, int32_t width = 100,
                      int32_t height = 100, double scale = 1.0)
      : width(width), height(height), T(DesignToPixel(scale, height)) {
    board.SetLayerManager(&layers);
    board.SetUnit(kUnit);
    for (uint32_t id : ids) {
      auto* layer = new qeLibrary::qePcbLayer();
      // The id is set before the layer is added, as Ready later takes the manager's keys for layer
      // ids.
      layer->SetLayer(static_cast<int32_t>(id));
      layers.AddLayer(layer);
    }
    count = conductorCount;
    // The view's rectangle is in board units: 100 pixels at scale 2 show 50 units.
    view.viewRect = qeLibrary::qeRect(0, 0, width / scale, height / scale);
  }

  // The display settings for the board's layers, every layer shown, then
  // the list of visible objects.
  void Ready() {
    qeLibrary::qeDisplayLayerMap map;
    for (auto it = layers.GetLayerIterator(); it.GetNode() != nullptr; it++)
      map.SetAt(it.GetKey(), qeLibrary::stDisplayLayer{});
    // The owner must be in place before the update below, which gets the board's objects through
    // it.
    view.display.SetOwner(&owner);
    view.display.ResetForDesign(count, map);
    for (auto it = layers.GetLayerIterator(); it.GetNode() != nullptr; it++)
      view.display.SetLayerVisible(it.GetKey(), true);
    // Switched on only after every layer has been shown; the explicit update that follows then
    // builds the list for the final settings.
    view.display.SetAutoUpdate(true);
    view.display.UpdateVisibleObjects();
  }
  // For a board or settings changed after Ready, without resetting the layers.
  void Update() { view.display.UpdateVisibleObjects(); }
  qeLibrary::qeDisplayDB& Display() { return view.display; }

  void Begin(bool overlay = false) {
    if (overlay) {
      // Made at the first overlay and reused by later ones. It records into the same engine as the
      // main drawing, so a test sees both in one recording.
      if (!supplied) supplied = std::make_unique<qeLibrary::qePainterDC>(&engine, width, height, qeLibrary::qePoint());
      state.Begin(&board, &view, qeLibrary::qeRenderTarget::Supplied(supplied.get()), width, height,
                  qeLibrary::qePoint(), T);
    } else {
      state.Begin(&board, &view, qeLibrary::qeRenderTarget::Own(&engine), width, height, qeLibrary::qePoint(), T);
    }
  }

  qeLibrary::qeLibPad* Pad(double w, double h) {
    auto* pad = new qeLibrary::qeLibPad();
    pad->SetUnit(kUnit);
    auto* shape = new qeLibrary::qeGfxShape();
    shape->kind = qeLibrary::QE_SHAPE_RECT;
    shape->size = qeLibrary::qeSize(w, h);
    // The outline is derived from kind and size, so both must be set before this call, and the
    // pad's box is computed only once the shape is in.
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    pad->SetName(NextName());
    library.AddPad(pad);
    return pad;
  }
  qeLibrary::qeLibHole* Hole(double d, bool plated = true) {
    auto* hole = new qeLibrary::qeLibHole();
    hole->SetUnit(kUnit);
    hole->kind = qeLibrary::QE_SHAPE_CIRCLE;
    // The diameter serves as both width and height of the circle.
    hole->size = qeLibrary::qeSize(d, d);
    hole->UpdateOutline();
    hole->SetPlatingCode(plated ? qeLibrary::qeLibHole::PLATED : qeLibrary::qeLibHole::NOT_PLATED);
    hole->XUpdateBoundBox();
    hole->SetName(NextName());
    library.AddHole(hole);
    return hole;
  }
  // A padstack with a pad per layer (its own library pad each) and an
  // optional hole; spans 1 .. 4094 first.
  qeLibrary::qeLibStack* Stack(const std::vector<std::pair<int32_t, qeLibrary::qeLibPad*>>& pads,
                               qeLibrary::qeLibHole* hole = nullptr) {
    auto* stack = new qeLibrary::qeLibStack();
    stack->SetUnit(kUnit);
    stack->AddBuildup(1, 4094);
    for (const auto& [layer, pad] : pads) {
      // Each entry gets its own instance at the origin, unturned and unmirrored, so one library
      // pad may serve several layers.
      auto* instance = static_cast<qeLibrary::qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
      instance->SetLayer(layer);
      stack->AddPad(instance);
    }
    if (hole != nullptr)
      stack->SetHole(static_cast<qeLibrary::qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
    // Last of the geometry steps, so that the box takes in the pads and the optional hole.
    stack->XUpdateBoundBox();
    stack->SetName(NextName());
    library.AddStack(stack);
    return stack;
  }
  qeLibrary::qeInstVia* Via(qeLibrary::qeLibStack* stack, double x, double y, const char* net = "N1") {
    auto* via = static_cast<qeLibrary::qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    // The instance comes from the stack without this net, so the name is given here, before the
    // board takes the via.
    via->SetNetName(net);
    board.AddChild(via);
    return via;
  }
  qeLibrary::qeLibComp* Footprint() {
    auto* footprint = new qeLibrary::qeLibComp();
    footprint->SetUnit(kUnit);
    footprint->SetName(NextName());
    library.AddComp(footprint);
    return footprint;
  }
  qeLibrary::qeInstComp* Component(qeLibrary::qeLibComp* footprint, double x, double y, bool mirror = false) {
    auto* comp = static_cast<qeLibrary::qeInstComp*>(footprint->CreateInstance(x, y, 0, mirror, false));
    board.AddChild(comp);
    return comp;
  }
  qeLibrary::qeInstPin* Pin(qeLibrary::qeInstComp* comp, qeLibrary::qeLibStack* stack, double x, double y,
                            const char* net = "N1") {
    // This via is only a means to get a pin: the pin is copied from it and the via deleted, never
    // reaching the board. The net is set on the copy afterwards.
    auto* via = static_cast<qeLibrary::qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    qeLibrary::qeInstPin* pin = via->CreatePinCopy();
    delete via;
    pin->SetNetName(net);
    comp->AddPin(pin);
    // The component's box must be computed again now that it has one more pin; a stale box could
    // leave the pin out.
    comp->XUpdateBoundBox();
    return pin;
  }

  // Every package the last build filed, by key from the highest down.
  std::vector<const qeLibrary::qeDrawPackage*> Packages() const {
    std::vector<const qeLibrary::qeDrawPackage*> out;
    qeLibrary::qeContainerVector<int32_t> keys;
    state.GetFilledKeys(keys);
    for (int32_t k = 0; k < keys.GetCount(); ++k)
      for (int32_t i = 0; i < state.GetListFill(keys.GetAt(k)); ++i) out.push_back(state.GetPackage(keys.GetAt(k), i));
    return out;
  }
  // Counts packages, not objects: one filed under two keys counts 2, and one not filed at all 0.
  // Each call walks the whole list again.
  int Filed(const qeLibrary::qeObjCad* object) const {
    int n = 0;
    for (const auto* p : Packages()) n += p->object == object;
    return n;
  }

  // Pads, holes, stacks and footprints share one counter, so no name repeats in the library: the
  // first is L1, the next L2.
  qeLibrary::qeString NextName() { return qeLibrary::qeString(("L" + std::to_string(++names)).c_str()); }

  int names = 0;
  int32_t width, height;
  qeLibrary::qeTransform T;
  // The constructor overwrites this default; Ready passes it on, so a change takes effect at the
  // next Ready.
  int32_t count = 4;
  // Declared before the board, which points at them.
  qeLibrary::qeMgrLayer layers;
  qeLibrary::qeMgrPcbLib library;
  qeLibrary::qeLibBoard board;
  // Declared after the board, whose address it takes, and before the view, whose display settings
  // are given a pointer to it.
  BoardOwner owner{&board};
  FakeView view;
  // Comes before the painter and the draw state that use it, so it is destroyed after them.
  RecordingEngine engine;
  // Empty until the first Begin with overlay set.
  std::unique_ptr<qeLibrary::qePainterDC> supplied;
  // Last, so it is destroyed first, while the board, view, engine and painter it was given still
  // exist.
  qeLibrary::qeRenderer state;
};

}  // namespace qeTest
