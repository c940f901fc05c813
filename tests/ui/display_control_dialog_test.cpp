// The display-control dialog on two loaded boards and a schematic: pages,
// icon, the saved copies that Cancel restores, the Visibility page's layer
// and object grids driven by kit input, and its option column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/ui/driver.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using D = qeDisplayControlDlg;
using V = qeDisplayControlVisibilityDlg;

class DisplayFrame : public ToolDialogFrame {
 public:
  std::vector<qePCBView*> GetDesignViews() const override { return views; }
  void ShowSetupDialog(int32_t page) override { calls.push_back("setup " + std::to_string(page)); }
  void RedrawLinkedViews(bool visible) override { calls.push_back(std::string("linked ") + (visible ? "1" : "0")); }
  void UpdateDisplayPanes(int bits) override { calls.push_back("panes " + std::to_string(bits)); }
  void ToggleActiveLayerOnly(int bits) override { calls.push_back("active layer only " + std::to_string(bits)); }
  // The calls since the last show that start with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> calls;
  qePCBView* GetComparedDesignView(const qePCBView& view) const override {
    if (!compareShown) return nullptr;
    for (qePCBView* v : views)
      if (v != &view) return v;
    return nullptr;
  }
  bool compareShown = false;
};

void AddLayer(qePCBView& view, uint32_t id, const char* name) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(static_cast<int32_t>(id));
  layer->SetName(name);
  view.GetBoardPtr()->GetLayerManager()->AddLayer(layer);
  view.GetDisplay().SetLayerVisible(id, true);
}

class DisplayControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetModalState();
    board = LoadedView(frame, 40);
    other = LoadedView(frame, 40);
    // Display layers listed in id order opposite to their sort order.
    AddLayer(*board, 0x10001001, "SILK_BOTTOM");
    AddLayer(*board, 0x10001002, "SILK_A");
    AddLayer(*board, 0x10001003, "SILK_TOP");
    schematic = std::make_unique<qePCBView>();
    schematic->SetFrame(&frame);
    schematic->OnSize(400, 300);
    auto* design = new qeSchematic();
    design->AddSheet(new qeSchSheet());
    schematic->m_schematic = design;
    schematic->GetDisplay().ResetForSchematic(1);
    frame.views = {board.get(), other.get()};
    frame.active = board.get();
    dialog = std::make_unique<D>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override {
    dialog.reset();
    plat::ui::ResetModalState();
  }
  // What the frame's ShowDisplayControl does for the active view.
  void Show(int32_t page = 0) {
    dialog->Attach(&frame.active->GetDisplay());
    dialog->SelectPage(page);
    dialog->Window()->Show(true);
    frame.calls.clear();
  }
  V& Page() { return dialog->GetVisibilityPage(); }
  qeCBCGPGridCtrl& Layers() { return *Page().GetLayerGrid(); }
  qeCBCGPGridCtrl& Objects() { return *Page().GetObjectGrid(); }
  static int32_t Row(qeCBCGPGridCtrl& g, int32_t index) { return g.DisplayRows().at(static_cast<size_t>(index)); }
  static int32_t CheckColumn(qeCBCGPGridCtrl& g) { return g.ColumnCount() - 2; }
  static std::vector<std::string> Names(qeCBCGPGridCtrl& g) {
    std::vector<std::string> out;
    for (int32_t row : g.DisplayRows()) out.push_back(g.Cell(row, g.ColumnCount() - 1)->text);
    return out;
  }
  static bool Checked(qeCBCGPGridCtrl& g, int32_t index) {
    return g.CheckItemAt(Row(g, index), CheckColumn(g))->GetValue();
  }
  static int32_t IndexOf(qeCBCGPGridCtrl& g, const std::string& name) {
    const std::vector<std::string> names = Names(g);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int32_t>(i);
    ADD_FAILURE() << name;
    return 0;
  }
  static plat::ui::InputEvent Mouse(qeCBCGPGridCtrl& g, plat::ui::InputEvent::Kind kind, int32_t index,
                                    int32_t col, uint32_t modifiers = 0) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.button = plat::ui::InputEvent::Button::Left;
    e.modifiers = modifiers;
    e.x = 5;
    for (int32_t c = 0; c < col; ++c) e.x += g.ColumnWidth(c);
    e.y = g.HeaderHeight() + index * g.RowHeight() + 2;
    return e;
  }
  // A press on one cell, the pointer moved with the button held over the
  // rows to another cell, and the release there (the same cell: a click).
  // Without `moves` the grid hears of no move between (the pointer left
  // and came back, say).
  static void Drag(qeCBCGPGridCtrl& g, int32_t from, int32_t to, int32_t col, int32_t toCol = -1,
                   uint32_t modifiers = 0, bool moves = true) {
    const int32_t endCol = toCol < 0 ? col : toCol;
    plat::ui::DeliverInput(g.Handle(), Mouse(g, plat::ui::InputEvent::Kind::ButtonDown, from, col, modifiers));
    if (moves)
      for (int32_t at = from; at != to + (to >= from ? 1 : -1); at += to >= from ? 1 : -1)
        plat::ui::DeliverInput(g.Handle(), Mouse(g, plat::ui::InputEvent::Kind::MouseMove, at,
                                                 at == to ? endCol : col, modifiers));
    plat::ui::DeliverInput(g.Handle(), Mouse(g, plat::ui::InputEvent::Kind::ButtonUp, to, endCol, modifiers));
  }
  static void Click(qeCBCGPGridCtrl& g, int32_t index, uint32_t modifiers = 0) {
    Drag(g, index, index, CheckColumn(g), -1, modifiers);
  }
  static void Key(plat::ui::Widget& w, plat::ui::InputEvent::Kind kind, int32_t key) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.key = key;
    plat::ui::DeliverInput(w.Handle(), e);
  }
  plat::ui::Widget& Item(int32_t id) { return *Page().Item(id); }
  bool Shown(int32_t id) { return Item(id).Visible(); }
  void ClickBox(int32_t id) { Page().ItemAs<plat::ui::CheckBox>(id)->Click(); }
  uint32_t Option(uint32_t number) { return board->GetDisplay().GetOption(number); }

  DisplayFrame frame;
  std::unique_ptr<qePCBView> board, other, schematic;
  std::unique_ptr<D> dialog;
};

TEST_F(DisplayControlTest, PagesClampAndTheIconFollowsTheDesign) {
  auto* tabs = dialog->ItemAs<plat::ui::TabControl>(D::kTabId);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->Count(), 3);
  EXPECT_EQ(dialog->Window()->Text(), "Display Preferences");
  for (auto [asked, opened] : {std::pair{5, 2}, std::pair{-1, 0}, std::pair{1, 1}, std::pair{2, 2}}) {
    dialog->SelectPage(asked);
    EXPECT_EQ(dialog->GetActivePage(), opened) << asked;
    // Only the chosen page shows.
    EXPECT_EQ(Page().Window()->Visible(), opened == 0) << asked;
    EXPECT_EQ(dialog->GetColorPage().Window()->Visible(), opened == 1) << asked;
    EXPECT_EQ(dialog->GetGridPage().Window()->Visible(), opened == 2) << asked;
  }
  EXPECT_EQ(dialog->GetColorPage().Template().caption, "Colors");
  EXPECT_EQ(dialog->GetGridPage().Template().caption, "Grid");

  // Every attach flashes the caption once.
  const int32_t flashes = dialog->Window()->FlashCount();
  Show();
  EXPECT_EQ(dialog->Window()->FlashCount(), flashes + 1);
  EXPECT_EQ(dialog->GetIcon(), D::kBoardIcon);
  EXPECT_EQ(dialog->GetGridPageDocKind(), 0);
  frame.active = schematic.get();
  Show();
  EXPECT_EQ(dialog->Window()->FlashCount(), flashes + 2);
  EXPECT_EQ(dialog->GetIcon(), D::kSchematicIcon);
  EXPECT_EQ(dialog->GetGridPageDocKind(), 1);
  EXPECT_EQ(Item(V::kLayersLabelId).Text(), "Instance Objects :");
  EXPECT_EQ(Names(Layers()), (std::vector<std::string>{"Border", "Border Property", "Component",
                                                      "Component Property", "Net", "Net Junction", "Net Property",
                                                      "Pin", "Pin Property"}));
  EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Shape", "Text", "Property"}));
  // A schematic row switches its item.
  Click(Objects(), 1);
  EXPECT_FALSE(schematic->GetDisplay().GetLayerVisible(11));
  EXPECT_FALSE(Checked(Objects(), 1));
  Page().SetAllLayers(false);
  for (uint32_t item = 0; item <= 8; ++item) EXPECT_FALSE(schematic->GetDisplay().GetLayerVisible(item)) << item;

  // Preference opens the options frame on General.
  dialog->Item(D::kPreferenceId)->SetFocus();
  dynamic_cast<plat::ui::Button*>(dialog->Item(D::kPreferenceId))->Click();
  EXPECT_EQ(frame.Calls("setup"), (std::vector<std::string>{"setup 0"}));
}

TEST_F(DisplayControlTest, CancelRestoresEveryViewAndTheSettingsOfTheLastShow) {
  const uint32_t layer2 = 2;
  frame.Settings().SetGridStyle(0, 0);
  Show();
  const qeColor red(255, 0, 0);
  qeColor before;
  other->GetDisplay().GetColor(1, QE_CLASS_LAYER, before);
  other->GetDisplay().SetColor(1, QE_CLASS_LAYER, red);
  Click(Layers(), 1);
  ASSERT_FALSE(board->GetDisplay().GetLayerVisible(layer2));
  frame.Settings().SetGridStyle(0, 1);

  dynamic_cast<plat::ui::Button*>(dialog->Item(D::kCancelId))->Click();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_TRUE(board->GetDisplay().GetLayerVisible(layer2));
  qeColor after;
  other->GetDisplay().GetColor(1, QE_CLASS_LAYER, after);
  EXPECT_EQ(after.GetValue(), before.GetValue());
  EXPECT_EQ(frame.Settings().GetGridStyle(0), 0);
  EXPECT_EQ(frame.Calls("panes -1"), (std::vector<std::string>{"panes -1"}));

  // OK keeps the edits; Cancel after a new show goes back to that show.
  Show();
  Click(Layers(), 1);
  dynamic_cast<plat::ui::Button*>(dialog->Item(D::kOkId))->Click();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(layer2));
  Show();
  Click(Layers(), 0);
  ASSERT_FALSE(board->GetDisplay().GetLayerVisible(1));
  dialog->OnCancelButton();
  EXPECT_TRUE(board->GetDisplay().GetLayerVisible(1));
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(layer2));
}

TEST_F(DisplayControlTest, CancelWithoutAViewStillRestoresTheSettings) {
  Show();
  frame.active = nullptr;
  frame.Settings().SetGridStyle(2, 1);
  dialog->OnCancelButton();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(frame.Settings().GetGridStyle(2), 0);
  EXPECT_TRUE(frame.Calls("panes").empty());
}

TEST_F(DisplayControlTest, LayerGridListsAndTogglesRowsByClickDragShiftAndSpace) {
  qePcbLayer* excluded = board->GetBoardPtr()->GetLayerManager()->FindLayer(3);
  ASSERT_NE(excluded, nullptr);
  excluded->SetExcluded(true);
  Show();
  // Physical layers first (an excluded one left out), then the display
  // layers with TOP first and BOTTOM last of their stem.
  std::vector<std::string> names = Names(Layers());
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"L1", "L2", "L4094"}));
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"SILK_TOP", "SILK_A", "SILK_BOTTOM"}));
  EXPECT_EQ(V::SortKey("silk_top"), "silk_!");
  // Byte order: upper case before lower case.
  EXPECT_LT(V::SortKey("SILK_TOP"), V::SortKey("silk_a"));
  EXPECT_EQ(V::SortKey("Bottom_Top"), "Bottom_!");
  EXPECT_EQ(V::SortKey("SILK_BOTTOM"), "SILK_~");

  qeDisplayDB& d = board->GetDisplay();
  // A click (press and release inside the cell) toggles the row.
  Click(Layers(), 0);
  EXPECT_FALSE(d.GetLayerVisible(1));
  EXPECT_FALSE(Checked(Layers(), 0));
  EXPECT_EQ(frame.Calls("panes"), (std::vector<std::string>{"panes 28"}));
  // Released outside the single selected cell: nothing.
  Drag(Layers(), 1, 1, V::kLayerCheck, V::kLayerName, 0, false);
  EXPECT_TRUE(d.GetLayerVisible(2));
  // Released on another row with no drag over the rows between: nothing.
  Drag(Layers(), 0, 2, V::kLayerCheck, -1, 0, false);
  EXPECT_TRUE(d.GetLayerVisible(2));
  EXPECT_FALSE(d.GetLayerVisible(1));
  // A drag over rows selects them in the grid, the pressed row staying
  // current, and the release sets them all to the opposite of that row.
  plat::ui::DeliverInput(Layers().Handle(), Mouse(Layers(), plat::ui::InputEvent::Kind::ButtonDown, 0, V::kLayerCheck));
  for (int32_t at : {1, 2})
    plat::ui::DeliverInput(Layers().Handle(), Mouse(Layers(), plat::ui::InputEvent::Kind::MouseMove, at, V::kLayerCheck));
  ASSERT_EQ(Layers().SelectionRanges().size(), 1u);
  EXPECT_EQ(Layers().SelectionRanges()[0].top, 0);
  EXPECT_EQ(Layers().SelectionRanges()[0].bottom, 2);
  EXPECT_EQ(Layers().CurrentRow(), Row(Layers(), 0));
  plat::ui::DeliverInput(Layers().Handle(), Mouse(Layers(), plat::ui::InputEvent::Kind::ButtonUp, 2, V::kLayerCheck));
  for (uint32_t id : {1u, 2u, static_cast<uint32_t>(QE_LAYER_BOTTOM)}) EXPECT_TRUE(d.GetLayerVisible(id)) << id;
  // Dragged back up again: the same through the helper.
  Drag(Layers(), 2, 0, V::kLayerCheck);
  for (uint32_t id : {1u, 2u, static_cast<uint32_t>(QE_LAYER_BOTTOM)}) EXPECT_FALSE(d.GetLayerVisible(id)) << id;
  Drag(Layers(), 0, 2, V::kLayerCheck);
  // A Shift selection from the current row: the same.
  Click(Layers(), 6);
  ASSERT_FALSE(d.GetLayerVisible(0x10001003));
  Click(Layers(), 8, plat::ui::kModShift);
  for (uint32_t id : {0x10001001u, 0x10001002u, 0x10001003u}) EXPECT_TRUE(d.GetLayerVisible(id)) << id;
  // Space in the grid toggles the current row.
  Key(Layers(), plat::ui::InputEvent::Kind::KeyUp, plat::ui::kKeySpace);
  EXPECT_FALSE(d.GetLayerVisible(0x10001003));
  // A click in one grid clears the other's selection.
  Click(Objects(), 0);
  EXPECT_EQ(Layers().CurrentRow(), 0);
  EXPECT_TRUE(Layers().SelectionRanges().empty());
  Click(Layers(), 0);
  EXPECT_EQ(Objects().CurrentRow(), 0);
  // Anything and Nothing; an excluded layer keeps its state.
  d.SetLayerVisible(3, true);
  dynamic_cast<plat::ui::Button*>(&Item(V::kLayersNoneId))->Click();
  for (int32_t i = 0; i < 9; ++i) EXPECT_FALSE(Checked(Layers(), i)) << i;
  EXPECT_TRUE(d.GetLayerVisible(3));
  dynamic_cast<plat::ui::Button*>(&Item(V::kLayersAllId))->Click();
  for (int32_t i = 0; i < 9; ++i) EXPECT_TRUE(Checked(Layers(), i)) << i;
}

TEST_F(DisplayControlTest, ObjectRowsSwitchClassesLayersAndTheComparedView) {
  Show();
  qeDisplayDB& d = board->GetDisplay();
  EXPECT_EQ(Names(Objects()),
            (std::vector<std::string>{"Reference Designator", "Pins", "Drill Holes", "Guide", "Segments", "Teardrops",
                                      "Fills", "Vias", "Text", "Dimension", "Shapes", "Comments", "Errors",
                                      "Components", "Review Item"}));
  const uint32_t all = static_cast<uint32_t>(-1);
  struct Case {
    const char* row;
    std::function<bool()> state;
  };
  const Case cases[] = {
      {"Guide", [&] { return d.IsLayerVisible(QE_LAYER_GUIDE); }},
      {"Review Item", [&] { return d.IsLayerVisible(QE_LAYER_DRAFTING_2); }},
      {"Segments", [&] { return d.Lookup(QE_OBJ_SEGMENT, all) && d.Lookup(QE_OBJ_ARC_SEGMENT, all); }},
      {"Text", [&] { return d.Lookup(QE_OBJ_LABEL, 1); }},
  };
  for (const Case& c : cases) {
    const int32_t index = IndexOf(Objects(), c.row);
    const bool was = Checked(Objects(), index);
    EXPECT_EQ(c.state(), was) << c.row;
    Click(Objects(), index);
    EXPECT_EQ(c.state(), !was) << c.row;
    EXPECT_EQ(Checked(Objects(), index), !was) << c.row;
  }
  // Errors reach the linked views.
  Click(Objects(), IndexOf(Objects(), "Errors"));
  EXPECT_EQ(frame.Calls("linked").size(), 1u);
  // Anything switches the drafting layers too.
  dynamic_cast<plat::ui::Button*>(&Item(V::kObjectsNoneId))->Click();
  EXPECT_FALSE(d.IsLayerVisible(QE_LAYER_GUIDE));
  EXPECT_FALSE(d.IsLayerVisible(QE_LAYER_DRAFTING_2));
  dynamic_cast<plat::ui::Button*>(&Item(V::kObjectsAllId))->Click();
  EXPECT_TRUE(d.IsLayerVisible(QE_LAYER_GUIDE));
  EXPECT_TRUE(d.IsLayerVisible(QE_LAYER_DRAFTING_2));
  for (int32_t i = 0; i < static_cast<int32_t>(Objects().DisplayRows().size()); ++i) EXPECT_TRUE(Checked(Objects(), i));

  // Vias off: only the active view without the compare dialog, both with it.
  const int32_t vias = IndexOf(Objects(), "Vias");
  ASSERT_TRUE(other->GetDisplay().Lookup(QE_OBJ_VIA, all));
  Click(Objects(), vias);
  EXPECT_FALSE(d.Lookup(QE_OBJ_VIA, all));
  EXPECT_TRUE(other->GetDisplay().Lookup(QE_OBJ_VIA, all));
  Click(Objects(), vias);
  frame.compareShown = true;
  Click(Objects(), vias);
  EXPECT_FALSE(d.Lookup(QE_OBJ_VIA, all));
  EXPECT_FALSE(other->GetDisplay().Lookup(QE_OBJ_VIA, all));
}

TEST_F(DisplayControlTest, GerberRowsSwitchTheShapeClassOnFirst) {
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
  Show();
  EXPECT_EQ(Names(Objects()), (std::vector<std::string>{"Line", "Circle", "Rectangle", "Oblong", "Polygon", "Text",
                                                       "Dimension", "Errors", "Components", "Review Item"}));
  qeDisplayDB& d = board->GetDisplay();
  const uint32_t all = static_cast<uint32_t>(-1);
  d.SetAt(QE_OBJ_SHAPE, all, false);
  d.SetAt(QE_OBJ_SHAPE, 5, false);
  Page().Refresh();
  Click(Objects(), 0);
  EXPECT_TRUE(d.Lookup(QE_OBJ_SHAPE, 5));
  EXPECT_TRUE(d.Lookup(QE_OBJ_SHAPE, all));
  // Gerber boards keep labels, Used Layer Only and input shapes hidden.
  for (int32_t id : {V::kUsedOnlyId, V::kInputShapeId, V::kCompLabelId, V::kCompFieldId, V::kPinLabelId,
                     V::kPinFieldId, V::kNetLabelId, V::kNetFieldId})
    EXPECT_FALSE(Shown(id)) << id;
  for (int32_t id : {V::kActiveOnlyId, V::kGrayId, V::kMirrorId, V::kGradientId, V::kObjectStyleId})
    EXPECT_TRUE(Shown(id)) << id;
  EXPECT_EQ(dialog->GetGridPageDocKind(), 2);
}

TEST_F(DisplayControlTest, OptionColumnFollowsTheKindAndWritesTheOptions) {
  board->GetDisplay().SetOption(QE_OPT_GRADIENT, 0);
  board->GetDisplay().SetOption(QE_OPT_COMP_LABEL_ON, 0);
  Show();
  EXPECT_FALSE(Item(V::kCompFieldId).Enabled());
  // Label size never shows; a board shows the label rows.
  for (int32_t id : {V::kLabelSizeLabelId, V::kLabelSizeId}) EXPECT_FALSE(Shown(id)) << id;
  for (int32_t id : {V::kUsedOnlyId, V::kInputShapeId, V::kCompLabelId, V::kPinFieldId}) EXPECT_TRUE(Shown(id)) << id;
  // The brightness row only with the gradient; the slider's end is 50%.
  ASSERT_EQ(Option(QE_OPT_GRADIENT), 0u);
  EXPECT_FALSE(Shown(V::kBrightnessId));
  ClickBox(V::kGradientId);
  EXPECT_EQ(Option(QE_OPT_GRADIENT), 1u);
  EXPECT_TRUE(Shown(V::kBrightnessId));
  Page().ItemAs<plat::ui::Slider>(V::kBrightnessId)->Drag(80);
  EXPECT_EQ(Item(V::kBrightnessValueId).Text(), "50%");
  EXPECT_EQ(Option(QE_OPT_BRIGHTNESS), 50u);
  ClickBox(V::kGradientId);
  EXPECT_FALSE(Shown(V::kBrightnessId));

  // Unchecking Component Label disables its list and keeps the field.
  ClickBox(V::kCompLabelId);
  Page().ItemAs<plat::ui::ComboBox>(V::kCompFieldId)->Pick(2);
  EXPECT_EQ(Option(QE_OPT_COMP_LABEL_ON), 1u);
  EXPECT_EQ(Option(QE_OPT_COMP_LABEL_KIND), 2u);
  ClickBox(V::kCompLabelId);
  EXPECT_EQ(Option(QE_OPT_COMP_LABEL_ON), 0u);
  EXPECT_EQ(Option(QE_OPT_COMP_LABEL_KIND), 2u);
  EXPECT_FALSE(Item(V::kCompFieldId).Enabled());

  // Options the boxes and lists write.
  ClickBox(V::kUsedOnlyId);
  ClickBox(V::kMirrorId);
  Page().ItemAs<plat::ui::ComboBox>(V::kObjectStyleId)->Pick(2);
  EXPECT_EQ(Option(QE_OPT_USED_LAYER_ONLY), 1u);
  EXPECT_EQ(Option(QE_OPT_MIRROR), 1u);
  EXPECT_EQ(Option(QE_OPT_OBJECT_STYLE), 2u);
  ClickBox(V::kActiveOnlyId);
  EXPECT_EQ(frame.Calls("active layer only"), (std::vector<std::string>{"active layer only -1"}));

  // The grid style list writes the settings' style of the kind the view
  // draws with ("Dot" 0, "Lines" 1); other kinds keep theirs.
  frame.Settings().SetGridStyle(1, 1);
  auto* style = Page().ItemAs<plat::ui::ComboBox>(V::kGridStyleId);
  style->Pick(style->FindExact("Dot"));
  EXPECT_EQ(frame.Settings().GetGridStyle(0), 0);
  style->Pick(style->FindExact("Lines"));
  EXPECT_EQ(frame.Settings().GetGridStyle(0), 1);
  frame.Settings().SetGridStyle(0, 0);
  Page().Refresh();
  EXPECT_EQ(style->Value(), "Dot");
  EXPECT_EQ(frame.Settings().GetGridStyle(1), 1);

  // A schematic keeps only the grid row.
  frame.active = schematic.get();
  Show();
  for (int32_t id : {V::kActiveOnlyId, V::kActiveFrontId, V::kUsedOnlyId, V::kInputShapeId, V::kCompLabelId,
                     V::kNetFieldId, V::kGrayId, V::kMirrorId, V::kGradientId, V::kObjectStyleId, V::kTextStyleId,
                     V::kBrightnessId, V::kLabelSizeId})
    EXPECT_FALSE(Shown(id)) << id;
  for (int32_t id : {V::kGridId, V::kGridStyleId}) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_EQ(style->Value(), "Lines");
}

TEST_F(DisplayControlTest, EnterKeepsTheEditsAndEscRestoresThem) {
  Show();
  Click(Layers(), 0);
  Key(Layers(), plat::ui::InputEvent::Kind::KeyDown, plat::ui::kKeyReturn);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(1));
  Show();
  Click(Layers(), 0);
  ASSERT_TRUE(board->GetDisplay().GetLayerVisible(1));
  Key(Layers(), plat::ui::InputEvent::Kind::KeyDown, plat::ui::kKeyEscape);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(1));
}

}  // namespace
}  // namespace qeTest
