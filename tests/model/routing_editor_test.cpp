// The routing editor: clicks building the route's records, via sites and
// layer changes, snap targets, and the commit that puts segments and vias of
// the start pin's net on a board.
#include "model/qeRoutingEditor.h"

#include <gtest/gtest.h>

#include <vector>

#include "board_fixtures.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"

namespace qeTest {
namespace {

class Routing : public ManagedBoardTest {
 protected:
  Routing() : ManagedBoardTest("V", {"A"}) {}

  std::vector<qeCadPcb*> Children(uint32_t code) const {
    std::vector<qeCadPcb*> found;
    for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i) {
      qeCadPcb* child = board_.GetChildren().GetAt(i);
      if (child != nullptr && child->GetTypeCode() == code) found.push_back(child);
    }
    return found;
  }

  qeRoutingEditor editor_;
};

TEST_F(Routing, ResetEditorRefusesPoints) {
  EXPECT_FALSE(editor_.AddPoint("", 5, 5));
  EXPECT_FALSE(editor_.AddPoint("V", 5, 5));
  EXPECT_EQ(editor_.GetRecordCount(), 0);
  EXPECT_EQ(editor_.GetCurrentIndex(), -1);
  EXPECT_FALSE(editor_.Commit());
  double x = 0, y = 0, d = 0;
  EXPECT_FALSE(editor_.FindNearestNode(0, 0, x, y, d));

  // Reset after a route forgets everything.
  editor_.Begin(&board_, Pin("A", 0, 0), 0, 0, 1, 0.5);
  editor_.AddNode(1, 1, 1, 4094);
  editor_.SetSnap(true, 1, 1);
  editor_.Reset();
  EXPECT_EQ(editor_.GetBoard(), nullptr);
  EXPECT_EQ(editor_.GetStartObject(), nullptr);
  EXPECT_FALSE(editor_.IsSnapping());
  EXPECT_EQ(editor_.GetRecordCount() + editor_.GetNodeCount(), 0);
  EXPECT_FALSE(editor_.AddPoint("", 5, 5));
}

TEST_F(Routing, ClicksBuildRecordsAndViaSites) {
  editor_.Begin(&board_, Pin("A", 0, 0), 0, 0, 1, 0.5);
  EXPECT_FALSE(editor_.AddPoint("", 10, 0));
  EXPECT_FALSE(editor_.AddPoint("", 10 + 3e-6, 0));  // the same point again
  ASSERT_EQ(editor_.GetRecordCount(), 2);
  EXPECT_EQ(editor_.GetCurrentIndex(), 1);
  const qeRoutingDB* second = editor_.GetCurrentRecord();
  EXPECT_DOUBLE_EQ(second->x, 10);
  EXPECT_DOUBLE_EQ(second->width, 0.5);  // carried from the record before
  EXPECT_EQ(second->layer, 1);

  // Only a via site of a known padstack may change layer.
  editor_.SetLayer(4094);
  EXPECT_EQ(second->layer, 1);
  EXPECT_FALSE(editor_.AddPoint("NOPE", 0, 0));
  editor_.SetLayer(4094);
  EXPECT_EQ(second->layer, 1);
  EXPECT_FALSE(editor_.AddPoint("v", 99, 99));  // library names ignore case
  EXPECT_EQ(editor_.GetRecordCount(), 2);
  EXPECT_DOUBLE_EQ(second->x, 10);
  editor_.SetLayer(4094);
  EXPECT_EQ(second->layer, 4094);

  // The next record starts on the new layer; nothing is on the board yet.
  EXPECT_FALSE(editor_.AddPoint("", 10, 5));
  EXPECT_EQ(editor_.GetCurrentRecord()->layer, 4094);
  EXPECT_TRUE(editor_.GetCurrentRecord()->padstack.IsEmpty());
  EXPECT_TRUE(Children(QE_TYPE_NETSEG).empty());
}

TEST_F(Routing, NearestNodeOnTheCurrentLayer) {
  editor_.Begin(&board_, Pin("A", 0, 0), 0, 0, 2, 0.5);
  editor_.AddNode(1, 0, 1, 1);       // nearest, but not on layer 2
  editor_.AddNode(0, 5, 1, 4094);
  editor_.AddNode(5, 0, 4094, 1);    // as near: the first found stays
  editor_.AddNode(30, 40, 2, 2);
  double x = 0, y = 0, d = 0;
  ASSERT_TRUE(editor_.FindNearestNode(0, 0, x, y, d));
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 5);
  EXPECT_DOUBLE_EQ(d, 5);
  ASSERT_TRUE(editor_.FindNearestNode(30, 30, x, y, d));
  EXPECT_DOUBLE_EQ(x, 30);
  EXPECT_DOUBLE_EQ(d, 10);

  editor_.Begin(&board_, Pin("A", 0, 0), 0, 0, 3000, 0.5);  // Begin clears the nodes too
  editor_.AddNode(1, 0, 1, 2);
  EXPECT_FALSE(editor_.FindNearestNode(0, 0, x, y, d));
}

TEST_F(Routing, SnappedPointCommitsSegmentsAndVia) {
  qeInstPin* start = Pin("A", 0, 0);
  Pin("A", 10, 10);
  board_.XGenerateGuide();
  ASSERT_EQ(Children(QE_TYPE_NETSEGGUIDE).size(), 1u);

  editor_.Begin(&board_, start, 0, 0, 1, 0.5);
  EXPECT_FALSE(editor_.AddPoint("", 10, 0));
  EXPECT_FALSE(editor_.AddPoint("V", 10, 0));
  editor_.SetLayer(4094);
  editor_.SetSnap(true, 10, 10);
  EXPECT_TRUE(editor_.AddPoint("", 9.8, 10.1));  // lands on the snapped point (10, 10)

  const std::vector<qeCadPcb*> segs = Children(QE_TYPE_NETSEG);
  ASSERT_EQ(segs.size(), 2u);
  const struct {
    double x1, y1, x2, y2;
    int32_t layer;
  } expected[] = {{0, 0, 10, 0, 1}, {10, 0, 10, 10, 4094}};
  for (size_t i = 0; i < segs.size(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(segs[i]);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->GetNetName(), qeString("A"));
    EXPECT_EQ(seg->GetOwner(), &board_);
    EXPECT_EQ(seg->GetLayer(), expected[i].layer) << i;
    EXPECT_DOUBLE_EQ(seg->width, 0.5);
    EXPECT_DOUBLE_EQ(seg->start.x, expected[i].x1);
    EXPECT_DOUBLE_EQ(seg->start.y, expected[i].y1);
    EXPECT_DOUBLE_EQ(seg->end.x, expected[i].x2);
    EXPECT_DOUBLE_EQ(seg->end.y, expected[i].y2);
    ASSERT_NE(seg->GetNet(), nullptr);  // the design-net links were rebuilt
    EXPECT_EQ(seg->GetNet()->GetNetName(), qeString("A"));
    EXPECT_NE(seg->GetTrace(), nullptr);
  }
  const std::vector<qeCadPcb*> vias = Children(QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(), 1u);
  const auto* via = static_cast<const qeInstVia*>(vias[0]);
  EXPECT_EQ(via->GetNetName(), qeString("A"));
  EXPECT_EQ(via->GetLibStack(), stack_);
  EXPECT_DOUBLE_EQ(via->GetOrigin().x, 10);
  EXPECT_DOUBLE_EQ(via->GetOrigin().y, 0);
  EXPECT_FALSE(Children(QE_TYPE_NETTRACE).empty());
  // The route joins the two pins, so the net needs no guide any more.
  EXPECT_TRUE(Children(QE_TYPE_NETSEGGUIDE).empty());
}

TEST_F(Routing, CommittedRouteCannotBeCommittedAgain) {
  qeInstPin* start = Pin("A", 0, 0);
  editor_.Begin(&board_, start, 0, 0, 1, 0.5);
  editor_.AddNode(10, 10, 1, 4094);
  EXPECT_FALSE(editor_.AddPoint("", 10, 0));
  EXPECT_FALSE(editor_.AddPoint("V", 10, 0));
  editor_.SetSnap(true, 10, 10);
  ASSERT_TRUE(editor_.AddPoint("", 10, 10));
  const int32_t after = board_.GetChildren().GetCount();
  ASSERT_EQ(Children(QE_TYPE_NETSEG).size(), 2u);

  // The finished route leaves the editor idle: neither a second commit nor
  // a further click puts anything on the board again.
  EXPECT_EQ(editor_.GetBoard(), nullptr);
  EXPECT_EQ(editor_.GetRecordCount() + editor_.GetNodeCount(), 0);
  EXPECT_FALSE(editor_.IsSnapping());
  EXPECT_FALSE(editor_.Commit());
  EXPECT_FALSE(editor_.AddPoint("", 20, 20));
  EXPECT_EQ(board_.GetChildren().GetCount(), after);
  EXPECT_EQ(Children(QE_TYPE_NETSEG).size(), 2u);
  EXPECT_EQ(Children(QE_TYPE_INSTVIA).size(), 1u);

  // A new route from the same pin commits its own segment once.
  editor_.Begin(&board_, start, 0, 0, 1, 0.5);
  EXPECT_FALSE(editor_.AddPoint("", 0, 10));
  EXPECT_TRUE(editor_.Commit());
  EXPECT_FALSE(editor_.Commit());
  EXPECT_EQ(Children(QE_TYPE_NETSEG).size(), 3u);
}

TEST_F(Routing, CommitNeedsANetAndTwoRecordsAndMakesObjectsOnlyFromAPin) {
  qeInstPin* pin = Pin("A", 0, 0);
  qeInstPin* bare = Pin("", 20, 0);
  qeInstVia* via = board_.FindOrAddVia("A", stack_, 0, 30, 0);
  const int32_t before = board_.GetChildren().GetCount();
  const struct {
    const char* name;
    qeLibBoard* board;
    qeCadPcb* start;
    int clicks;
    bool result;
  } cases[] = {
      {"no board", nullptr, pin, 1, false},
      {"start without a net", &board_, bare, 1, false},
      {"one record only", &board_, pin, 0, false},
      {"via start", &board_, via, 1, true},
  };
  for (const auto& c : cases) {
    editor_.Begin(c.board, c.start, 0, 0, 1, 0.5);
    for (int i = 0; i < c.clicks; ++i) editor_.AddPoint("", 5.0 + i, 0);
    EXPECT_EQ(editor_.Commit(), c.result) << c.name;
    EXPECT_EQ(board_.GetChildren().GetCount(), before) << c.name;
  }
  // A route can also start from a trace, whose net it takes.
  auto* trace = new qeNetTrace();
  trace->SetNetName("T");
  board_.AddChild(trace);
  editor_.Begin(&board_, trace, 0, 0, 1, 0.5);
  EXPECT_EQ(editor_.GetNetName(), qeString("T"));
  editor_.Begin(&board_, via, 0, 0, 1, 0.5);
  EXPECT_EQ(editor_.GetNetName(), qeString("A"));
}

TEST_F(Routing, SnapOntoTheLastVertexMakesNoEmptySegment) {
  // The last click already lay on the node; the snapped click adds a record
  // at the same place, which must not become a segment of no length.
  qeInstPin* start = Pin("A", 0, 0);
  Pin("A", 10, 0);
  editor_.Begin(&board_, start, 0, 0, 1, 0.5);
  EXPECT_FALSE(editor_.AddPoint("", 10, 0));
  editor_.SetSnap(true, 10, 0);
  EXPECT_TRUE(editor_.AddPoint("", 10.3, 0));
  const std::vector<qeCadPcb*> segs = Children(QE_TYPE_NETSEG);
  ASSERT_EQ(segs.size(), 1u);
  const auto* seg = static_cast<const qeNetSeg*>(segs[0]);
  EXPECT_DOUBLE_EQ(seg->end.x, 10);
  EXPECT_EQ(Children(QE_TYPE_NETTRACE).size(), 1u);
}

}  // namespace
}  // namespace qeTest
