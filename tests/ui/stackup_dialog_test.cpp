// The stack-up dialog on a loaded four-layer board: its rows and header,
// switching a layer off (at once in the view, in the numbers after OK),
// thickness, dielectric constant and material edits, the Material menu,
// OK, Cancel, Enter and Escape, a kept row across a refill, and a view
// that closes while the dialog shows its stack-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/driver.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using D = qeStackUpDlg;

class StackupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetModalState();
    view = LoadedView(frame, 40);
    other = LoadedView(frame, 40);
    frame.active = view.get();
    dialog = std::make_unique<qeStackUpDlg>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override {
    dialog.reset();
    plat::ui::ResetModalState();
  }
  static std::vector<int32_t> Box(const plat::WindowRect& r) { return {r.left, r.top, r.right, r.bottom}; }
  qeCBCGPGridCtrl& Grid() { return *dialog->GetGrid(); }
  int32_t Row(int32_t index) { return Grid().DisplayRows().at(static_cast<size_t>(index)); }
  std::string Text(int32_t index, int32_t col) { return Grid().Cell(Row(index), col)->Display(); }
  bool Checked(int32_t index) { return Grid().CheckItemAt(Row(index), D::kColEnable)->GetValue(); }
  qePcbLayer& Layer(qePCBView& v, uint32_t id) { return *v.GetBoardPtr()->GetLayerManager()->FindLayer(id); }
  // A press and release on a cell, as the mouse gives them.
  void Click(int32_t index, int32_t col) {
    plat::ui::InputEvent e;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = 5;
    for (int32_t c = 0; c < col; ++c) e.x += std::stoi(Grid().Prop("column." + std::to_string(c)).substr(
                                              Grid().Prop("column." + std::to_string(c)).rfind(',') + 1));
    e.y = Grid().HeaderHeight() + index * Grid().RowHeight() + 2;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    plat::ui::DeliverInput(Grid().Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  bool Edit(int32_t index, int32_t col, const std::string& typed) {
    return Grid().BeginEdit(Row(index), col) && Grid().EndEdit(&typed);
  }
  void Key(int32_t key) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::KeyDown;
    e.key = key;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }

  ToolDialogFrame frame;
  std::unique_ptr<qePCBView> view, other;
  std::unique_ptr<qeStackUpDlg> dialog;
};

TEST_F(StackupDialogTest, OpensOnTheActiveViewsConductorLayers) {
  frame.active = nullptr;
  EXPECT_FALSE(dialog->Open({0, 0, 1000, 800}));
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetStackup(), nullptr);

  frame.active = view.get();
  view->SetFocus();
  ASSERT_TRUE(dialog->Open({100, 50, 1100, 850}));
  EXPECT_TRUE(dialog->Window()->Visible());
  // Opened, it holds the keyboard, not the view it was opened over.
  EXPECT_EQ(plat::ui::Widget::Focused(), dialog->Window());
  EXPECT_EQ(Box(dialog->Window()->Rect()), (std::vector<int32_t>{600 - 375, 450 - 314, 600 + 375, 450 + 314}));
  EXPECT_EQ(dialog->GetStackup(), qeStackupOf(*view));
  ASSERT_EQ(Grid().DisplayRows().size(), 4u);
  const std::vector<std::string> titles = {"Enable",    "Order",          "Layer", "Type", "Material",
                                           "Thickness: 0mm", "Dielectric Constant"};
  for (int32_t c = 0; c < Grid().ColumnCount(); ++c) EXPECT_EQ(Grid().ColumnTitle(c), titles[c]);
  const char* names[] = {"L1", "L2", "L3", "L4094"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Checked(i));
    EXPECT_EQ(Text(i, D::kColLayer), names[i]);
    EXPECT_EQ(Text(i, D::kColType), "Conductor");
    EXPECT_EQ(Text(i, D::kColOrder), "");
    EXPECT_EQ(Grid().Cell(Row(i), D::kColMaterial)->options, (std::vector<std::string>{"None", "Copper"}));
  }
  // Every title fits its column in the grid's font; none narrower than
  // its standard width.
  for (int32_t c = 0; c < Grid().ColumnCount(); ++c) {
    const plat::ui::Font font = Grid().GetFont();
    EXPECT_GE(Grid().ColumnWidth(c), plat::ui::MeasureTextWidth(font.face, font.height, titles[c])) << c;
  }
  EXPECT_EQ(Grid().ColumnWidth(D::kColLayer), 200);
  // Only the edited columns take edits.
  EXPECT_FALSE(Grid().BeginEdit(Row(0), D::kColLayer));
  // Add Layer, Delete Layer, Move Up and Move Down wait.
  for (int32_t id : {D::kAddLayerId, D::kDeleteLayerId, D::kMoveUpId, D::kMoveDownId})
    EXPECT_FALSE(dialog->Item(id)->Enabled()) << id;
  // Add Layer's menu: before or after the chosen row; "Last" stays greyed.
  auto* add = dialog->ItemAs<plat::ui::Button>(D::kAddLayerId);
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->MenuItemEnabled(D::kAddBeforeId));
  EXPECT_TRUE(add->MenuItemEnabled(D::kAddAfterId));
  EXPECT_FALSE(add->MenuItemEnabled(D::kAddLastId));
  // A second open while shown keeps the place and takes the focus.
  dialog->Window()->SetRect({0, 0, 750, 628});
  ASSERT_TRUE(dialog->Open({100, 50, 1100, 850}));
  EXPECT_EQ(Box(dialog->Window()->Rect()), (std::vector<int32_t>{0, 0, 750, 628}));
}

TEST_F(StackupDialogTest, EditsWriteTheLayersAndTheThicknessTotal) {
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  ASSERT_TRUE(Edit(1, D::kColThickness, "0.035"));
  EXPECT_EQ(Grid().ColumnTitle(D::kColThickness), "Thickness: 0.035mm");
  EXPECT_DOUBLE_EQ(Layer(*view, 2).GetThickness(), 0.035);
  ASSERT_TRUE(Edit(0, D::kColThickness, "1.565"));
  EXPECT_EQ(Grid().ColumnTitle(D::kColThickness), "Thickness: 1.6mm");
  ASSERT_TRUE(Edit(2, D::kColDielectric, "4.5"));
  EXPECT_DOUBLE_EQ(Layer(*view, 3).GetSecondLength(), 4.5);
  ASSERT_TRUE(Edit(3, D::kColMaterial, "Copper"));
  EXPECT_STREQ(Layer(*view, 4094).GetMaterial().GetText(), "Copper");
  // Text that is no number keeps the edit open and the layer as it was.
  EXPECT_FALSE(Edit(1, D::kColThickness, "thick"));
  Grid().EndEdit(nullptr);
  EXPECT_DOUBLE_EQ(Layer(*view, 2).GetThickness(), 0.035);
  // The total is read back on a refill.
  dialog->FillGrid();
  EXPECT_EQ(Grid().ColumnTitle(D::kColThickness), "Thickness: 1.6mm");
}

TEST_F(StackupDialogTest, SwitchingALayerOffHidesItNowAndRenumbersOnOK) {
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  qeLayerStackupDB& stackup = *qeStackupOf(*view);
  // Another view becomes active meanwhile: the switch still acts on the
  // stack-up's own board and view.
  frame.active = other.get();
  const bool otherShows = other->GetDisplay().GetLayerVisible(2);
  Click(1, D::kColEnable);
  EXPECT_FALSE(Checked(1));
  EXPECT_TRUE(Layer(*view, 2).IsExcluded());
  EXPECT_FALSE(view->GetDisplay().GetLayerVisible(2));
  EXPECT_EQ(other->GetDisplay().GetLayerVisible(2), otherShows);
  EXPECT_FALSE(Layer(*other, 2).IsExcluded());
  // Layer stepping skips it at once; the numbers wait for OK.
  view->GetDisplay().SetActiveLayer(1);
  view->NextLayer();
  EXPECT_EQ(view->GetDisplay().GetActiveLayer(), 3);
  EXPECT_EQ(stackup.GetMappedLayer(3), 3);
  EXPECT_TRUE(frame.Only("panes").empty());
  ASSERT_TRUE(plat::ui::TestDriver(*dialog).Press(plat::ui::kIdOk));
  EXPECT_EQ(stackup.GetMappedLayer(3), 2);
  EXPECT_EQ(stackup.GetMappedLayer(4094), 3);
  EXPECT_EQ(stackup.GetMappedLayer(2), 0);
  EXPECT_EQ(frame.Only("panes"), (std::vector<std::string>{"panes 28"}));
  EXPECT_FALSE(dialog->Window()->Visible());
  // A click elsewhere than the Enable column switches nothing.
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  Click(0, D::kColLayer);
  EXPECT_FALSE(Layer(*view, 1).IsExcluded());
}

TEST_F(StackupDialogTest, MaterialMenuSetsEveryLayerAndADismissedMenuNothing) {
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  qeLayerStackupDB& stackup = *qeStackupOf(*view);
  plat::ui::TestDriver driver(*dialog);
  struct Step {
    intptr_t answer;
    const char* material;
    bool flag;
  };
  ASSERT_TRUE(Edit(0, D::kColMaterial, "FR-4 copper"));
  const Step steps[] = {
      {0, "FR-4 copper", false},                      // closed without a choice
      {D::kMaterialDefaultId, "Copper", true},
      {0, "Copper", true},
      {D::kMaterialResetId, "None", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.answer);
    plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, s.answer);
    driver.Press(D::kMaterialId);
    EXPECT_STREQ(Layer(*view, 1).GetMaterial().GetText(), s.material);
    EXPECT_EQ(Text(0, D::kColMaterial), s.material);
    EXPECT_EQ(stackup.IsDefaultMaterial(), s.flag);
    if (s.answer == D::kMaterialResetId) {
      EXPECT_STREQ(Layer(*view, 4094).GetMaterial().GetText(), "None");
    }
  }
}

TEST_F(StackupDialogTest, CancelEnterAndEscape) {
  qeLayerStackupDB& stackup = *qeStackupOf(*view);
  // Cancel and Escape hide and keep every edit; Enter confirms like OK.
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  Click(0, D::kColEnable);
  ASSERT_TRUE(Edit(1, D::kColThickness, "0.2"));
  ASSERT_TRUE(plat::ui::TestDriver(*dialog).Press(plat::ui::kIdCancel));
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_TRUE(Layer(*view, 1).IsExcluded());
  EXPECT_DOUBLE_EQ(Layer(*view, 2).GetThickness(), 0.2);
  EXPECT_EQ(stackup.GetMappedLayer(2), 2);

  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  EXPECT_FALSE(Checked(0));
  Key(plat::ui::kKeyEscape);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(stackup.GetMappedLayer(2), 2);

  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  Key(plat::ui::kKeyReturn);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(stackup.GetMappedLayer(2), 1);
}

TEST_F(StackupDialogTest, SelectedRowSurvivesARefill) {
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  Grid().SetCurrent(Row(2), D::kColThickness);
  dialog->FillGrid();
  EXPECT_EQ(Grid().DisplayIndex(Grid().CurrentRow()), 2);
  EXPECT_EQ(Grid().CurrentColumn(), D::kColThickness);
  // A view with fewer rows than the kept position clears the selection.
  dialog->SetStackup(nullptr, nullptr);
  dialog->FillGrid();
  EXPECT_TRUE(Grid().DisplayRows().empty());
  EXPECT_EQ(Grid().CurrentRow(), 0);
  // Without a stack-up OK only refreshes the panes and hides.
  dialog->OnOK();
  EXPECT_EQ(frame.Only("panes").size(), 1u);
}

TEST_F(StackupDialogTest, LetsGoOfAViewThatCloses) {
  ASSERT_TRUE(dialog->Open({0, 0, 1000, 800}));
  dialog->OnViewDestroyed(*other);
  EXPECT_TRUE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetStackup(), qeStackupOf(*view));
  frame.active = other.get();
  dialog->OnViewDestroyed(*view);
  view.reset();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetStackup(), nullptr);
  EXPECT_EQ(dialog->GetStackupView(), nullptr);
  EXPECT_TRUE(Grid().DisplayRows().empty());
  // Nothing reaches the gone board afterwards.
  dialog->FillGrid();
  dialog->OnOK();
  EXPECT_TRUE(Grid().DisplayRows().empty());
}

}  // namespace
}  // namespace qeTest
