// The quick menu's layer page on the six-layer tool board with logical
// layers added: the grid's rows and sort order, Used Layer Only, the
// active-layer view, "#" edits, arrow keys, colours; the controls and the
// saved layer sets; sets read from view records of documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qeColor.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/dialog.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using Page = qeQDisplayControlLayerDlg;
using plat::ui::GridCell;

// The frame as the page sees it, recording what it is asked.
class LayerHost : public qeQuickMenuHost {
 public:
  qePCBView* GetActiveView() override { return active; }
  void UpdateDisplayPanes(int bits) override { calls.push_back("panes " + std::to_string(bits)); }
  void ToggleActiveLayerOnly(int bits) override {
    calls.push_back("toggle " + std::to_string(bits));
    if (active != nullptr) active->GetDisplay().ToggleActiveLayerOnly();
  }
  void ShowKeyIn(qePCBView&, int32_t key) override { calls.push_back("key-in " + std::to_string(key)); }
  void SendKeyToView(int32_t key) override { calls.push_back("view key " + std::to_string(key)); }
  int32_t CountOpenViews() override { return openViews; }
  void FillLayerPalettes() override { calls.push_back("palettes"); }
  qePCBView* active = nullptr;
  int32_t openViews = 1;
  std::vector<std::string> calls;
};

void AddLayer(qeLibBoard& board, uint32_t id, const char* name) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(static_cast<int32_t>(id));
  layer->SetName(name);
  board.GetLayerManager()->AddLayer(layer);
}

class LayerPageTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    plat::ui::ResetKit();
    qeLibBoard& b = *board->GetBoardPtr();
    // Only the logical layers named here.
    std::vector<qePcbLayer*> logical;
    for (auto it = b.GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr;) {
      const uint32_t id = it.GetKey();
      qePcbLayer* layer = it.GetNext();
      if (id >> 28 == 1) logical.push_back(layer);
    }
    for (qePcbLayer* layer : logical) b.GetLayerManager()->RemoveLayer(layer);
    AddLayer(b, 0x10000001, "ZONE");
    AddLayer(b, 0x10000002, "TOP_PASTE");
    AddLayer(b, 0x10000003, "ASSY");
    AddLayer(b, 0x10000004, "BOTTOM_PASTE");
    AddLayer(b, 0x10000005, "SILK10");
    AddLayer(b, 0x10000006, "SILK2");
    AddLayer(b, 0x60001000, "Guide");
    AddLayer(b, 0x60003000, "Drafting");
    host.active = board.get();
    frameWindow = std::make_unique<plat::ui::Widget>("Frame", nullptr);
    frameWindow->SetRect({0, 0, 400, 700});
    host_ = std::make_unique<qeQuickMenuLayerDlg>();
    host_->SetHost(&host);
    ASSERT_TRUE(host_->Create(frameWindow.get()));
    host_->Window()->SetRect({0, 0, 360, 680});
    Display().SetLayerCount(6);
  }
  void TearDown() override {
    host_.reset();
    frameWindow.reset();
    plat::ui::ResetKit();
    ToolDialogTest::TearDown();
  }
  qeDisplayDB& Display() { return board->GetDisplay(); }
  Page& P() { return host_->GetPage(); }
  qeCBCGPGridCtrl& Grid() { return *P().GetGrid(); }
  void Bind() { host_->BindDisplayDB(&Display()); }
  // Layer names of the rows under a group, top to bottom.
  std::vector<std::string> Names(int32_t group) {
    std::vector<std::string> out;
    const bool collapsed = group != 0 && !Grid().Expanded(group);
    if (collapsed) Grid().Expand(group, true);
    for (int32_t row : Grid().DisplayRows())
      if (Grid().ParentOf(row) == group) out.push_back(Grid().Cell(row, Page::COL_NAME)->text);
    if (collapsed) Grid().Expand(group, false);
    return out;
  }
  int32_t Row(uint32_t layer) { return P().FindLayerRow(layer); }
  plat::ui::ComboBox& SetBox() { return *P().ItemAs<plat::ui::ComboBox>(Page::IDC_SET_BOX); }
  bool Enabled(int32_t id) { return P().Item(id)->Enabled(); }
  // The centre of a cell in the grid's client coordinates.
  plat::ui::InputEvent At(int32_t row, int32_t col, plat::ui::InputEvent::Kind kind) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.button = plat::ui::InputEvent::Button::Left;
    for (int32_t c = 0; c < col; ++c) e.x += Grid().ColumnWidth(c);
    e.x += Grid().ColumnWidth(col) / 2;
    e.y = Grid().HeaderHeight() + Grid().DisplayIndex(row) * Grid().RowHeight() + Grid().RowHeight() / 2;
    return e;
  }
  void Click(int32_t row, int32_t col) {
    Grid().SetFocus();
    plat::ui::DeliverInput(Grid().Handle(), At(row, col, plat::ui::InputEvent::Kind::ButtonDown));
    plat::ui::DeliverInput(Grid().Handle(), At(row, col, plat::ui::InputEvent::Kind::ButtonUp));
  }
  void Key(int32_t key) {
    Grid().SetFocus();
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::KeyDown;
    e.key = key;
    plat::ui::DeliverInput(Grid().Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::KeyUp;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  void EditNumber(uint32_t layer, const std::string& text) {
    const int32_t row = Row(layer);
    GridCell cell = *Grid().Cell(row, Page::COL_NUMBER);
    cell.text = text;
    Grid().SetCell(row, Page::COL_NUMBER, cell);
    P().OnMappingEdited(row, Page::COL_NUMBER);
  }

  LayerHost host;
  std::unique_ptr<plat::ui::Widget> frameWindow;
  std::unique_ptr<qeQuickMenuLayerDlg> host_;
};

TEST(LayerSortKey, NamesSortByRoleAndNumber) {
  struct Case {
    const char* name;
    const char* key;
  };
  for (const Case c : {Case{"SILK2", "SILK00002"}, Case{"SILK10", "SILK00010"}, Case{"TOP_PASTE", "!_PASTE"},
                       Case{"bottom_paste", "~_paste"}, Case{"Stop2Top", "S!00002!"}, Case{"SILK_01", "SILK_00001"},
                       Case{"L123456", "L123456"}, Case{"ASSY", "ASSY"}, Case{"", ""}}) {
    qeString key = c.name;
    Page::MakeLayerSortKey(key);
    EXPECT_EQ(std::string(key.GetText()), c.key) << c.name;
  }
  EXPECT_TRUE(Page::IsNumber("17"));
  for (const char* text : {"", "1a", "-1", " 1"}) EXPECT_FALSE(Page::IsNumber(text)) << text;
}

TEST_F(LayerPageTest, RowsListConductorsThenLogicalLayersInKeyOrder) {
  // Two names with one key are both listed, in id order.
  AddLayer(*board->GetBoardPtr(), 0x10000007, "SILK_01");
  AddLayer(*board->GetBoardPtr(), 0x10000008, "SILK_1");
  Bind();
  EXPECT_EQ(Names(P().GetPhysicalGroup()), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L4094"}));
  EXPECT_EQ(Names(P().GetLogicalGroup()), (std::vector<std::string>{"TOP_PASTE", "ASSY", "SILK2", "SILK10",
                                                                    "SILK_01", "SILK_1", "ZONE", "BOTTOM_PASTE"}));
  // No row for the guide layer or any other class-6 layer.
  EXPECT_EQ(Row(0x60001000), 0);
  EXPECT_EQ(Row(0x60003000), 0);
  EXPECT_EQ(Grid().ColumnTitle(Page::COL_CHECK), "Visible");
  EXPECT_EQ(Grid().ColumnWidth(Page::COL_ACTIVE), 0);
  // The bottom layer shows the layer count.
  EXPECT_EQ(Grid().Cell(Row(4094), Page::COL_NUMBER)->integer, 6);
  EXPECT_EQ(Grid().Cell(Row(1), Page::COL_ID)->text, "1");
}

TEST_F(LayerPageTest, UsedLayerOnlyDropsEmptyLogicalLayersButKeepsConductors) {
  // One object moves onto SILK2; the other logical layers stay empty.
  board->GetBoardPtr()->GetChildren().GetAt(0)->SetLayer(0x10000006);
  Display().SetOption(QE_OPT_USED_LAYER_ONLY, 1);
  Bind();
  EXPECT_EQ(Names(P().GetPhysicalGroup()), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L4094"}));
  EXPECT_EQ(Names(P().GetLogicalGroup()), (std::vector<std::string>{"SILK2"}));
  qeContainerMap<uint32_t, bool> used;
  board->GetBoardPtr()->CollectUsedLayers(used);
  for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 4094u, 0x10000006u}) EXPECT_TRUE(used.Contains(id)) << id;
  EXPECT_FALSE(used.Contains(6)) << "the sixth conductor is entered as 4094";
  EXPECT_FALSE(used.Contains(0x10000001));
}

TEST_F(LayerPageTest, ActiveLayerViewMergesTheLogicalRowsBoxes) {
  Display().SetActiveLayerOnly(1);
  Display().SetActiveLayer(2);
  Display().SetForcedLayer(3, true);
  Bind();
  EXPECT_EQ(host_->GetTabs()->CurSel(), 1);
  EXPECT_EQ(Grid().ColumnTitle(Page::COL_CHECK), "Toggle");
  EXPECT_EQ(Grid().ColumnWidth(Page::COL_ACTIVE), 50);
  EXPECT_TRUE(P().IsClickOnDown());
  EXPECT_TRUE(Grid().SingleSelection());
  EXPECT_FALSE(Grid().Expanded(P().GetLogicalGroup()));
  // Physical rows: Active on the active layer, Toggle from the toggle set.
  EXPECT_TRUE(Grid().Cell(Row(2), Page::COL_ACTIVE)->check);
  EXPECT_TRUE(Grid().Cell(Row(3), Page::COL_CHECK)->check);
  EXPECT_FALSE(Grid().Cell(Row(4), Page::COL_CHECK)->check);
  // Logical rows: no boxes, columns 1 and 2 one cell.
  EXPECT_EQ(Grid().Cell(Row(0x10000003), Page::COL_CHECK)->type, plat::ui::CellType::Text);
  int32_t merges = 0;
  for (const plat::ui::GridRange& r : Grid().Merged()) merges += r.left == 1 && r.right == 2 && r.top == r.bottom;
  EXPECT_EQ(merges, 6);
  // A press on a physical row's name activates it at once.
  Grid().Expand(P().GetLogicalGroup(), true);
  Click(Row(5), Page::COL_NAME);
  EXPECT_EQ(Display().GetActiveLayer(), 5);
  EXPECT_TRUE(Grid().Cell(Row(5), Page::COL_ACTIVE)->check);
  EXPECT_FALSE(Grid().Cell(Row(2), Page::COL_ACTIVE)->check);
  // The "All Layer" tab switches the view back.
  host_->GetTabs()->Pick(0);
  EXPECT_FALSE(Display().IsActiveLayerOnly());
  EXPECT_EQ(Grid().ColumnTitle(Page::COL_CHECK), "Visible");
}

TEST_F(LayerPageTest, NumberEditsMapLogicalLayers) {
  Bind();
  const uint32_t assy = 0x10000003;
  struct Case {
    const char* typed;
    const char* shown;
    uint32_t mapping;
  };
  for (const Case c : {Case{"17", "", 0}, Case{"6", "6", 4094}, Case{"all", "all", 0xE0000000u}, Case{"Top", "1", 1},
                       Case{"None", "", 0}, Case{"2", "2", 2}, Case{"", "", 0}, Case{"99999999999", "", 0}}) {
    EditNumber(assy, c.typed);
    EXPECT_EQ(Grid().Cell(Row(assy), Page::COL_NUMBER)->text, c.shown) << c.typed;
    EXPECT_EQ(Display().GetLayerMapping(assy), c.mapping) << c.typed;
  }
  // Layer 3 switched off: "Bottom" is number 5, the bottom layer.
  board->GetBoardPtr()->GetLayerManager()->FindLayer(3)->SetExcluded(true);
  qeStackupOf(*board)->RebuildLayerMap();
  Bind();
  EXPECT_EQ(Row(3), 0);
  EditNumber(assy, "Bottom");
  EXPECT_EQ(Grid().Cell(Row(assy), Page::COL_NUMBER)->text, "5");
  EXPECT_EQ(Display().GetLayerMapping(assy), 4094u);
  // The refill shows the mapping by its number.
  Bind();
  EXPECT_EQ(Grid().Cell(Row(assy), Page::COL_NUMBER)->text, "5");
  // A physical row's number is no mapping.
  P().OnMappingEdited(Row(2), Page::COL_NUMBER);
  EXPECT_EQ(Display().GetLayerMapping(2), 0u);
}

TEST_F(LayerPageTest, ArrowKeysWrapAroundTheLogicalGroup) {
  Bind();
  const std::vector<int32_t> rows = Grid().DisplayRows();
  // Down on the last row goes to the top.
  Grid().SetCurrent(rows.back(), Page::COL_NAME);
  Key(plat::ui::kKeyDown);
  EXPECT_EQ(Grid().CurrentRow(), rows.front());
  // Up on the "Physical Layer" row goes to the last row.
  Key(plat::ui::kKeyUp);
  EXPECT_EQ(Grid().CurrentRow(), rows.back());
  // Without logical layers the keys only move the grid's own cell.
  for (uint32_t id = 0x10000001; id <= 0x10000006; ++id)
    board->GetBoardPtr()->GetLayerManager()->RemoveLayer(board->GetBoardPtr()->GetLayerManager()->FindLayer(id));
  Bind();
  ASSERT_EQ(P().GetLogicalGroup(), 0);
  const int32_t last = Grid().DisplayRows().back();
  Grid().SetCurrent(last, Page::COL_NAME);
  Key(plat::ui::kKeyDown);
  EXPECT_EQ(Grid().CurrentRow(), last);
}

TEST_F(LayerPageTest, ClicksToggleVisibilityAndAColourKeepsItsAlpha) {
  Display().SetColor(2, QE_CLASS_LAYER, qeColor(0x40102030u));
  Bind();
  // A click on the Visible box hides the layer.
  ASSERT_TRUE(Display().IsLayerVisible(4));
  Click(Row(4), Page::COL_CHECK);
  EXPECT_FALSE(Display().IsLayerVisible(4));
  EXPECT_FALSE(Grid().Cell(Row(4), Page::COL_CHECK)->check);
  // A click on its name shows it again.
  Click(Row(4), Page::COL_NAME);
  EXPECT_TRUE(Display().IsLayerVisible(4));
  EXPECT_TRUE(Grid().Cell(Row(4), Page::COL_CHECK)->check);
  // The colour dialog's choice keeps the old alpha; a cancel changes nothing.
  plat::ui::ScriptModal(plat::ui::ModalKind::Colour, 0, [](plat::ui::ModalSession& s) {
    s.colour = 0xAABBCC;
    s.End(plat::ui::kIdOk);
    return true;
  });
  Click(Row(2), Page::COL_COLOR);
  qeColor colour;
  Display().GetColor(2, QE_CLASS_LAYER, colour);
  EXPECT_EQ(colour.GetValue(), 0x40CCBBAAu);
  EXPECT_EQ(Grid().Cell(Row(2), Page::COL_COLOR)->colour, 0xAABBCCu);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Colour, plat::ui::kIdCancel);
  Click(Row(2), Page::COL_COLOR);
  Display().GetColor(2, QE_CLASS_LAYER, colour);
  EXPECT_EQ(colour.GetValue(), 0x40CCBBAAu);
}

TEST_F(LayerPageTest, ReferenceCountFollowsTheLayerCount) {
  for (const auto& [count, items] : {std::pair<int32_t, int32_t>{2, 2}, {8, 3}, {1, 1}, {0, 0}}) {
    Display().SetLayerCount(count);
    Bind();
    auto* box = P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_COUNT);
    EXPECT_EQ(box->Count(), items) << count;
    if (items > 0) {
      EXPECT_EQ(box->ItemText(items - 1), std::to_string(items));
    }
  }
  // Options outside the boxes (a document's) show no choice.
  Display().SetLayerCount(6);
  Display().SetOption(QE_OPT_REFERENCE_COUNT, 1000);
  Display().SetOption(QE_OPT_REFERENCE_SIDE, 7);
  Bind();
  EXPECT_EQ(P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_COUNT)->CurSel(), -1);
  EXPECT_EQ(P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_SIDE)->CurSel(), -1);
  Display().SetOption(QE_OPT_REFERENCE_COUNT, 2);
  Display().SetOption(QE_OPT_REFERENCE_SIDE, 2);
  Bind();
  EXPECT_EQ(P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_COUNT)->CurSel(), 1);
  EXPECT_EQ(P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_SIDE)->CurSel(), 2);
}

TEST_F(LayerPageTest, SetNamesEnableSaveAndDelete) {
  Bind();
  // Each keystroke reaches the page as the box's edit notice: the buttons
  // follow the text as it is typed, with no idle pass between.
  for (const auto& [typed, on] : {std::pair<const char*, bool>{"last view", false}, {"LAST VIEW", false},
                                  {"", false}, {"Alpha", true}, {"Last View2", true}, {"L", true}}) {
    ASSERT_TRUE(SetBox().Type(typed));
    EXPECT_EQ(Enabled(Page::IDC_SET_SAVE), on) << typed;
    EXPECT_EQ(Enabled(Page::IDC_SET_DELETE), on) << typed;
  }
  // Text set by the program is no typing: the buttons stay.
  SetBox().SetValue("Last View");
  EXPECT_TRUE(Enabled(Page::IDC_SET_SAVE));
  // Vertical View needs a second document.
  host.openViews = 1;
  P().OnUpdateVerticalView();
  EXPECT_FALSE(Enabled(Page::IDC_VERTICAL));
  host.openViews = 2;
  P().OnUpdateVerticalView();
  EXPECT_TRUE(Enabled(Page::IDC_VERTICAL));
}

TEST_F(LayerPageTest, SavedSetsApplyAndLastViewBringsTheOldSettingsBack) {
  Display().SetLayerVisible(2, false);
  Bind();
  ASSERT_NE(board->GetLayerSet("Last View"), nullptr);
  // Alpha: layer 2 shown.
  Display().SetLayerVisible(2, true);
  SetBox().SetValue("Alpha");
  P().OnBtnSaveLayerSet();
  EXPECT_EQ(host.calls.back(), "palettes");
  ASSERT_NE(board->GetLayerSet("Alpha"), nullptr);
  // Beta: layer 2 and 3 hidden.
  Display().SetLayerVisible(2, false);
  Display().SetLayerVisible(3, false);
  SetBox().SetValue("Beta");
  P().OnBtnSaveLayerSet();
  // Choosing Alpha keeps the settings shown before in "Last View".
  SetBox().Pick(SetBox().FindExact("Alpha"));
  EXPECT_TRUE(Display().IsLayerVisible(2));
  EXPECT_FALSE(board->GetLayerSet("Last View")->IsLayerVisible(3));
  EXPECT_TRUE(Enabled(Page::IDC_SET_SAVE));
  // Choosing it again stores the first choice's settings.
  SetBox().Pick(SetBox().FindExact("Alpha"));
  EXPECT_TRUE(board->GetLayerSet("Last View")->IsLayerVisible(3));
  // Choosing Beta, then "Last View" brings Alpha's settings back.
  SetBox().Pick(SetBox().FindExact("Beta"));
  EXPECT_FALSE(Display().IsLayerVisible(3));
  SetBox().Pick(SetBox().FindExact("Last View"));
  EXPECT_TRUE(Display().IsLayerVisible(2));
  EXPECT_TRUE(Display().IsLayerVisible(3));
  EXPECT_FALSE(Enabled(Page::IDC_SET_SAVE));
  EXPECT_FALSE(Enabled(Page::IDC_SET_DELETE));
}

TEST_F(LayerPageTest, DeletingASetRemovesOnlyThatName) {
  Bind();
  for (const char* name : {"Set1", "Set10"}) {
    SetBox().SetValue(name);
    P().OnBtnSaveLayerSet();
  }
  SetBox().SetValue("Set1");
  P().OnBtnDeleteLayerSet();
  EXPECT_EQ(board->GetLayerSet("Set1"), nullptr);
  EXPECT_NE(board->GetLayerSet("Set10"), nullptr);
  EXPECT_EQ(SetBox().FindExact("Set1"), -1);
  EXPECT_NE(SetBox().FindExact("Set10"), -1);
  EXPECT_EQ(SetBox().Value(), "");
  EXPECT_FALSE(Enabled(Page::IDC_SET_DELETE));
  // A name without a set: nothing to remove from the view.
  SetBox().SetValue("Nothing");
  P().OnBtnDeleteLayerSet();
  EXPECT_NE(board->GetLayerSet("Set10"), nullptr);
}

TEST_F(LayerPageTest, ChoosingByNameTakesTheExactNameFirst) {
  Bind();
  struct Saved {
    const char* name;
    uint32_t hidden;
  };
  for (const Saved s : {Saved{"A", 2}, Saved{"a", 3}, Saved{"Alpha", 4}}) {
    Display().SetAllLayersVisible(true);
    Display().SetLayerVisible(s.hidden, false);
    SetBox().SetValue(s.name);
    P().OnBtnSaveLayerSet();
  }
  struct Case {
    const char* asked;
    uint32_t hidden;
  };
  for (const Case c : {Case{"a", 3}, Case{"A", 2}, Case{"Alpha", 4}, Case{"alp", 4}}) {
    Display().SetAllLayersVisible(true);
    host_->SelectLayerSet(c.asked);
    for (uint32_t layer : {2u, 3u, 4u}) EXPECT_EQ(Display().IsLayerVisible(layer), layer != c.hidden) << c.asked;
  }
  // No match changes nothing.
  Display().SetAllLayersVisible(true);
  host_->SelectLayerSet("zzz");
  EXPECT_TRUE(Display().IsLayerVisible(2) && Display().IsLayerVisible(3) && Display().IsLayerVisible(4));
}

// Sets as documents carry them: written with the view record, read into a
// new view, then bound, listed, chosen and saved over.
TEST_F(LayerPageTest, SetsFromDocumentsOpenAndWork) {
  auto record = [](const qePCBView& view) {
    qeArchiveString archive;
    archive.SetVersion(20201010u);
    view.WriteDesign(archive);
    return std::string(archive.GetData(), static_cast<size_t>(archive.GetLength()));
  };
  struct Case {
    const char* what;
    std::function<void(qePCBView&)> prepare;
    int32_t listed;
  };
  auto set = [](qePCBView& v, const char* name, std::function<void(qeDisplayDB&)> edit) {
    auto* d = new qeDisplayDB();
    d->CopyFrom(&v.GetDisplay());
    if (edit) edit(*d);
    v.SetLayerSet(name, d);
  };
  const std::vector<Case> cases = {
      {"absent set", [](qePCBView& v) { v.m_savedViews.SetAt("Gone", nullptr); }, 1},
      {"empty name", [&](qePCBView& v) { set(v, "", nullptr); }, 2},
      {"ten thousand sets",
       [&](qePCBView& v) {
         for (int i = 0; i < 10000; ++i) set(v, ("S" + std::to_string(i)).c_str(), nullptr);
       },
       10001},
      {"upper-case last view", [&](qePCBView& v) { set(v, "LAST VIEW", nullptr); }, 2},
      {"options out of range",
       [&](qePCBView& v) {
         set(v, "Odd", [](qeDisplayDB& d) {
           d.SetOption(QE_OPT_REFERENCE_COUNT, 1000);
           d.SetOption(QE_OPT_REFERENCE_SIDE, 7);
         });
       },
       2},
      {"missing active layer", [&](qePCBView& v) { set(v, "Far", [](qeDisplayDB& d) { d.SetActiveLayer(77); }); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto it = board->GetLayerSetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
    board->m_savedViews.RemoveAll();
    c.prepare(*board);
    const std::string bytes = record(*board);
    qeArchiveString input;
    input.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
    input.SetVersion(20201010u);
    qePCBView copy;
    copy.SetFrame(&frame);
    copy.ReadDesign(input);
    ASSERT_FALSE(input.HasFailed());
    ASSERT_NE(copy.GetBoardPtr(), nullptr);
    host.active = &copy;
    copy.GetDisplay().SetLayerCount(6);
    host_->BindDisplayDB(&copy.GetDisplay());
    EXPECT_EQ(SetBox().Count(), c.listed);
    EXPECT_GT(Grid().DisplayRows().size(), 6u);
    // Every listed set applies; the absent one is never listed.
    for (int32_t i = 0; i < std::min(SetBox().Count(), 12); ++i) {
      SetBox().Pick(i);
      EXPECT_GT(Grid().DisplayRows().size(), 6u);
    }
    EXPECT_EQ(SetBox().FindExact("Gone"), -1);
    host_->SelectLayerSet("Gone");
    host_->SelectLayerSet("");
    auto* count = P().ItemAs<plat::ui::ComboBox>(Page::IDC_REFERENCE_COUNT);
    EXPECT_GE(count->CurSel(), -1);
    EXPECT_LT(count->CurSel(), count->Count());
    // Saving over an absent set makes a real one.
    SetBox().SetValue("Gone");
    P().OnBtnSaveLayerSet();
    EXPECT_NE(copy.GetLayerSet("Gone"), nullptr);
    host.active = board.get();
    host_->BindDisplayDB(nullptr);
  }
}

}  // namespace
}  // namespace qeTest
