// Generated boards for the net-length engine's tests and benchmark: many
// small nets with branching routing, vias, guides and series parts, and an
// optional mesh net.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qePcbLayer.h"
#include "model/qeSyntheticBoard.h"

namespace qeLibrary {

namespace {

constexpr double kCell = 500;

class NetBoardBuilder {
 public:
  NetBoardBuilder(qeLibBoard& board, const stSyntheticNets& what)
      : m_board(board), m_what(what), m_random(what.seed) {}

  int32_t Build() {
    qeMgrLayer* layers = m_board.GetLayerManager();
    qeMgrPcbLib* library = m_board.GetLibraryManager();
    if (layers == nullptr || library == nullptr || m_board.GetNetManager() == nullptr) return 0;
    m_board.SetUnit(QE_UNIT_MIL);
    for (int32_t id : {1, 2, 3, 4094})
      if (layers->FindLayer(id) == nullptr) {
        auto* layer = new qePcbLayer();
        layer->SetLayer(id);
        layer->SetName(("L" + std::to_string(id)).c_str());
        layers->AddLayer(layer);
      }
    m_stack = Stack(*library);
    const int32_t columns = std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(m_what.nets * 1.0))));
    int32_t cell = 0;
    for (int32_t n = 0; n < m_what.nets; ++cell) {
      const double cx = (cell % columns) * kCell, cy = (cell / columns) * kCell;
      if (m_what.seriesParts && cell % 97 == 96)
        Network(cx, cy);
      else
        Comb(n++, cx, cy);
    }
    if (m_what.meshSize > 1) Mesh(0, -kCell - m_what.meshSize * 50.0);
    m_board.XGenerateNetTrace();
    m_board.UpdateNetConnections();
    return m_registered;
  }

 private:
  uint32_t Next(uint32_t range) { return static_cast<uint32_t>(m_random() % range); }

  qeLibStack* Stack(qeMgrPcbLib& library) {
    auto* pad = new qeLibPad();
    pad->SetName("NLP");
    pad->SetUnit(QE_UNIT_MIL);
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(12, 12);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    library.AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName("NLTHRU");
    stack->SetUnit(QE_UNIT_MIL);
    stack->AddBuildup(1, 4094);
    for (int32_t layer : {1, 2, 3, 4094}) {
      auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
      instance->SetLayer(layer);
      stack->AddPad(instance);
    }
    stack->XUpdateBoundBox();
    library.AddStack(stack);
    return stack;
  }

  void Register(const std::string& name) {
    auto* net = new qeCadNet();
    net->SetNetName(name.c_str());
    m_board.GetNetManager()->AddNet(net);
    ++m_registered;
  }

  qeInstPin* NewPin(const std::string& net, double x, double y, int32_t number) {
    auto* via = static_cast<qeInstVia*>(m_stack->CreateInstance(x, y, 0, false, false));
    qeInstPin* pin = via->CreatePinCopy();
    delete via;
    pin->SetNetName(net.c_str());
    pin->SetPinNumber(std::to_string(number).c_str());
    return pin;
  }

  // A part whose pins sit at the points, each on its net ("" unconnected).
  void AddPart(const char* prefix, const char* geometry, const std::vector<std::pair<std::string, qePoint>>& pins) {
    auto* component = new qeInstComp();
    component->SetRefDes((prefix + std::to_string(++m_parts)).c_str());
    component->SetGeometryName(geometry);
    component->SetPartName(geometry);
    component->SetPosition(pins.front().second);
    int32_t number = 0;
    for (const auto& [net, at] : pins) component->AddPin(NewPin(net, at.x, at.y, ++number));
    m_board.AddChild(component);
  }

  // An IC of two pins: the first on the net, the other unconnected and
  // never in line with it (so no series rule takes it for a passive part).
  void Ic(const std::string& net, double x, double y) {
    static const char* const kKinds[] = {"QFP44", "SOIC8", "TSSOP14", "BGA64"};
    AddPart("U", kKinds[Next(4)], {{net, {x, y}}, {"", {x + 7, y + 211}}});
  }

  void Segments(const std::string& net, int32_t layer, std::initializer_list<qePoint> points) {
    const qePoint* previous = nullptr;
    for (const qePoint& p : points) {
      if (previous != nullptr) {
        auto* segment = new qeNetSeg();
        segment->start = *previous;
        segment->end = p;
        segment->width = 6;
        segment->SetLayer(layer);
        segment->SetNetName(net.c_str());
        m_board.AddChild(segment);
      }
      previous = &p;
    }
  }

  void Guide(const std::string& net, const qePoint& a, const qePoint& b) {
    auto* guide = new qeNetSegGuide();
    guide->start = a;
    guide->end = b;
    guide->SetLayer(1);
    guide->SetSecondLayer(1);
    guide->SetNetName(net.c_str());
    m_board.AddChild(guide);
  }

  void Via(const std::string& net, const qePoint& at) {
    auto* via = static_cast<qeInstVia*>(m_stack->CreateInstance(at.x, at.y, 0, false, false));
    via->SetNetName(net.c_str());
    m_board.AddChild(via);
  }

  // One net of 2 to 8 pins in a row below a trunk; branches drop to the
  // pins, odd ones through a via on layer 2, some with a jog; shortcuts
  // join trunk points over layer 3 through vias. Without guides, the last
  // pin of every fourth net stays unconnected.
  void Comb(int32_t n, double cx, double cy) {
    const std::string net = "N" + std::to_string(n);
    Register(net);
    // Most nets join two or three pins, a few up to eight.
    static const int32_t kPins[20] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 6, 7, 8};
    const int32_t pins = kPins[Next(20)];
    const bool unrouted = (n + m_what.seed) % 4 == 3;
    const bool series = m_what.seriesParts && n % 5 == 0 && pins >= 3;
    std::vector<double> xs;
    for (int32_t i = 0; i < pins; ++i) xs.push_back(cx + 20 + 55 * i + Next(20));
    const double trunkY = cy + 60 + Next(20);
    const int32_t routed = unrouted ? pins - 1 : pins;
    for (int32_t i = 0; i < pins; ++i) {
      const qePoint pin(xs[i], cy);
      if (series && i == pins - 1) {
        const std::string behind = net + "_S";
        Register(behind);
        AddPart("R", "R0603", {{net, pin}, {behind, {xs[i] + 20, cy}}});
        Segments(behind, 1, {{xs[i] + 20, cy}, {xs[i] + 20, cy - 40}, {xs[i] + 80, cy - 40}});
        Ic(behind, xs[i] + 80, cy - 40);
      } else {
        Ic(net, pin.x, pin.y);
      }
      if (i >= routed) continue;
      const qePoint top(xs[i], trunkY);
      if (i > 0) Segments(net, 1, {{xs[i - 1], trunkY}, top});
      if (i % 2 == 1) {
        Via(net, top);
        Segments(net, 2, {top, pin});
      } else if (Next(3) == 0) {
        Segments(net, 1, {top, {xs[i] + 12, (trunkY + cy) / 2}, pin});
      } else {
        Segments(net, 1, {top, pin});
      }
    }
    if (unrouted && m_what.guides) Guide(net, {xs[pins - 2], cy}, {xs[pins - 1], cy});
    // Shortcuts between trunk points over layer 3 (vias at both ends).
    for (int32_t k = 0; routed >= 3 && k < 2; ++k) {
      const int32_t a = static_cast<int32_t>(Next(routed)), b = static_cast<int32_t>(Next(routed));
      if (a == b || a % 2 == 0 || b % 2 == 0) continue;
      const qePoint pa(xs[a], trunkY), pb(xs[b], trunkY);
      Segments(net, 3, {pa, {(xs[a] + xs[b]) / 2, trunkY + 20 + Next(60)}, pb});
    }
  }

  // An eight-pin network in two rows of four between nets A0..A3 (top,
  // from ICs above) and B0..B3 (bottom, to ICs below).
  void Network(double cx, double cy) {
    std::vector<std::pair<std::string, qePoint>> pins;
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 4; ++i) {
        const std::string net = "RN" + std::to_string(m_parts + 1) + (row == 0 ? "A" : "B") + std::to_string(i);
        pins.push_back({net, {cx + 100 + 20 * i, cy + 200 - 60 * row}});
      }
    for (const auto& [net, at] : pins) Register(net);
    const std::vector<std::pair<std::string, qePoint>> copy = pins;
    AddPart("RN", "RN8", pins);
    for (size_t k = 0; k < copy.size(); ++k) {
      const auto& [net, at] = copy[k];
      const double far = k < 4 ? at.y + 150 : at.y - 150;
      Segments(net, 1, {at, {at.x, far}});
      Ic(net, at.x, far);
    }
  }

  // One net routed as an n x n grid of 50-unit traces, a pin at each
  // corner or at every point of the grid.
  void Mesh(double x0, double y0) {
    const std::string net = "MESH";
    Register(net);
    const int32_t n = m_what.meshSize;
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        const qePoint at(x0 + 50 * i, y0 + 50 * j);
        if (i + 1 < n) Segments(net, 1, {at, {at.x + 50, at.y}});
        if (j + 1 < n) Segments(net, 1, {at, {at.x, at.y + 50}});
      }
    if (m_what.meshPinEverywhere) {
      for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) Ic(net, x0 + 50 * i, y0 + 50 * j);
      return;
    }
    for (int32_t j : {0, n - 1})
      for (int32_t i : {0, n - 1}) Ic(net, x0 + 50 * i, y0 + 50 * j);
  }

  qeLibBoard& m_board;
  const stSyntheticNets& m_what;
  std::mt19937 m_random;
  qeLibStack* m_stack = nullptr;
  int32_t m_registered = 0;
  int32_t m_parts = 0;
};

}  // namespace

int32_t qeFillSyntheticNetBoard(qeLibBoard& board, const stSyntheticNets& what) {
  return NetBoardBuilder(board, what).Build();
}

}  // namespace qeLibrary
