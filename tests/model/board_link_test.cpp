// The board's own link steps, run in the loader's order on a small board:
// traces, guides, design nets, Gerber groups and the attribute keys in use;
// and the layout link of a board large enough to be linked on several
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "board_fixtures.h"
#include "foundation/qeArchive.h"
#include "model_fixtures.h"
#include "model/qeGbrLine.h"
#include "model/qeGuideGenerator.h"
#include "model/qeInstComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTraceBuilder.h"

namespace qeTest {
namespace {

class BoardLink : public ManagedBoardTest {
 protected:
  BoardLink() : ManagedBoardTest("Through", {"A", "B"}) {
    // A: two pins joined by two segments.
    Pin("A", 0, 0);
    Pin("A", 100, 0);
    Seg("A", 0, 0, 50, 0);
    Seg("A", 50, 0, 100, 0)->GetAttributes().SetProperty("RULE", "fast");
    // B: three unrouted pins.
    Pin("B", 0, 50);
    Pin("B", 100, 50);
    Pin("B", 200, 50);
    // C: a stub from a pin into free space and a second pin; no design net.
    Pin("C", 0, 100);
    Pin("C", 100, 100);
    Seg("C", 0, 100, 30, 100);
    // Gerber draws: two joined, one apart.
    Draw(0, 300, 10, 300);
    Draw(10, 300, 20, 300);
    Draw(50, 300, 60, 300);
  }

  qeNetSeg* Seg(const char* net, double x1, double y1, double x2, double y2) {
    auto* s = new qeNetSeg();
    s->SetStart(x1, y1);
    s->SetEnd(x2, y2);
    s->width = 1;
    s->SetLayer(1);
    s->SetNetName(net);
    board_.AddChild(s);
    return s;
  }
  void Draw(double x1, double y1, double x2, double y2) {
    auto* d = new qeGbrLine();
    d->start = qePoint(x1, y1);
    d->end = qePoint(x2, y2);
    d->SetLayer(1);
    board_.AddChild(d);
  }
  int Count(uint32_t code) const {
    int n = 0;
    for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
      if (board_.GetChildren().GetAt(i)->GetTypeCode() == code) ++n;
    return n;
  }
};

TEST_F(BoardLink, LoaderStepsDeriveTracesGuidesNetsGroupsAndAttributes) {
  // The managers are reachable through the base classes the objects see.
  const qeLibComp& asComp = board_;
  EXPECT_EQ(asComp.GetSelectionManager(), &board_.GetSelectionManager());
  EXPECT_EQ(static_cast<const qeCadPcb&>(board_).GetLayerManager(), &layers_);

  EXPECT_EQ(board_.XGenerateNetTrace(), 2);
  EXPECT_EQ(Count(QE_TYPE_NETTRACE), 2);
  // B needs two guides, C one from its stub to the other pin; A none. A
  // second run replaces them instead of adding to them.
  EXPECT_EQ(board_.XGenerateGuide(), 3);
  EXPECT_EQ(board_.XGenerateGuide(), 3);
  EXPECT_EQ(Count(QE_TYPE_NETSEGGUIDE), 3);
  // The seven pins, and the free end of C's stub where its guide starts.
  EXPECT_EQ(board_.GetConnectionManager().GetPositionCount(), 8);
  qeContainerMap<qeString, bool> skip;
  skip.SetAt("B", true);
  EXPECT_EQ(board_.XGenerateGuide(nullptr, &skip), 1);
  // Rebuilding the traces while connection points name them (an edit after
  // the load) must not leave the points on deleted traces.
  EXPECT_EQ(board_.XGenerateNetTrace(), 2);
  EXPECT_EQ(Count(QE_TYPE_NETTRACE), 2);
  EXPECT_GT(board_.GetConnectionManager().GetPositionCount(), 0);
  EXPECT_EQ(board_.XGenerateGuide(), 3);

  board_.XLinkCadNet();
  int linked = 0;
  int unlinked = 0;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(board_.GetChildren().GetAt(i));
    if (seg != nullptr && seg->GetTypeCode() == QE_TYPE_NETSEG)
      (seg->GetNet() != nullptr ? linked : unlinked)++;
  }
  EXPECT_EQ(linked, 2);    // the segments of A
  EXPECT_EQ(unlinked, 1);  // C has no design net

  board_.ConnectGerberObjects();
  EXPECT_EQ(board_.GetGerberGroups().GetCount(), 2);

  board_.AddUsingAttributes();
  const auto* keys = board_.GetUsedAttributes().Lookup(QE_TYPE_NETSEG);
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->Contains("RULE"));
  EXPECT_EQ(board_.GetUsedAttributes().GetCount(), 1);

  // Reset lets go of the generators, groups and worker.
  board_.Reset();
  EXPECT_EQ(board_.GetGerberGroups().GetCount(), 0);
}

TEST_F(BoardLink, RebuiltTracesAndGuidesLeaveTheModeLists) {
  board_.XGenerateNetTrace();
  board_.XGenerateGuide();
  board_.XUpdateQuadTree();  // edits from now on rebuild the quadtree
  qeNetSeg* segA = nullptr;
  qeNetSeg* segC = nullptr;
  qeObjCad* guide = nullptr;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i) {
    qeCadPcb* child = board_.GetChildren().GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_NETSEGGUIDE) guide = child;
    if (child->GetTypeCode() != QE_TYPE_NETSEG) continue;
    auto* s = static_cast<qeNetSeg*>(child);
    (s->GetNetName() == qeString("A") ? segA : segC) = s;
  }
  ASSERT_TRUE(segA != nullptr && segC != nullptr && guide != nullptr);
  qeObjCad* traceA = segA->GetTrace();
  qeObjCad* traceC = segC->GetTrace();
  qeNetSeg* seg = segA;

  qeMgrObjCad& m = board_.GetSelectionManager();
  m.SetObjectMode(seg, true, 1);
  m.SetObjectMode(traceA, true, 1);
  m.SetObjectMode(traceC, true, 1);
  m.SetObjectMode(traceA, true, 2);
  m.SetObjectMode(guide, true, 8);
  m.GetList(16)->AddTail(traceA);  // listed by a pick that sets no bit
  m.GetList(16)->AddTail(guide);

  auto listed = [&](int mode) {
    std::vector<const qeObjCad*> out;
    for (auto* n = m.GetList(mode)->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
  };
  // The traces of A alone: C's stays listed.
  const qeString a("A");
  board_.XGenerateNetTrace(&a);
  EXPECT_EQ(listed(1), (std::vector<const qeObjCad*>{seg, traceC}));
  EXPECT_TRUE(listed(2).empty());
  EXPECT_EQ(listed(16), (std::vector<const qeObjCad*>{guide}));

  board_.XGenerateNetTrace();
  board_.XGenerateGuide();
  EXPECT_EQ(listed(1), (std::vector<const qeObjCad*>{seg}));
  for (int mode : {2, 4, 8, 16, 32, 128}) EXPECT_TRUE(listed(mode).empty()) << mode;
  // Clearing the modes touches only live objects.
  for (int mode : {8, 2, 4, 1, 16, 128, 32}) m.ClearMode(mode);
  EXPECT_EQ(seg->GetFlags() & 1u, 0u);
}

TEST_F(BoardLink, GuideNodesForgetDeletedTraces) {
  const qeString b("B"), c("C");
  auto liveTraces = [&] {
    std::set<const qeNetTrace*> out;
    for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
      if (const auto* t = dynamic_cast<const qeNetTrace*>(board_.GetChildren().GetAt(i)))
        out.insert(t);
    return out;
  };
  // The traces the net's generator nodes name; each must still be a child.
  auto named = [&](const qeString& net) {
    std::set<const qeNetTrace*> out;
    const qeGuideGenerator* generator = board_.FindGuideGenerator(net);
    if (generator == nullptr) return out;
    for (const qeGuideNode* node : generator->GetNodes())
      out.insert(node->traces.begin(), node->traces.end());
    const std::set<const qeNetTrace*> live = liveTraces();
    for (const qeNetTrace* t : out) EXPECT_EQ(live.count(t), 1u) << "a node names a deleted trace";
    return out;
  };

  board_.XGenerateNetTrace();
  board_.XGenerateGuide();
  ASSERT_EQ(named(c).size(), 1u);  // C's stub
  const size_t bNodes = board_.FindGuideGenerator(b)->GetNodes().size();
  ASSERT_EQ(bNodes, 3u);

  // Rebuilding the traces drops the nodes that named the old ones; the
  // nodes of a net without traces stay.
  board_.XGenerateNetTrace();
  EXPECT_TRUE(board_.FindGuideGenerator(c)->GetNodes().empty());
  EXPECT_EQ(board_.FindGuideGenerator(b)->GetNodes().size(), bNodes);
  board_.XGenerateGuide();
  ASSERT_EQ(named(c).size(), 1u);

  // Deleting the trace itself does the same.
  qeNetTrace* stub = const_cast<qeNetTrace*>(*named(c).begin());
  ASSERT_TRUE(board_.RemoveChild(stub));
  EXPECT_TRUE(named(c).empty());
  EXPECT_TRUE(board_.FindGuideGenerator(c)->GetNodes().empty());
  EXPECT_EQ(board_.XGenerateGuide(), 3);
}

TEST_F(BoardLink, DeletedGerberDrawsLeaveTheirGroups) {
  // A pick of one member lists the whole group, so a deleted draw must not
  // stay in it. Both ways of deleting a child are covered.
  board_.ConnectGerberObjects();
  std::vector<qeGbrLine*> draws;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
    if (auto* d = dynamic_cast<qeGbrLine*>(board_.GetChildren().GetAt(i))) draws.push_back(d);
  ASSERT_EQ(draws.size(), 3u);
  const qeGbrGroup* joined = draws[1]->GetGroup();
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(draws[0]->GetGroup(), joined);
  ASSERT_EQ(joined->GetCount(), 2);

  const qeCadPcb* gone = draws[0];
  ASSERT_TRUE(board_.RemoveChild(draws[0]));
  EXPECT_EQ(joined->GetCount(), 1);
  for (auto* n = joined->GetHead(); n != nullptr; n = n->next) EXPECT_NE(n->value, gone);

  const qeGbrGroup* alone = draws[2]->GetGroup();
  ASSERT_NE(alone, nullptr);
  int32_t index = -1;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
    if (board_.GetChildren().GetAt(i) == draws[2]) index = i;
  ASSERT_TRUE(board_.RemoveChildAt(draws[2], index));
  EXPECT_EQ(alone->GetCount(), 0);
}

TEST_F(BoardLink, StepsLeaveTheQuadtreeOverTheNewChildren) {
  // Following edits, each step adds its objects and indexes them once at
  // the end: the tree then holds exactly the children, derived ones too.
  board_.XUpdateQuadTree();
  auto indexed = [&] {
    qeContainerVector<qeCadPcb*> found;
    int32_t count = 0;
    board_.GetQuadTree().Query(board_.GetBoundBox(), &found, count, 3);
    std::multiset<const qeCadPcb*> out;
    for (int32_t i = 0; i < count; ++i) out.insert(found.GetAt(i));
    return out;
  };
  auto children = [&] {
    std::multiset<const qeCadPcb*> out;
    for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
      out.insert(board_.GetChildren().GetAt(i));
    return out;
  };
  ASSERT_EQ(board_.XGenerateNetTrace(), 2);
  EXPECT_EQ(indexed(), children());
  ASSERT_EQ(board_.XGenerateGuide(), 3);
  EXPECT_EQ(indexed(), children());
  EXPECT_TRUE(board_.IsFollowingEdits());
}

TEST_F(BoardLink, QuadtreeRebuildAnswersForTheChildrenAsTheyAreNow) {
  // A rebuild asked for when nothing changed keeps the tree; any change to
  // a child's box, to the children or to the tree itself makes a new one.
  auto order = [&](const qeRect& where) {
    qeContainerVector<qeCadPcb*> found;
    int32_t count = 0;
    board_.GetQuadTree().Query(where, &found, count, 3);
    std::vector<const qeCadPcb*> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(found.GetAt(i));
    return out;
  };
  // Enough draws across the board that the tree splits: an object is then
  // found only in the node its box was filed under.
  for (int i = 0; i < 400; ++i) Draw((i % 20) * 20.0, 400 + (i / 20) * 20.0, (i % 20) * 20.0 + 5, 400 + (i / 20) * 20.0);
  board_.XUpdateBoundBox();
  board_.XUpdateQuadTree();
  const auto* root = board_.GetQuadTree().GetRoot();
  ASSERT_FALSE(root->IsLeaf());
  const auto built = order(board_.GetBoundBox());
  ASSERT_EQ(built.size(), static_cast<size_t>(board_.GetChildren().GetCount()));
  board_.XUpdateQuadTree();
  EXPECT_EQ(board_.GetQuadTree().GetRoot(), root);
  EXPECT_EQ(order(board_.GetBoundBox()), built);

  // A draw moved inside the board's box: found where it is now only.
  qeGbrLine* draw = nullptr;
  for (int32_t i = 0; i < board_.GetChildren().GetCount() && draw == nullptr; ++i)
    draw = dynamic_cast<qeGbrLine*>(board_.GetChildren().GetAt(i));
  ASSERT_NE(draw, nullptr);
  const qeRect before = draw->GetBoundBox();
  draw->start = qePoint(370, 770);
  draw->end = qePoint(375, 770);
  draw->XUpdateBoundBox();
  board_.XUpdateQuadTree();
  const auto there = order(draw->GetBoundBox());
  EXPECT_NE(std::find(there.begin(), there.end(), draw), there.end());
  const auto gone = order(qeRect(before.GetMinX() + 0.1, before.GetMinY() - 0.1, before.GetMinX() + 0.2, before.GetMaxY() + 0.1));
  EXPECT_EQ(std::find(gone.begin(), gone.end(), draw), gone.end());

  // An object put back in place by hand stands where a rebuild would not
  // put it; the next rebuild answers in the rebuild's order again.
  draw->start = qePoint(before.GetMinX(), before.GetMinY());
  draw->end = qePoint(before.GetMaxX(), before.GetMinY());
  draw->XUpdateBoundBox();
  board_.XUpdateQuadTree();
  const auto rebuilt = order(board_.GetBoundBox());
  const qeCadPcb* last = rebuilt.back();
  board_.XUpdateQuadTreeFor(const_cast<qeCadPcb*>(last));
  ASSERT_NE(order(board_.GetBoundBox()), rebuilt);
  board_.XUpdateQuadTree();
  EXPECT_EQ(order(board_.GetBoundBox()), rebuilt);
}

TEST_F(BoardLink, ReadingIntoTheBoardDropsWhatNamedTheOldChildren) {
  // Groups and guide nodes name the children a read replaces; none of
  // them may survive it.
  board_.XGenerateNetTrace();
  board_.XGenerateGuide();
  board_.ConnectGerberObjects();
  ASSERT_EQ(board_.GetGerberGroups().GetCount(), 2);
  ASSERT_FALSE(board_.FindGuideGenerator("C")->GetNodes().empty());

  qeArchiveString out;
  out.SetVersion(20200101);
  board_.Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), 20200101);
  board_.Read(in);
  ASSERT_FALSE(in.HasFailed());

  EXPECT_EQ(board_.GetGerberGroups().GetCount(), 0);
  const qeGuideGenerator* generator = board_.FindGuideGenerator("C");
  EXPECT_TRUE(generator == nullptr || generator->GetNodes().empty());
  // The steps run again on the new children as after any load.
  board_.Link(&board_);
  EXPECT_EQ(board_.XGenerateNetTrace(), 2);
  EXPECT_EQ(board_.XGenerateGuide(), 3);
  board_.ConnectGerberObjects();
  EXPECT_EQ(board_.GetGerberGroups().GetCount(), 2);
}

TEST_F(BoardLink, RebuildingTracesKeepsTheMarkOfMarkedSegments) {
  // The builder borrows the mark bit as its visited flag; a segment the user
  // marked stays marked, and listed, after the rebuild.
  qeNetSeg* marked = nullptr;
  qeNetSeg* plain = nullptr;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
    if (auto* s = dynamic_cast<qeNetSeg*>(board_.GetChildren().GetAt(i)); s && !plain)
      (marked == nullptr ? marked : plain) = s;  // the two segments of A
  ASSERT_TRUE(marked != nullptr && plain != nullptr);
  qeMgrObjCad& m = board_.GetSelectionManager();
  // A mark pick sets the bit and lists the object.
  marked->SetFlags(marked->GetFlags() | 0x80u);
  m.GetList(128)->AddTail(marked);
  ASSERT_EQ(board_.XGenerateNetTrace(), 2);
  EXPECT_NE(marked->GetFlags() & 0x80u, 0u);
  EXPECT_EQ(plain->GetFlags() & 0x80u, 0u);
  EXPECT_NE(marked->GetTrace(), nullptr);
  EXPECT_EQ(marked->GetTrace(), plain->GetTrace());
  ASSERT_EQ(m.GetList(128)->GetCount(), 1);
  EXPECT_EQ(m.GetList(128)->GetHead()->value, marked);
}

TEST_F(BoardLink, LinkListsFlaggedChildrenInChildOrderThenHighlightedNets) {
  const auto& children = board_.GetChildren();
  qeCadPcb* first = children.GetAt(0);
  qeCadPcb* second = children.GetAt(1);
  qeCadPcb* fourth = children.GetAt(3);
  qeMgrObjCad& m = board_.GetSelectionManager();
  m.SetObjectMode(fourth, true, 1);  // listed before the link
  second->SetFlags(second->GetFlags() | 1u);
  first->SetFlags(first->GetFlags() | 2u);
  qeCadNet* net = nets_.FindNet("A");
  net->SetFlags(net->GetFlags() | 2u);
  auto listed = [&](int mode) {
    std::vector<const qeObjCad*> out;
    for (auto* n = m.GetList(mode)->GetHead(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
  };
  for (int round = 0; round < 2; ++round) {
    board_.Link(&board_);
    EXPECT_EQ(listed(1), (std::vector<const qeObjCad*>{second, fourth})) << round;
    EXPECT_EQ(listed(2), (std::vector<const qeObjCad*>{first, net})) << round;
  }
}

TEST_F(BoardLink, SegmentMovedToAnotherNetLetsGoOfItsDeletedTrace) {
  // A segment moved to net C still names A's trace; rebuilding A's traces
  // deletes that trace, and the segment must not keep pointing at it.
  board_.XGenerateNetTrace();
  qeNetSeg* moved = nullptr;
  for (int32_t i = 0; i < board_.GetChildren().GetCount() && moved == nullptr; ++i)
    if (auto* s = dynamic_cast<qeNetSeg*>(board_.GetChildren().GetAt(i)))
      if (s->GetNetName() == qeString("A")) moved = s;
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(moved->GetTrace(), nullptr);
  moved->SetNetName("C");
  const qeString a("A");
  board_.XGenerateNetTrace(&a);
  std::set<const qeObjCad*> live;
  for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
    live.insert(board_.GetChildren().GetAt(i));
  // A live trace at the old address (memory reused) must also chain it.
  const qeNetTrace* link = moved->GetTrace();
  bool chains = false;
  if (link != nullptr && live.count(link) == 1)
    for (int32_t i = 0; i < link->GetSegments().GetCount(); ++i)
      chains = chains || link->GetSegments().GetAt(i) == moved;
  EXPECT_TRUE(link == nullptr || chains);
  // Deleting it afterwards touches no deleted trace either.
  EXPECT_TRUE(board_.RemoveChild(moved));
}

// What the layout link gives an object: its library item, box, part and
// net, for a placed component's pins too.
struct Linked {
  const void* item = nullptr;
  qeRect box;
  const void* part = nullptr;
  const void* net = nullptr;
  bool operator==(const Linked& o) const {
    return item == o.item && part == o.part && net == o.net && box.x1 == o.box.x1 && box.y1 == o.box.y1 &&
           box.x2 == o.box.x2 && box.y2 == o.box.y2;
  }
};

std::vector<Linked> WhatLinkGave(const qeLibBoard& board) {
  std::vector<Linked> out;
  auto note = [&](const qeCadPcb* object) {
    Linked l;
    l.box = object->GetBoundBox();
    if (const auto* inst = dynamic_cast<const qePcbInst*>(object)) l.item = inst->GetLibItem();
    if (const auto* comp = dynamic_cast<const qeInstComp*>(object)) l.part = comp->GetPart();
    if (const auto* net = dynamic_cast<const qePcbNet*>(object)) l.net = net->GetNet();
    out.push_back(l);
  };
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = board.GetChildren().GetAt(i);
    note(child);
    if (const auto* comp = dynamic_cast<const qeInstComp*>(child))
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) note(comp->GetPins().GetAt(k));
  }
  return out;
}

// A board of some 40 thousand children is linked on several threads, a
// range of children each: every child of every range is linked as it is
// when each child links alone in order, and pins marked in the file go back
// into the list in child order, ahead of the marked children.
TEST(BoardLinkAtScale, LinksEveryChildAsAloneAndPutsMarkedPinsBackInOrder) {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  board.SetLayerManager(&layers);
  board.SetLibraryManager(&library);
  board.SetPartManager(&parts);
  board.SetNetManager(&nets);
  qeFillSyntheticBoard(board, 280000);
  const auto& children = board.GetChildren();
  const int32_t count = children.GetCount();
  ASSERT_GT(count, 2 * 16384);
  // Read from a file, nothing is linked yet: the links made while the board
  // was built are taken away.
  std::vector<qeInstComp*> comps;
  std::vector<qeInstVia*> vias;
  for (int32_t i = 0; i < count; ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (auto* inst = dynamic_cast<qePcbInst*>(child)) {
      inst->SetLibItem(nullptr);
      inst->SetBoundBox(qeRect());
    }
    if (auto* comp = dynamic_cast<qeInstComp*>(child)) {
      comps.push_back(comp);
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) comp->GetPins().GetAt(k)->SetLibItem(nullptr);
    }
    if (child->GetTypeCode() == QE_TYPE_INSTVIA) vias.push_back(static_cast<qeInstVia*>(child));
  }
  ASSERT_GT(comps.size(), 100u);
  ASSERT_GT(vias.size(), 100u);
  // Marks in the first, middle and last ranges, and one on a via.
  const std::vector<qeObjCad*> marked = {comps[5]->GetPins().GetAt(1), comps[comps.size() / 2]->GetPins().GetAt(0),
                                         comps[comps.size() - 3]->GetPins().GetAt(1), vias[vias.size() / 3]};
  for (qeObjCad* object : marked) object->SetFlags(object->GetFlags() | 1u);

  board.Link(&board);
  const std::vector<Linked> linked = WhatLinkGave(board);
  std::vector<const qeObjCad*> listed;
  for (auto* n = board.GetSelectionManager().GetList(1)->GetHead(); n != nullptr; n = n->next)
    listed.push_back(n->value);
  EXPECT_EQ(listed, std::vector<const qeObjCad*>(marked.begin(), marked.end()));
  for (qeInstComp* comp : comps) {
    ASSERT_NE(comp->GetLibItem(), nullptr);
    ASSERT_GT(comp->GetBoundBox().GetArea(), 0);
    ASSERT_NE(comp->GetPins().GetAt(0)->GetLibItem(), nullptr);
  }
  for (qeInstVia* via : vias) ASSERT_NE(via->GetLibItem(), nullptr);

  for (int32_t i = 0; i < count; ++i) children.GetAt(i)->Link(&board);
  EXPECT_TRUE(WhatLinkGave(board) == linked);
}

// A board with its managers, for the link steps at scale.
struct ManagedBoard {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  ManagedBoard() {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
  }
};

// Calls `pad` with every pin of the placed components and every free pin
// and via, in child order.
template <class Pad>
void ForEachPad(const qeLibBoard& board, Pad pad) {
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (auto* comp = dynamic_cast<qeInstComp*>(child)) {
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) pad(comp->GetPins().GetAt(k));
    } else if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA) {
      pad(static_cast<qeInstVia*>(child));
    }
  }
}

// The children of the type, described, in child order; `numberedInOrder`
// tells whether their object ids rise in that order.
template <class T, class Describe>
auto DescribeChildren(const qeLibBoard& board, uint32_t typeCode, Describe describe, bool& numberedInOrder) {
  std::vector<decltype(describe(std::declval<const T&>()))> out;
  uint32_t lastId = 0;
  numberedInOrder = true;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    if (children.GetAt(i)->GetTypeCode() != typeCode) continue;
    const auto* object = static_cast<const T*>(children.GetAt(i));
    out.push_back(describe(*object));
    numberedInOrder = numberedInOrder && object->GetObjectId() > lastId;
    lastId = object->GetObjectId();
  }
  return out;
}

// A board of some 40 thousand pads has its nets planned on several threads:
// it gets the guides each net makes alone, net after net in byte order of
// the names, numbered in that order.
TEST(BoardLinkAtScale, GuidesComeAsEachNetGeneratedInTurn) {
  ManagedBoard managed;
  qeLibBoard& board = managed.board;
  qeFillSyntheticBoard(board, 280000);
  // Each net's pads, traces and fills in child order.
  struct NetObjects {
    qeContainerVector<qeInstVia*> pads;
    qeContainerVector<qeNetTrace*> traces;
    qeContainerVector<qeNetFill*> fills;
  };
  std::map<std::string, NetObjects> byName;
  const auto& children = board.GetChildren();
  int32_t padCount = 0;
  ForEachPad(board, [&](qeInstVia* via) {
    byName[static_cast<const char*>(via->GetNetName())].pads.Add(via);
    ++padCount;
  });
  ASSERT_GT(padCount, 2 * 16384);
  // The plane fills go to nets of pads spread over the names, so that
  // nets planned on different threads merge fills.
  std::vector<std::string> names;
  for (const auto& [name, objects] : byName)
    if (!name.empty()) names.push_back(name);
  size_t fillsMoved = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_NETFILL)
      static_cast<qeNetFill*>(children.GetAt(i))
          ->SetNetName(names[(fillsMoved++ * 7919 + 17) % names.size()].c_str());
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_NETTRACE) {
      auto* trace = static_cast<qeNetTrace*>(child);
      if (auto it = byName.find(static_cast<const char*>(trace->GetNetName())); it != byName.end())
        it->second.traces.Add(trace);
    } else if (child->GetTypeCode() == QE_TYPE_NETFILL) {
      auto* fill = static_cast<qeNetFill*>(child);
      if (auto it = byName.find(static_cast<const char*>(fill->GetNetName())); it != byName.end())
        it->second.fills.Add(fill);
    }
  }
  using Guide = std::tuple<std::string, double, double, double, double, int32_t, int32_t>;
  auto describe = [](const qeNetSegGuide& g) {
    return Guide(static_cast<const char*>(g.GetNetName()), g.start.x, g.start.y, g.end.x, g.end.y,
                 g.GetLayer(), g.GetSecondLayer());
  };
  std::vector<Guide> expected;
  bool fillsMet = false;
  qeContainerVector<qePoint> scratch1;
  qeContainerVector<qePoint> scratch2;
  for (auto& [name, objects] : byName) {
    if (name.empty()) continue;
    fillsMet = fillsMet || objects.fills.GetCount() > 0;
    qeGuideGenerator alone;
    alone.SetScratch(&scratch1, &scratch2);
    qeContainerVector<qeNetSegGuide*> made;
    alone.Generate(board.GetConductorLayerCount(), qeString(name.c_str()),
                   objects.fills.GetCount() > 0 ? &objects.fills : nullptr,
                   objects.traces.GetCount() > 0 ? &objects.traces : nullptr, &objects.pads, &made);
    for (int32_t i = 0; i < made.GetCount(); ++i) {
      expected.push_back(describe(*made.GetAt(i)));
      delete made.GetAt(i);
    }
  }
  ASSERT_TRUE(fillsMet);
  ASSERT_GT(expected.size(), 1000u);

  board.XGenerateGuide();
  bool numberedInOrder = false;
  EXPECT_EQ(DescribeChildren<qeNetSegGuide>(board, QE_TYPE_NETSEGGUIDE, describe, numberedInOrder), expected);
  EXPECT_TRUE(numberedInOrder);
}

// A board of some 40 thousand routed segments has its nets' chains found
// on several threads: it gets the traces each net builds alone, net after
// net in byte order of the names, numbered in that order.
TEST(BoardLinkAtScale, TracesComeAsEachNetBuiltInTurn) {
  ManagedBoard managed;
  qeLibBoard& board = managed.board;
  stSyntheticNets what;
  what.nets = 6000;
  qeFillSyntheticNetBoard(board, what);
  // Each net's segments, pins and vias in child order.
  struct NetObjects {
    qeContainerVector<qeNetSeg*> segments;
    qeContainerVector<qeInstVia*> pads;
  };
  std::map<std::string, NetObjects> byName;
  const auto& children = board.GetChildren();
  int32_t segmentCount = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const uint32_t code = children.GetAt(i)->GetTypeCode();
    if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC) {
      auto* segment = static_cast<qeNetSeg*>(children.GetAt(i));
      byName[static_cast<const char*>(segment->GetNetName())].segments.Add(segment);
      ++segmentCount;
    }
  }
  ASSERT_GT(segmentCount, 2 * 16384);
  ForEachPad(board, [&](qeInstVia* via) {
    if (auto it = byName.find(static_cast<const char*>(via->GetNetName())); it != byName.end())
      it->second.pads.Add(via);
  });
  // A trace's net, layer, width, outline and segments.
  using Trace = std::tuple<std::string, int32_t, double, std::vector<double>, std::vector<const qeNetSeg*>>;
  auto describe = [](const qeNetTrace& t) {
    std::vector<double> outline;
    for (int32_t i = 0; i < t.GetCount(); ++i)
      for (double v : {t.GetAt(i).x, t.GetAt(i).y, t.GetAt(i).z, t.GetAt(i).r}) outline.push_back(v);
    std::vector<const qeNetSeg*> members;
    for (int32_t i = 0; i < t.GetSegments().GetCount(); ++i) members.push_back(t.GetSegments().GetAt(i));
    return Trace(static_cast<const char*>(t.GetNetName()), t.GetLayer(), t.GetWidth(), outline, members);
  };
  // Kept to the end: the segments link to the traces built last.
  std::vector<std::unique_ptr<qeNetTrace>> alone;
  std::vector<Trace> expected;
  const qeTraceBuilder builder(false);
  for (auto& [name, objects] : byName) {
    std::vector<qeNetTrace*> built;
    builder.BuildNet(qeString(name.c_str()), objects.segments, objects.pads.GetCount() > 0 ? &objects.pads : nullptr,
                     built);
    for (qeNetTrace* trace : built) {
      expected.push_back(describe(*trace));
      alone.emplace_back(trace);
    }
  }
  ASSERT_GT(expected.size(), 1000u);

  board.XGenerateNetTrace();
  bool numberedInOrder = false;
  EXPECT_EQ(DescribeChildren<qeNetTrace>(board, QE_TYPE_NETTRACE, describe, numberedInOrder), expected);
  EXPECT_TRUE(numberedInOrder);
}

// The designators of a large board are filed beside the threads that link
// its children: a component is found by its designator in any case, the
// later of two components with one designator wins as when each is
// registered in turn, and the count of child edits comes out as before.
TEST(BoardLinkAtScale, FilesEveryDesignatorAsRegisteringInTurnDoes) {
  ManagedBoard managed;
  qeLibBoard& board = managed.board;
  qeFillSyntheticBoard(board, 280000);
  const auto& children = board.GetChildren();
  ASSERT_GT(children.GetCount(), 2 * 16384);
  std::vector<qeInstComp*> comps;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (auto* comp = dynamic_cast<qeInstComp*>(children.GetAt(i))) comps.push_back(comp);
  ASSERT_GT(comps.size(), 1000u);
  // Shared designators across the threads' ranges, and one told apart from
  // another only by case.
  const size_t last = comps.size() - 1;
  comps[3]->SetRefDes("DUP");
  comps[last - 2]->SetRefDes("DUP");
  comps[last / 2]->SetRefDes("u7x");
  comps[last / 2 + 1]->SetRefDes("U7X");
  comps[last]->SetRefDes("");
  std::map<std::string, qeInstComp*> expected;
  for (qeInstComp* comp : comps) {
    std::string key = static_cast<const char*>(comp->GetRefDes());
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expected[key] = comp;
  }

  const uint64_t editsBefore = board.GetChildEdits();
  board.Link(&board);
  EXPECT_EQ(board.GetChildEdits() - editsBefore, static_cast<uint64_t>(children.GetCount()));
  for (const auto& [key, comp] : expected) EXPECT_EQ(board.FindComponent(qeString(key.c_str()), false), comp) << key;
  EXPECT_EQ(board.FindComponent(qeString("dup"), false), comps[last - 2]);
  EXPECT_EQ(board.FindComponent(qeString("u7X"), false), comps[last / 2 + 1]);
  EXPECT_EQ(board.FindComponent(qeString("NOSUCH"), false), nullptr);
}

// A large board's angles are brought into range on several threads, a
// range of children each: every component, its pins and every via in every
// range ends with the angle it gets alone.
TEST(BoardLinkAtScale, BringsEveryAngleIntoRangeInEveryRange) {
  ManagedBoard managed;
  qeLibBoard& board = managed.board;
  qeFillSyntheticBoard(board, 280000);
  const auto& children = board.GetChildren();
  ASSERT_GT(children.GetCount(), 2 * 16384);
  const double kAngles[] = {-90, 450, -720.5, 359.999, 0, 1125, -0.25, 360};
  std::vector<std::pair<qePcbInst*, double>> expected;
  size_t n = 0;
  auto set = [&](qePcbInst* inst) {
    const double angle = kAngles[n++ % std::size(kAngles)];
    inst->SetAngle(angle);
    expected.emplace_back(inst, qeNormalizeAngleValue(angle));
  };
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (auto* comp = dynamic_cast<qeInstComp*>(child)) {
      set(comp);
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) set(comp->GetPins().GetAt(k));
    } else if (child->GetTypeCode() == QE_TYPE_INSTVIA) {
      set(static_cast<qeInstVia*>(child));
    }
  }
  ASSERT_GT(expected.size(), 40000u);
  EXPECT_EQ(qeNormalizeAngleValue(-90), 270);

  board.NormalizeAngles();
  size_t wrong = 0;
  for (const auto& [inst, angle] : expected) wrong += inst->GetAngle() != angle ? 1 : 0;
  EXPECT_EQ(wrong, 0u) << "of " << expected.size();
}

}  // namespace
}  // namespace qeTest
