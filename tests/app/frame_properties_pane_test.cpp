// The main frame's properties pane with the program's frame parts: what
// the active view selects fills it, refreshes and a closed view empty it,
// and the Properties button shows and hides it.
#include <gtest/gtest.h>

#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeSchInst.h"
#include "ui/qePropertiesBar.h"

namespace {

using namespace qeLibrary;

class FramePropertiesPane : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  plat::ui::PropertyList& List() { return *frame_->GetPropertiesBar()->GetList(); }
  std::string Row(const std::string& name) {
    for (int32_t id = 1; id <= List().Count(); ++id)
      if (List().Name(id) == name) return List().Value(id);
    return "(none)";
  }
  // What the view does after a click or an area pick: the selection list
  // goes to the frame's panes.
  void Select(qeMgrObjCad& manager, std::initializer_list<qeObjCad*> objects) {
    manager.ClearSelection();
    for (qeObjCad* object : objects) manager.SetObjectMode(object, true, 1);
    frame_->UpdateSelectionPanes(manager.GetList(1));
  }

  std::unique_ptr<qeProgramFrameParts> parts_;
};

TEST_F(FramePropertiesPane, TheActiveBoardsSelectionFillsThePane) {
  qePropertiesBar* pane = frame_->GetPropertiesBar();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->Text(), "Properties");
  EXPECT_EQ(pane->GetMainFrame(), static_cast<qeViewFrame*>(frame_.get()));
  qePCBView* view = OpenBoard();
  ASSERT_TRUE(view && view->GetBoardPtr());
  qeLibBoard& board = *view->GetBoardPtr();
  std::vector<qeObjCad*> components;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (board.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP) components.push_back(board.GetChildren().GetAt(i));
  ASSERT_GE(components.size(), 2u);

  Select(board.GetSelectionManager(), {components[0]});
  EXPECT_EQ(Row("Object Type"), "Component");
  EXPECT_EQ(Row("Ref.Des"), std::string(static_cast<const char*>(static_cast<qeInstComp*>(components[0])->GetRefDes())));
  Select(board.GetSelectionManager(), {components[0], components[1]});
  EXPECT_EQ(List().GroupName(0), "Object Count");
  EXPECT_EQ(Row("Components"), "2");
  EXPECT_EQ(Row("Total"), "2");

  // A refresh of the panes, and the view going away, empty it.
  Select(board.GetSelectionManager(), {components[0]});
  frame_->RefreshAllPanes(false, true);
  EXPECT_EQ(List().Count(), 0);
  Select(board.GetSelectionManager(), {components[0]});
  frame_->ClearActiveView();
  EXPECT_EQ(List().Count(), 0);

  // The Properties button shows and hides the pane.
  const bool shown = pane->Visible();
  frame_->OnBtnWinProperties();
  EXPECT_NE(pane->Visible(), shown);
  frame_->OnBtnWinProperties();
  EXPECT_EQ(pane->Visible(), shown);
}

TEST_F(FramePropertiesPane, ASchematicSelectionIsCountedAsParts) {
  qePCBView* view = OpenSchematic();
  ASSERT_TRUE(view && view->GetSchematic());
  qeSchSheet* sheet = view->GetSchematic()->GetSheets().GetAt(0);
  qeSchInst* a = sheet->GetInstances().GetAt(0);
  qeSchInst* b = sheet->GetInstances().GetAt(1);
  Select(view->GetSchematic()->GetSelectionManager(), {a, b});
  EXPECT_EQ(Row("Part"), "2");
  EXPECT_EQ(Row("Total"), "2");
  Select(view->GetSchematic()->GetSelectionManager(), {a});
  EXPECT_EQ(Row("Object Type"), "Symbol");
}

}  // namespace
