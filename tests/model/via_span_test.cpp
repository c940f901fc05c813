// Vias and pins: build-up spans, the layers they have pads on and the pads
// a mirrored instance takes.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "library_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// A board of n conductor layers with a round pad and padstacks made from it.
struct SpanBoard {
  // The pad goes into the library before any stack is made from it, and all stacks of this board
  // share that one pad.
  explicit SpanBoard(int n) {
    board.SetConductorLayers(n);
    pad = MakePad("Circle", QE_SHAPE_CIRCLE, 10, 10);
    board.library->AddPad(pad);
  }
  qeLibStack* Stack(const char* name, std::initializer_list<int32_t> layers) {
    qeLibStack* stack = MakeStack(name, pad, layers);
    board.library->AddStack(stack);
    return stack;
  }
  // The cast holds because CreateInstance makes a via unless the stack has the KIND_PIN flag.
  // Adding it to the board matters for IsOnLayer, which answers false for a via outside a board.
  qeInstVia* Via(qeLibStack* stack, bool mirrored) {
    auto* via = static_cast<qeInstVia*>(stack->CreateInstance(0, 0, 0, mirrored, false));
    board.AddChild(via);
    return via;
  }

  TestBoard board;
  qeLibPad* pad = nullptr;
};

TEST(ViaSpan, LayerSpanTable) {
  const struct {
    const char* name;
    std::initializer_list<int32_t> pads;
    bool mirrored;
    int32_t first;
    int32_t last;
  } cases[] = {
      {"outer and one inner", {1, 2, 4094}, false, 1, 4094},
      {"outer and one inner, mirrored", {1, 2, 4094}, true, 1, 4094},
      {"buried", {2, 3}, false, 2, 3},
      {"buried, mirrored", {2, 3}, true, 4, 5},
      {"bottom only", {4094}, false, 4094, 4094},
      {"bottom only, mirrored", {4094}, true, 1, 1},
  };
  // Mirroring on n layers turns layer k into n + 1 - k, with 4094 counting as n. On six layers 2
  // and 3 become 5 and 4, returned in rising order as 4 to 5, and the bottom becomes 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpanBoard b(6);
    qeInstVia* via = b.Via(b.Stack("V", c.pads), c.mirrored);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(via->GetLayerSpan(first, last, 6));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

// A span read from a damaged file may name any layer number; the walk over
// it stays within the 12-bit layer field, so it ends (and never overflows).
TEST(ViaSpan, SpansFromDamagedFilesEndWithinTheLayerField) {
  // The pads are on 1, 2 and 4094, so a range that reaches past both ends narrows to 1 to 4094.
  // When both ends are INT32_MAX they come down to 4095, or 0xFFF, the largest number in the
  // field, and that is returned as it is.
  const struct {
    int32_t first, last;
    bool mirrored;
    int32_t wantFirst, wantLast;
  } cases[] = {
      {1, INT32_MAX, false, 1, 4094},
      {INT32_MIN, 2, false, 1, 2},
      {INT32_MIN, INT32_MAX, true, 1, 4094},
      {INT32_MAX, INT32_MAX, false, 4095, 4095},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.last) + (c.mirrored ? " mirrored" : ""));
    SpanBoard b(4);
    qeLibStack* stack = b.Stack("V", {1, 2, 4094});
    qeInstVia* via = b.Via(stack, c.mirrored);
    // AddBuildup returns the index of the new entry, and the via uses that entry once its span
    // index is set to it.
    via->SetSpanIndex(stack->AddBuildup(c.first, c.last));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(via->GetLayerSpan(first, last, 4));
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, c.wantLast);
  }
}

// A padstack whose pads no conductor layer finds (only a mask pad here)
// spans its whole build-up entry, given as layers: the bottom is 4094, not
// the conductor count, or a trace on the bottom never meets a through pin.
TEST(ViaSpan, WithoutConductorPadsTheSpanIsTheWholeEntryInLayers) {
  const struct {
    int n;
    int32_t entryFirst, entryLast;
    int32_t first, last;
  } cases[] = {
      {2, 1, 4094, 1, 4094},
      {4, 1, 4094, 1, 4094},
      {4, 2, 3, 2, 3},
      {4, 4094, 4094, 4094, 4094},
      {1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " layers, entry " + std::to_string(c.entryFirst) + ".." +
                 std::to_string(c.entryLast));
    SpanBoard b(c.n);
    // The pad is on a mask layer, so no conductor pad can narrow the span and the entry itself has
    // to come back, whatever the layer count.
    qeLibStack* stack = b.Stack("MASK ONLY", {0x10005001});
    qeInstVia* via = b.Via(stack, false);
    via->SetSpanIndex(stack->AddBuildup(c.entryFirst, c.entryLast));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(via->GetLayerSpan(first, last, c.n));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

// On a single layer the top is also the bottom, and it keeps the number 1 in both results.
TEST(ViaSpan, SingleLayerBoardNeverWrites4094) {
  SpanBoard b(1);
  qeInstVia* via = b.Via(b.Stack("V", {1}), false);
  int32_t first = 0;
  int32_t last = 0;
  ASSERT_TRUE(via->GetLayerSpan(first, last, 1));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
}

TEST(ViaSpan, PinsUseTheirSideEntry) {
  SpanBoard b(4);
  qeLibStack* stack = b.Stack("P", {1, 2, 3, 4094});
  stack->SetPinSpan(1, 2);
  stack->SetMirroredSpan(3, 4094);
  // With a nonzero index the side decides: index 5 gives 1 to 2 unmirrored and 3 to 4094 mirrored,
  // and index 1 mirrored gives the same 3 to 4094. The mirrored span is used as stored; reflecting
  // it on four layers would give 1 to 2. Index 0 takes the whole stack.
  const struct {
    int32_t spanIndex;
    bool mirrored;
    int32_t first;
    int32_t last;
  } cases[] = {{5, false, 1, 2}, {5, true, 3, 4094}, {1, true, 3, 4094}, {0, false, 1, 4094}};
  for (const auto& c : cases) {
    qeInstPin pin;
    pin.SetLibItem(stack);
    pin.SetSpanIndex(c.spanIndex);
    pin.SetMirror(c.mirrored);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(pin.GetLayerSpan(first, last, 4)) << c.spanIndex << c.mirrored;
    EXPECT_EQ(first, c.first) << c.spanIndex << c.mirrored;
    EXPECT_EQ(last, c.last) << c.spanIndex << c.mirrored;
  }
}

TEST(ViaSpan, IsOnLayerAnswersForConductorLayersOnly) {
  SpanBoard b(4);
  qeInstVia* via = b.Via(b.Stack("THRU", {1, 4094, 0xFFF}), false);
  EXPECT_TRUE(via->IsOnLayer(1));
  // The stack lists no pad for layer 3 itself, yet the via counts as being on it.
  EXPECT_TRUE(via->IsOnLayer(3));
  EXPECT_TRUE(via->IsOnLayer(4094));
  EXPECT_FALSE(via->IsOnLayer(0x10002001));  // silkscreen class
  EXPECT_FALSE(via->IsOnLayer(0x10005001));  // mask class

  // This via has the same padstack, so the missing board alone makes the answer false.
  // GetLayerSpan differs in that it is handed the layer count.
  qeInstVia loose;  // outside a board
  loose.SetLibItem(via->GetLibStack());
  EXPECT_FALSE(loose.IsOnLayer(1));
}

// A via without a padstack must answer with null, false or NO_LAYER, so callers can ask before a
// library item is set.
TEST(ViaSpan, WithoutPadstackThereIsNoPad) {
  qeInstVia via;
  int32_t first = 0;
  int32_t last = 0;
  EXPECT_EQ(via.GetPad(1), nullptr);
  EXPECT_FALSE(via.GetLayerSpan(first, last, 4));
  EXPECT_FALSE(via.IsOnLayer(1));
  EXPECT_EQ(via.GetStartLayer(), qeInstVia::NO_LAYER);
  EXPECT_EQ(via.GetEndLayer(), qeInstVia::NO_LAYER);
  EXPECT_FALSE(via.IsPlated());
  EXPECT_FALSE(via.IsSmd());
}

TEST(ViaSpan, MirroredInstanceTakesTheFarPad) {
  SpanBoard b(4);
  qeLibStack* stack = b.Stack("SMD", {1, 4094});
  // The pad pointers are kept so that the checks below compare identity; both pads have the same
  // shape and could not be told apart by size.
  qeInstPad* top = stack->GetPad(1);
  qeInstPad* bottom = stack->GetPad(4094);
  qeInstPin pin;
  pin.SetLibItem(stack);
  EXPECT_EQ(pin.GetPad(1), top);
  pin.SetMirror(true);
  EXPECT_EQ(pin.GetPad(1), bottom);  // flip mode 1: surface pads change sides
  EXPECT_EQ(pin.GetPad(4094), top);
  // The pin is still mirrored. The flip mode of the stack is consulted at each GetPad call, so
  // changing it affects pins that already exist.
  stack->SetFlipMode(qeLibStack::FLIP_NONE);
  EXPECT_EQ(pin.GetPad(1), top);
}

TEST(ViaSpan, PlatingAndKindQuestions) {
  SpanBoard b(2);
  qeLibStack* stack = b.Stack("T", {1, 4094});
  stack->SetKindFlags(qeLibStack::KIND_THROUGH | qeLibStack::KIND_MECHANICAL);
  qeLibHole* hole = b.board.library->FindOrCreateStandardHole(true, KIND_PADS, QE_UNIT_MIL, 8, 8,
                                                               0, 0);
  stack->SetHole(static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
  qeInstVia* via = b.Via(stack, false);
  EXPECT_TRUE(via->IsPlated());
  EXPECT_TRUE(via->IsThrough());
  EXPECT_TRUE(via->IsMechanical());
  EXPECT_FALSE(via->IsSmd());
  // The via keeps no copy of the plating: it is looked up through the stack's hole in the library,
  // so a change there shows at once.
  hole->SetPlatingCode(qeLibHole::NOT_PLATED);
  EXPECT_FALSE(via->IsPlated());
  EXPECT_DOUBLE_EQ(stack->GetHoleSize().width, 8);
}

TEST(ViaSpan, PinCopyAndOwnerComponent) {
  qeInstComp comp;
  auto* pin = new qeInstPin();
  comp.AddPin(pin);
  // AddPin makes the component the owner of the pin, which is what this lookup finds; the via that
  // has no owner gives null.
  EXPECT_EQ(qeInstVia::GetOwnerComponent(pin), &comp);
  qeInstVia via;
  EXPECT_EQ(qeInstVia::GetOwnerComponent(&via), nullptr);

  via.SetNetName("N1");
  via.SetSpanIndex(2);
  via.SetGeometryName("V");
  // The copy belongs to the caller, hence the unique_ptr. It has the type code of a pin although
  // its source is a via.
  std::unique_ptr<qeInstPin> copy(via.CreatePinCopy());
  EXPECT_EQ(copy->GetTypeCode(), QE_TYPE_INSTPIN);
  EXPECT_EQ(copy->GetNetName(), "N1");
  EXPECT_EQ(copy->GetSpanIndex(), 2);
  EXPECT_EQ(copy->GetGeometryName(), "V");
}

TEST(ViaSpan, PinPlacementUsesTheComponentsOwner) {
  // Pin positions are board coordinates: the component's own placement
  // does not move them, its scale does not size them.
  TestBoard board(KIND_PADS, QE_UNIT_MM);
  qeLibPad* pad = MakePad("Circle", QE_SHAPE_CIRCLE, 1000, 1000);  // mil
  board.library->AddPad(pad);
  qeLibStack* stack = MakeStack("P", pad, {1});
  board.library->AddStack(stack);
  auto* comp = new qeInstComp();
  comp->SetPosition(qePoint(100, 100));
  comp->SetScale(3);
  board.AddChild(comp);
  auto* pin = static_cast<qeInstVia*>(stack->CreateInstance(2, 0, 0, false, false));
  // The kind flags are read when the instance is made, so the same stack gives a via here and a
  // pin once KIND_PIN is set.
  ASSERT_EQ(pin->GetTypeCode(), QE_TYPE_INSTVIA);  // not a pin padstack
  delete pin;
  stack->SetKindFlags(qeLibStack::KIND_PIN);
  auto* realPin = static_cast<qeInstPin*>(stack->CreateInstance(2, 0, 0, false, false));
  comp->AddPin(realPin);
  // If the component's placement were applied, the centre would be near 102 or beyond instead of
  // 2. The width is 1000 mil = 25.4 mm, and a scale of 3 would make it 76.2.
  EXPECT_NEAR(realPin->GetBoundBox().GetCenter().x, 2, 1e-9);
  EXPECT_NEAR(realPin->GetBoundBox().GetWidth(), 25.4, 1e-9);

  qeInstComp orphan;  // a component outside any board: no transform
  auto* lost = static_cast<qeInstPin*>(stack->CreateInstance(2, 0, 0, false, false));
  orphan.AddPin(lost);
  qeTransform t;
  // The transform needs the board behind the component, so having an owner is not enough and the
  // call returns false.
  EXPECT_FALSE(lost->BuildPlacementTransform(t));
}

}  // namespace
