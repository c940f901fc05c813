// The design view's small operations that reach the panes, the reviews and
// the object queries.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeMgrPart.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// With every bit set, the key makes a filter entry cover a whole object type instead of one item.
constexpr uint32_t kAnyKey = 0xFFFFFFFFu;

TEST(ViewCore, RenamingTheDesignRefreshesThePanesOnce) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 130, 400, 300);
  view->SetDesignName("");
  EXPECT_TRUE(frame.Only("design panes").empty()) << "an empty name changes nothing";
  view->SetDesignName("renamed");
  EXPECT_EQ(std::string(view->GetDesignName()), "renamed");
  // Counted from the frame's creation, so neither the load nor the empty name may have refreshed
  // the panes.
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
  // Both reference options are off, so that no layer comes in on the active layer's account and
  // layers 1 and 2 can show only by their marks.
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
  // Starting from the view's own display leaves only the active layer and the gradient option to
  // tell the two apart.
  stored->CopyFrom(&view->GetDisplay());
  stored->SetActiveLayer(2);
  stored->SetOption(QE_OPT_GRADIENT, 1);
  // The view keeps the display under the review's id and takes over the pointer; it is not deleted
  // here.
  view->SetReviewDisplay("R-7", stored);
  qePcbReview review;
  review.SetReviewId("R-7");
  // A value other than the stored 2, so that the 2 read back below can only come from the stored
  // display.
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
  // The pane is refilled even without stored settings; the count includes the first review's
  // refill, 1 + 1 = 2.
  EXPECT_EQ(frame.Only("review pane").size(), 2u);
}

// The view prepares the caller's filter before searching: it clears old layer flags, flags the
// conductor layers and adds its current review and outline option. The object types, mode and
// rectangle are the caller's to set.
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
  // The last conductor layer is flagged under the number 4094 and not under its position, so the
  // loop stops one short: with four conductor layers it checks 1 to 3, and the line after it
  // checks the fourth.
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
  // The review is declared after the view and so destroyed before it; the view must not be left
  // pointing at it.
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
  // A list comes back even though this schematic was given no sheets; null is the answer of a view
  // without a schematic.
  EXPECT_NE(list, nullptr);
  EXPECT_FALSE(query.IsSheetSearched(9));
  for (int32_t sheet = 1; sheet <= 3; ++sheet) EXPECT_TRUE(query.IsSheetSearched(sheet)) << sheet;
  qePcbFilter boardQuery;
  qeContainerLinear<qeObjCad*> found;
  view.QueryBoardObjects(boardQuery, found);
  EXPECT_EQ(found.GetCount(), 0) << "a schematic view has no board";
  // Without a board the filter is not prepared either: no layer flags are entered.
  EXPECT_EQ(boardQuery.layers.GetCount(), 0);
  // The view deletes the schematic it holds, and this one is on the stack, so it has to be taken
  // away first.
  view.m_schematic = nullptr;
}

TEST(ViewCore, ClickingANetTogglesItsHighlight) {
  // The ".qea" fixture: a board whose nets are in its net manager.
  qeRegisterStandardReaders();
  RecordingFrame frame;
  auto view = std::make_unique<qePCBView>();
  view->SetFrame(&frame);
  view->OnSize(800, 600);
  const std::string path = std::string(NORVANE_SOURCE_DIR) + "/tests/formats/qea/data/board.qea";
  view->SetInput(path.c_str(), QE_VIEW_KIND_QEA);
  ASSERT_EQ(view->RunLoader(false), 1u);
  view->ZoomAll(false);
  qeLibBoard* board = view->GetBoardPtr();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->GetNetManager(), nullptr);
  const qeInstVia* via = nullptr;
  qeCadNet* net = nullptr;
  // Ends at the first via whose net name the net manager knows; via still points at it then, since
  // net is tested before the next child is read.
  for (int32_t i = 0; i < board->GetChildren().GetCount() && net == nullptr; ++i) {
    const qeCadPcb* child = board->GetChildren().GetAt(i);
    if (child->GetTypeCode() != QE_TYPE_INSTVIA) continue;
    via = static_cast<const qeInstVia*>(child);
    net = board->GetNetManager()->FindNet(via->GetNetName());
  }
  ASSERT_NE(net, nullptr) << "the fixture has a via on a named net";
  const qeMgrObjCad::ObjectList* highlighted = board->GetSelectionManager().GetList(2);
  const qePoint at = view->ToScreen(via->GetOrigin());

  // Cleared so that the flag found set below is the toggle's doing.
  view->m_relayer = false;
  view->ToggleNetHighlightAt(at, qePoint());
  // The highlight is kept in two places that must agree: bit 0x02 of the net's flags and list 2 of
  // the selection manager.
  EXPECT_NE(net->GetFlags() & 0x02, 0u);
  EXPECT_EQ(highlighted->GetCount(), 1);
  EXPECT_EQ(frame.shownObject, net);
  EXPECT_TRUE(view->m_relayer);
  view->ToggleNetHighlightAt(at, qePoint());
  EXPECT_EQ(net->GetFlags() & 0x02, 0u) << "a second click takes the highlight back";
  EXPECT_EQ(highlighted->GetCount(), 0);

  // Far outside the board nothing is hit and nothing changes.
  const size_t shown = frame.Only("properties").size();
  view->ToggleNetHighlightAt(qePoint(-100000, -100000), qePoint());
  EXPECT_EQ(highlighted->GetCount(), 0);
  EXPECT_EQ(frame.Only("properties").size(), shown);
}

}  // namespace
}  // namespace qeTest
