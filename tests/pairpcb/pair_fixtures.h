// Small hand-made boards for the Pair PCB engine's tests: components with
// numbered pins on named nets, an outline, and an engine over two of them
// with the collections made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qePcbGraphicShape.h"
#include "pairpcb/qePairPcb.h"

namespace qeTest {

using namespace qeLibrary;

struct PinSpec {
  std::string number;
  std::string net;
};

struct TestBoard {
  qeManagedBoard doc;
  qeLibBoard& board = doc.board;

  // A component at (x, y) with a box of half size (hw, hh) and the pins.
  qeInstComp* Comp(const std::string& ref, const std::string& part, const std::string& geom,
                   const std::vector<PinSpec>& pins, double x = 0, double y = 0, const char* partType = nullptr,
                   double hw = 2, double hh = 1) {
    auto* comp = new qeInstComp();
    comp->SetRefDes(ref.c_str());
    comp->SetPartName(part.c_str());
    comp->SetGeometryName(geom.c_str());
    if (partType != nullptr) comp->GetAttributes().SetProperty("PART_TYPE", partType);
    comp->SetPosition(qePoint(x, y));
    double px = x - hw;
    for (const PinSpec& spec : pins) {
      auto* pin = new qeInstPin();
      pin->SetPinNumber(spec.number.c_str());
      pin->SetGeometryName("PAD");
      pin->SetNetName(spec.net.c_str());
      pin->SetPosition(qePoint(px, y));
      pin->SetBoundBox(qeRect(px - 0.1, y + 0.1, px + 0.1, y - 0.1));
      px += 0.5;
      comp->AddPin(pin);
    }
    const qeRect box(x - hw, y + hh, x + hw, y - hh);
    comp->SetBoundBox(box);
    board.AddChild(comp);
    comp->SetBoundBox(box);
    return comp;
  }

  // n pins numbered 1..n on nets prefix1..prefixn (or all on one net).
  static std::vector<PinSpec> Numbered(int n, const std::string& prefix, bool oneNet = false) {
    std::vector<PinSpec> pins;
    for (int i = 1; i <= n; ++i) pins.push_back({std::to_string(i), oneNet ? prefix : prefix + std::to_string(i)});
    return pins;
  }

  qePcbShape* Shape(int32_t layer, double x1, double y1, double x2, double y2) {
    auto* shape = new qePcbShape();
    shape->SetLayer(layer);
    auto* polygon = new qePolygon();
    polygon->AddPointXY(x1, y1, true);
    polygon->AddPointXY(x2, y1, true);
    polygon->AddPointXY(x2, y2, true);
    polygon->AddPointXY(x1, y2, true);
    shape->SetOutline(polygon);
    shape->XUpdateBoundBox();
    board.AddChild(shape);
    return shape;
  }
  qePcbShape* Outline(double x1, double y1, double x2, double y2) { return Shape(0x10001000, x1, y1, x2, y2); }

  std::string Bytes() {
    qeArchiveString out;
    board.Write(out);
    return std::string(out.GetData() != nullptr ? out.GetData() : "", static_cast<size_t>(out.GetLength()));
  }
};

// An engine over two boards with the components, net pins and geometry
// groups collected, as the run has them before its connector search.
struct EngineOver {
  qePairPcb engine;
  EngineOver(TestBoard& target, TestBoard& reference) {
    engine.m_pTarBoard = &target.board;
    engine.m_vecRefBoards.push_back(&reference.board);
    engine.m_pRefBoard = &reference.board;
    for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) engine.CollectComponents(side);
    for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) engine.CollectNetPins(side);
    for (int side : {qePairPcb::TARGET, qePairPcb::REFERENCE}) engine.CollectGeometryGroups(side);
  }
};

inline std::string Ref(const qeInstComp* comp) {
  return comp != nullptr ? std::string(static_cast<const char*>(comp->GetRefDes())) : std::string("-");
}

}  // namespace qeTest
