// Library components as containers: children and their maps, component
// lookups, the record with its children, extents and outlines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixtures.h"
#include "model_fixtures.h"
#include "model/qePcbGraphicLabel.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// The designator is set before the component reaches AddChild, because the lookup map takes its
// key at that moment and does not follow later renames.
qeInstComp* Comp(const char* refdes) {
  auto* comp = new qeInstComp();
  comp->SetRefDes(refdes);
  return comp;
}

TEST(LibraryComp, FindComponentStrictAndLoose) {
  qeLibComp board;
  board.AddChild(Comp("R5"));
  board.AddChild(Comp("U12"));
  board.AddChild(Comp("u1"));
  qeInstComp* upper = Comp("U1");
  board.AddChild(upper);  // same key as u1: the later one wins

  // A loose lookup may drop a suffix when the full name is not found: a dash with digits (R5-2
  // gives R5) or one capital letter (U12A gives U12). A dash without digits, digits followed by a
  // letter, or a small letter are not suffixes, and names such as "A" and "-5" would leave nothing
  // to look up.
  const struct {
    const char* refdes;
    bool loose;
    const char* found;  // null for none
  } cases[] = {
      {"r5", false, "R5"},     {"R5-2", false, nullptr}, {"R5-2", true, "R5"},
      {"R5-", true, nullptr},  {"R5-2A", true, nullptr}, {"U12A", true, "U12"},
      {"U12a", true, nullptr}, {"U12", false, "U12"},    {"U1", false, "U1"},
      {"A", true, nullptr},    {"-5", true, nullptr},
  };
  for (const auto& c : cases) {
    const qeInstComp* comp = board.FindComponent(c.refdes, c.loose);
    if (c.found == nullptr) {
      EXPECT_EQ(comp, nullptr) << c.refdes;
    } else {
      ASSERT_NE(comp, nullptr) << c.refdes;
      EXPECT_EQ(comp->GetRefDes(), c.found) << c.refdes;
    }
  }
  // Asked in small letters, the lookup still returns the later U1 and not the child spelled u1.
  // Both stay children; only the map entry changed hands.
  EXPECT_EQ(board.FindComponent("u1", false), upper);
}

// Designators match in any case of the ASCII letters only, by every byte
// however long; a component renamed since it was entered leaves the entry
// another component took under its old name.
TEST(LibraryComp, ComponentKeysFoldAsciiOnlyAndRenamesKeepOthers) {
  const std::string longName(100, 'q');
  const std::string longUpper(100, 'Q');
  // One character longer than the entered name and otherwise equal after folding, so a comparison
  // that stopped at a fixed length would wrongly match it.
  const std::string longer(101, 'Q');
  // The pairs expected to fail differ by 0x20 in a byte, just as small and capital letters do:
  // 0xA9 and 0x89 in the accented letter, 0x60 and 0x40 for the backquote and the at sign. Folding
  // by clearing that bit without a check for a to z would match them.
  const struct {
    const char* entered;
    const char* asked;
    bool found;
  } cases[] = {
      {"ab12", "AB12", true},          {"AB12", "ab12", true},
      {"\xC3\xA9" "1", "\xC3\x89" "1", false},  // e acute is not capital E acute
      {"\xC3\xA9" "1", "\xC3\xA9" "1", true},   {"r_1@[", "R_1@[", true},
      {"r`1{", "R@1[", false},          // the neighbours of the letters stay
      {longName.c_str(), longUpper.c_str(), true},
      {longName.c_str(), longer.c_str(), false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    // A fresh board for each row, so that no entry from an earlier row can answer the lookup.
    qeLibComp board;
    qeInstComp* comp = Comp(c.entered);
    board.AddChild(comp);
    EXPECT_EQ(board.FindComponent(c.asked, false), c.found ? comp : nullptr) << c.entered << " / " << c.asked;
  }

  qeLibComp board;
  qeInstComp* renamed = Comp("U1");
  board.AddChild(renamed);
  renamed->SetRefDes("U9");
  qeInstComp* other = Comp("u1");
  board.AddChild(other);  // takes the entry "U1"
  qeInstComp* kept = Comp("U2");
  board.AddChild(kept);
  kept->SetRefDes("U3");  // still entered as "U2"
  // The removed component was entered as U1, but that entry now belongs to another one. Removal
  // must check whom the entry points to before it drops it, or the other component could no longer
  // be found.
  EXPECT_TRUE(board.RemoveChild(renamed));
  EXPECT_EQ(board.FindComponent("U1", false), other);
  EXPECT_EQ(board.FindComponent("U2", false), kept);
  // The reverse case: the entry under the old name U2 still points to this component, although it
  // is now called U3. Removal must find and drop that stale entry, or a lookup would lead to a
  // component that is no longer a child.
  EXPECT_TRUE(board.RemoveChild(kept));
  EXPECT_EQ(board.FindComponent("U2", false), nullptr);
  EXPECT_EQ(board.FindComponent("U1", false), other);
}

TEST(LibraryComp, PinIndexesAndMaps) {
  qeLibComp footprint;
  auto* numbered = new qeInstPin();
  numbered->SetPinNumber("5");
  // An index set by the caller is kept, and the next free one moves past it, from 5 to 6. The
  // second pin comes without an index, receives 6 and pushes the next one to 7.
  numbered->SetPinIndex(5);
  footprint.AddChild(numbered);
  EXPECT_EQ(footprint.GetNextPinIndex(), 6);
  auto* automatic = new qeInstPin();
  automatic->SetPinNumber("A");
  footprint.AddChild(automatic);
  EXPECT_EQ(automatic->GetPinIndex(), 6);
  EXPECT_EQ(footprint.GetNextPinIndex(), 7);
  EXPECT_EQ(footprint.FindPin("A"), automatic);

  auto* via1 = new qeInstVia();
  via1->SetGeometryName("VIA20");
  auto* via2 = new qeInstVia();
  via2->SetGeometryName("VIA20");
  footprint.AddChild(via1);
  footprint.AddChild(via2);
  ASSERT_NE(footprint.FindVias("VIA20"), nullptr);
  // Vias of one geometry share a list under its name, in the order they were added; the second
  // does not replace the first as a component of equal name would.
  EXPECT_EQ(footprint.FindVias("VIA20")->GetCount(), 2);
  EXPECT_EQ(footprint.FindVias("VIA20")->GetAt(1), via2);
}

TEST(LibraryComp, UnacceptedChildIsReportedAndKept) {
  qeLibComp footprint;
  // The capture has to be in place before AddChild runs, or the report would be missed.
  MsgCapture capture;
  auto* pad = new qeInstPad();
  // False does not mean that the child was turned away: it is in the list and has its owner set. A
  // caller that deleted it on false would leave a dangling child behind.
  EXPECT_FALSE(footprint.AddChild(pad));
  EXPECT_EQ(footprint.GetChildren().GetCount(), 1);
  EXPECT_EQ(pad->GetOwner(), &footprint);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Can not Add in This Scope qeInstPad to qeLibComp");
  EXPECT_FALSE(footprint.AddChild(nullptr));
  EXPECT_TRUE(footprint.RemoveChild(pad));
  EXPECT_TRUE(footprint.IsEmpty());
}

// Trimming gives back the slots the doubling array grew beyond its
// children; the children, their order and their lookups stay, and the
// component takes further children as before.
TEST(LibraryComp, TrimmedChildArrayKeepsChildrenAndGrowsAgain) {
  qeLibComp empty;
  empty.TrimChildren();
  EXPECT_TRUE(empty.IsEmpty());

  qeLibComp footprint;
  std::vector<qeCadPcb*> added;
  for (int32_t i = 0; i < 5; ++i) {
    added.push_back(Comp(("U" + std::to_string(i)).c_str()));
    footprint.AddChild(added.back());
  }
  // Guards the test itself: without spare slots, trimming would have nothing to give back and the
  // checks below would prove nothing.
  ASSERT_GT(footprint.GetChildren().GetCapacity(), 5);
  // The edit count is noted here because trimming changes only the storage. It must not look like
  // a change of the children to code that watches this number.
  const uint64_t edits = footprint.GetChildEdits();
  footprint.TrimChildren();
  const auto& children = footprint.GetChildren();
  EXPECT_EQ(children.GetCapacity(), 5);
  ASSERT_EQ(children.GetCount(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(children.GetAt(i), added[static_cast<size_t>(i)]);
  EXPECT_EQ(footprint.GetChildEdits(), edits);
  EXPECT_EQ(footprint.FindComponent(qeString("U3"), false), added[3]);
  // The array is exactly full at this point, so this child forces it to grow again. The reference
  // taken above stays good, since it names the array object and not its slots.
  footprint.AddChild(Comp("U5"));
  ASSERT_EQ(children.GetCount(), 6);
  EXPECT_EQ(children.GetAt(0), added[0]);
  EXPECT_EQ(footprint.FindComponent(qeString("U5"), false), children.GetAt(5));
}

// The probes stand in for two child types while these scopes last. The reader must build them too,
// as the cast to a probe after the round trip relies on it.
TEST(LibraryComp, RecordLeavesDerivedTracesOut) {
  ScopedClass<Probe<QE_TYPE_NETSEG>> segments(QE_TYPE_NETSEG);
  ScopedClass<Probe<QE_TYPE_NETTRACE>> traces(QE_TYPE_NETTRACE);
  qeLibComp footprint;
  footprint.SetName("SO8");
  footprint.SetPackageClass(0x10001);
  footprint.SetKind(0x2000000);
  footprint.SetExtraNumber(1.5);
  footprint.AddChild(Comp("U1"));
  footprint.AddChild(new Probe<QE_TYPE_NETTRACE>());
  auto* seg = new Probe<QE_TYPE_NETSEG>();
  seg->value = 9;
  footprint.AddChild(seg);

  qeArchiveString out;
  out.SetVersion(VERSION_NOW);
  footprint.Write(out);
  // The child count follows the library-item record.
  qeLibComp blank;
  qeArchiveString base;
  base.SetVersion(VERSION_NOW);
  // The qualified call writes only the base class part, even though Write is overridden. Its
  // length is the offset at which the child count begins in the full record.
  static_cast<const qePcbLib&>(footprint).qePcbLib::Write(base);
  int32_t count = 0;
  std::memcpy(&count, out.GetData() + base.GetLength(), 4);
  // Three children were added, but the derived trace is neither written nor counted. A count of 3
  // would make the reader look for a child that is not there.
  EXPECT_EQ(count, 2);

  auto back = RoundTrip(footprint);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetChildren().GetCount(), 2);
  EXPECT_EQ(back->GetChildren().GetAt(1)->GetTypeCode(), QE_TYPE_NETSEG);
  EXPECT_EQ(static_cast<Probe<QE_TYPE_NETSEG>*>(back->GetChildren().GetAt(1))->value, 9);
  EXPECT_EQ(back->GetChildren().GetAt(0)->GetOwner(), back.get());
  EXPECT_EQ(back->GetPackageClass(), 0x10001);
  EXPECT_EQ(back->GetKind(), 0x2000000);
  EXPECT_DOUBLE_EQ(back->GetExtraNumber(), 1.5);
  EXPECT_EQ(back->GetName(), "SO8");
  // The maps wait for Link.
  EXPECT_EQ(back->FindComponent("U1", false), nullptr);
  TestBoard board;
  // Reading restores the children and their owner but not the lookup maps; Link fills those from
  // the children, which is why the same lookup succeeds after it.
  back->Link(&board);
  EXPECT_NE(back->FindComponent("U1", false), nullptr);
}

TEST(LibraryComp, LinkTwiceListsEachViaOnce) {
  TestBoard board;
  qeLibComp footprint;
  auto* via = new qeInstVia();
  via->SetGeometryName("V");
  footprint.AddChild(via);
  // AddChild has already listed the via. Each Link must start its lists afresh, because appending
  // would bring the count to 3 after the two calls.
  footprint.Link(&board);
  footprint.Link(&board);
  EXPECT_EQ(footprint.FindVias("V")->GetCount(), 1);
}

TEST(LibraryComp, NormalizeAnglesTouchesInstancesOnly) {
  ScopedClass<Probe<QE_TYPE_NETSEG>> segments(QE_TYPE_NETSEG);
  qeLibComp footprint;
  auto* comp = Comp("U1");
  comp->SetAngle(-90);
  footprint.AddChild(comp);
  auto* seg = new Probe<QE_TYPE_NETSEG>();
  footprint.AddChild(seg);
  footprint.NormalizeAngles();
  EXPECT_DOUBLE_EQ(comp->GetAngle(), 270);
  // The segment is no placed instance, so its counter stays at zero while the component beside it
  // goes from -90 to 270.
  EXPECT_EQ(seg->resets, 0);
}

TEST(LibraryComp, NormalizeAnglesReachesEveryChildOfALongList) {
  // A board-sized list: each component's pins and texts, and the free
  // texts and vias beside the components, are all brought into range, to
  // the last child.
  qeLibComp board;
  // Large enough that work split into blocks would span many of them, and no multiple of three:
  // the last index, 70000, falls on a via, so the list ends in the middle of the pattern.
  constexpr int32_t kCount = 70001;
  std::vector<qeCadPcb*> made;
  for (int32_t i = 0; i < kCount; ++i) {
    const double angle = -720.0 + (i % 7) * 130.0;  // -720 .. 60
    qeCadPcb* child = nullptr;
    if (i % 3 == 0) {
      auto* comp = new qeInstComp();
      comp->SetAngle(angle);
      auto* pin = new qeInstPin();
      // The pin is one turn below the component and its text two turns above, so all three must
      // end at the same angle. For i = 3 the component has -330, the pin -690 and the text 390,
      // and each becomes 30.
      pin->SetAngle(angle - 360);
      comp->AddPin(pin);
      auto* text = new qePcbLabel();
      text->angle = angle + 720;
      comp->AddLabel(text);
      child = comp;
    } else if (i % 3 == 1) {
      auto* via = new qeInstVia();
      via->SetAngle(angle);
      child = via;
    } else {
      auto* text = new qePcbLabel();
      text->angle = angle;
      child = text;
    }
    board.AddChild(child);
    // The pointers are kept in the order of adding, so the check below can work out the starting
    // angle again from the index.
    made.push_back(child);
  }
  board.NormalizeAngles();
  // Failures are summed into one number, so a broken run gives a single message instead of tens of
  // thousands.
  int32_t wrong = 0;
  for (int32_t i = 0; i < kCount; ++i) {
    const double want = qeNormalizeAngleValue(-720.0 + (i % 7) * 130.0);
    if (auto* comp = dynamic_cast<qeInstComp*>(made[i])) {
      auto* text = dynamic_cast<qePcbLabel*>(comp->GetLabels().GetAt(0));
      wrong += comp->GetAngle() != want || comp->GetPins().GetAt(0)->GetAngle() != want || text == nullptr ||
               text->angle != want;
    } else if (auto* via = dynamic_cast<qeInstVia*>(made[i])) {
      wrong += via->GetAngle() != want;
    } else {
      wrong += static_cast<qePcbLabel*>(made[i])->angle != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(LibraryComp, NetCounts) {
  qeLibComp board;
  for (const char* net : {"GND", "GND", "VCC"}) {
    auto* via = new qeInstVia();
    via->SetNetName(net);
    board.AddChild(via);
  }
  auto* comp = Comp("U1");
  for (const char* number : {"1", "2"}) {
    auto* pin = new qeInstPin();
    pin->SetPinNumber(number);
    pin->SetNetName("GND");
    comp->AddPin(pin);
  }
  board.AddChild(comp);
  EXPECT_EQ(board.CountNetVias("GND"), 2);
  EXPECT_EQ(board.CountNetVias("gnd"), 0);  // net names compare exactly
  // The pins hang below the component and are not children of the board itself, so the count has
  // to go down into each component.
  EXPECT_EQ(board.CountNetPins("GND"), 2);
  qeContainerMap<qeString, int32_t> pins;
  board.CountPinsPerNet(pins);
  EXPECT_EQ(pins.Lookup("GND"), 2);
  qeContainerMap<qeString, int32_t> vias;
  board.CountViasPerNet(vias);
  EXPECT_EQ(vias.Lookup("VCC"), 1);
  qeContainerMap<qeString, qeString> keys;
  board.CollectPinKeysOfNet("GND", keys);
  EXPECT_EQ(keys.GetCount(), 2);
  // The key joins designator and pin number with a dot, which keeps pin 2 of one component apart
  // from pin 2 of another.
  EXPECT_EQ(keys.Lookup("U1.2"), "U1.2");
  qeContainerMap<qeString, qeContainerLinear<qeInstPin*>*> lists;
  board.CollectPinsByNet(lists);
  ASSERT_NE(lists.Lookup("GND"), nullptr);
  EXPECT_EQ(lists.Lookup("GND")->GetCount(), 2);
  // The map holds bare pointers to lists made by CollectPinsByNet, and the caller has to delete
  // them. The pins in the lists still belong to their components and must not be deleted here.
  for (auto it = lists.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
}

TEST(LibraryComp, BoardOutlineIncludesPlacedSubBoards) {
  ScopedClass<Probe<QE_TYPE_PCBSHAPE>> shapes(QE_TYPE_PCBSHAPE);
  TestBoard board;
  auto* outline = new Probe<QE_TYPE_PCBSHAPE>();
  outline->SetLayer(0x10001000);
  outline->SetBoundBox(qeRect(0, 0, 10, 10));
  auto* panel = new qeLibComp();
  panel->SetName("PANEL");
  panel->SetKind(0x2000000);
  panel->AddChild(outline);
  board.library->AddComp(panel);
  qeRect none;
  // The panel is in the library but not yet placed, so the board has no outline and the call
  // returns false.
  EXPECT_FALSE(board.GetBoardOutlineRect(none));

  // Placed at x = 100 without rotation, the 0 to 10 outline becomes 100 to 110 on the board, while
  // its y range stays 0 to 10.
  auto* placed = static_cast<qeInstComp*>(panel->CreateInstance(100, 0, 0, false, false));
  board.AddChild(placed);
  qeRect rect;
  ASSERT_TRUE(board.GetBoardOutlineRect(rect));
  EXPECT_DOUBLE_EQ(rect.GetMinX(), 100);
  EXPECT_DOUBLE_EQ(rect.GetMaxX(), 110);
  EXPECT_DOUBLE_EQ(rect.GetMaxY(), 10);
}

TEST(LibraryComp, LayerExtentOfPlacedPadsAndHoles) {
  TestBoard board(KIND_PADS);
  qeLibPad* pad = MakePad("Rect", QE_SHAPE_RECT, 10, 4);
  board.library->AddPad(pad);
  qeLibStack* stack = MakeStack("SMD", pad, {1});
  stack->SetKindFlags(qeLibStack::KIND_PIN);
  board.library->AddStack(stack);
  auto* footprint = new qeLibComp();
  footprint->SetName("R0603");
  board.library->AddComp(footprint);

  // The component carries its pins in board coordinates.
  auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(100, 50, 90, false, false));
  board.AddChild(comp);
  // The pin is given its place on the board, (100, 30), and not an offset from the component at
  // (100, 50). Adding the component's placement to it again would move the extent away from y =
  // 30.
  comp->AddPin(static_cast<qeInstPin*>(stack->CreateInstance(100, 30, 90, false, false)));
  qeRect top;
  ASSERT_TRUE(comp->GetLayerExtent(1, top));
  EXPECT_NEAR(top.GetCenter().x, 100, 1e-9);
  EXPECT_NEAR(top.GetCenter().y, 30, 1e-9);
  // The pad is 10 by 4 and the pin is turned by 90 degrees, so 4 is now the width and 10 the
  // height.
  EXPECT_NEAR(top.GetWidth(), 4, 1e-9);
  qeRect bottom;
  EXPECT_FALSE(comp->GetLayerExtent(4094, bottom));

  // A via on the board brings its pad and its hole.
  qeLibHole* hole = board.library->FindOrCreateStandardHole(true, KIND_PADS, QE_UNIT_MIL, 2, 2, 0,
                                                           0);
  qeLibStack* thru = MakeStack("THRU", pad, {1, 4094});
  // The hole goes in before the box is brought up to date, so that the box is worked out from the
  // finished stack.
  thru->SetHole(static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
  thru->XUpdateBoundBox();
  board.library->AddStack(thru);
  board.AddChild(thru->CreateInstance(0, 0, 0, false, false));
  qeRect inner;
  qeTransform none;
  // The stack has pads on layers 1 and 4094 but none on 2, so the width of 2 found here comes from
  // the hole, which counts on layers without a pad.
  ASSERT_TRUE(board.GetLayerExtent(2, inner, none, false));  // the hole only
  EXPECT_NEAR(inner.GetWidth(), 2, 1e-6);
  qeRect all;
  ASSERT_TRUE(board.GetLayerExtent(1, all, none, false));
  // The top edge comes from the component's pin, centred at y = 30 with half of its height of 10
  // above: 35. The via's pad at the origin reaches only y = 2, so this shows that both the
  // components and the vias are covered.
  EXPECT_NEAR(all.GetMaxY(), 35, 1e-9);
}

TEST(LibraryComp, CloneCopiesChildrenWithoutMaps) {
  qeLibComp footprint;
  footprint.SetName("SO8");
  footprint.AddChild(Comp("U1"));
  std::unique_ptr<qeLibComp> copy(footprint.Clone());
  ASSERT_EQ(copy->GetChildren().GetCount(), 1);
  // The children are copied and not shared, and each copy names the clone as its owner. Either
  // object can thus be freed without harm to the other's children.
  EXPECT_NE(copy->GetChildren().GetAt(0), footprint.GetChildren().GetAt(0));
  EXPECT_EQ(copy->GetChildren().GetAt(0)->GetOwner(), copy.get());
  EXPECT_EQ(copy->FindComponent("U1", false), nullptr);
  // Equality holds although the original can find U1 and the clone cannot: the lookup maps are no
  // part of the comparison.
  EXPECT_TRUE(copy->Equals(footprint));
}

}  // namespace
