// What a placed component carries along: labels on moves, flips and text
// masking, the routing at its pins, and the footprint's place outline.
#include <gtest/gtest.h>

#include <cmath>

#include "library_fixtures.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Checks what follows a component when it is moved, flipped, masked or normalised, and what a
// footprint or board can tell about its outline and nets. The labels come from a small helper that
// sets text, label kind 2 and a layer; the component then holds them while the test keeps the
// pointer to look at them afterwards. Components that move sit on a board first, since the board
// is passed to the move and holds the routing and the layer count.
qePcbLabel* RefDesLabel(const char* text, int32_t layer) {
  auto* label = new qePcbLabel();
  label->Set(text);
  label->SetLabelKind(2);
  label->SetLayer(layer);
  return label;
}

TEST(InstanceCarry, FlipTakesLabelsToTheOtherSide) {
  TestBoard board(KIND_PADS);
  // The layer count decides where inner layers go: on four layers a flip takes layer 2 to 4 + 1 -
  // 2 = 3.
  board.SetConductorLayers(4);
  auto* comp = new qeInstComp();
  board.AddChild(comp);
  qePcbLabel* top = RefDesLabel("U1", 0x10002001);  // silkscreen top
  top->position = qePoint(0, 5);
  top->angle = 30;
  comp->AddLabel(top);
  qePcbLabel* inner = RefDesLabel("U1", 2);
  comp->AddLabel(inner);

  comp->MoveRotateFlip(true, &board, false, 0, 0, 0, 0, 0);
  // Only the low part, which tells the side, changes from 1 to 4094; the rest of the silkscreen
  // code stays.
  EXPECT_EQ(top->GetLayer(), 0x10002000 | 4094);
  EXPECT_EQ(inner->GetLayer(), 3);
  EXPECT_EQ(top->mirror, 1);
  // The flip negates the angle, and -30 normalises to 330. The position (0, 5) lies on the mirror
  // axis and so doesn't move.
  EXPECT_DOUBLE_EQ(top->angle, 330);
  EXPECT_NEAR(top->position.y, 5, 1e-9);

  // A mirrored label turns the other way.
  comp->MoveRotateFlip(false, &board, false, 0, 0, 0, 0, 10);
  // A turn of 10 is subtracted here: 330 - 10 = 320. The position turns clockwise too, so x comes
  // out positive, about 0.868.
  EXPECT_DOUBLE_EQ(top->angle, 320);
  // Whole degrees go through the exact sine table.
  EXPECT_NEAR(top->position.x, 5 * std::sin(10 * 3.14159265358979323846 / 180), 1e-5);
}

TEST(InstanceCarry, TextMaskingReachesTheRefDesLabels) {
  qeInstComp comp;
  comp.SetRefDes("U1");
  qePcbLabel* ref = RefDesLabel("U1", 1);
  comp.AddLabel(ref);
  auto* value = new qePcbLabel();
  value->Set("10k");
  value->SetLabelKind(3);
  comp.AddLabel(value);
  stCompTexts saved;
  // The byte at index 1 opens the reference designator to masking. The label of kind 2 follows it,
  // while the label of kind 3 keeps its text.
  const uint8_t options[7] = {0, 1, 1, 0, 0, 0, 0};
  comp.ReplaceTexts("#", options, &saved);
  EXPECT_EQ(*ref, "#");
  EXPECT_EQ(*value, "10k");
  // Restoring relies on the record that the replacing call filled in.
  comp.RestoreTexts(&saved);
  EXPECT_EQ(*ref, "U1");
}

TEST(InstanceCarry, AnglesOfLabelsNormalise) {
  qeInstComp comp;
  qePcbLabel* label = RefDesLabel("U1", 1);
  label->angle = -90;
  comp.AddLabel(label);
  // The component passes the call on to its labels, so -90 becomes 270; the footprint below does
  // the same for its child label.
  comp.NormalizeAngle();
  EXPECT_DOUBLE_EQ(label->angle, 270);

  qeLibComp footprint;
  auto* text = new qePcbLabel();
  text->angle = 360;
  footprint.AddChild(text);
  footprint.NormalizeAngles();
  EXPECT_DOUBLE_EQ(text->angle, 0);
}

TEST(InstanceCarry, MovedPinsLeaveGuidesToTheirRouting) {
  TestBoard board(KIND_PADS);
  board.SetConductorLayers(2);
  qeLibPad* pad = MakePad("C", QE_SHAPE_CIRCLE, 10, 10);
  board.library->AddPad(pad);
  qeLibStack* stack = MakeStack("P", pad, {1, 4094});
  stack->SetKindFlags(qeLibStack::KIND_PIN);
  board.library->AddStack(stack);

  auto* comp = new qeInstComp();
  board.AddChild(comp);
  // The instance is created at (10, 0), the point that the segments below must touch to count as
  // connected.
  auto* pin = static_cast<qeInstPin*>(stack->CreateInstance(10, 0, 0, false, false));
  pin->SetNetName("N1");
  comp->AddPin(pin);

  auto segment = [&](const char* net, int32_t layer, double x) {
    auto* seg = new qeNetSeg();
    seg->SetNetName(net);
    seg->SetLayer(layer);
    // Each segment runs to the right from x, so only its start can touch the pin.
    seg->start = qePoint(x, 0);
    seg->end = qePoint(x + 50, 0);
    board.AddChild(seg);
    return seg;
  };
  segment("N1", 1, 10);           // ends at the pin: gets a guide
  segment("N2", 1, 10);           // another net
  segment("N1", 0x10002001, 10);  // not a conductor layer of the pin
  segment("N1", 1, 11);           // not at the pin
  auto* oldGuide = new qeNetSegGuide();
  oldGuide->SetNetName("N1");
  oldGuide->start = qePoint(-40, 0);
  oldGuide->end = qePoint(10, 0);
  board.AddChild(oldGuide);

  // The count is taken after all the routing is in place, which also makes it the index at which a
  // new child will appear.
  const int32_t before = board.GetChildren().GetCount();
  // The third argument turns on the handling of the routing, and the last but one shifts the
  // component up by 20.
  comp->MoveRotateFlip(false, &board, true, 0, 0, 0, 20, 0);
  ASSERT_EQ(board.GetChildren().GetCount(), before + 1);
  auto* guide = dynamic_cast<qeNetSegGuide*>(board.GetChildren().GetAt(before));
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->GetNetName(), "N1");
  EXPECT_EQ(guide->GetLayer(), 1);
  EXPECT_EQ(guide->GetStartLayer(), 1);
  // The new guide bridges the gap: it starts where the segment still begins and ends at the pin's
  // new place.
  EXPECT_EQ(guide->start, qePoint(10, 0));
  EXPECT_EQ(guide->end, qePoint(10, 20));
  EXPECT_EQ(oldGuide->end, qePoint(10, 20));  // the older guide follows the pin
  // The older guide and the new one; the three other segments got none.
  EXPECT_EQ(board.CountNetGuides("N1"), 2);

  // Without the routing flag nothing is added.
  comp->MoveRotateFlip(false, &board, false, 0, 0, 0, 20, 0);
  EXPECT_EQ(board.GetChildren().GetCount(), before + 1);
}

TEST(InstanceCarry, PlaceOutlineOfTheFootprint) {
  TestBoard board(KIND_PADS);
  auto* footprint = new qeLibComp();
  footprint->SetName("SO8");
  board.library->AddComp(footprint);
  auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(0, 0, 0, false, false));
  board.AddChild(comp);
  EXPECT_EQ(comp->GetPlaceOutline(), nullptr);

  auto* body = new qePcbShape();
  body->SetLayer(0x10002001);
  body->kind = QE_SHAPE_RECT;
  body->size = qeSize(8, 8);
  body->UpdateOutline();
  footprint->AddChild(body);
  // A footprint without pins is outlined by its own box.
  EXPECT_TRUE(footprint->EnsurePlaceOutline());
  // The outline made by the first call is found again, so nothing is added and the answer is
  // false.
  EXPECT_FALSE(footprint->EnsurePlaceOutline());
  // The component finds the outline through its footprint, so it shows up without a new link.
  const qePolygon* outline = comp->GetPlaceOutline();
  ASSERT_NE(outline, nullptr);
  // The 8 by 8 body is centred on the origin, giving corners at -4 and 4. The fifth point repeats
  // the first to close the outline.
  ASSERT_EQ(outline->GetCount(), 5);
  EXPECT_EQ(outline->GetAt(0), qePoint(-4, -4));
  EXPECT_EQ(outline->GetAt(2), qePoint(4, 4));
  EXPECT_EQ(outline->GetAt(4), outline->GetAt(0));

  // With pins, the pins' boxes are outlined.
  qeLibComp withPins;
  auto* pin = new qeInstPin();
  pin->SetBoundBox(qeRect(1, 1, 2, 3));
  withPins.AddChild(pin);
  auto* empty = new qeInstPin();
  withPins.AddChild(empty);
  ASSERT_TRUE(withPins.EnsurePlaceOutline());
  // The two pins are children 0 and 1, so the outline added after them is child 2.
  const auto* shape = dynamic_cast<const qePcbShape*>(withPins.GetChildren().GetAt(2));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetLayer(), qeLibComp::LAYER_PLACE_OUTLINE_TOP);
  EXPECT_EQ(shape->GetOutline()->GetAt(2), qePoint(2, 3));
  // An outline, not a body: filled, it hid the pads it was drawn around.
  EXPECT_EQ(shape->filled, 0);
}

TEST(InstanceCarry, NetQueriesOverTheRouting) {
  qeLibComp board;
  auto add = [&](qeNetSeg* seg, const char* net, double length) {
    seg->SetNetName(net);
    seg->end = qePoint(length, 0);
    board.AddChild(seg);
  };
  add(new qeNetSeg(), "N1", 3);
  add(new qeNetSegWire(), "N1", 4);
  add(new qeNetSegGuide(), "N1", 5);
  add(new qeNetSeg(), "N2", 7);
  auto* fill = new qeNetFill();
  fill->SetNetName("N1");
  board.AddChild(fill);
  // The plain segment and the wire count; the guide has a count of its own.
  EXPECT_EQ(board.CountNetSegments("N1"), 2);
  EXPECT_EQ(board.CountNetGuides("N1"), 1);
  EXPECT_EQ(board.CountNetFills("N1"), 1);
  // The length does include the guide: 3 + 4 + 5 = 12. The fill adds nothing.
  EXPECT_DOUBLE_EQ(board.GetNetLength("N1"), 12);
  qeContainerMap<qeString, int32_t> guides;
  board.CountGuidesPerNet(guides);
  EXPECT_EQ(guides.Lookup("N1"), 1);
  qeContainerMap<qeString, qeContainerLinear<qeNetSeg*>*> lists;
  board.CollectSegmentsByNet(lists);
  ASSERT_NE(lists.Lookup("N1"), nullptr);
  // The lists hold guides too, hence three entries for N1 where the segment count above is two.
  EXPECT_EQ(lists.Lookup("N1")->GetCount(), 3);
  EXPECT_EQ(lists.Lookup("N2")->GetCount(), 1);
  // The map's lists belong to the caller and are deleted here, but the segments in them still
  // belong to the board.
  for (auto it = lists.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
}

}  // namespace
