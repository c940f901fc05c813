// Target preparation: the clean-up down to the placed components, the
// mirrored copy of the reference outline, the zero place.
#include <gtest/gtest.h>

#include "model/qeLibComp.h"
#include "model/qeNetSeg.h"
#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"

namespace qeTest {
namespace {

// Lists the board's children in their stored order. A null child or one that is no component
// becomes "other", so a single comparison with a list of designators checks the order and also
// that nothing but components is left.
std::vector<std::string> ChildRefs(const qeLibBoard& board) {
  std::vector<std::string> refs;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = board.GetChildren().GetAt(i);
    refs.push_back(child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP
                       ? Ref(static_cast<const qeInstComp*>(child))
                       : std::string("other"));
  }
  return refs;
}

// The designators go in as C, A, B, which is not sorted, so a clean-up that rebuilt the child list
// by name would show up here.
TEST(PairPrepare, ComponentsOnlyBoardKeepsItsOrder) {
  TestBoard tar, ref;
  tar.Comp("C", "P", "G", {{"1", "a"}});
  tar.Comp("A", "P", "G", {{"1", "a"}});
  tar.Comp("B", "P", "G", {{"1", "b"}});
  EngineOver e(tar, ref);
  e.engine.DeleteTargetObjects();
  EXPECT_EQ(ChildRefs(tar.board), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_FALSE(tar.board.IsFollowingEdits());
  EXPECT_EQ(qeCheckBoardConsistency(tar.board), "");
}

TEST(PairPrepare, RoutedBoardLosesEverythingButComponentsAndForgetsIt) {
  // A built board has routing, traces, an outline and selected objects.
  stPairBuildOptions options;
  options.parts = 200;
  stPairBuild build = qeBuildBoardPair(options);
  qeLibBoard& board = build.target->board;
  int32_t comps = 0;
  std::vector<std::string> before;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    qeCadPcb* child = board.GetChildren().GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      ++comps;
      // Collected in child order, so the later comparison with ChildRefs fails on a lost
      // component, a changed order or any surviving "other".
      before.push_back(Ref(static_cast<qeInstComp*>(child)));
    } else {
      // Everything due for removal is selected first. The zero count of list 1 after the clean-up
      // then shows that the selection does not keep objects the board has dropped.
      board.GetSelectionManager().SetObjectMode(child, true, 1);
    }
  }
  // Without at least one child that is no component, the checks below would pass with nothing
  // removed.
  ASSERT_LT(comps, board.GetChildren().GetCount());
  qePairPcb engine(&board);
  engine.DeleteTargetObjects();
  EXPECT_EQ(ChildRefs(board), before);
  EXPECT_EQ(board.GetSelectionManager().GetList(1)->GetCount(), 0);
  EXPECT_EQ(qeCheckBoardConsistency(board), "");
  // The name maps still find the components that stayed.
  EXPECT_NE(board.FindComponent(before.front().c_str(), false), nullptr);
  // The board can derive its data again from what is left.
  board.XGenerateNetTrace(nullptr);
  board.XGenerateGuide(nullptr, nullptr);
  board.XUpdateQuadTree();
  EXPECT_EQ(qeCheckBoardConsistency(board), "");
}

// Two components point to one footprint, so the clean-up can reach the same shapes through either
// of them. Both silkscreen shapes must go and the shape on the other layer must stay.
TEST(PairPrepare, SharedGenericFootprintLosesItsSilkscreenOnce) {
  qeLibComp lib;
  lib.SetKind(0x02000000);
  TestBoard tar, ref;
  qePcbShape* silk1 = new qePcbShape();
  silk1->SetLayer(0x10002001);
  qePcbShape* silk2 = new qePcbShape();
  silk2->SetLayer(0x10002003);
  qePcbShape* other = new qePcbShape();
  other->SetLayer(0x10003001);
  for (qePcbShape* s : {silk1, silk2, other}) lib.AddChild(s);
  qeInstComp* a = tar.Comp("A", "P", "G", {{"1", "a"}});
  qeInstComp* b = tar.Comp("B", "P", "G", {{"1", "a"}});
  a->SetLibItem(&lib);
  b->SetLibItem(&lib);
  qePairPcb engine(&tar.board);
  engine.DeleteTargetObjects();
  ASSERT_EQ(lib.GetChildren().GetCount(), 1);
  EXPECT_EQ(lib.GetChildren().GetAt(0), other);
  // The footprint is a local of this test and not a child of the board, so the components let go
  // of it before the locals are destroyed.
  a->SetLibItem(nullptr);
  b->SetLibItem(nullptr);
}

// Each x becomes x1 + x2 - x of the shape's own box, which swaps the two edges and leaves the box
// where it was. With edges at 10 and 50, x 10 goes to 50 and x 20 to 40.
TEST(PairPrepare, OutlineCopyMirrorsAboutItsOwnCentre) {
  TestBoard tar, ref;
  qePcbShape* outline = ref.Outline(10, 0, 50, 20);
  outline->GetOutline()->GetAt(1).r = 5;  // an arc vertex
  // The radius was written straight into the vertex, so the polygon's bounds are refreshed first
  // and the shape's box after them; the axis below is read from that box.
  outline->GetOutline()->UpdateBounds();
  outline->XUpdateBoundBox();
  ref.Shape(0x10011000, 12, 2, 20, 8);  // route keep-in: copied
  ref.Shape(0x10001001, 0, 0, 1, 1);    // outline class, layer 1: not copied
  EngineOver e(tar, ref);
  e.engine.CopyReferenceOutline();
  std::vector<const qePcbShape*> copies;
  for (int32_t i = 0; i < tar.board.GetChildren().GetCount(); ++i)
    if (auto* s = dynamic_cast<const qePcbShape*>(tar.board.GetChildren().GetAt(i))) copies.push_back(s);
  ASSERT_EQ(copies.size(), 2u);
  const qePolygon* source = outline->GetOutline();
  const qePolygon* copy = copies[0]->GetOutline();
  ASSERT_EQ(copy->GetCount(), source->GetCount());
  // The axis is the sum of the shape box's x edges (the arc widens the box).
  const double axis = outline->GetBoundBox().x1 + outline->GetBoundBox().x2;
  // Vertices are compared index by index: the copy keeps their order, and since a mirror turns the
  // sense of an arc, the sign of r flips.
  for (int32_t i = 0; i < copy->GetCount(); ++i) {
    EXPECT_DOUBLE_EQ(copy->GetAt(i).x, axis - source->GetAt(i).x);
    EXPECT_DOUBLE_EQ(copy->GetAt(i).y, source->GetAt(i).y);
    EXPECT_DOUBLE_EQ(copy->GetAt(i).r, -source->GetAt(i).r);
  }
  EXPECT_DOUBLE_EQ(copies[0]->GetBoundBox().GetMinX(), outline->GetBoundBox().GetMinX());
  EXPECT_DOUBLE_EQ(copies[0]->GetBoundBox().GetMaxX(), outline->GetBoundBox().GetMaxX());
  EXPECT_EQ(copies[1]->GetLayer(), 0x10011000);
}

// With an outline, the part goes to its left edge and 10 below its bottom: x 100, y 50 - 10 = 40.
// Without one, the same rule counts from zero and gives (0, -10).
TEST(PairPrepare, ZeroPlaceParksBelowTheOutline) {
  struct Case {
    bool outline;
    double x, y;
  } cases[] = {{true, 100, 40}, {false, 0, -10}};
  for (const Case& c : cases) {
    TestBoard tar, ref;
    if (c.outline) tar.Outline(100, 50, 300, 250);
    qeInstComp* comp = tar.Comp("A", "P", "G", {{"1", "a"}}, 150, 150);
    comp->SetAngle(30);
    comp->SetMirror(true);
    comp->SetFixed(true);
    comp->SetPlaced(false);
    // Both bits are set so the checks can tell clearing bit 4 alone from wiping all the flags: bit
    // 1 has to survive.
    comp->SetFlags(comp->GetFlags() | 4 | 1);
    EngineOver e(tar, ref);
    e.engine.ZeroPlace();
    EXPECT_DOUBLE_EQ(comp->GetOrigin().x, c.x);
    EXPECT_DOUBLE_EQ(comp->GetOrigin().y, c.y);
    EXPECT_DOUBLE_EQ(comp->GetAngle(), 0);
    EXPECT_FALSE(comp->IsMirrored());
    EXPECT_FALSE(comp->IsFixed());
    EXPECT_TRUE(comp->IsPlaced());
    EXPECT_EQ(comp->GetFlags() & 4u, 0u);
    EXPECT_EQ(comp->GetFlags() & 1u, 1u);
  }
}

}  // namespace
}  // namespace qeTest
