// The frame's hotkey and grid presets, layer palettes, layer and sheet
// commands, status-bar elements, renaming, ribbon state and tab groups, on
// a real frame with a board or a schematic open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/ui/menu.h"
#include "platform/ui/panes.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

using plat::ui::RibbonElement;

// Drives the frame's preset, palette, layer, sheet, rename, ribbon and tab commands on a real
// frame whose panes and modeless pickers are replaced by recorders. Commands mostly go in through
// the application's Execute, as a click would, and their effect is read back from the settings,
// the view's display, the ribbon and the recorded calls. Opening or activating a view also makes
// calls, so tests clear the record just before the step they judge. The recorders are attached
// once the base set-up has made the frame and detached before it is destroyed.
class RecordingParts : public qeFrameParts {
 public:
  std::vector<std::string> calls;
  void RebuildBrowser() override { calls.push_back("browser"); }
  void RefreshDisplayControl() override { calls.push_back("display"); }
  void UpdateActiveLayerPicker() override { calls.push_back("picker"); }
  // Only a null object, which empties the properties pane, is recorded; calls that show a real
  // object leave no trace.
  void ShowPropertiesOf(const void* object) override {
    if (object == nullptr) calls.push_back("no properties");
  }
  void RefreshComparePage() override { calls.push_back("compare results"); }
  void FillLayerPairs() override { calls.push_back("compare pairs"); }
  void ApplyLayerSet(const qeString& name) override { calls.push_back("set " + std::string(name)); }
  void SetTabViewIcon(int32_t icon) override { calls.push_back("icon " + std::to_string(icon)); }
  void SetBrowserRefresh(bool on) override { calls.push_back(on ? "browser refresh on" : "browser refresh off"); }
};

class RecordingDialogs : public qeFrameDialogs {
 public:
  // The picker kind and the rectangle the frame worked out, kept so a test can compare the
  // placement without a real window.
  struct Shown {
    bool schematic;
    plat::WindowRect rect;
  };
  std::vector<Shown> shown;
  std::vector<int32_t> displayPages, setupPages;
  // What IsGoToPickerVisible answers for either picker. Showing a picker does not set it, so a
  // test that wants the picker already open sets it by hand.
  bool visible = false;
  int focused = 0;
  bool IsGoToPickerVisible(bool) const override { return visible; }
  void FocusGoToPicker(bool) override { ++focused; }
  void ShowGoToPicker(qePCBView&, bool schematic, const plat::WindowRect& rect) override {
    shown.push_back({schematic, rect});
  }
  void AttachDisplayControl(qePCBView&, int32_t page) override { displayPages.push_back(page); }
  void SelectSetupPage(int32_t page) override { setupPages.push_back(page); }
};

class FrameLayersTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    frame_->SetParts(&parts_);
    frame_->SetDialogs(&dialogs_);
  }
  void TearDown() override {
    // Detached while the frame still exists, so nothing it does during its own destruction reaches
    // the recorders.
    frame_->SetParts(nullptr);
    frame_->SetDialogs(nullptr);
    qeTest::FrameWithViewsTest::TearDown();
  }
  bool Run(int32_t id) { return app_.Execute(id); }
  // The tick as the application's update pass reports it: 1 for ticked and 0 for not.
  int32_t Checked(int32_t id) { return app_.Update(id).checked; }
  // The text of the latest modal of whatever kind, or an empty string if there was none since the
  // last reset. Expecting an empty text therefore means that no box appeared.
  std::string LastBox() const {
    return plat::ui::ModalHistory().empty() ? std::string() : plat::ui::ModalHistory().back().text;
  }
  // The "Views" entry of a palette (null: none).
  static const RibbonElement* ViewsOf(const RibbonElement& palette) {
    // The result points into the palette's own entries, so it must be fetched again after anything
    // that rebuilds the palette.
    for (const RibbonElement& e : palette.entries)
      if (e.id == CMainFrame::ID_PALETTE_VIEWS) return &e;
    return nullptr;
  }
  // Replaces the board kind's grid texts by `texts` through a settings
  // record (the settings themselves keep five at most when adding).
  void SetBoardGrids(const std::vector<std::string>& texts) {
    qeEnvironmentINI& settings = frame_->Settings();
    // The settings are written out whole, the board's grid list is cut from the bytes and another
    // put in its place, and the result is read back. Everything before and after that list stays
    // as it was.
    qeArchiveString whole;
    whole.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
    settings.Write(whole);
    // Built with an explicit length, because the record is binary and may hold zero bytes that
    // would end a C string early.
    const std::string bytes(whole.GetData(), whole.GetLength());
    qeContainerVector<qeString> list;
    for (int i = 0; i < settings.GetGridCount(0); ++i) list.Add(settings.GetGridText(0, i));
    qeArchiveString old, fresh;
    // The current list is written on its own just to learn how many bytes it takes up in the
    // record, which is how much must be skipped.
    qeWriteStringList(old, list);
    qeContainerVector<qeString> wanted;
    for (const std::string& t : texts) wanted.Add(qeString(t.c_str()));
    qeWriteStringList(fresh, wanted);
    // The key blocks of the three kinds come first, then the board grids.
    const size_t keys = sizeof(int32_t) * qeEnvironmentINI::KIND_COUNT * qeEnvironmentINI::KEY_COUNT;
    // With K bytes of keys and an old list of L bytes, the new record is bytes 0 to K, the fresh
    // list, then everything from K + L on. A change in what the settings write ahead of the board
    // grids would break this sum.
    const std::string spliced = bytes.substr(0, keys) + std::string(fresh.GetData(), fresh.GetLength()) +
                                bytes.substr(keys + static_cast<size_t>(old.GetLength()));
    qeArchiveString in;
    ASSERT_TRUE(in.Load(spliced.data(), static_cast<int32_t>(spliced.size())));
    // The reader has to be told the version the record was written with, or it could expect a
    // different layout.
    in.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
    settings.Read(in);
    ASSERT_FALSE(in.HasFailed());
    // Confirms that the splice landed in the right place and that reading back did not cut the
    // list to five.
    ASSERT_EQ(settings.GetGridCount(0), static_cast<int>(texts.size()));
  }

  RecordingParts parts_;
  RecordingDialogs dialogs_;
};

TEST_F(FrameLayersTest, HotkeyPresetsApplyTheirStyleAndStopTheAutomaticChoice) {
  qeEnvironmentINI& settings = frame_->Settings();
  // A board's load picks its origin's preset while the automatic choice is
  // on: the QEA board chooses style 2.
  ASSERT_TRUE(settings.m_autoSetHotkey);
  // Starts from a style other than the expected 2, so the check after the load proves that the
  // load made the choice.
  settings.ApplyPreset(5, qeEnvironmentINI::KIND_PCB);
  ASSERT_NE(OpenBoard(), nullptr);
  ASSERT_EQ(settings.GetCadStyle(qeEnvironmentINI::KIND_PCB), 2);

  struct Case {
    int32_t id;
    int kind;
    int style;
  };
  // Each row is command, kind and expected style. The ids do not follow the styles: for boards
  // 1704 gives style 1 and 1703 gives style 2. The rows have to be complete for a kind, as the
  // tick check below compares every row of that kind.
  const Case cases[] = {{1700, 0, 5}, {1701, 0, 0}, {1704, 0, 1}, {1703, 0, 2}, {1705, 0, 3}, {1859, 0, 7},
                        {1713, 1, 5}, {1714, 1, 0}, {1715, 1, 1}, {1716, 1, 2}, {1717, 1, 3}, {1718, 1, 6},
                        {1856, 1, 7}, {1725, 2, 5}, {1726, 2, 0}, {1727, 2, 1}, {1728, 2, 2}, {1729, 2, 3},
                        {1858, 2, 7}, {1730, 2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Switched on again for each row, so that every command is shown to switch it off by itself.
    settings.m_autoSetHotkey = true;
    parts_.calls.clear();
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(settings.GetCadStyle(c.kind), c.style);
    EXPECT_FALSE(settings.m_autoSetHotkey);
    EXPECT_EQ(parts_.calls, std::vector<std::string>{"display"});
    // Only the preset in use of its kind is ticked.
    for (const Case& other : cases)
      if (other.kind == c.kind) {
        EXPECT_EQ(Checked(other.id), other.id == c.id ? 1 : 0) << other.id;
      }
  }

  // Chosen by the user, the board preset stays through the next load.
  ASSERT_TRUE(Run(1701));
  ASSERT_NE(OpenBoard(), nullptr);
  EXPECT_EQ(settings.GetCadStyle(qeEnvironmentINI::KIND_PCB), 0);
}

TEST_F(FrameLayersTest, GridPresetsAndTheStatusGridElement) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  qeEnvironmentINI& settings = frame_->Settings();
  auto grids = [&] {
    std::vector<std::string> out;
    // The order matters: the first text is the grid in use, and choosing or rotating grids
    // rearranges this list.
    for (int i = 0; i < settings.GetGridCount(0); ++i) out.push_back(static_cast<const char*>(settings.GetGridText(0, i)));
    return out;
  };
  // The "Grids" entry of the View category's Grid button.
  auto gridsEntry = [&]() -> const RibbonElement* {
    // Looked up afresh on each call, since a refresh may rebuild the entries and leave an older
    // pointer dangling.
    for (RibbonElement* grid : frame_->GetRibbon()->Elements(CMainFrame::ID_GRID_BUTTON))
      for (const RibbonElement& e : grid->entries)
        if (e.id == CMainFrame::ID_GRIDS_ENTRY) return &e;
    return nullptr;
  };

  // Six texts: five preset entries, while the status element rotates
  // through all six.
  SetBoardGrids({"1:1", "2:2", "3:3", "4:4", "5:5", "6:6"});
  // The settings were replaced behind the frame's back, so it has to be told to rebuild its
  // entries and status text.
  frame_->UpdateGridIndicators();
  const RibbonElement* entry = gridsEntry();
  ASSERT_NE(entry, nullptr);
  std::vector<int32_t> ids;
  for (const RibbonElement& e : entry->entries) ids.push_back(e.id);
  // The 0 is the separator. Presets run from 1483 to 1487, so the sixth text has no entry of its
  // own.
  EXPECT_EQ(ids, (std::vector<int32_t>{1481, 0, 1483, 1484, 1485, 1486, 1487}));
  EXPECT_EQ(entry->entries.back().text, "5:5");
  // Each click moves the first text to the end. Six clicks on six texts come full circle, and the
  // seventh leaves "2:2" in front and "1:1" last.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Run(CMainFrame::ID_STATUS_GRID));
  EXPECT_EQ(grids(), (std::vector<std::string>{"1:1", "2:2", "3:3", "4:4", "5:5", "6:6"}));
  ASSERT_TRUE(Run(CMainFrame::ID_STATUS_GRID));
  EXPECT_EQ(grids().front(), "2:2");
  EXPECT_EQ(grids().back(), "1:1");
  EXPECT_EQ(frame_->GetStatusBar()->ElementText(CMainFrame::ID_STATUS_GRID), "Grid: 2, 2");


  // A preset entry makes its grid the one in use; an unreadable text
  // leaves the grid but still refreshes.
  parts_.calls.clear();
  // The list was rotated once above and now starts with "2:2", so 1483 is "2:2", 1484 is "3:3" and
  // 1485 is "4:4".
  ASSERT_TRUE(Run(1485));  // the third text, "4:4"
  EXPECT_EQ(grids().front(), "4:4");
  EXPECT_EQ(parts_.calls, std::vector<std::string>{"display"});
  SetBoardGrids({"1:1", "a:b:c"});
  parts_.calls.clear();
  // The second text, "a:b:c", cannot be read as a grid, so the order stays as it was.
  ASSERT_TRUE(Run(1484));
  EXPECT_EQ(grids(), (std::vector<std::string>{"1:1", "a:b:c"}));
  EXPECT_EQ(parts_.calls, std::vector<std::string>{"display"});

  // One text: the status element does nothing; none: the grid page.
  SetBoardGrids({"1:1"});
  parts_.calls.clear();
  ASSERT_TRUE(Run(CMainFrame::ID_STATUS_GRID));
  EXPECT_EQ(grids(), std::vector<std::string>{"1:1"});
  // With nothing to rotate to, the click does not even refresh the display.
  EXPECT_TRUE(parts_.calls.empty());
  EXPECT_TRUE(dialogs_.displayPages.empty());
  SetBoardGrids({});
  ASSERT_TRUE(Run(CMainFrame::ID_STATUS_GRID));
  EXPECT_EQ(dialogs_.displayPages, std::vector<int32_t>{2});

  // The drop-down element beside it pops up the same list, and a preset
  // chosen from it becomes the grid in use.
  SetBoardGrids({"1:1", "2:2", "3:3", "4:4", "5:5", "6:6"});
  std::vector<std::string> shown;
  plat::ui::ScriptModal(plat::ui::ModalKind::Popup, 0, [&](plat::ui::ModalSession& s) {
    // The popup's items are read as numbered properties until the first empty one, so the list's
    // length need not be known beforehand.
    for (int i = 0; !s.window->Prop("item." + std::to_string(i)).empty(); ++i)
      shown.push_back(s.window->Prop("item." + std::to_string(i)));
    // Ending the popup with a command id is the same as picking that entry.
    s.End(1486);  // the fourth preset, "4:4"
    return true;
  });
  ASSERT_TRUE(Run(CMainFrame::ID_STATUS_DROPDOWN));
  std::vector<int32_t> shownIds;
  // The conversion stops at the first comma, so "1483,1,0,1:1" gives 1483 and the separator gives
  // 0.
  for (const std::string& item : shown) shownIds.push_back(std::atoi(item.c_str()));
  EXPECT_EQ(shownIds, (std::vector<int32_t>{1481, 0, 1483, 1484, 1485, 1486, 1487}));
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[2], "1483,1,0,1:1");
  EXPECT_EQ(shown[6], "1487,1,0,5:5");
  EXPECT_EQ(grids().front(), "4:4");
  EXPECT_EQ(frame_->GetStatusBar()->ElementText(CMainFrame::ID_STATUS_GRID), "Grid: 4, 4");
  // Dismissed, it changes nothing.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 0);
  ASSERT_TRUE(Run(CMainFrame::ID_STATUS_DROPDOWN));
  EXPECT_EQ(grids().front(), "4:4");

  // Snap to grid flips for the board kind and ticks its button.
  const bool snap = settings.GetSnapToGrid(0);
  ASSERT_TRUE(Run(1308));
  EXPECT_EQ(settings.GetSnapToGrid(0), !snap);
  EXPECT_EQ(Checked(1308), snap ? 0 : 1);
}

TEST_F(FrameLayersTest, LayerPalettesListTenSetsAndPreviewTheHoveredLayer) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  // Two more sets than the palette lists. The two-digit names keep their order whether they are
  // sorted by name or by insertion, so set10 and set11 are the ones left out.
  for (int i = 0; i < 12; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "set%02d", i);
    view->m_savedViews.SetAt(name, new qeDisplayDB());
  }
  frame_->UpdateLayerPalettes();
  std::vector<RibbonElement*> palettes = frame_->LayerPalettes();
  ASSERT_EQ(palettes.size(), 3u);
  // The expected picture of the "Views" entry for each palette, in the order LayerPalettes returns
  // them; the first differs from the other two.
  const int32_t images[] = {12, 10, 10};
  for (size_t p = 0; p < palettes.size(); ++p) {
    const RibbonElement* views = ViewsOf(*palettes[p]);
    ASSERT_NE(views, nullptr) << p;
    EXPECT_EQ(views->text, "Views");
    EXPECT_EQ(views->image, images[p]);
    std::vector<std::string> texts;
    for (const RibbonElement& e : views->entries) texts.push_back(e.id == 0 ? "-" : std::to_string(e.id) + " " + e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1470 Show All", "1471 Hide All", "-", "1472 Top", "1473 Bottom", "-",
                                               "1414 set00", "1415 set01", "1416 set02", "1417 set03", "1418 set04",
                                               "1419 set05", "1420 set06", "1421 set07", "1422 set08", "1423 set09"}));
  }
  // A set entry hands its name to the layer page.
  parts_.calls.clear();
  // Set entries start at 1414, so 1416 is the third one, set02. Only the first recorded call is
  // compared; what refreshes after it is left open.
  ASSERT_TRUE(Run(1416));
  EXPECT_EQ(parts_.calls.front(), "set set02") << parts_.calls.size();

  // With Active Layer Only on there is no "Views" entry.
  ASSERT_TRUE(Run(1467));
  ASSERT_TRUE(view->GetDisplay().IsActiveLayerOnly());
  // The palettes are fetched again after the command, because the switch changes their entries.
  for (RibbonElement* palette : frame_->LayerPalettes()) EXPECT_EQ(ViewsOf(*palette), nullptr);
  ASSERT_TRUE(Run(1467));
  EXPECT_NE(ViewsOf(*frame_->LayerPalettes().front()), nullptr);

  // Hovering entry "2" previews the layer the stack-up numbers 2; leaving
  // the gallery gives -1.
  plat::ui::Ribbon* ribbon = frame_->GetRibbon();
  ASSERT_TRUE(ribbon->SetActiveCategory(6));
  // Three known entries are put in, so that index 1 exists and carries the text "2" whatever the
  // board holds.
  ASSERT_TRUE(ribbon->SetPaletteEntries(6, CMainFrame::ID_LAYER_PALETTE, {"1", "2", "3"}, {}));
  // The stack-up may know no layer by that number and then returns 0; the preview is expected to
  // fall back to the number itself.
  const uint32_t second = qeStackupOf(*view)->GetLayerOfNumber(2);
  ribbon->Highlight(CMainFrame::ID_LAYER_PALETTE, 1);
  EXPECT_EQ(view->GetDisplay().GetPreviewLayer(), second != 0 ? static_cast<int32_t>(second) : 2);
  ribbon->Highlight(CMainFrame::ID_LAYER_PALETTE, -1);
  EXPECT_EQ(view->GetDisplay().GetPreviewLayer(), -1);
  // Other lists do not preview.
  view->GetDisplay().SetPreviewLayer(7);
  EXPECT_EQ(frame_->OnHighlightRibbonListItem(1, 1262), 0);
  EXPECT_EQ(view->GetDisplay().GetPreviewLayer(), 7);
}

TEST_F(FrameLayersTest, TopBottomShowHideAndTheStatusLayerElementOnABoard) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  qeDisplayDB& display = view->GetDisplay();
  struct Case {
    const char* what;
    std::function<void()> act;
    int32_t layer;
  };
  const std::vector<Case> cases = {
      {"Bottom", [&] { Run(1473); }, 4094},
      {"Top", [&] { Run(1472); }, 1},
      {"Home+Shift's action", [&] { frame_->RunHotkeyAction(5); }, 4094},
      {"End+Shift's action", [&] { frame_->RunHotkeyAction(4); }, 1},
  };
  // The rows alternate between bottom and top, so from the second on each starts at the opposite
  // layer and an action that did nothing would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parts_.calls.clear();
    c.act();
    EXPECT_EQ(display.GetActiveLayer(), c.layer);
    // Searched for anywhere in the list, since a layer change refreshes other panes as well and
    // their order does not matter here.
    EXPECT_NE(std::find(parts_.calls.begin(), parts_.calls.end(), "picker"), parts_.calls.end());
  }

  // The layer element: the next layer, the previous one with Ctrl or Shift.
  app_.UpdatePass();
  display.SetActiveLayer(1);
  ASSERT_TRUE(frame_->GetStatusBar()->Click(CMainFrame::ID_STATUS_LAYER, 0));
  // Which layer comes next depends on the board's stack-up, so the test only asks that it differs
  // and that stepping back returns to 1.
  const int32_t next = display.GetActiveLayer();
  EXPECT_NE(next, 1);
  ASSERT_TRUE(frame_->GetStatusBar()->Click(CMainFrame::ID_STATUS_LAYER, plat::ui::kModControl));
  EXPECT_EQ(display.GetActiveLayer(), 1);
  ASSERT_TRUE(frame_->GetStatusBar()->Click(CMainFrame::ID_STATUS_LAYER, 0));
  ASSERT_TRUE(frame_->GetStatusBar()->Click(CMainFrame::ID_STATUS_LAYER, plat::ui::kModShift));
  EXPECT_EQ(display.GetActiveLayer(), 1);
  // The modifiers count for one click only. If Shift stayed behind, the next plain click would
  // step backwards.
  EXPECT_EQ(frame_->GetStatusBar()->ClickModifiers(), 0u);

  // Hide All and Show All reach every layer the stack-up keeps.
  ASSERT_TRUE(Run(1471));
  // Layers 1 and 4094, the top and bottom of the board, are sampled for the whole stack.
  EXPECT_FALSE(display.GetLayerVisible(1));
  EXPECT_FALSE(display.GetLayerVisible(4094));
  ASSERT_TRUE(Run(1470));
  EXPECT_TRUE(display.GetLayerVisible(1));
  EXPECT_TRUE(display.GetLayerVisible(4094));

  // Go To on a board: the layer picker, top-left 200 pixels from the main
  // window's centre, 400 x 400; a shown picker only gets the focus.
  ASSERT_TRUE(Run(1497));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // The expected place is worked out from the window's current rectangle, so the test does not
  // depend on its size.
  const plat::WindowRect r = frame_->Rect();
  const int32_t cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  EXPECT_FALSE(dialogs_.shown[0].schematic);
  const plat::WindowRect& at = dialogs_.shown[0].rect;
  EXPECT_EQ((std::vector<int32_t>{at.left, at.top, at.right, at.bottom}),
            (std::vector<int32_t>{cx - 200, cy - 200, cx + 200, cy + 200}));
  dialogs_.visible = true;
  // Another status element that leads to Go To. As the picker now counts as shown, the number of
  // shown pickers stays at one and only the focus count rises.
  ASSERT_TRUE(frame_->GetStatusBar()->Click(CMainFrame::ID_STATUS_LAYER_SETUP, 0));
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.focused, 1);
}

TEST_F(FrameLayersTest, TopBottomAndGoToOnASchematic) {
  qePCBView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  qeDisplayDB& display = view->GetDisplay();
  ASSERT_EQ(display.GetSheetCount(), 2);
  ASSERT_TRUE(Run(1473));
  // On a schematic the command for the bottom layer goes to the last sheet, here 2, and the one
  // for the top goes to sheet 1.
  EXPECT_EQ(display.GetActiveSheet(), 2);
  qeString title;
  view->GetTitleText(title);
  // Copied out because the same string object is filled again for the first sheet below.
  const std::string last = static_cast<const char*>(title);
  ASSERT_TRUE(Run(1472));
  EXPECT_EQ(display.GetActiveSheet(), 1);
  view->GetTitleText(title);
  EXPECT_NE(std::string(static_cast<const char*>(title)), last) << "the title names the sheet";

  // Next marks the browser's list pages for a refresh first.
  parts_.calls.clear();
  ASSERT_TRUE(Run(1181));
  EXPECT_EQ(display.GetActiveSheet(), 2);
  ASSERT_FALSE(parts_.calls.empty());
  // The refresh mark has to come before the sheet changes, so it must be the very first call
  // recorded.
  EXPECT_EQ(parts_.calls.front(), "browser refresh on");

  // "Display Specific Sheet" is Go To: the sheet picker, 340 x 400.
  ASSERT_TRUE(Run(1467));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].schematic);
  EXPECT_EQ(dialogs_.shown[0].rect.right - dialogs_.shown[0].rect.left, 340);
  EXPECT_EQ(dialogs_.shown[0].rect.bottom - dialogs_.shown[0].rect.top, 400);
  EXPECT_FALSE(display.IsActiveLayerOnly());
}

TEST_F(FrameLayersTest, ThePickerRefillNeedsADocument) {
  frame_->UpdateActiveLayerPicker();
  // Without a document the refill stops at the box and never reaches the picker.
  EXPECT_EQ(LastBox(), "The document doesn't exist.");
  EXPECT_TRUE(parts_.calls.empty());
  ASSERT_NE(OpenBoard(), nullptr);
  frame_->UpdateActiveLayerPicker();
  EXPECT_EQ(parts_.calls.back(), "picker");
}

TEST_F(FrameLayersTest, RenamingSheetsAndLayers) {
  // Both documents stay open through the whole test, and each row activates the one it renames in.
  qePCBView* sch = OpenSchematic();
  ASSERT_NE(sch, nullptr);
  qeSchSheet* first = sch->GetSchematic()->GetSheets().GetAt(0);
  ASSERT_EQ(first->GetOwner(), sch->GetSchematic());
  qePCBView* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  qeLibBoard& b = *board->GetBoardPtr();
  qePcbLayer* top = b.FindLayer(1);
  qePcbLayer* bottom = b.FindLayer(4094);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  top->SetName("TOP");
  bottom->SetName("BOTTOM");
  // A layer outside the conductor stack, added so that the table can show that its name may be
  // repeated by a conductor layer.
  auto* assembly = new qePcbLayer();
  assembly->SetLayer(0x30000001);
  assembly->SetName("ASSEMBLY");
  b.GetLayerManager()->AddLayer(assembly);
  auto* gerberView = static_cast<qeFrameView*>(board);
  // Remembered because one row adds the Gerber kind to it; it is put back after the loop.
  const int32_t kind = gerberView->GetDesignKind();

  // The refused name is appended to this text in the box, so the expected string of a row is the
  // message plus the name.
  const std::string sheetInvalid = "Can not change sheet name contains invalid character.\nplease select another name.\n\n";
  const std::string sheetQuote =
      "Can not change sheet name contains ' or \" or \\ character.\nplease select another name.\n\n";
  const std::string layerInvalid = "Can not change layer name contains invalid character.\nplease select another name.\n\n";
  const std::string layerQuote =
      "Can not change layer name contains ' or \" or \\ character.\nplease select another name.\n\n";
  // The display panes (the browser tree and the picker among them), then
  // the browser tree again, the compare pages and the properties.
  const std::vector<std::string> refreshed = {"browser", "picker", "browser", "compare pairs", "compare results",
                                              "no properties"};
  struct Case {
    const char* what;
    bool layer;
    std::string name;
    bool accepted;
    std::string box;  // empty: none
    bool gerber = false;
  };
  // Names are compared with regard to letter case: "S2" is refused as a duplicate while "s2" is
  // accepted. An unchanged name counts as accepted. On a Gerber board even an exact repeat passes.
  const std::vector<Case> cases = {
      {"sheet: the same name", false, "S1", true, ""},
      {"sheet: empty", false, "", false, "Can not change empty sheet name.\nplease select another name."},
      {"sheet: another sheet's name", false, "S2", false,
       "Can not change to the same sheet name.\nplease select another name."},
      {"sheet: another letter case", false, "s2", true, ""},
      {"sheet: a control character", false, "A\tB", false, sheetInvalid + "A\tB"},
      {"sheet: DEL", false, "A\x7f", false, sheetInvalid + "A\x7f"},
      {"sheet: an apostrophe", false, "A'B", false, sheetQuote + "A'B"},
      {"sheet: a double quote", false, "A\"B", false, sheetQuote + "A\"B"},
      {"sheet: a backslash", false, "A\\B", false, sheetQuote + "A\\B"},
      {"layer: the same name", true, "TOP", true, ""},
      {"layer: empty", true, "", false, "Can not change empty layer name.\nplease select another name."},
      {"layer: a conductor layer's name", true, "BOTTOM", false,
       "Can not change to the same layer name.\nplease select another name."},
      {"layer: another letter case", true, "bottom", true, ""},
      {"layer: a non-conductor layer's name", true, "ASSEMBLY", true, ""},
      {"layer: a control character", true, "A\nB", false, layerInvalid + "A\nB"},
      {"layer: DEL", true, "\x7f", false, layerInvalid + "\x7f"},
      {"layer: an apostrophe", true, "A'B", false, layerQuote + "A'B"},
      {"layer: a backslash", true, "A\\B", false, layerQuote + "A\\B"},
      {"layer: a Gerber board repeats names", true, "BOTTOM", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ui::ResetModalState();
    // Every row starts from the same names, whatever the row before it managed to change.
    top->SetName("TOP");
    first->name = "S1";
    parts_.calls.clear();
    gerberView->SetDesignKind(c.gerber ? (kind | QE_KIND_GERBER) : kind);
    // An unchanged name returns true like a real rename but must not refresh anything, so the two
    // are told apart here.
    const bool same = c.name == (c.layer ? "TOP" : "S1");
    bool result = false;
    if (c.layer) {
      frame_->ActivateView(*board);
      // Activating a view refreshes panes too. The pending messages are run first and the record
      // emptied after them, so only calls made by the rename remain.
      plat::PumpMessages();
      parts_.calls.clear();
      result = frame_->RenameLayer(top, c.name.c_str(), true);
      EXPECT_EQ(std::string(top->GetName()), c.accepted ? c.name : std::string("TOP"));
    } else {
      frame_->ActivateView(*sch);
      plat::PumpMessages();
      parts_.calls.clear();
      result = frame_->RenameSheet(first, c.name.c_str(), true);
      EXPECT_EQ(std::string(first->name), c.accepted ? c.name : std::string("S1"));
    }
    EXPECT_EQ(result, c.accepted);
    EXPECT_EQ(LastBox(), c.box);
    // The panes follow an accepted new name, in order; a refused or
    // unchanged one touches nothing.
    std::vector<std::string> got;
    // Calls outside the expected set are dropped, and what is left is compared in order. "browser"
    // appears twice in that set, so a missing second rebuild would still be noticed.
    for (const std::string& call : parts_.calls)
      if (std::find(refreshed.begin(), refreshed.end(), call) != refreshed.end()) got.push_back(call);
    EXPECT_EQ(got, c.accepted && !same ? refreshed : std::vector<std::string>{});
  }
  gerberView->SetDesignKind(kind);

  // Nothing to rename.
  plat::ui::ResetModalState();
  // A null sheet or layer is refused with a box of its own before the name is looked at; "x" would
  // be a valid name.
  EXPECT_FALSE(frame_->RenameSheet(nullptr, "x", true));
  EXPECT_EQ(LastBox(), "Can not found sheet information to rename.\nplease select another sheet.");
  EXPECT_FALSE(frame_->RenameLayer(nullptr, "x", false));
  EXPECT_EQ(LastBox(), "Can not found layer information to rename.\nplease select another layer.");
}

TEST_F(FrameLayersTest, RibbonStateFollowsTheActiveView) {
  plat::ui::Ribbon* ribbon = frame_->GetRibbon();
  // The layer-visibility button of the View category and its entries.
  auto layerButton = [&]() -> RibbonElement* { return ribbon->ElementIn(6, 1501); };
  auto entryTexts = [&] {
    std::vector<std::string> out;
    // Separators have id 0 and no useful text, so they are shown as a dash to make their place in
    // the list visible.
    for (const RibbonElement& e : layerButton()->entries) out.push_back(e.id == 0 ? "-" : e.text);
    return out;
  };
  // The texts of command `id` in the View category (menu entries too).
  auto textsOf = [&](int32_t id) {
    std::vector<std::string> out;
    // Held in a std::function so that the lambda can call itself for nested menu entries.
    std::function<void(const RibbonElement&)> walk = [&](const RibbonElement& e) {
      // Elements with a fixed text keep it whatever view is active, so they are left out.
      if (e.id == id && !e.fixedText) out.push_back(e.text);
      for (const RibbonElement& x : e.entries) walk(x);
    };
    for (const plat::ui::RibbonPanel& p : ribbon->Category(6).panels)
      for (const RibbonElement& e : p.elements) walk(e);
    // The callers loop over the result, and an empty one would let them pass without comparing
    // anything.
    EXPECT_FALSE(out.empty()) << id;
    return out;
  };
  auto imagesOf = [&](int32_t category, int32_t id) { return ribbon->ElementIn(category, id)->image; };

  qePCBView* sch = OpenSchematic();
  ASSERT_NE(sch, nullptr);
  frame_->UpdateRibbonState();
  EXPECT_EQ(layerButton()->text, "Sheet");
  EXPECT_EQ(entryTexts(), std::vector<std::string>{"Display Specific Sheet"});
  for (const std::string& t : textsOf(1178)) EXPECT_EQ(t, "Fit Sheet");
  for (const std::string& t : textsOf(1120)) EXPECT_EQ(t, "Black Scheme");
  for (const std::string& t : textsOf(1845)) EXPECT_EQ(t, "White Scheme");

  qePCBView* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  frame_->UpdateRibbonState();
  // The same button that read "Sheet" for the schematic: its text and entries follow the active
  // view and not the one opened first.
  EXPECT_EQ(layerButton()->text, "All");
  EXPECT_EQ(entryTexts(), (std::vector<std::string>{"Active Layer Only", "-", "Stackup Preferences..."}));
  frame_->UpdateRibbonState();  // one Stackup entry, however often
  EXPECT_EQ(entryTexts().size(), 3u);
  for (const std::string& t : textsOf(1178)) EXPECT_EQ(t, "Fit Board");
  board->GetDisplay().SetActiveLayerOnly(1);
  frame_->UpdateRibbonState();
  EXPECT_EQ(layerButton()->text, "Active");
  board->GetDisplay().SetActiveLayerOnly(0);

  // The Grid button's picture by category and grid display.
  for (uint32_t on : {1u, 0u}) {
    board->GetDisplay().SetOption(QE_OPT_GRID, on);
    frame_->UpdateRibbonState();
    // The number alone does not tell the state: picture 6 means grid on in categories 1 and 2 but
    // grid off in category 6.
    EXPECT_EQ(imagesOf(1, 1121), on ? 6 : 7);
    EXPECT_EQ(imagesOf(2, 1121), on ? 6 : 7);
    EXPECT_EQ(imagesOf(6, 1121), on ? 5 : 6);
  }

  // Cross Probe: the tab row's button takes the large pictures.
  for (bool on : {true, false}) {
    // Only bit 0x2 is changed, so the other cross-probe flags keep their values.
    if (on)
      frame_->Settings().m_crossProbeFlags |= 2u;
    else
      frame_->Settings().m_crossProbeFlags &= ~2u;
    frame_->UpdateRibbonState();
    EXPECT_EQ(ribbon->TabRowElements().front().image, on ? 21 : 22);
  }
}

TEST_F(FrameLayersTest, VerticalViewArrangesTwoDocumentsAndTheTabMenusFollowTheRights) {
  ASSERT_NE(OpenBoard(), nullptr);
  plat::ui::MDIClient* client = frame_->Client();
  // Arranging side by side takes at least two documents, so the command is disabled until the
  // schematic is opened as well.
  EXPECT_FALSE(app_.Update(CMainFrame::ID_WIN_TABVIEW).enabled) << "one document";
  ASSERT_NE(OpenSchematic(), nullptr);
  ASSERT_TRUE(app_.Update(CMainFrame::ID_WIN_TABVIEW).enabled);
  // A missing picture becomes -1 and so fails the comparison instead of being read from an empty
  // optional.
  EXPECT_EQ(app_.Update(CMainFrame::ID_WIN_TABVIEW).image.value_or(-1), CMainFrame::kImageTabbed);

  parts_.calls.clear();
  ASSERT_TRUE(Run(CMainFrame::ID_WIN_TABVIEW));
  EXPECT_EQ(client->GroupCount(), 2);
  EXPECT_TRUE(client->Vertical());
  // The flag is up only while the tabs are being moved; left on, it would show that the command
  // had not finished.
  EXPECT_FALSE(frame_->IsRearranging());
  EXPECT_EQ(frame_->GetRibbon()->Element(CMainFrame::ID_WIN_TABVIEW)->image, CMainFrame::kImageSideBySide);
  EXPECT_EQ(parts_.calls, std::vector<std::string>{"icon 425"});
  EXPECT_EQ(app_.Update(CMainFrame::ID_WIN_TABVIEW).image.value_or(-1), CMainFrame::kImageSideBySide);

  parts_.calls.clear();
  // The same command undoes itself: one group again, the tabbed picture and icon 424 in place of
  // 425.
  ASSERT_TRUE(Run(CMainFrame::ID_WIN_TABVIEW));
  EXPECT_EQ(client->GroupCount(), 1);
  EXPECT_EQ(frame_->GetRibbon()->Element(CMainFrame::ID_WIN_TABVIEW)->image, CMainFrame::kImageTabbed);
  EXPECT_EQ(parts_.calls, std::vector<std::string>{"icon 424"});

  // From the first group the second group's tabs come back.
  ASSERT_TRUE(Run(32851));
  // Taken before the groups are merged, to prove afterwards that the active document did not
  // change.
  plat::ui::ChildFrame* firstTab = client->Group(0).front();
  client->Activate(firstTab);
  // The only right here is to move to the next group, which confirms that the active tab is in the
  // first of two groups, each with a single tab.
  ASSERT_EQ(client->TabRights(), plat::ui::kTabMoveNext);
  ASSERT_TRUE(Run(CMainFrame::ID_WIN_TABVIEW));
  EXPECT_EQ(client->GroupCount(), 1);
  EXPECT_EQ(client->Active(), firstTab);

  // The tab menus: what the rights allow; the dropped tab's ends in Cancel.
  auto ids = [](const plat::ui::Menu& menu) {
    std::vector<int32_t> out;
    // The submenu is kept in a variable, so the items stay valid while the loop runs over them.
    const plat::ui::Menu entries = menu.SubMenu(0);
    for (const plat::ui::MenuItem& item : entries.Items()) out.push_back(item.id);
    return out;
  };
  using plat::ui::kTabMoveNext;
  using plat::ui::kTabMovePrev;
  using plat::ui::kTabNewHorizontal;
  using plat::ui::kTabNewVertical;
  // Close entries 57603 and 57602 lead the ordinary menu, and the rights add the rest: 32852 and
  // 32851 open a new group and 32853 moves the tab back. The menu for a dropped tab leaves out the
  // first two and ends in 32854.
  EXPECT_EQ(ids(CMainFrame::MakeTabMenu(kTabNewVertical | kTabNewHorizontal, false)),
            (std::vector<int32_t>{57603, 57602, 32852, 32851}));
  EXPECT_EQ(ids(CMainFrame::MakeTabMenu(kTabMovePrev, false)), (std::vector<int32_t>{57603, 57602, 32853}));
  EXPECT_EQ(ids(CMainFrame::MakeTabMenu(kTabMoveNext | kTabNewVertical, true)),
            (std::vector<int32_t>{32851, 32855, 32854}));
  // With no rights at all the dropped tab's menu still offers its Cancel entry.
  EXPECT_EQ(CMainFrame::MakeTabMenu(0, true).SubMenu(0).Items().back().text, "&Cancel");

  // A right click on a tab shows the menu as a popup.
  plat::ui::ResetModalState();
  // The modal state was reset just before, so the last entry in the history can only come from
  // this popup.
  EXPECT_TRUE(client->ShowTabMenu(10, 10));
  ASSERT_FALSE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(plat::ui::ModalHistory().back().kind, plat::ui::ModalKind::Popup);
}

}  // namespace
