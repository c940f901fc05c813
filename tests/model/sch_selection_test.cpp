// The selection manager on a schematic: the net a selection stands for, and
// highlighting the same-net groups of the selected objects on every sheet.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/qeMgrObjCad.h"
#include "sch_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

using List = qeMgrObjCad::ObjectList;

// Two sheets as NewSchematic builds them (resistors R1 on IN and MID, R2 on
// MID and OUT, groups MID and IN), plus on the first sheet a one-pin ground
// symbol whose pin sits on the IN wire.
class SchSelection : public ::testing::Test {
 protected:
  // The ground symbol joins a sheet that is already built, so the typed lists have to be made
  // again and the pins linked again, in that order. Its pin links because both its position and
  // its net name "IN" match the wire.
  void SetUp() override {
    sch.reset(NewSchematic(2));
    s1 = sch->GetSheets().GetAt(0);
    s2 = sch->GetSheets().GetAt(1);
    ground = new qeSchInst();
    ground->refDes = "GND1";
    ground->AddLabel(NewLabel("VALUE", "GND", -15, -3));
    ground->AddPin(NewPin("1", "IN", -15, 0));
    s1->AddItem(ground);
    s1->BuildTypedLists();
    s1->LinkPinsToNets();
    m.SetSchematic(sch.get());
  }

  static qeSchInst* Inst(const qeSchSheet* sheet, int index) {
    return sheet->GetInstances().GetAt(index);
  }
  static qeSchSameNet* Group(const qeSchSheet* sheet, const char* name) {
    return sheet->FindSameNet(name);
  }
  // The order of the arguments is kept, which matters to GetSelectedSchNet, as it takes the first
  // object that leads to a net.
  static List Of(std::initializer_list<qeObjCad*> objects) {
    List list;
    for (qeObjCad* o : objects) list.AddTail(o);
    return list;
  }
  // List 2 holds the highlighted objects. They are returned in list order, so the tests also pin
  // down the order in which groups are added.
  std::vector<const qeObjCad*> Highlighted() const {
    std::vector<const qeObjCad*> out;
    for (auto* n = m.GetList(2)->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
  }

  std::unique_ptr<qeSchematic> sch;
  qeSchSheet* s1 = nullptr;
  qeSchSheet* s2 = nullptr;
  qeSchInst* ground = nullptr;
  // Declared after the schematic and therefore destroyed before it, so the manager does not
  // outlive the objects it refers to. It is separate from the manager that the schematic itself
  // carries.
  qeMgrObjCad m;
};

// Which objects lead to a net: a pin that is linked, an instance with a single pin, a group, a net
// and a wire segment. A two-pin instance is ambiguous, and a net's label leads nowhere.
TEST_F(SchSelection, SelectedNetComesFromTheFirstObjectThatLeadsToOne) {
  qeSchSameNet* mid = Group(s1, "MID");
  qeSchNet* midNet = mid->GetNets().GetAt(0);
  qeSchNet* inNet = Group(s1, "IN")->GetNets().GetAt(0);
  qeSchInst* r1 = Inst(s1, 0);
  ASSERT_EQ(r1->GetPins().GetAt(1)->GetNet(), midNet);
  ASSERT_EQ(ground->GetPins().GetAt(0)->GetNet(), inNet);
  qeSchLabel* netLabel = midNet->GetLabels().GetAt(0);
  qeSchPin* loosePin = Inst(s1, 1)->GetPins().GetAt(1);  // OUT: on no wire
  ASSERT_EQ(loosePin->GetNet(), nullptr);

  // In the last row R1 has two pins, the loose pin has no net and the label does not count, so the
  // ground symbol decides and gives IN. The group MID behind it is not reached.
  struct Case {
    const char* what;
    List list;
    qeSchNet* net;
  } cases[] = {
      {"two-pin instance", Of({r1}), nullptr},
      {"one-pin instance", Of({ground}), inNet},
      {"pin", Of({r1->GetPins().GetAt(1)}), midNet},
      {"pin on no net", Of({loosePin}), nullptr},
      {"group", Of({mid}), midNet},
      {"net", Of({inNet}), inNet},
      {"wire segment", Of({midNet->GetSegments().GetAt(0)}), midNet},
      {"net label", Of({netLabel}), nullptr},
      {"skips to the first that leads", Of({r1, loosePin, netLabel, ground, mid}), inNet},
  };
  for (const Case& c : cases) {
    // The name is written when a net is found and left alone otherwise, so a caller must look at
    // the returned pointer before using it.
    qeString name("untouched");
    EXPECT_EQ(m.GetSelectedSchNet(name, &c.list), c.net) << c.what;
    EXPECT_STREQ(name, c.net != nullptr ? static_cast<const char*>(c.net->name) : "untouched")
        << c.what;
  }

  // Without a list the selection is asked.
  qeString name;
  EXPECT_EQ(m.GetSelectedSchNet(name), nullptr);
  // Mode 1 is the selection, which the manager consults when no list is passed.
  m.SetObjectMode(mid, true, 1);
  EXPECT_EQ(m.GetSelectedSchNet(name), midNet);
  EXPECT_STREQ(name, "MID");
}

TEST_F(SchSelection, HighlightReachesTheGroupsOfEverySheet) {
  qeSchSameNet* mid1 = Group(s1, "MID");
  qeSchSameNet* mid2 = Group(s2, "MID");
  qeSchSameNet* in1 = Group(s1, "IN");
  qeSchSameNet* in2 = Group(s2, "IN");

  // A pin by its net name, a label of a one-pin symbol by its pin's.
  const List byPin = Of({Inst(s2, 0)->GetPins().GetAt(1)});
  // The last argument is 1 to switch on, 0 to switch off and 2 to toggle. The pin is on sheet 2,
  // but the groups are found by net name, so MID is highlighted on both sheets.
  m.HighlightSchSameNets(sch.get(), &byPin, 1);
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{mid1, mid2}));
  const List byLabel = Of({ground->GetLabels().GetAt(0)});
  m.HighlightSchSameNets(sch.get(), &byLabel, 1);
  // New groups go to the end of the list, sheet by sheet, and the MID groups lit before keep their
  // place.
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{mid1, mid2, in1, in2}));
  // The state is held twice, in list 2 and in bit 2 of the object's flags, and the two have to
  // agree.
  EXPECT_EQ(in2->GetFlags() & 2u, 2u);

  m.HighlightSchSameNets(sch.get(), &byPin, 0);
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{in1, in2}));
  EXPECT_EQ(mid1->GetFlags() & 2u, 0u);

  // Objects that stand for no net, a null schematic or list, and unknown
  // values change nothing.
  const List none = Of({Inst(s1, 0), mid1->GetNets().GetAt(0)});
  // Value 0 would clear IN if R1 counted by its pins, so the unchanged list shows that a two-pin
  // instance is ignored. A net object is not accepted here either, although GetSelectedSchNet
  // takes one.
  m.HighlightSchSameNets(sch.get(), &none, 0);
  m.HighlightSchSameNets(nullptr, &byLabel, 0);
  m.HighlightSchSameNets(sch.get(), nullptr, 0);
  m.HighlightSchSameNets(sch.get(), &byLabel, 3);
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{in1, in2}));
}

// The starting state differs per sheet: MID is lit on sheet 1 and IN on sheet 2. Toggling must
// turn each group by its own state and not copy one state to all groups of a name.
TEST_F(SchSelection, ToggleFlipsEachGroupOnItsOwn) {
  qeSchSameNet* mid1 = Group(s1, "MID");
  qeSchSameNet* mid2 = Group(s2, "MID");
  qeSchSameNet* in1 = Group(s1, "IN");
  qeSchSameNet* in2 = Group(s2, "IN");
  m.SetObjectMode(mid1, true, 2);
  m.SetObjectMode(in2, true, 2);

  // The group and the one-pin symbol name MID and IN; the first pin of R1
  // names IN a second time: each group is still toggled once.
  const List list = Of({mid1, ground, Inst(s1, 0)->GetPins().GetAt(0)});
  // IN is named twice in the list. Were it toggled for each mention, both IN groups would end up
  // as they began and in2 would still be lit.
  m.HighlightSchSameNets(sch.get(), &list, 2);
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{in1, mid2}));
  for (const qeSchSameNet* g : {mid1, in2}) EXPECT_EQ(g->GetFlags() & 2u, 0u);
  for (const qeSchSameNet* g : {mid2, in1}) EXPECT_EQ(g->GetFlags() & 2u, 2u);

  // A second toggle brings back the starting state, listed in sheet order.
  m.HighlightSchSameNets(sch.get(), &list, 2);
  EXPECT_EQ(Highlighted(), (std::vector<const qeObjCad*>{mid1, in2}));
}

// The pin's net name and the new group's name are both empty, so a bare comparison of names would
// match them. An empty name has to count as no net.
TEST_F(SchSelection, PinOnNoNamedNetHighlightsNoUnnamedGroup) {
  auto* unnamed = new qeSchSameNet();
  unnamed->AddNet(new qeSchNet());
  s2->AddItem(unnamed);
  s2->BuildTypedLists();
  qeSchPin* pin = Inst(s1, 0)->GetPins().GetAt(0);
  pin->netName = "";
  const List list = Of({pin});
  m.HighlightSchSameNets(sch.get(), &list, 1);
  EXPECT_TRUE(Highlighted().empty());
}

TEST_F(SchSelection, ReadingASchematicListsWhatItsObjectsWereStoredWith) {
  qeSchPin* pin = Inst(s1, 0)->GetPins().GetAt(0);
  qeSchSameNet* mid2 = Group(s2, "MID");
  // SetFlags changes the object without telling a manager, so the lists of the copy can come only
  // from the stored flags.
  pin->SetFlags(1);
  mid2->SetFlags(2);
  // With both bits set this instance must appear in both lists.
  Inst(s2, 0)->SetFlags(1 | 2);

  std::unique_ptr<qeSchematic> copy(ReadSch<qeSchematic>(SchBytes(*sch)));
  ASSERT_NE(copy, nullptr);
  const qeMgrObjCad& lists = copy->GetSelectionManager();
  EXPECT_EQ(lists.GetSchematic(), copy.get());
  const qeSchSheet* c1 = copy->GetSheets().GetAt(0);
  const qeSchSheet* c2 = copy->GetSheets().GetAt(1);
  auto listed = [&](int mode) {
    std::vector<const qeObjCad*> out;
    for (auto* n = lists.GetList(mode)->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
  };
  EXPECT_EQ(listed(1), (std::vector<const qeObjCad*>{c1->GetInstances().GetAt(0)->GetPins().GetAt(0),
                                                     c2->GetInstances().GetAt(0)}));
  // The instance stands before the group, following the order in which the sheet holds its items.
  EXPECT_EQ(listed(2), (std::vector<const qeObjCad*>{c2->GetInstances().GetAt(0), c2->FindSameNet("MID")}));
}

TEST_F(SchSelection, ResetAndRemovedSheetsLeaveNoObjectListed) {
  // This test uses the schematic's own manager, because RemoveSheet and Reset have to clean that
  // one up. The mode numbers 1, 2 and 4 each select a separate list.
  qeMgrObjCad& lists = sch->GetSelectionManager();
  qeSchPin* pinOnSheet1 = Inst(s1, 0)->GetPins().GetAt(0);
  lists.SetObjectMode(pinOnSheet1, true, 1);
  lists.SetObjectMode(Inst(s2, 0)->GetPins().GetAt(0), true, 1);
  lists.SetObjectMode(Group(s2, "MID"), true, 2);
  lists.SetObjectMode(s2->FindSameNet("MID")->GetNets().GetAt(0), true, 4);

  // The listed objects sit at different depths of the sheet: a pin inside an instance, a group,
  // and a net inside a group. All must leave the lists, or these would keep pointers to objects
  // that are gone.
  sch->RemoveSheet(s2);
  EXPECT_EQ(lists.GetList(1)->GetCount(), 1);
  // The pin of the remaining sheet stays selected, so removal must not simply empty the lists.
  EXPECT_EQ(lists.GetList(1)->GetHead()->value, pinOnSheet1);
  EXPECT_EQ(lists.GetList(2)->GetCount(), 0);
  EXPECT_EQ(lists.GetList(4)->GetCount(), 0);

  sch->Reset();
  EXPECT_EQ(lists.GetList(1)->GetCount(), 0);
}

}  // namespace
