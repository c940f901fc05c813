// Small designs for the properties pane's tests: a six-layer board with one
// of each board object, a Gerber board and a two-sheet schematic, and a
// pane whose frame shows a view loaded with such a board.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/library_fixtures.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/ui/proplist.h"
#include "ui/qePropertiesBar.h"
#include "view/view_fixture.h"

namespace qeTest {

using namespace qeLibrary;

// A reader that builds the board with a function of the test's own.
class BuilderReader : public qePcbParser {
 public:
  BuilderReader(int32_t kind, const qeFile& file, std::function<void(qeLibBoard&)> build)
      : qePcbParser(kind, file), m_build(std::move(build)) {}
  void Parse(qeLibBoard* board) override { m_build(*board); }
  bool Bind() override { return true; }

 private:
  std::function<void(qeLibBoard&)> m_build;
};

// A view loaded on the calling thread with the board `build` makes.
inline std::unique_ptr<qePCBView> BuiltView(RecordingFrame& frame, std::function<void(qeLibBoard&)> build) {
  static constexpr int32_t kKind = 0x7E0000;  // a kind of the tests' own
  qeRegisterDesignReader(kKind, [build](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<BuilderReader>(kKind, *input.file, build);
  });
  auto view = std::make_unique<qePCBView>();
  view->SetFrame(&frame);
  view->UseFixedText(true);
  view->OnSize(800, 600);
  view->SetInput("built.brd", kKind);
  view->RunLoader(false);
  return view;
}

inline qeNetSeg* NewBoardSegment(qeNetSeg* seg, const char* net, int32_t layer, double x1, double y1, double x2,
                                 double y2, double width) {
  seg->SetNetName(net);
  seg->SetLayer(layer);
  seg->start = qePoint(x1, y1);
  seg->end = qePoint(x2, y2);
  seg->width = width;
  seg->XUpdateBoundBox();
  return seg;
}

inline qePolygon* NewOutline(std::initializer_list<qePoint> points) {
  auto* outline = new qePolygon();
  for (const qePoint& p : points) outline->AddPoint(p, true);
  outline->UpdateBounds();
  return outline;
}

inline qePcbDim* NewDimension(int32_t layer, const char* text) {
  auto* dim = new qePcbDim();
  dim->SetFirstPoint(new qePoint(0, 0));
  dim->SetSecondPoint(new qePoint(10, 0));
  dim->SetFirstArrow(new qeGfxShape);
  dim->SetSecondArrow(new qeGfxShape);
  dim->SetFirstDimensionLine(new qeGfxLine);
  dim->SetSecondDimensionLine(new qeGfxLine);
  dim->SetFirstExtensionLine(new qeGfxLine);
  dim->SetSecondExtensionLine(new qeGfxLine);
  dim->SetLeader(new qeGfxLine);
  auto* label = new qeGfxLabel;
  label->Set(text);
  dim->SetText(label);
  dim->SetLayer(layer);
  dim->SetColor(qeColor(0xCC2040E0u));  // red E0, green 40, blue 20
  return dim;
}

// The objects of the board the tests look at by name.
struct stBoardObjects {
  qeCadNet* net = nullptr;
  qeNetSeg* segment = nullptr;
  qeNetSeg* thinSegment = nullptr;
  qeNetSeg* guide = nullptr;
  qeInstVia* via = nullptr;
  qeInstVia* bareVia = nullptr;
  qeNetFill* fill = nullptr;
  qeInstComp* component = nullptr;
  qeInstComp* unplaced = nullptr;
  qeInstPin* pin = nullptr;
  qeInstPin* loosePin = nullptr;
  qePcbLabel* label = nullptr;
  qePcbDim* dimension = nullptr;
  qePcbDim* reviewDimension = nullptr;
  qePcbDim* incomplete = nullptr;
  qePcbShape* shape = nullptr;
};

// Six conductor layers (1 to 5 and 4094) and a silk layer; net GND with a
// 3-4-5 segment, a thin segment on the bottom, a 10-long guide, a padstack
// via (span 1 - 4094), a via without padstack, a fill of four corners and
// component U1 whose pin 1 is on GND and pin 2 on no net; U2 is not
// placed; a label, a dimension on the silk layer, a review's dimension and
// an incomplete dimension.
inline void BuildBoard(qeLibBoard& board, stBoardObjects& o) {
  qeMgrLayer& layers = *board.GetLayerManager();
  const char* names[] = {"Top", "Inner2", "Inner3", "Inner4", "Inner5"};
  for (int32_t id = 1; id <= 5; ++id) AddLayer(layers, id)->SetName(names[id - 1]);
  AddLayer(layers, 4094)->SetName("Bottom");
  AddLayer(layers, 0x10001001)->SetName("Silk Top");
  qeMgrPcbLib& library = *board.GetLibraryManager();
  qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 0.6, 0.6);
  library.AddPad(pad);
  qeLibStack* stack = MakeStack("VIA06", pad, {1, 4094});
  stack->AddBuildup(1, 4094);
  library.AddStack(stack);

  o.net = new qeCadNet();
  o.net->SetNetName("GND");
  o.net->GetAttributes().SetProperty("Class", "Power");
  board.GetNetManager()->AddNet(o.net);

  o.segment = NewBoardSegment(new qeNetSeg(), "GND", 1, 0, 0, 3, 4, 0.254);
  o.segment->GetAttributes().SetProperty("b", "2");
  o.segment->GetAttributes().SetProperty("SYS.id", "7");
  o.segment->GetAttributes().SetProperty("a", "1");
  o.segment->GetAttributes().SetProperty("", "empty key");
  o.thinSegment = NewBoardSegment(new qeNetSeg(), "GND", 4094, 1.5, 2, 1.5, 3, 1e-7);
  o.guide = NewBoardSegment(new qeNetSegGuide(), "GND", 1, 0, 0, 0, 10, 0.1);
  for (qeNetSeg* s : {o.segment, o.thinSegment, o.guide}) board.AddChild(s);

  o.via = static_cast<qeInstVia*>(stack->CreateInstance(10, 20, 0, false, false));
  o.via->SetNetName("GND");
  o.via->SetGeometryName("VIA06");
  o.via->SetSpanIndex(0);
  board.AddChild(o.via);
  o.bareVia = new qeInstVia();
  o.bareVia->SetNetName("GND");
  o.bareVia->SetPosition(qePoint(-1.25, 0.5));
  board.AddChild(o.bareVia);

  o.fill = new qeNetFill();
  o.fill->SetNetName("GND");
  o.fill->SetLayer(2);
  o.fill->SetOutline(NewOutline({{0, 0}, {20, 0}, {20, 10.5}, {0, 10.5}}));
  board.AddChild(o.fill);

  o.component = new qeInstComp();
  o.component->SetRefDes("U1");
  o.component->SetPartName("LM358");
  o.component->SetGeometryName("SO8");
  o.component->SetPosition(qePoint(50, 25.5));
  o.component->SetAngle(90);
  o.component->SetExtraNumber(1.75);
  o.component->SetLayer(1);
  o.component->GetAttributes().SetProperty("Value", "LM358");
  o.pin = MakePin(stack, "GND", 48, 25.5);
  o.pin->SetPinNumber("1");
  o.pin->SetQualifiedName("OUT");
  o.loosePin = MakePin(stack, "", 52, 25.5);
  o.loosePin->SetPinNumber("2");
  o.loosePin->SetQualifiedName("IN-");
  o.component->AddPin(o.pin);
  o.component->AddPin(o.loosePin);
  board.AddChild(o.component);
  o.unplaced = new qeInstComp();
  o.unplaced->SetRefDes("U2");
  o.unplaced->SetMirror(true);
  o.unplaced->SetPlaced(false);
  board.AddChild(o.unplaced);

  o.label = new qePcbLabel();
  o.label->Set("REF");
  o.label->SetLayer(1);
  o.label->hJustify = 8;
  o.label->vJustify = QE_JUSTIFY_BOTTOM;
  o.label->angleMode = 3;
  o.label->angle = 30;
  o.label->strokeWidth = 0.2;
  o.label->position = qePoint(5, 6);
  board.AddChild(o.label);

  o.dimension = NewDimension(0x10001001, "10.000");
  board.AddChild(o.dimension);
  auto* review = new qePcbReview();
  o.reviewDimension = NewDimension(qePcbReview::LAYER_REVIEW, "5.5");
  review->AddChild(o.reviewDimension);
  board.AddChild(review);
  o.incomplete = new qePcbDim();
  board.AddChild(o.incomplete);
  o.shape = new qePcbShape();
  board.AddChild(o.shape);
}

// The list as text, one row a line: group, name, value, row word and
// whether the row is read-only ("ro") or can be edited ("rw"); rows of no
// group show "-" as their group, the option lists follow in brackets.
inline std::string DumpList(const plat::ui::PropertyList& list) {
  std::string out;
  auto row = [&](int32_t id, const std::string& group) {
    out += group + " | " + list.Name(id) + " | " + list.Value(id) + " | " + std::to_string(list.Data(id)) + " | " +
           ((list.Flags(id) & (plat::ui::kPropReadOnly | plat::ui::kPropDisabled)) ? "ro" : "rw");
    if (list.Kind(id) == plat::ui::PropertyKind::Colour) out += " colour";
    if (!list.Options(id).empty()) {
      out += " [";
      for (const std::string& o : list.Options(id)) out += o + (o == list.Options(id).back() ? "" : ", ");
      out += "]";
    }
    out += "\n";
  };
  for (const auto& [isGroup, index] : list.TopLevel()) {
    if (!isGroup) {
      row(index, "-");
      continue;
    }
    out += "[" + list.GroupName(index) + "]\n";
    for (int32_t id = 1; id <= list.Count(); ++id)
      if (list.GroupOf(id) == index) row(id, list.GroupName(index));
  }
  return out;
}

}  // namespace qeTest
