// Sheets and nets: linking pins to the wires that end on them, removing
// sheets, lookups, and the rectangles of sheets, nets and instances.
#include <gtest/gtest.h>

#include "geometry/qeTransform.h"
#include "sch_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// A sheet with one single-pin instance at (10, 0) on net `pinNet` and one
// group `groupName` whose wire ends at (10 + offset, 0).
struct PinOnWire {
  qeSchSheet sheet;
  qeSchPin* pin = nullptr;
  qeSchNet* net = nullptr;

  // The sheet holds the instance and the group, and pin and net merely point into it, so they are
  // valid for as long as the fixture. Linking comes last, once the items have been sorted into the
  // typed lists.
  PinOnWire(double offset, const char* pinNet, const char* groupName) {
    auto* inst = new qeSchInst();
    inst->refDes = "J1";
    pin = NewPin("1", pinNet, 10, 0);
    inst->AddPin(pin);
    sheet.AddItem(inst);
    qeSchSameNet* group = NewWire(groupName, 0, 10 + offset, 0);
    net = group->GetNets().GetAt(0);
    sheet.AddItem(group);
    sheet.BuildTypedLists();
    sheet.LinkPinsToNets();
  }
};

// A pin connects when a wire end is close enough and the net names are equal, including case. Two
// empty names are equal too. 3e-6 is close enough in either direction, 5e-6 is not.
TEST(SchLink, WireEndsWithinTheToleranceConnect) {
  struct Case {
    const char* name;
    double offset;
    const char* pinNet;
    const char* groupName;
    bool linked;
  };
  const Case cases[] = {
      {"on the point", 0, "N1", "N1", true},
      {"3e-6 away", 3e-6, "N1", "N1", true},
      {"3e-6 the other way", -3e-6, "N1", "N1", true},
      {"5e-6 away", 5e-6, "N1", "N1", false},
      {"another net name", 0, "N1", "N2", false},
      {"empty names meet", 0, "", "", true},
      {"names compare exactly", 0, "n1", "N1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PinOnWire fixture(c.offset, c.pinNet, c.groupName);
    EXPECT_EQ(fixture.pin->GetNet(), c.linked ? fixture.net : nullptr);
    EXPECT_EQ(fixture.net->GetPinCount(), c.linked ? 1 : 0);
    // TouchesPin looks at positions alone. The rows whose names differ have offset 0, so there the
    // wire touches the pin although it is not linked; at 5e-6 it does neither.
    EXPECT_EQ(fixture.net->TouchesPin(fixture.pin), c.linked || c.pinNet != c.groupName);
  }
}

// With this many nets a quicker search than trying each one may be used, so its result is compared
// with the plain walk in group order.
TEST(SchLink, AGroupOfManyNetsLinksLikeOneOfFew) {
  // 40 stub nets of GND, the k-th ending at (k, 0); nets 30 and 35 both end
  // at (30, 0) as well, and the first of them in group order wins.
  qeSchSheet sheet;
  auto* ground = new qeSchSameNet();
  ground->name = "GND";
  for (int k = 0; k < 40; ++k) {
    auto* net = new qeSchNet();
    net->AddMember(NewSeg(k, 5, k, 0));
    if (k == 35) net->AddMember(NewSeg(30, 0, 30, -5));
    ground->AddNet(net);
  }
  auto* inst = new qeSchInst();
  // 7 + 3e-6 and 7 - 3e-6 lie on either side of a wire end, and the two values near 12 narrow the
  // tolerance to between 3.9e-6 and 4.1e-6. No wire ends at -1 or at 1e300, and the latter is too
  // large for any built-in integer type.
  const double xs[] = {30, 7 + 3e-6, 7 - 3e-6, 7 + 5e-6, 12.0000039, 12.0000041, -1, 1e300};
  for (double x : xs) inst->AddPin(NewPin("p", "GND", x, 0));
  sheet.AddItem(inst);
  sheet.AddItem(ground);
  sheet.BuildTypedLists();
  sheet.LinkPinsToNets();
  for (int32_t i = 0; i < inst->GetPins().GetCount(); ++i) {
    const qeSchPin* pin = inst->GetPins().GetAt(i);
    SCOPED_TRACE(pin->position.x);
    // The reference answer: the first net in group order that touches the pin, or null if none
    // does.
    qeSchNet* first = nullptr;
    for (int32_t n = 0; n < ground->GetNets().GetCount() && first == nullptr; ++n)
      if (ground->GetNets().GetAt(n)->TouchesPin(pin)) first = ground->GetNets().GetAt(n);
    EXPECT_EQ(pin->GetNet(), first);
  }
  // Nets 30 and 35 both end here, and the lower index must win.
  EXPECT_EQ(inst->GetPins().GetAt(0)->GetNet(), ground->GetNets().GetAt(30));
  EXPECT_EQ(inst->GetPins().GetAt(1)->GetNet(), ground->GetNets().GetAt(7));
  EXPECT_EQ(inst->GetPins().GetAt(3)->GetNet(), nullptr);
  EXPECT_EQ(inst->GetPins().GetAt(4)->GetNet(), ground->GetNets().GetAt(12));
  EXPECT_EQ(inst->GetPins().GetAt(5)->GetNet(), nullptr);
}

// Both wires end at (10, 0), so position cannot decide. Linking gives the pin to the group added
// last, while FindSameNet returns the one added first; code that uses both must not expect the
// same group.
TEST(SchLink, OfTwoGroupsWithOneNameOnlyTheLaterTakesPins) {
  qeSchSheet sheet;
  auto* inst = new qeSchInst();
  qeSchPin* pin = NewPin("1", "N", 10, 0);
  inst->AddPin(pin);
  sheet.AddItem(inst);
  qeSchSameNet* earlier = NewWire("N", 0, 10, 0);
  qeSchSameNet* later = NewWire("N", 10, 20, 0);
  sheet.AddItem(earlier);
  sheet.AddItem(later);
  sheet.BuildTypedLists();
  sheet.BuildTypedLists();  // twice lists nothing twice
  EXPECT_EQ(sheet.GetSameNets().GetCount(), 2);
  sheet.LinkPinsToNets();
  EXPECT_EQ(pin->GetNet(), later->GetNets().GetAt(0));
  EXPECT_EQ(earlier->CountPins(), 0);
  EXPECT_EQ(sheet.FindSameNet("N"), earlier);  // lookups take the first
}

TEST(SchLink, PinsAreCountedOncePerGroupAndKeptInIdOrder) {
  qeSchSameNet group;
  auto* a = new qeSchNet();
  auto* b = new qeSchNet();
  group.AddNet(a);
  group.AddNet(b);
  qeSchInst inst;
  // Pins made in this order get rising ids, whatever their addresses.
  for (int i = 0; i < 5; ++i) inst.AddPin(NewPin("p", "N", i, 0));
  // The pins are added from the highest id to the lowest, so rising ids in the walk below come
  // from the container and not from the order of adding.
  for (int i = 4; i >= 0; --i) a->AddMember(inst.GetPins().GetAt(i));
  b->AddMember(inst.GetPins().GetAt(0));
  // Net a has five pins and b one, but the one in b is also in a. The group counts 5, not 6.
  EXPECT_EQ(group.CountPins(), 5);
  uint32_t last = 0;
  int seen = 0;
  for (auto it = a->GetPins().GetIterator(); it.GetNode() != nullptr; it++, ++seen) {
    EXPECT_GT(it.GetNode()->value->GetObjectId(), last);
    last = it.GetNode()->value->GetObjectId();
  }
  EXPECT_EQ(seen, 5);
  // GetNet names the last net that took the pin, yet net a still lists it, as the count of 5 above
  // shows. The instance stays its owner.
  EXPECT_EQ(inst.GetPins().GetAt(0)->GetNet(), b);  // the last net to take it
  EXPECT_EQ(inst.GetPins().GetAt(0)->GetOwner(), &inst);
}

TEST(SchSheets, RemoveSheetRenumbersAndReindexes) {
  qeSchematic* sch = NewSchematic(3);
  // The property exists on sheet 2 alone, so it must vanish from the index with that sheet, while
  // Tolerance, used on the others, stays.
  sch->GetSheets().GetAt(1)->GetInstances().GetAt(0)->GetAttributes().SetProperty("OnlyOnS2", "x");
  sch->RebuildAttributeIndex();
  ASSERT_TRUE(sch->GetAttributeIndex().Lookup(QE_TYPE_SCHINST)->Contains("OnlyOnS2"));

  // No rebuild is asked for after this call, so RemoveSheet itself has to renumber the sheets and
  // refresh the index.
  sch->RemoveSheet(sch->GetSheets().GetAt(1));
  ASSERT_EQ(sch->GetSheets().GetCount(), 2);
  EXPECT_EQ(sch->GetSheets().GetAt(0)->GetNumber(), 1);
  EXPECT_EQ(sch->GetSheets().GetAt(1)->GetNumber(), 2);
  // Numbers close up but names stay: the sheet that was third is now number 2 and still called
  // "S3".
  EXPECT_EQ(sch->GetSheetName(2), "S3");
  EXPECT_FALSE(sch->GetAttributeIndex().Lookup(QE_TYPE_SCHINST)->Contains("OnlyOnS2"));
  EXPECT_TRUE(sch->GetAttributeIndex().Lookup(QE_TYPE_SCHINST)->Contains("Tolerance"));
  delete sch;
}

TEST(SchSheets, RemoveSheetLeavesASheetOfAnotherSchematicAlone) {
  qeSchematic* sch = NewSchematic(2);
  qeSchematic* other = NewSchematic(1);
  qeSchSheet* foreign = other->GetSheets().GetAt(0);
  MsgCapture capture;
  // Neither a sheet of another schematic nor null may be removed or deleted here. The first is
  // reported as an invalid index.
  sch->RemoveSheet(foreign);
  sch->RemoveSheet(nullptr);
  EXPECT_TRUE(capture.Contains("Invalid Index"));
  EXPECT_EQ(sch->GetSheets().GetCount(), 2);
  // Still alive and still the other's: reading it must not touch freed memory.
  EXPECT_EQ(foreign->name, "S1");
  EXPECT_EQ(foreign->GetInstances().GetCount(), 2);
  delete sch;
  delete other;  // deletes the sheet once
}

TEST(SchSheets, LookupsAcrossSheets) {
  qeSchematic* sch = NewSchematic(3);
  // The number goes in as the sheet to start from and comes out as the sheet of the match.
  // Starting at 1, the search ends on sheet 3. The designator is matched in any case, and an empty
  // last argument sets no further condition.
  int32_t number = 1;
  qeSchInst* inst = sch->FindInstance(number, "s3_r2", "");
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(inst->refDes, "S3_R2");
  EXPECT_EQ(sch->FindInstance(number, "S3_R2", "capacitor"), nullptr);
  // Each sheet has a group MID, so the result shows that the search begins at the given sheet:
  // with 2 it returns the group of sheet 2.
  number = 2;
  EXPECT_EQ(sch->FindSameNet(number, "MID"), sch->GetSheets().GetAt(1)->FindSameNet("MID"));
  EXPECT_EQ(number, 2);
  EXPECT_EQ(sch->FindSheet(4), nullptr);
  EXPECT_STREQ(sch->GetSheetName(4), "");

  qeTextMap keys;
  sch->CollectPinKeys("MID", &keys);
  EXPECT_EQ(keys.GetCount(), 6);  // two pins on each of three sheets
  // A key is the reference designator, a dot and the pin name, such as "S2_R1.2".
  EXPECT_EQ(keys.Lookup("S2_R1.2"), "S2_R1.2");
  qeTextMap probe;
  // One known key is enough to find the group. The keys of the map are what is searched for; the
  // values play no part and are left empty.
  probe.SetAt("S2_R2.1", "");
  EXPECT_EQ(sch->FindSameNetByPinKeys(probe), sch->GetSheets().GetAt(1)->FindSameNet("MID"));
  probe.RemoveAll();
  probe.SetAt("S9_R1.1", "");
  EXPECT_EQ(sch->FindSameNetByPinKeys(probe), nullptr);
  delete sch;
}

TEST(SchSheets, ASheetIsFramedByItsBodiesWhenItHasAny) {
  qeSchSheet sheet;
  auto* inst = new qeSchInst();
  inst->AddPin(NewPin("1", "N", 50, 50));
  sheet.AddItem(inst);
  sheet.AddItem(NewWire("N", -20, 50, 50));
  sheet.BuildTypedLists();
  sheet.XUpdateBoundBox();
  // The wire starts at -20 and half its width is added on the outside: -20 - 0.05 = -20.05.
  EXPECT_EQ(sheet.GetBoundBox().GetMinX(), -20.05);
  EXPECT_EQ(sheet.GetBoundBox().GetMaxY(), 51.0 + 0.5 * 1.27);

  // Once the sheet has a body shape, the wire and the pin outside it no longer count, and the
  // rectangle shrinks to the box from 0 to 5.
  sheet.AddItem(NewBox(0, 0, 5, 5));
  sheet.XUpdateBoundBox();
  EXPECT_EQ(sheet.GetBoundBox().GetMinX(), 0);
  EXPECT_EQ(sheet.GetBoundBox().GetMaxX(), 5);
  EXPECT_EQ(sheet.GetBoundBox().GetMaxY(), 5);
}

TEST(SchSheets, InstancesArePlacedThroughTheirSymbol) {
  qeSchematic sch;
  auto* sheet = new qeSchSheet();
  sch.AddSheet(sheet);
  qeMgrSchLib lib;
  lib.AddSymbol(NewSymbol(1, "res"));  // a box from (-4, -1) to (4, 1)
  // The label is hidden so that the symbol's rectangle is that of its box alone.
  lib.GetSymbols().GetAt(0)->GetLabels().GetAt(0)->visible = 0;
  auto* inst = new qeSchInst();
  inst->libraryId = 1;
  inst->position = qePoint(10, 20);
  inst->angle = 90;
  inst->scaleX = 2;
  inst->mirror = 2;
  sheet->AddItem(inst);
  sheet->BuildTypedLists();
  // The symbol's rectangle has to be current before SetManagers, which looks up symbol 1 and
  // places the instance from it.
  lib.UpdateBoundBoxes();
  qeMgrPart parts;
  qeMgrNet nets;
  sch.SetManagers(&lib, &parts, &nets);
  // Scaled to (-8, 1)..(8, -1) and turned a quarter: x 9..11, y 12..28.
  const qeRect& body = inst->GetBodyRect();
  // The turn brings in rounding, so the sides are compared with a small tolerance.
  EXPECT_NEAR(body.GetMinX(), 9, 1e-9);
  EXPECT_NEAR(body.GetMaxX(), 11, 1e-9);
  EXPECT_NEAR(body.GetMinY(), 12, 1e-9);
  EXPECT_NEAR(body.GetMaxY(), 28, 1e-9);
  EXPECT_NEAR(sch.GetBoundBox().GetMaxY(), 28, 1e-9);

  // Off a schematic, no placement: the rectangle empties, the body stays.
  qeSchInst loose;
  loose.SetSymbol(lib.GetSymbols().GetAt(0));
  qeTransform t;
  // The instance has a symbol but no sheet, and without a schematic above it no transform is
  // built.
  EXPECT_FALSE(loose.BuildPlacementTransform(t));
  // Clearing the owner cuts the way from the instance up to the schematic. The next update then
  // empties the bounding box but leaves the body rectangle from the last placement.
  sheet->SetOwner(nullptr);
  inst->XUpdateBoundBox();
  EXPECT_TRUE(inst->GetBoundBox().IsEmpty());
  EXPECT_NEAR(inst->GetBodyRect().GetMaxY(), 28, 1e-9);
}

TEST(SchSheets, ASymbolShapeFlaggedToSkipIsLeftOutOnce) {
  qeSchLib* symbol = NewSymbol(1, "res");
  symbol->GetLabels().GetAt(0)->visible = 0;
  symbol->AddShape(NewBox(0, 0, 10, 10));
  // The flag holds for a single update. The first leaves out the larger box and gives 4; it also
  // clears the flag, so the second gives 10.
  symbol->GetShapes().GetAt(1)->SetFlags(qeSchLib::FLAG_SKIP_ONCE);
  symbol->XUpdateBoundBox();
  EXPECT_EQ(symbol->GetBoundBox().GetMaxX(), 4);
  symbol->XUpdateBoundBox();
  EXPECT_EQ(symbol->GetBoundBox().GetMaxX(), 10);
  delete symbol;
}

TEST(SchNets, RectanglesOfNetsAndGroups) {
  qeSchSameNet* group = NewWire("N", 0, 10, 0);
  qeSchNet* net = group->GetNets().GetAt(0);
  group->XUpdateBoundBox();
  // The segments frame the net; the dot and label widen only its box.
  EXPECT_EQ(net->GetRect().GetMaxY(), 0.05);
  EXPECT_GT(net->GetBoundBox().GetMaxY(), 1);
  EXPECT_EQ(group->GetRect().GetMaxY(), 0.05);

  // Without segments the net frames its own rectangle; invisible labels
  // do not count.
  qeSchNet bare;
  bare.AddMember(NewDot(5, 5));
  bare.AddMember(NewLabel("NET", "a very long hidden name", 100, 100, false));
  bare.XUpdateBoundBox();
  // The dot at 5 has diameter 0.05, which gives 5 + 0.025 = 5.025. The hidden label at 100 would
  // push the edge far beyond that if it counted.
  EXPECT_EQ(bare.GetRect().GetMaxX(), 5.025);

  // A dot at either end of a segment is one of its end dots.
  qeContainerVector<qeSchDot*> dots;
  net->GetSegments().GetAt(0)->GetEndDots(dots);
  EXPECT_EQ(dots.GetCount(), 1);
  qeSchNetSeg loose;
  // The vector still holds the dot from the call before, so a count of 0 shows that GetEndDots
  // empties it first. A segment in no net has no dots to offer.
  loose.GetEndDots(dots);
  EXPECT_EQ(dots.GetCount(), 0);

  // A mirroring transform keeps the dot's diameter positive.
  qeTransform mirror;
  mirror.Scale(-1, 1);
  net->Transform(mirror);
  // Scaling the diameter by -1 would make it -0.05, so its sign has to be dropped.
  EXPECT_EQ(net->GetDots().GetAt(0)->diameter, 0.05);
  // The wire from 0 to 10 now runs from -10 to 0, and half its width makes the edge -10.05. The
  // group is not updated here, so transforming the net must refresh the rectangle of its group as
  // well.
  EXPECT_EQ(group->GetBoundBox().GetMinX(), -10.05);
  delete group;
}

}  // namespace
