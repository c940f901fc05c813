// The selection manager's mode lists and the flag bits they mirror.
#include <gtest/gtest.h>

#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model_fixtures.h"

using namespace qeLibrary;

namespace {

using Obj = qeTest::Probe<QE_TYPE_NETSEG>;

// Copies the list from head to tail, null entries and repeats included, so a comparison checks
// order and duplicates as well as membership.
std::vector<const qeObjCad*> Listed(const qeMgrObjCad& m, int mode) {
  std::vector<const qeObjCad*> out;
  for (auto* n = m.GetList(mode)->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
  return out;
}

void ExpectRect(const qeRect& r, const qeRect& e) {
  EXPECT_DOUBLE_EQ(r.x1, e.x1);
  EXPECT_DOUBLE_EQ(r.y1, e.y1);
  EXPECT_DOUBLE_EQ(r.x2, e.x2);
  EXPECT_DOUBLE_EQ(r.y2, e.y2);
}

}  // namespace

TEST(SelectionLists, SetObjectModeMovesToTheEnd) {
  qeMgrObjCad m;
  Obj a, b;
  m.SetObjectMode(&a, true, 1);
  m.SetObjectMode(&b, true, 1);
  // Setting a mode that is already set takes the object out of its old place and appends it: a, b
  // becomes b, a, with no second entry for a.
  m.SetObjectMode(&a, true, 1);
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&b, &a}));
  EXPECT_EQ(a.GetFlags(), 1u);

  m.SetObjectMode(&a, false, 1);
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&b}));
  EXPECT_EQ(a.GetFlags(), 0u);
}

TEST(SelectionLists, OnlyModesOneToEightAreSetDirectly) {
  qeMgrObjCad m;
  Obj a;
  // Mode 16 has a list, but SetObjectMode turns it down: neither the flag word nor the list
  // changes.
  m.SetObjectMode(&a, true, 16);
  EXPECT_EQ(a.GetFlags(), 0u);
  EXPECT_TRUE(Listed(m, 16).empty());

  // Clearing a bit the object does not carry changes nothing, even when it
  // is listed.
  m.GetList(2)->AddTail(&a);
  m.SetObjectMode(&a, false, 2);
  EXPECT_EQ(Listed(m, 2).size(), 1u);
}

TEST(SelectionLists, ClearModeClearsBitsOfListedObjects) {
  qeMgrObjCad m;
  Obj a, b;
  a.SetFlags(16 | 1);
  m.GetList(16)->AddTail(&a);
  m.GetList(16)->AddTail(static_cast<qeObjCad*>(nullptr));
  m.SetObjectMode(&b, true, 1);
  // Clearing works through the list: the null entry is stepped over, and a's flag word drops from
  // 17 to 1 because bit 16 alone is taken off.
  m.ClearMode(16);
  EXPECT_EQ(a.GetFlags(), 1u);
  EXPECT_TRUE(Listed(m, 16).empty());
  m.ClearMode(64);  // not a mode: nothing
  EXPECT_EQ(b.GetFlags(), 1u);
  m.ClearSelection();
  EXPECT_EQ(b.GetFlags(), 0u);
  EXPECT_TRUE(Listed(m, 1).empty());
}

TEST(SelectionLists, RemoveObjectKeepsBits) {
  qeMgrObjCad m;
  Obj a;
  m.SetObjectMode(&a, true, 1);
  m.SetObjectMode(&a, true, 2);
  // Only the list entries go. The flag word stays 1 | 2 = 3, so a caller that wants the bits
  // cleared has to do that itself.
  m.RemoveObject(&a);
  EXPECT_TRUE(Listed(m, 1).empty());
  EXPECT_TRUE(Listed(m, 2).empty());
  EXPECT_EQ(a.GetFlags(), 3u);
}

TEST(SelectionLists, RemovedObjectsLeaveListsTheyCarryNoBitFor) {
  // A pick may list an object without setting the bit, even twice; a
  // removed object must still be gone from every list, the others staying in
  // order.
  qeMgrObjCad m;
  Obj a, b, c;
  for (Obj* o : {&a, &b, &c}) m.SetObjectMode(o, true, 1);
  // No object carries bit 16 here, so a has to be found by searching the list and not by its
  // flags. Both of its entries go: a, b, a, c becomes b, c.
  for (Obj* o : {&a, &b, &a, &c}) m.GetList(16)->AddTail(o);
  m.RemoveObject(&a);
  EXPECT_EQ(Listed(m, 16), (std::vector<const qeObjCad*>{&b, &c}));
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&b, &c}));
  m.RemoveObjects({&c, &b});
  EXPECT_TRUE(Listed(m, 1).empty());
  EXPECT_TRUE(Listed(m, 16).empty());
  EXPECT_EQ(b.GetFlags(), 1u);
}

TEST(SelectionLists, RebuildListsEveryBitSoClearingLeavesNoStaleBit) {
  qeMgrObjCad m;
  Obj a, b, c;
  a.SetFlags(3);
  b.SetFlags(2 | 128);
  c.SetFlags(64);  // no list bit
  qeContainerVector<qeObjCad*> objects;
  objects.Add(&a);
  objects.Add(nullptr);
  objects.Add(&b);
  objects.Add(&c);
  m.RebuildFromFlags(nullptr);
  m.RebuildFromFlags(&objects);
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&a}));
  EXPECT_EQ(Listed(m, 2), (std::vector<const qeObjCad*>{&a, &b}));
  EXPECT_EQ(Listed(m, 128), (std::vector<const qeObjCad*>{&b}));
  // ClearMode reaches objects through the list, so both must have been listed for their bits to
  // go: 3 becomes 1 and 130 becomes 128.
  m.ClearMode(2);
  EXPECT_EQ(a.GetFlags(), 1u);
  EXPECT_EQ(b.GetFlags(), 128u);
}

TEST(SelectionLists, SelectMarked) {
  qeMgrObjCad m;
  Obj a, b, c;
  m.SetObjectMode(&a, true, 1);
  m.SetObjectMode(&b, true, 1);
  for (Obj* o : {&a, &c}) {
    o->SetFlags(o->GetFlags() | 128);
    m.GetList(128)->AddTail(o);
  }
  // List 1 starts as a, b and the marked list as a, c. Selecting appends each marked object in
  // turn, so a moves behind b and c follows it.
  m.SelectMarked(true);
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&b, &a, &c}));
  m.SelectMarked(false);
  EXPECT_EQ(Listed(m, 1), (std::vector<const qeObjCad*>{&b}));
  EXPECT_EQ(a.GetFlags() & 1u, 0u);
  EXPECT_EQ(c.GetFlags(), 128u);
}

TEST(SelectionLists, NetExtentOverPinsAndRoutedObjects) {
  qeMgrObjCad m;
  qeCadNet net;
  net.SetNetName("vcc");
  // The sevens show whether a call that returns false writes to the rectangle.
  qeRect out(7, 7, 7, 7);
  EXPECT_FALSE(m.GetNetExtent(out, &net));  // no board

  qeLibComp board;
  m.SetBoard(&board);
  EXPECT_FALSE(m.GetNetExtent(out, &net));
  EXPECT_EQ(out.x1, 7);

  auto* comp = new qeInstComp();
  auto addPin = [&](const char* name, qeRect box) {
    auto* pin = new qeInstPin();
    pin->SetNetName(name);
    comp->AddPin(pin);
    pin->SetBoundBox(box);
  };
  addPin("VCC", qeRect(0, 0, 1, 1));
  addPin("GND", qeRect(50, 50, 60, 60));
  addPin("Vcc", qeRect(10, 20, 11, 21));
  comp->SetBoundBox(qeRect(-100, -100, 100, 100));  // never used
  board.AddChild(comp);
  // Net names match without regard to case, so "vcc" takes both VCC and Vcc. The union of (0, 0,
  // 1, 1) and (10, 20, 11, 21) is (0, 0, 11, 21).
  ASSERT_TRUE(m.GetNetExtent(out, &net));
  ExpectRect(out, qeRect(0, 0, 11, 21));

  auto* seg = new qeNetSeg();
  seg->SetNetName("VCC");
  seg->SetStart(-5, 3);
  seg->SetEnd(0, 3);
  seg->width = 2;
  seg->XUpdateBoundBox();
  board.AddChild(seg);
  auto* other = new qeNetSeg();
  other->SetNetName("GND");
  other->SetEnd(500, 500);
  other->XUpdateBoundBox();
  board.AddChild(other);
  comp->SetPlaced(false);  // an unplaced component's pins do not count
  // One segment is left to carry the net, so the extent must equal its box; the old contents of
  // out are replaced, not merged.
  ASSERT_TRUE(m.GetNetExtent(out, &net));
  ExpectRect(out, seg->GetBoundBox());
}
