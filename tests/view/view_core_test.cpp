// The design view's small operations that reach the panes, the reviews and
// the object queries.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/qeInstVia.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

constexpr uint32_t kAnyKey = 0xFFFFFFFFu;

TEST(ViewCore, RenamingTheDesignRefreshesThePanesOnce) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  view->SetDesignName("");
  EXPECT_TRUE(frame.Only("design panes").empty()) << "an empty name changes nothing";
  view->SetDesignName("renamed");
  EXPECT_EQ(std::string(view->GetDesignName()), "renamed");
  EXPECT_EQ(frame.Only("design panes").size(), 1u);
  qeString title;
  view->GetTitleText(title);
  EXPECT_EQ(std::string(title), "renamed");
}

TEST(ViewCore, ActiveLayerOnlyShowsTheMarkedLayersToo) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  qeDisplayDB& display = view->GetDisplay();
  ASSERT_EQ(display.GetLayerCount(), 4);
  display.SetActiveLayer(3);
  display.SetOption(QE_OPT_REFERENCE_COUNT, 0);
  display.SetOption(QE_OPT_REFERENCE_SIDE, 0);
  // Layer 1 is hidden in the layer map, which is entered before the marked
  // layers: marking it must still show it; a mark taken back shows nothing.
  display.SetLayerVisible(1, false);
  display.SetLayerVisible(2, false);
  display.SetForcedLayer(1, true);
  display.SetForcedLayer(2, false);
  qeDisplayDB target;
  view->CollectVisibleLayers(target);
  EXPECT_TRUE(target.GetLayerVisible(1));
  EXPECT_FALSE(target.GetLayerVisible(2));
  EXPECT_TRUE(target.GetLayerVisible(0x60002000));
}

TEST(ViewCore, ShowReviewStampsItTakesItsDisplayAndRefillsThePane) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  view->ShowReview(nullptr);
  EXPECT_TRUE(frame.Only("review pane").empty());

  auto* stored = new qeDisplayDB();
  stored->CopyFrom(&view->GetDisplay());
  stored->SetActiveLayer(2);
  stored->SetOption(QE_OPT_GRADIENT, 1);
  view->SetReviewDisplay("R-7", stored);
  qePcbReview review;
  review.SetReviewId("R-7");
  view->GetDisplay().SetActiveLayer(1);
  view->ShowReview(&review);
  EXPECT_FALSE(review.GetTimeStamp().IsEmpty());
  EXPECT_EQ(view->GetDisplay().GetActiveLayer(), 2);
  EXPECT_EQ(view->GetDisplay().GetOption(QE_OPT_GRADIENT), 1u);
  EXPECT_EQ(frame.Only("review pane").size(), 1u);

  // A review without stored settings leaves the display as it is.
  qePcbReview other;
  other.SetReviewId("R-8");
  view->GetDisplay().SetActiveLayer(3);
  view->ShowReview(&other);
  EXPECT_EQ(view->GetDisplay().GetActiveLayer(), 3);
  EXPECT_EQ(frame.Only("review pane").size(), 2u);
}

TEST(ViewCore, BoardQuerySearchesTheConductorLayersWithTheViewsReview) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 400, 400, 300);
  qeLibBoard* board = view->GetBoardPtr();
  ASSERT_NE(board, nullptr);
  const int32_t conductors = board->GetConductorLayerCount();
  ASSERT_GE(conductors, 3);
  qePcbReview review;
  view->m_currentReview = &review;
  view->GetDisplay().SetOption(QE_OPT_PICK_BY_OUTLINE, 1);

  qePcbFilter query;
  query.SetLayerFlag(77, true);  // left from an earlier query
  query.SetAt(QE_TYPE_INSTVIA, kAnyKey, true);
  query.transform.scaleX = 1;
  query.mode = 4;
  const qeRect& e = view->GetExtentRect();
  query.rects.Add(qeRect(e.GetMinX(), e.GetMinY(), e.GetMaxX(), e.GetMaxY()));
  qeContainerLinear<qeObjCad*> found;
  view->QueryBoardObjects(query, found);

  EXPECT_FALSE(query.GetLayerFlag(77));
  for (int32_t layer = 1; layer < conductors; ++layer) EXPECT_TRUE(query.GetLayerFlag(layer)) << layer;
  EXPECT_TRUE(query.GetLayerFlag(4094));
  EXPECT_EQ(query.review, &review);
  EXPECT_TRUE(query.fillOutline);
  int32_t vias = 0;
  for (auto it = found.GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    EXPECT_EQ(object->GetTypeCode(), QE_TYPE_INSTVIA);
    ++vias;
  }
  EXPECT_GT(vias, 0) << "the board's vias pass a query over the whole board";
  EXPECT_EQ(board->GetSelectionManager().GetList(1)->GetCount(), 0) << "a query selects nothing";
  view->m_currentReview = nullptr;

  qeSchFilter schematicQuery;
  EXPECT_EQ(view->QuerySchematicObjects(schematicQuery), nullptr) << "a board view has no schematic";
}

TEST(ViewCore, SchematicQuerySearchesEverySheet) {
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  qeSchematic schematic;
  schematic.GetSelectionManager().SetSchematic(&schematic);
  view.m_schematic = &schematic;
  view.GetDisplay().SetSheetCount(3);
  qeSchFilter query;
  query.mode = 4;
  query.SetSheet(9, true);  // left from an earlier query
  qeContainerLinear<qeObjCad*>* list = view.QuerySchematicObjects(query);
  EXPECT_NE(list, nullptr);
  EXPECT_FALSE(query.IsSheetSearched(9));
  for (int32_t sheet = 1; sheet <= 3; ++sheet) EXPECT_TRUE(query.IsSheetSearched(sheet)) << sheet;
  qePcbFilter boardQuery;
  qeContainerLinear<qeObjCad*> found;
  view.QueryBoardObjects(boardQuery, found);
  EXPECT_EQ(found.GetCount(), 0) << "a schematic view has no board";
  EXPECT_EQ(boardQuery.layers.GetCount(), 0);
  view.m_schematic = nullptr;
}

}  // namespace
}  // namespace qeTest
