// The Go To pickers (active layer of a board, sheet of a schematic), the
// drafting-layer picker and the Gerber import target, driven by kit input
// events: a four-layer board (bottom 4094) with two drafting-class layers
// and one logical layer, and a three-sheet schematic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "render/qeDisplayDB.h"
#include "ui/CImportGerberDlg.h"
#include "ui/qeSetActiveLayerDlg.h"
#include "ui/qeSetActiveSheetDlg.h"
#include "ui/qeSetDraftingLayerDlg.h"
#include "view/qeDimensionProc.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using plat::ui::InputEvent;
using LayerPicker = qeSetActiveLayerDlg;
using SheetPicker = qeSetActiveSheetDlg;
using DraftingPicker = qeSetDraftingLayerDlg;

// RegisterPickerBoard registers its reader under this kind and SetUp passes the same value to
// SetInput, so RunLoader finds that reader; the two uses have to stay equal.
constexpr int32_t kPickerBoardKind = 0x7E3000;
// Kept unsigned like the other ids in the board's table. The value fits in a positive int32_t, so
// the casts for SetLayer and the active layer don't change it.
constexpr uint32_t kLogical = 0x10000001;
constexpr int32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22;

// The frame as the pickers see it; the drafting-layer dialog is the real
// one, as the main frame runs it.
class PickerFrame : public ToolDialogFrame {
 public:
  void RefreshBrowserPages() override { Record("browser pages"); }
  // Blocks until the dialog ends and answers true for OK alone. A test that gets here has to queue
  // a modal script first, since a dialog without one ends as cancelled and the tool is told no.
  bool RunDraftingLayerDialog(qePCBView&) override {
    DraftingPicker dialog(this);
    return dialog.DoModal() == plat::ui::kIdOk;
  }
};

void RegisterPickerBoard() {
  // Builds its board in code and ignores the contents of the file it is handed, so the tests
  // depend on no design file on disk.
  struct Reader : qePcbParser {
    using qePcbParser::qePcbParser;
    void Parse(qeLibBoard* board) override {
      qeFillSyntheticBoard(*board, 4);
      // Only the layers named here.
      qeMgrLayer& layers = *board->GetLayerManager();
      // The layers are gathered first and removed in a second pass, because RemoveLayer changes
      // the collection that the iterator is walking.
      std::vector<qePcbLayer*> all;
      for (auto it = layers.GetLayerIterator(); it.GetNode() != nullptr;) all.push_back(it.GetNext());
      for (qePcbLayer* layer : all) layers.RemoveLayer(layer);
      // The conductor ids jump from 3 to 4094 on purpose: the bottom layer is row 3 and number 4,
      // so a picker that mistook ids for rows or numbers would fail. The two 0x6000xxxx layers
      // must not turn up in either picker's list.
      const std::pair<uint32_t, const char*> table[] = {
          {1, "TOP"},           {2, "INNER2"},          {3, "INNER3"},          {4094, "BOTTOM"},
          {kLogical, "SILK"},   {0x60001000, "Guide"}, {0x60003000, "Notes"}};
      for (const auto& [id, name] : table) {
        auto* layer = new qePcbLayer();
        layer->SetLayer(static_cast<int32_t>(id));
        layer->SetName(name);
        layers.AddLayer(layer);
      }
    }
    bool Bind() override { return true; }
  };
  // Runs once per test, from SetUp, and has to come before RunLoader. The factory captures
  // nothing, so registering the same kind again for the next test leaves no reference to an
  // earlier fixture.
  qeRegisterDesignReader(kPickerBoardKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    return std::make_unique<Reader>(kPickerBoardKind, *input.file);
  });
}

// A cell's centre in the grid's client coordinates.
InputEvent At(const qeCBCGPGridCtrl& grid, int32_t index, int32_t col, InputEvent::Kind kind) {
  // `index` is a position among the displayed rows, not a row id. With rows 20 high, index 1 gives
  // y = header + 20 + 10, the middle of the second row. For x the widths of the columns before
  // `col` are added up, and a hidden column of width 0 adds nothing. Scrolling isn't allowed for,
  // so the grid must stand at its top left.
  InputEvent e;
  e.kind = kind;
  e.button = InputEvent::Button::Left;
  for (int32_t c = 0; c < col; ++c) e.x += grid.ColumnWidth(c);
  e.x += grid.ColumnWidth(col) / 2;
  e.y = grid.HeaderHeight() + index * grid.RowHeight() + grid.RowHeight() / 2;
  return e;
}

// Sends the press without a release, so that a test can look at the state between the two; Click
// adds the release.
void Press(qeCBCGPGridCtrl& grid, int32_t index, int32_t col) {
  grid.SetFocus();
  plat::ui::DeliverInput(grid.Handle(), At(grid, index, col, InputEvent::Kind::ButtonDown));
}

void Release(qeCBCGPGridCtrl& grid, int32_t index, int32_t col) {
  plat::ui::DeliverInput(grid.Handle(), At(grid, index, col, InputEvent::Kind::ButtonUp));
}

void Click(qeCBCGPGridCtrl& grid, int32_t index, int32_t col) {
  Press(grid, index, col);
  Release(grid, index, col);
}

// Escape and Return can close the picker on the key-down, yet the key-up still goes to the same
// grid. The grid must therefore outlive the close, which holds here: the fixture owns the modeless
// pickers, and a modal dialog lives until its DoModal has returned.
void Key(qeCBCGPGridCtrl& grid, int32_t key) {
  grid.SetFocus();
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = key;
  plat::ui::DeliverInput(grid.Handle(), e);
  e.kind = InputEvent::Kind::KeyUp;
  plat::ui::DeliverInput(grid.Handle(), e);
}

// Turns the grid's row id into a display position, the same count that At uses. The tests expect
// -1 when no row is current.
int32_t CurrentIndex(const qeCBCGPGridCtrl& grid) { return grid.DisplayIndex(grid.CurrentRow()); }

// Walks the displayed rows, so a filter shortens the result and the order is the one on screen.
// Every displayed row needs a cell in `col`, as the pointer is used unchecked.
std::vector<std::string> Column(const qeCBCGPGridCtrl& grid, int32_t col) {
  std::vector<std::string> out;
  for (int32_t row : grid.DisplayRows()) out.push_back(grid.Cell(row, col)->Display());
  return out;
}

std::vector<bool> Checks(const qeCBCGPGridCtrl& grid, int32_t col) {
  std::vector<bool> out;
  for (int32_t row : grid.DisplayRows()) out.push_back(grid.Cell(row, col)->check);
  return out;
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetKit();
    plat::ui::ResetModalState();
    RegisterPickerBoard();
    board = std::make_unique<qePCBView>();
    board->SetFrame(&frame);
    board->UseFixedText(true);
    board->OnSize(400, 300);
    board->SetInput("pickers.brd", kPickerBoardKind);
    // A failed load ends SetUp here, and GoogleTest then skips the test body, so the tests can use
    // both views without checking them.
    ASSERT_EQ(board->RunLoader(false), 1u);
    Display().SetLayerCount(4);
    // Layer 1 is the starting point that the cancel test expects to get back.
    Display().SetActiveLayer(1);
    auto* schematic = new qeSchematic();
    for (const char* name : {"Power", "Logic", "Connectors"}) {
      auto* sheet = new qeSchSheet();
      sheet->name = name;
      schematic->AddSheet(sheet);
    }
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&frame);
    schematicView->OnSize(400, 300);
    schematicView->m_schematic = schematic;
    // The schematic is put together by hand, without the loader, so the display has to be told the
    // sheet count. It must match the three names above; sheets count from 1, which makes "Power"
    // sheet 1.
    schematicView->GetDisplay().SetSheetCount(3);
    schematicView->GetDisplay().SetActiveSheet(1);
    frame.views = {board.get(), schematicView.get()};
    // The board is the active view by default; ShowSheetPicker moves the frame to the schematic
    // view for the rest of its test.
    frame.active = frame.view = board.get();
  }
  void TearDown() override {
    // The pickers go before the kit is reset, while the windows they made still belong to a live
    // kit.
    layerPicker.reset();
    sheetPicker.reset();
    plat::ui::ResetModalState();
    plat::ui::ResetKit();
  }
  qeDisplayDB& Display() { return board->GetDisplay(); }
  const qeMgrLayer::LayerMap& Layers() { return board->GetBoardPtr()->GetLayerManager()->GetLayerMap(); }
  // The layer picker bound to the board and shown, as Go To shows it.
  LayerPicker& ShowLayerPicker() {
    // Each call replaces the picker before, so references to an earlier picker or its grid dangle
    // afterwards. Creation is checked with EXPECT because ASSERT can't be used in a function that
    // returns a value.
    layerPicker = std::make_unique<LayerPicker>(&frame);
    EXPECT_TRUE(layerPicker->Create());
    layerPicker->Init(&Display(), &Layers());
    layerPicker->Window()->SetRect({0, 0, 400, 400});
    layerPicker->Window()->Show(true);
    return *layerPicker;
  }
  SheetPicker& ShowSheetPicker() {
    frame.active = frame.view = schematicView.get();
    sheetPicker = std::make_unique<SheetPicker>(&frame);
    EXPECT_TRUE(sheetPicker->Create());
    sheetPicker->Init(&schematicView->GetDisplay());
    sheetPicker->Window()->SetRect({0, 0, 340, 400});
    sheetPicker->Window()->Show(true);
    return *sheetPicker;
  }
  // Runs the drafting-layer dialog with `step` as the user's part; answers
  // the dialog's result.
  intptr_t RunDrafting(const std::function<void(DraftingPicker&, qeCBCGPGridCtrl&)>& step) {
    // The script has to be queued before DoModal, which runs it. `step` may capture the test's
    // locals by reference, since DoModal returns before this function does. A step that ends the
    // dialog itself, by Return or Escape, sets `ended`; any other step is followed by a cancel, so
    // the modal loop can't hang.
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, DraftingPicker::IDD, [step](plat::ui::ModalSession& s) {
      auto& dialog = *static_cast<DraftingPicker*>(s.dialog);
      step(dialog, *dialog.GetGrid());
      if (!s.ended) dialog.OnCancel();
      return true;
    });
    DraftingPicker dialog(&frame);
    return dialog.DoModal();
  }

  // Declared first and so destroyed last: the views and the pickers hold a pointer to the frame
  // and are taken down before it.
  PickerFrame frame;
  std::unique_ptr<qePCBView> board, schematicView;
  std::unique_ptr<LayerPicker> layerPicker;
  std::unique_ptr<SheetPicker> sheetPicker;
};

// ------------------------------------------------------------ layer picker

TEST_F(PickerTest, LayerPickerListsConductorLayersAndMakesTheActiveLayersRowCurrent) {
  // A layer switched off in the stack-up is listed with its number.
  board->GetBoardPtr()->FindLayer(3)->SetExcluded(true);
  struct Case {
    int32_t active;
    int32_t row;  // -1: no current row
  };
  // Ids are not row numbers: the bottom layer, a logical layer and no
  // layer at all.
  for (const Case c : {Case{4094, 3}, Case{1, 0}, Case{3, 2}, Case{0, -1}, Case{static_cast<int32_t>(kLogical), -1}}) {
    SCOPED_TRACE(c.active);
    Display().SetActiveLayer(c.active);
    qeCBCGPGridCtrl& grid = *ShowLayerPicker().GetGrid();
    EXPECT_EQ(Column(grid, LayerPicker::COL_ID), (std::vector<std::string>{"1", "2", "3", "4094"}));
    // The number is the layer's place among the conductor layers, so id 4094 shows as 4. Layer 3
    // keeps its number although it is excluded, and the logical layer and the drafting-class ones
    // aren't listed.
    EXPECT_EQ(Column(grid, LayerPicker::COL_NUMBER), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(grid, LayerPicker::COL_NAME), (std::vector<std::string>{"TOP", "INNER2", "INNER3", "BOTTOM"}));
    EXPECT_EQ(grid.ColumnWidth(LayerPicker::COL_ID), 0);
    EXPECT_EQ(grid.RowHeight(), 20);
    EXPECT_EQ(grid.LargeRowHeight(), 30);
    EXPECT_EQ(CurrentIndex(grid), c.row);
    if (c.row >= 0) {
      EXPECT_EQ(grid.CurrentColumn(), LayerPicker::COL_NAME);
    }
    std::vector<bool> active(4, false);
    // Without the guard, a row of -1 would turn into a huge index. In those cases no Active box
    // may be checked at all.
    if (c.row >= 0) active[static_cast<size_t>(c.row)] = true;
    EXPECT_EQ(Checks(grid, LayerPicker::COL_ACTIVE), active);
  }
}

TEST_F(PickerTest, LayerPickerCancelPutsBackTheActiveLayerAndToggles) {
  LayerPicker& picker = ShowLayerPicker();
  qeCBCGPGridCtrl& grid = *picker.GetGrid();
  // Counted after the picker is shown, so that notices sent while it opened don't mix with those
  // of the clicks below.
  const size_t before = frame.Only("panes").size();
  Click(grid, 1, LayerPicker::COL_NAME);
  EXPECT_EQ(Display().GetActiveLayer(), 2);
  Click(grid, 2, LayerPicker::COL_ACTIVE);
  EXPECT_EQ(Display().GetActiveLayer(), 3);
  // A click in the Toggle column forces layer 4094 but leaves layer 3 active, so the two check
  // columns below differ.
  Click(grid, 3, LayerPicker::COL_TOGGLE);
  EXPECT_TRUE(Display().IsForcedLayer(4094));
  EXPECT_EQ(Checks(grid, LayerPicker::COL_TOGGLE), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(Checks(grid, LayerPicker::COL_ACTIVE), (std::vector<bool>{false, false, true, false}));
  // Every change tells the layer panes.
  const std::vector<std::string> panes = frame.Only("panes");
  EXPECT_EQ(std::vector<std::string>(panes.begin() + static_cast<long>(before), panes.end()),
            (std::vector<std::string>{"panes 13", "panes 13", "panes 13"}));
  Key(grid, plat::ui::kKeyEscape);
  EXPECT_FALSE(picker.Window()->Visible());
  // Cancel goes back to the state at opening, layer 1 and nothing forced, not to the step before,
  // which was layer 3. The undo sends the panes a notice of its own, with -1 in place of 13.
  EXPECT_EQ(Display().GetActiveLayer(), 1);
  EXPECT_FALSE(Display().IsForcedLayer(4094));
  EXPECT_EQ(frame.Only("panes").back(), "panes -1");
}

TEST_F(PickerTest, LayerPickerOkKeepsTheChanges) {
  LayerPicker& picker = ShowLayerPicker();
  // Starts from layer 1, so the 4094 below shows that Return kept the click where Escape would
  // have put 1 back.
  Click(*picker.GetGrid(), 3, LayerPicker::COL_NAME);
  Key(*picker.GetGrid(), plat::ui::kKeyReturn);
  EXPECT_FALSE(picker.Window()->Visible());
  EXPECT_EQ(Display().GetActiveLayer(), 4094);
}

TEST_F(PickerTest, LayerPickerArrowsStopOnToggledRowsRoundTheList) {
  struct Case {
    const char* name;
    // Ids of the layers forced before the key is sent; `row` and `active` give where it must land.
    // With {2, 3} and 4094 active, Down leaves row 3, wraps to row 0, passes it because layer 1
    // isn't toggled, and stops on row 1, layer 2. With nothing toggled, the key stops on the very
    // next row, wrapping at the ends.
    std::vector<uint32_t> toggled;
    int32_t activeBefore;
    int32_t key;
    int32_t row;
    int32_t active;
  };
  const Case cases[] = {
      {"down on the last row wraps to the first toggled row", {2, 3}, 4094, plat::ui::kKeyDown, 1, 2},
      {"down with nothing toggled goes round and stops on row 0", {}, 4094, plat::ui::kKeyDown, 0, 1},
      {"down skips untoggled rows", {4094}, 1, plat::ui::kKeyDown, 3, 4094},
      {"down with nothing toggled takes one step", {}, 2, plat::ui::kKeyDown, 2, 3},
      {"up on the first row wraps to the last toggled row", {2, 3}, 1, plat::ui::kKeyUp, 2, 3},
      {"up with nothing toggled goes round and stops on the last row", {}, 1, plat::ui::kKeyUp, 3, 4094},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The display outlives each case's picker, so its state is set afresh before the next one
    // opens. If the flags weren't cleared, layers 2 and 3 from the first case would stop the
    // second case on row 1 instead of row 0.
    Display().SetActiveLayer(c.activeBefore);
    for (uint32_t id : {1u, 2u, 3u, 4094u}) Display().SetForcedLayer(id, false);
    for (uint32_t id : c.toggled) Display().SetForcedLayer(id, true);
    qeCBCGPGridCtrl& grid = *ShowLayerPicker().GetGrid();
    Key(grid, c.key);
    EXPECT_EQ(CurrentIndex(grid), c.row);
    EXPECT_EQ(Display().GetActiveLayer(), c.active);
    std::vector<bool> active(4, false);
    active[static_cast<size_t>(c.row)] = true;
    EXPECT_EQ(Checks(grid, LayerPicker::COL_ACTIVE), active);
    EXPECT_EQ(frame.Only("panes").back(), "panes 13");
  }
}

TEST_F(PickerTest, LayerPickerSpacePageKeysAndTheClickOnDownRules) {
  LayerPicker& picker = ShowLayerPicker();
  qeCBCGPGridCtrl& grid = *picker.GetGrid();
  // Space on the current Layer Name cell toggles its row, twice back.
  Key(grid, plat::ui::kKeySpace);
  EXPECT_TRUE(Display().IsForcedLayer(1));
  Key(grid, plat::ui::kKeySpace);
  EXPECT_FALSE(Display().IsForcedLayer(1));
  // Page Down and Page Up make the current row the active layer.
  for (int32_t key : {kKeyPageDown, kKeyPageUp}) {
    // The expected layer is that of the row set here: row 2 is layer 3 for Page Down, row 3 is
    // layer 4094 for Page Up. The key activates the row it finds current and isn't expected to
    // move off it first.
    grid.SetCurrent(grid.DisplayRows()[key == kKeyPageDown ? 2 : 3], LayerPicker::COL_NAME);
    Key(grid, key);
    EXPECT_EQ(Display().GetActiveLayer(), key == kKeyPageDown ? 3 : 4094);
    EXPECT_EQ(Checks(grid, LayerPicker::COL_ACTIVE)[key == kKeyPageDown ? 2 : 3], true);
  }
  // A press activates in the Active, "#"-less and Name columns at once; in
  // the Toggle column nothing happens until the release, which toggles.
  struct Case {
    int32_t col;
    bool onDown;
    int32_t activeAfterPress;
    // Decides the outcome only when onDown is false, because the last check combines the two: the
    // Name case has true here and still expects no toggle.
    bool toggledAfterRelease;
  };
  for (const Case c : {Case{LayerPicker::COL_ACTIVE, true, 2, false}, Case{LayerPicker::COL_NAME, true, 2, true},
                       Case{LayerPicker::COL_NUMBER, true, 1, false}, Case{LayerPicker::COL_TOGGLE, false, 1, true}}) {
    SCOPED_TRACE(c.col);
    Display().SetActiveLayer(1);
    Display().SetForcedLayer(2, false);
    // Destroys the picker that `picker` and `grid` above refer to; from here on only layerPicker
    // and `g` may be used.
    ShowLayerPicker();
    qeCBCGPGridCtrl& g = *layerPicker->GetGrid();
    Press(g, 1, c.col);
    EXPECT_EQ(layerPicker->IsClickOnDown(), c.onDown);
    // Single selection goes with the click-on-down flag. The Number column shows that the flag
    // alone doesn't activate: its press sets the flag and layer 1 stays active.
    EXPECT_EQ(g.SingleSelection(), c.onDown);
    EXPECT_EQ(Display().GetActiveLayer(), c.activeAfterPress);
    Release(g, 1, c.col);
    // The release toggles only without the click-on-down flag.
    EXPECT_EQ(Display().IsForcedLayer(2), c.toggledAfterRelease && !c.onDown);
  }
}

TEST_F(PickerTest, LayerPickerLetsGoOfAClosingView) {
  LayerPicker& picker = ShowLayerPicker();
  // The notice names a view that the picker isn't bound to, so nothing may change. The second
  // notice names its own board, and the picker must hide, drop the display pointer and empty its
  // rows, or it would go on pointing into a closed view. The test sends both notices itself; the
  // views stay alive.
  picker.OnViewDestroyed(*schematicView);
  EXPECT_TRUE(picker.Window()->Visible());
  picker.OnViewDestroyed(*board);
  EXPECT_FALSE(picker.Window()->Visible());
  EXPECT_EQ(picker.GetDisplay(), nullptr);
  EXPECT_TRUE(picker.GetGrid()->DisplayRows().empty());
}

// ------------------------------------------------------------ sheet picker

TEST_F(PickerTest, SheetPickerArrowsRunRoundTheSheets) {
  SheetPicker& picker = ShowSheetPicker();
  qeCBCGPGridCtrl& grid = *picker.GetGrid();
  qeDisplayDB& display = schematicView->GetDisplay();
  EXPECT_EQ(Column(grid, SheetPicker::COL_SHEET), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(grid, SheetPicker::COL_NAME), (std::vector<std::string>{"Power", "Logic", "Connectors"}));
  EXPECT_EQ(CurrentIndex(grid), 0);
  EXPECT_TRUE(grid.SingleSelection());
  // Up on the first sheet wraps to sheet 3, Down wraps back to 1, and Down again gives 2. Every
  // change refreshes the browser pages once; the count of 1 after the first key also shows that
  // opening the picker refreshed none.
  Key(grid, plat::ui::kKeyUp);
  EXPECT_EQ(display.GetActiveSheet(), 3);
  EXPECT_EQ(CurrentIndex(grid), 2);
  EXPECT_EQ(frame.Only("panes").back(), "panes 13");
  EXPECT_EQ(frame.Only("browser pages").size(), 1u);
  Key(grid, plat::ui::kKeyDown);
  EXPECT_EQ(display.GetActiveSheet(), 1);
  Key(grid, plat::ui::kKeyDown);
  EXPECT_EQ(display.GetActiveSheet(), 2);
  EXPECT_EQ(frame.Only("browser pages").size(), 3u);
}

TEST_F(PickerTest, SheetPickerDoubleClickKeepsTheSheetAndCancelPutsItBack) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    // The first pass leaves sheet 2 active. The sheet to put back is the one active when the
    // picker opens, so it has to be 1 again before the second pass.
    schematicView->GetDisplay().SetActiveSheet(1);
    SheetPicker& picker = ShowSheetPicker();
    qeCBCGPGridCtrl& grid = *picker.GetGrid();
    Click(grid, 1, SheetPicker::COL_NAME);
    EXPECT_EQ(schematicView->GetDisplay().GetActiveSheet(), 2);
    if (cancel) {
      Key(grid, plat::ui::kKeyEscape);
    } else {
      plat::ui::DeliverInput(grid.Handle(), At(grid, 1, SheetPicker::COL_NAME, InputEvent::Kind::DoubleClick));
    }
    EXPECT_FALSE(picker.Window()->Visible());
    EXPECT_EQ(schematicView->GetDisplay().GetActiveSheet(), cancel ? 1 : 2);
  }
}

// ---------------------------------------------------- drafting-layer picker

TEST_F(PickerTest, DraftingPickerListsConductorAndLogicalLayers) {
  ASSERT_EQ(Display().GetDraftingLayer(), DraftingPicker::kNoLayer);
  // All the checks sit inside the step; without this flag the test would pass even if the dialog
  // had not opened.
  bool ran = false;
  RunDrafting([&](DraftingPicker& dialog, qeCBCGPGridCtrl& grid) {
    ran = true;
    EXPECT_EQ(Column(grid, DraftingPicker::COL_ID),
              (std::vector<std::string>{"1", "2", "3", "4094", std::to_string(kLogical)}));
    // The logical layer has no place in the stack-up, so its number is empty, though unlike in the
    // layer picker it is listed.
    EXPECT_EQ(Column(grid, DraftingPicker::COL_NUMBER), (std::vector<std::string>{"1", "2", "3", "4", ""}));
    EXPECT_EQ(CurrentIndex(grid), -1);
    EXPECT_TRUE(grid.FilterBar());
    EXPECT_EQ(grid.Prop("filter.prompt"), "<all>");
    EXPECT_FALSE(dialog.Item(plat::ui::kIdOk)->Enabled());
    // Typing into the filter bar narrows the rows.
    grid.SetFilter(DraftingPicker::COL_NAME, "inner");
    // "inner" finds the upper-case names, so the filter ignores case. The step ends without
    // closing the dialog, and RunDrafting cancels it.
    EXPECT_EQ(Column(grid, DraftingPicker::COL_NAME), (std::vector<std::string>{"INNER2", "INNER3"}));
  });
  EXPECT_TRUE(ran);
}

TEST_F(PickerTest, DraftingPickerArrowsWrapAndCancelKeepsTheLayer) {
  Display().SetDraftingLayer(1);
  const intptr_t answer = RunDrafting([&](DraftingPicker& dialog, qeCBCGPGridCtrl& grid) {
    EXPECT_EQ(CurrentIndex(grid), 0);
    // Five rows, and the arrows don't look for toggled ones: Up from row 0 wraps to row 4, the
    // logical layer, then Down gives layer 1 and Down again layer 2.
    Key(grid, plat::ui::kKeyUp);
    EXPECT_EQ(dialog.GetChosenLayer(), kLogical);
    EXPECT_EQ(CurrentIndex(grid), 4);
    Key(grid, plat::ui::kKeyDown);
    EXPECT_EQ(dialog.GetChosenLayer(), 1u);
    Key(grid, plat::ui::kKeyDown);
    EXPECT_EQ(dialog.GetChosenLayer(), 2u);
    EXPECT_EQ(Checks(grid, DraftingPicker::COL_ACTIVE), (std::vector<bool>{false, true, false, false, false}));
    Key(grid, plat::ui::kKeyEscape);
  });
  EXPECT_EQ(answer, plat::ui::kIdCancel);
  // The moves changed the dialog's own choice alone; the display gets the layer on OK, so Escape
  // has nothing to undo.
  EXPECT_EQ(Display().GetDraftingLayer(), 1u);
}

TEST_F(PickerTest, DraftingPickerOkStoresTheLayerAndStartsTheToolOnlyWhenItIsNotRunning) {
  for (int mode : {0, DraftingPicker::kDimensionMode}) {
    SCOPED_TRACE(mode);
    // The first pass stores layer 3, which would otherwise be there already when the second pass
    // checks for it.
    Display().SetDraftingLayer(DraftingPicker::kNoLayer);
    frame.SetToolMode(mode);
    const size_t commands = frame.Only("command").size();
    const intptr_t answer = RunDrafting([&](DraftingPicker& dialog, qeCBCGPGridCtrl& grid) {
      Click(grid, 2, DraftingPicker::COL_NAME);
      EXPECT_EQ(dialog.GetChosenLayer(), 3u);
      EXPECT_TRUE(dialog.Item(plat::ui::kIdOk)->Enabled());
      Key(grid, plat::ui::kKeyReturn);
    });
    EXPECT_EQ(answer, plat::ui::kIdOk);
    EXPECT_EQ(Display().GetDraftingLayer(), 3u);
    const std::vector<std::string> after = frame.Only("command");
    // The frame's record runs on over both passes, so the check is on growth: one more command in
    // mode 0, none when the dimension tool is already the current mode.
    EXPECT_EQ(after.size(), commands + (mode == 0 ? 1 : 0));
    if (mode == 0) {
      EXPECT_EQ(after.back(), "command 1264");
    }
  }
}

TEST_F(PickerTest, DraftingPickerEnterWithNothingChosenCancels) {
  const intptr_t answer = RunDrafting([](DraftingPicker&, qeCBCGPGridCtrl& grid) {
    Key(grid, plat::ui::kKeyReturn);
  });
  // OK stays disabled until a row is chosen, so Return can't store kNoLayer as if it were a
  // choice; the dialog ends as cancelled.
  EXPECT_EQ(answer, plat::ui::kIdCancel);
  EXPECT_EQ(Display().GetDraftingLayer(), DraftingPicker::kNoLayer);
}

TEST_F(PickerTest, DimensionToolAsksForTheDraftingLayerAndPlacesTheDimensionOnIt) {
  frame.SetToolMode(qeDimensionProc::TOOL_MODE);
  // One script is queued for the three clicks below. The check for no pending scripts at the end
  // proves that the dialog did open and took its layer from row 1, layer 2.
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, DraftingPicker::IDD, [](plat::ui::ModalSession& s) {
    qeCBCGPGridCtrl& grid = *static_cast<DraftingPicker*>(s.dialog)->GetGrid();
    Click(grid, 1, DraftingPicker::COL_NAME);
    Key(grid, plat::ui::kKeyReturn);
    return true;
  });
  qeDimensionProc& tool = *frame.GetDimensionProc();
  qeLibBoard& b = *board->GetBoardPtr();
  const int32_t before = b.GetChildren().GetCount();
  // Zooming comes before the clicks because ToScreen depends on the current view.
  board->ZoomAll(false);
  const qeRect box = b.GetBoundBox();
  auto click = [&](double fx, double fy) {
    // Positions are fractions of the board's bounds, so 0.2, 0.5 is a fifth of the width in and
    // halfway up. The point is stored in the view and also passed to the tool, with a move before
    // the click.
    board->m_mousePoint = board->ToScreen(qePoint(box.GetMinX() + fx * box.GetWidth(), box.GetMinY() + fy * box.GetHeight()));
    tool.OnMouseMove(frame, board->m_mousePoint, 0);
    tool.OnClick(frame, board->m_mousePoint);
  };
  click(0.2, 0.5);
  click(0.8, 0.5);
  click(0.5, 0.8);
  ASSERT_EQ(b.GetChildren().GetCount(), before + 1);
  // The new dimension is the last child, so the old count is its index; the ASSERT above keeps
  // this access in range.
  EXPECT_EQ(b.GetChildren().GetAt(before)->GetLayer(), 2);
  EXPECT_EQ(Display().GetDraftingLayer(), 2u);
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
}

// ---------------------------------------------------------- Gerber target

class GerberTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetKit();
    plat::ui::ResetModalState();
  }
  void TearDown() override {
    plat::ui::ResetModalState();
    plat::ui::ResetKit();
  }
  qePCBView* View(const char* name, int32_t kind) {
    auto view = std::make_unique<qePCBView>();
    view->m_board = new qeLibBoard();
    view->m_board->SetName(name);
    view->SetDesignKind(kind);
    views.push_back(std::move(view));
    // The pointer stays good when more views are added: the vector may move its unique_ptrs, but
    // not the views they own.
    return views.back().get();
  }
  qePCBView* Schematic() {
    auto view = std::make_unique<qePCBView>();
    view->m_schematic = new qeSchematic();
    // Has the Gerber kind but a schematic in place of a board, so the tests show that the kind
    // alone doesn't make a view a target.
    view->SetDesignKind(CImportGerberDlg::kGerberKind);
    views.push_back(std::move(view));
    return views.back().get();
  }
  std::vector<std::unique_ptr<qePCBView>> views;
};

TEST_F(GerberTargetTest, OneGerberDocumentIsTakenWithoutAsking) {
  qePCBView* board = View("board", 0x40000);
  qePCBView* gerber = View("gerber", CImportGerberDlg::kGerberKind);
  Schematic();
  // Of the three views, one has a board of another kind and one is the schematic, which leaves a
  // single target.
  CImportGerberDlg dialog(nullptr, {board, gerber, views.back().get()});
  // No script: a dialog that showed would end as cancelled.
  EXPECT_EQ(dialog.DoModal(), plat::ui::kIdOk);
  EXPECT_EQ(dialog.GetChosenView(), gerber);
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
}

TEST_F(GerberTargetTest, TwoGerberDocumentsPreselectTheFirstAndImportIntoThePickedOne) {
  qePCBView* first = View("first", CImportGerberDlg::kGerberKind);
  qePCBView* other = View("board", 0x40000);
  qePCBView* second = View("second", CImportGerberDlg::kGerberKind);
  Schematic();
  struct Case {
    // An index into the dialog's list, not into the views passed in: 1 is "second", although that
    // view is third in the vector, because the plain board between them isn't listed.
    int32_t pick;  // -1: keep the preselection
    qePCBView* chosen;
  };
  for (const Case c : {Case{-1, first}, Case{1, second}}) {
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, CImportGerberDlg::IDD, [c](plat::ui::ModalSession& s) {
      auto& dialog = *static_cast<CImportGerberDlg*>(s.dialog);
      plat::ui::ComboBox& list = *dialog.GetList();
      EXPECT_EQ(list.Count(), 2);
      EXPECT_EQ(list.ItemText(0), "first");
      EXPECT_EQ(list.ItemText(1), "second");
      EXPECT_EQ(list.CurSel(), 0);
      if (c.pick >= 0) plat::ui::TestDriver(s).Pick(CImportGerberDlg::IDC_DOCUMENTS, c.pick);
      plat::ui::TestDriver(s).Press(plat::ui::kIdOk);
      return true;
    });
    CImportGerberDlg dialog(nullptr, {first, other, second, views.back().get()});
    EXPECT_EQ(dialog.DoModal(), plat::ui::kIdOk);
    EXPECT_EQ(dialog.GetChosenView(), c.chosen);
  }
}

TEST_F(GerberTargetTest, AViewClosingWhileTheDialogRunsLeavesTheList) {
  qePCBView* first = View("first", CImportGerberDlg::kGerberKind);
  qePCBView* second = View("second", CImportGerberDlg::kGerberKind);
  qePCBView* third = View("third", CImportGerberDlg::kGerberKind);
  struct Case {
    int32_t pick;
    qePCBView* closing;
    qePCBView* chosen;
  };
  // The picked view closes: nothing is imported. Another closes: the pick
  // stays.
  for (const Case c : {Case{1, second, nullptr}, Case{2, first, third}}) {
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, CImportGerberDlg::IDD, [c](plat::ui::ModalSession& s) {
      auto& dialog = *static_cast<CImportGerberDlg*>(s.dialog);
      plat::ui::TestDriver(s).Pick(CImportGerberDlg::IDC_DOCUMENTS, c.pick);
      // Sent by hand while the dialog runs; the view itself lives on, so its name can still be
      // read below and it can be listed again in the next case.
      dialog.OnViewDestroyed(*c.closing);
      EXPECT_EQ(dialog.GetList()->Count(), 2);
      for (int32_t i = 0; i < dialog.GetList()->Count(); ++i)
        EXPECT_NE(dialog.GetList()->ItemText(i), c.closing->GetDesignName().GetText());
      plat::ui::TestDriver(s).Press(plat::ui::kIdOk);
      return true;
    });
    CImportGerberDlg dialog(nullptr, {first, second, third});
    // OK is answered even when the picked view has gone, so a caller has to test GetChosenView for
    // null as well as the result.
    EXPECT_EQ(dialog.DoModal(), plat::ui::kIdOk);
    EXPECT_EQ(dialog.GetChosenView(), c.chosen);
  }
}

}  // namespace
}  // namespace qeTest
