// The options frame and its pages against a frame that records what they
// ask: the page a command opens for each kind of document, Cancel and Esc
// putting every page's changes back, the General page's boxes and lists,
// the hotkey pages' bindings and presets, the signature read back from a
// registry file as a fresh process would, the logo preview refusing
// hostile pictures, and OK writing the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeRegistry.h"
#include "model/qeSchematic.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/user.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeDisplayControlDlg.h"
#include "ui/qeOptionsFrame.h"
#include "ui/qeSharePackageSignatureDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

namespace fs = std::filesystem;
using F = qeSetupFrameDlg;
using G = qeSetupGeneralDlg;
using H = qeDisplayControlHotkeyDlg;
using S = qeSetupSignatureDlg;
using Env = qeEnvironmentINI;

// Each call the dialogs make on the frame becomes a recorded line with a fixed leading word, so a
// test can pick out one sort with Only("box") or Only("display control") and compare the text,
// with no real window opened.
class OptionsFrame : public RecordingFrame {
 public:
  qePCBView* GetActiveDesignView() const override { return active; }
  void ShowDisplayControl(int32_t page) override { Record("display control " + std::to_string(page)); }
  void ShowMessageBox(const qeString& text) override { Record(std::string("box ") + text.GetText()); }
  // Not owned. Tests point it at one of the fixture's views; null stands for a frame with no
  // document open.
  qePCBView* active = nullptr;
};

// Sets just the kind and the key code and leaves the other event fields at their defaults. Tests
// hand the event straight to a page's PreTranslate, so neither focus nor event routing plays a
// part.
plat::ui::InputEvent Key(int32_t key) {
  plat::ui::InputEvent e;
  e.kind = plat::ui::InputEvent::Kind::KeyDown;
  e.key = key;
  return e;
}

// Gives each test its own directory, registry file and settings path, so that what OK writes can
// be read back from disk and the user's own registry stays untouched. Three views stand ready, one
// for each kind of document, but none is active until a test sets frame.active.
class OptionsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modal state outlives a single test, so it is reset here and again in TearDown.
    plat::ui::ResetModalState();
    // Process id and test name together keep test processes running side by side apart. The
    // remove_all that follows clears what an earlier run with the same id may have left.
    root = fs::temp_directory_path() /
           ("norvane_options_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // Has to be read before UseFile replaces it, since TearDown needs this path to switch back.
    previousRegistry = plat::Registry::CurrentUser().File();
    // Must come before the dialog is created: the signature page already shows its values after
    // Create, without a Show, so a later switch would let it read the wrong registry.
    plat::Registry::CurrentUser().UseFile((root / "registry").string());
    frame.Settings().SetPath((root / "norvane.ini").c_str());
    board = LoadedView(frame, 10);
    gerber = LoadedView(frame, 10);
    // Or-ed in so that the flags already set on the board survive. This flag is the one difference
    // in setup between the Gerber view and the plain board.
    gerber->GetBoardPtr()->SetFlags(gerber->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
    // Built by hand instead of with LoadedView, because its document is a schematic design with
    // one sheet, hung on m_schematic.
    schematic = std::make_unique<qePCBView>();
    schematic->SetFrame(&frame);
    schematic->OnSize(400, 300);
    auto* design = new qeSchematic();
    design->AddSheet(new qeSchSheet());
    schematic->m_schematic = design;
    // Created last, when the registry and the settings path already point into the test's
    // directory. It holds a pointer to frame, so it must go before frame does.
    dialog = std::make_unique<F>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override {
    // The dialog goes first, while its frame is alive and the registry still points at the test's
    // file. The registry is then switched back before the directory is removed, so it is never
    // left on a deleted file.
    dialog.reset();
    plat::ui::ResetModalState();
    plat::Registry::CurrentUser().UseFile(previousRegistry);
    fs::remove_all(root);
  }
  // Shows the frame on a page as the main frame does.
  void Show(int32_t page) {
    // The page is chosen while the window may still be hidden. Each Show also renews the state
    // that Cancel returns to, so a test must set its starting values before calling this.
    dialog->SelectPage(page);
    dialog->Window()->Show(true);
  }
  bool Visible() const { return dialog->Window()->Visible(); }
  // The item is dereferenced unchecked, so the id must belong to a combo box on the page passed
  // in. The same goes for Check with check boxes.
  plat::ui::ComboBox& Box(plat::ui::Dialog& page, int32_t id) { return *page.ItemAs<plat::ui::ComboBox>(id); }
  plat::ui::CheckBox& Check(plat::ui::Dialog& page, int32_t id) { return *page.ItemAs<plat::ui::CheckBox>(id); }
  // The registry file read again, as another process would see it.
  static bool Stored(const char* name, std::string* value = nullptr) {
    // A second Registry object on the same file sees what was really written; a value held just in
    // the memory of CurrentUser() would not be found.
    plat::Registry fresh(plat::Registry::CurrentUser().File());
    plat::RegValue v;
    if (!fresh.QueryValue(QE_SIGNATURE_KEY, name, v)) return false;
    // Going through c_str() ends the text at the first zero byte, so a terminator stored with the
    // data does not spoil comparisons. When the value is missing, the caller's string is left as
    // it was.
    if (value != nullptr) *value = std::string(v.data.c_str());
    return true;
  }

  fs::path root;
  std::string previousRegistry;
  // Declared before the views and the dialog because members are destroyed in reverse order: the
  // frame must outlive everything that points to it.
  OptionsFrame frame;
  std::unique_ptr<qePCBView> board, gerber, schematic;
  std::unique_ptr<F> dialog;
};

// ---- Frame ----------------------------------------------------------------------

TEST_F(OptionsFrameTest, TheNavigationListHoldsTheSixPagesWithTheirIds) {
  qeCBCGPGridCtrl& list = *dialog->GetList();
  ASSERT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.ColumnTitle(0), "id");
  // The id column has no width: it carries the page id for the code while the user sees just the
  // 129 wide name column.
  EXPECT_EQ(list.ColumnWidth(0), 0);
  EXPECT_EQ(list.ColumnWidth(1), 129);
  const std::vector<std::pair<std::string, int64_t>> expected = {{"General", 0}, {"Signature", 1}, {"Hotkeys", 2},
                                                                 {"Schematic", 3}, {"PCB", 4}, {"Gerber", 5}};
  // An assertion that stops the test, since the loop below indexes DisplayRows() by the expected
  // count.
  ASSERT_EQ(list.DisplayRows().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // DisplayRows() gives row handles in the order shown; Cell and ParentOf take the handle, not
    // the position.
    const int32_t row = list.DisplayRows()[i];
    EXPECT_EQ(list.Cell(row, 1)->text, expected[i].first);
    EXPECT_EQ(list.Cell(row, 0)->integer, expected[i].second);
    // A parent of 0 means a top-level row. Schematic, PCB and Gerber, at positions 3 to 5, must be
    // nested under another row.
    EXPECT_EQ(list.ParentOf(row) != 0, i >= 3) << expected[i].first;
  }
  EXPECT_EQ(dialog->Window()->Text(), "Preferences");
}

TEST_F(OptionsFrameTest, TheHotkeyCommandOpensThePageOfTheActiveDocumentsKind) {
  struct Case {
    const char* name;
    qePCBView* view;
    int32_t row;
    H* page;
  };
  // The order matters: each case expects another page than the one before it (Gerber, PCB,
  // schematic, PCB), so a SelectPage that left the old page standing would fail. With no document
  // open the PCB page is the fallback.
  const Case cases[] = {
      {"Gerber", gerber.get(), F::kGerber, &dialog->GetHotkeyPage(Env::KIND_GRB)},
      {"no document", nullptr, F::kPcb, &dialog->GetHotkeyPage(Env::KIND_PCB)},
      {"schematic", schematic.get(), F::kSchematic, &dialog->GetHotkeyPage(Env::KIND_SCH)},
      {"board", board.get(), F::kPcb, &dialog->GetHotkeyPage(Env::KIND_PCB)},
  };
  for (const Case& c : cases) {
    // Set before Show, because the page is chosen from the active view at the moment SelectPage
    // runs.
    frame.active = c.view;
    Show(F::kHotkeys);
    EXPECT_EQ(dialog->GetCurrentPageId(), c.row) << c.name;
    EXPECT_EQ(dialog->GetShownPage(), c.page) << c.name;
    dialog->OnCancelButton();
  }
  // Without a frame the hotkeys id does nothing.
  F alone(nullptr);
  ASSERT_TRUE(alone.Create());
  alone.SelectPage(F::kHotkeys);
  // -1 and null are the state of a dialog on which no page has been chosen yet.
  EXPECT_EQ(alone.GetCurrentPageId(), -1);
  EXPECT_EQ(alone.GetShownPage(), nullptr);
}

TEST_F(OptionsFrameTest, AClickOnTheHotkeysRowShowsTheSchematicPage) {
  // A Gerber document is active on purpose: the click must still lead to the schematic page, which
  // shows that the row, unlike SelectPage(kHotkeys), does not ask for the document's kind.
  frame.active = gerber.get();
  Show(F::kGeneral);
  EXPECT_EQ(dialog->GetShownPage(), &dialog->GetGeneralPage());
  qeCBCGPGridCtrl& list = *dialog->GetList();
  // Position 2 is the Hotkeys row, and column 1 is the visible name column.
  list.SetCurrent(list.DisplayRows()[2], 1);
  EXPECT_EQ(dialog->GetShownPage(), &dialog->GetHotkeyPage(Env::KIND_SCH));
  list.SetCurrent(list.DisplayRows()[1], 1);
  EXPECT_EQ(dialog->GetShownPage(), &dialog->GetSignaturePage());
  // Without a current row the shown page stays.
  list.ClearSelection();
  dialog->ShowPage();
  EXPECT_EQ(dialog->GetShownPage(), &dialog->GetSignaturePage());
}

TEST_F(OptionsFrameTest, CancelAndEscOnAnyPageRestoreTheLastShow) {
  frame.active = board.get();
  // Set after the dialog was created but before Show, so the 1 expected after Cancel is the value
  // at the time of the show.
  frame.Settings().m_snapDirection = 1;
  Show(F::kGeneral);
  plat::ui::TestDriver general(dialog->GetGeneralPage());
  ASSERT_TRUE(general.Pick(G::kSnapId, 3));
  // A pick reaches the settings at once, before OK. Cancel therefore has to put values back;
  // merely not saving would not be enough.
  EXPECT_EQ(frame.Settings().m_snapDirection, 3);
  dialog->OnCancelButton();
  EXPECT_FALSE(Visible());
  EXPECT_EQ(frame.Settings().m_snapDirection, 1);

  // Changes on three pages, then Esc on one hotkey page undoes all of them.
  Show(F::kHotkeys);
  // The PCB hotkey page is the one shown now, yet the General page and the other two hotkey pages
  // take changes as well. Esc has to undo them all, not just those of the page that gets the key.
  ASSERT_TRUE(general.Pick(G::kCursorId, 0));
  for (int32_t kind : {Env::KIND_PCB, Env::KIND_SCH, Env::KIND_GRB}) {
    plat::ui::TestDriver keys(dialog->GetHotkeyPage(kind));
    ASSERT_TRUE(keys.Pick(H::kBoxIds[Env::MCLICK], 4));
  }
  // Proves that the picks arrived; without it the comparison with the defaults below could pass
  // although nothing had changed.
  ASSERT_EQ(frame.Settings().GetKeyValue(Env::MCLICK, Env::KIND_SCH), 4);
  EXPECT_TRUE(dialog->GetHotkeyPage(Env::KIND_PCB).PreTranslate(Key(plat::ui::kKeyEscape)));
  EXPECT_FALSE(Visible());
  // Freshly built settings serve as the expected values, since nothing before this show altered
  // the bindings or the cursor style.
  const Env defaults;
  for (int32_t kind : {Env::KIND_PCB, Env::KIND_SCH, Env::KIND_GRB})
    EXPECT_EQ(frame.Settings().GetKeyValue(Env::MCLICK, kind), defaults.GetKeyValue(Env::MCLICK, kind)) << kind;
  EXPECT_EQ(frame.Settings().m_cursorStyle, defaults.m_cursorStyle);
  // Picking a binding clears this flag, so it has to be restored along with the bindings.
  EXPECT_TRUE(frame.Settings().m_autoSetHotkey);

  // After OK, a new show is the state Cancel goes back to.
  Show(F::kGeneral);
  ASSERT_TRUE(general.Pick(G::kSnapId, 2));
  dialog->OnOkButton();
  Show(F::kGeneral);
  ASSERT_TRUE(general.Pick(G::kSnapId, 0));
  dialog->OnCancelButton();
  // 2 was confirmed by OK and 0 was picked after the second show, so Cancel goes back to 2 and not
  // to the 1 of the first show.
  EXPECT_EQ(frame.Settings().m_snapDirection, 2);
  EXPECT_TRUE(frame.Only("box").empty());
}

TEST_F(OptionsFrameTest, EnterOnAPageIsOkAndDisplayPreferencesOpensTheFirstPage) {
  frame.active = board.get();
  Show(F::kSignature);
  EXPECT_TRUE(dialog->GetSignaturePage().PreTranslate(Key(plat::ui::kKeyReturn)));
  EXPECT_FALSE(Visible());
  // Return took the whole OK path: the signature key is found in the file by a newly opened
  // registry.
  EXPECT_TRUE(plat::Registry(plat::Registry::CurrentUser().File()).KeyExists(QE_SIGNATURE_KEY));
  plat::ui::TestDriver driver(*dialog);
  ASSERT_TRUE(driver.Press(F::kDisplayPreferencesId));
  EXPECT_EQ(frame.Only("display control"), std::vector<std::string>{"display control 0"});
}

// ---- General page -------------------------------------------------------------

TEST_F(OptionsFrameTest, CrossProbingSwitchesOnlyItsOwnBit) {
  frame.Settings().m_crossProbeFlags = 0x1;  // sync-tab-view on, cross-probing off
  Show(F::kGeneral);
  G& page = dialog->GetGeneralPage();
  EXPECT_EQ(Check(page, G::kCrossProbeId).Check(), 0);
  plat::ui::TestDriver driver(page);
  ASSERT_TRUE(driver.Press(G::kCrossProbeId));
  // Cross-probing is bit 0x2. Pressing the box takes 0x1 to 0x3 and back to 0x1; storing the box
  // state as the whole value would lose the tab view bit.
  EXPECT_EQ(frame.Settings().m_crossProbeFlags, 0x3u);
  ASSERT_TRUE(driver.Press(G::kCrossProbeId));
  EXPECT_EQ(frame.Settings().m_crossProbeFlags, 0x1u);
}

TEST_F(OptionsFrameTest, EachGeneralControlWritesItsOwnValue) {
  Show(F::kGeneral);
  plat::ui::TestDriver driver(dialog->GetGeneralPage());
  Env& s = frame.Settings();
  struct Case {
    int32_t id;
    // A pointer to member lets one loop press each box and check the matching flag. Comparing with
    // the value before the press keeps the test independent of the defaults.
    bool Env::*value;
  };
  for (const Case& c : {Case{G::kNoStartPageId, &Env::m_doNotShowStartPage}, Case{G::kAutoSelectId, &Env::m_autoSelect},
                        Case{G::kTipId, &Env::m_tipAtStartup}, Case{G::kSnapshotId, &Env::m_doNotAgainSnapshot}}) {
    const bool before = s.*c.value;
    ASSERT_TRUE(driver.Press(c.id));
    EXPECT_EQ(s.*c.value, !before) << c.id;
  }
  ASSERT_TRUE(driver.Pick(G::kSnapId, 3));
  EXPECT_EQ(s.m_snapDirection, 3);  // "Any"
  ASSERT_TRUE(driver.Pick(G::kCursorId, 0));
  EXPECT_EQ(s.m_cursorStyle, 0);
  EXPECT_EQ(Box(dialog->GetGeneralPage(), G::kSnapId).ItemText(3), "Any");
}

TEST_F(OptionsFrameTest, TheUnitListShowsTheStoredValueAndCannotBeChanged) {
  frame.Settings().m_designUnit = 2;
  Show(F::kGeneral);
  G& page = dialog->GetGeneralPage();
  EXPECT_EQ(Box(page, G::kUnitId).CurSel(), 2);
  EXPECT_EQ(Box(page, G::kUnitId).ItemText(2), "Mils");
  plat::ui::TestDriver driver(page);
  EXPECT_FALSE(driver.Enabled(G::kUnitId));
  // The driver refuses to pick in a disabled box and returns false, so the stored 2 must still be
  // there afterwards.
  EXPECT_FALSE(driver.Pick(G::kUnitId, 0));
  EXPECT_EQ(frame.Settings().m_designUnit, 2);
}

TEST_F(OptionsFrameTest, StoredValuesOutsideTheirListsLeaveTheBoxesEmptyAndStayAsTheyAre) {
  frame.Settings().m_cursorStyle = 9;
  frame.Settings().m_snapDirection = -1;
  frame.Settings().SetKeyValue(Env::RDRAG, Env::KIND_PCB, -2);
  frame.Settings().SetKeyValue(Env::ENDSHIFT, Env::KIND_PCB, 12);
  frame.active = board.get();
  // The values were changed after the dialog was created, so Show has to refill the pages,
  // including the General page, which is not the one shown.
  Show(F::kHotkeys);
  G& general = dialog->GetGeneralPage();
  H& keys = dialog->GetHotkeyPage(Env::KIND_PCB);
  EXPECT_EQ(Box(general, G::kCursorId).CurSel(), -1);
  EXPECT_EQ(Box(general, G::kSnapId).CurSel(), -1);
  EXPECT_EQ(Box(keys, H::kBoxIds[Env::RDRAG]).CurSel(), -1);
  EXPECT_EQ(Box(keys, H::kBoxIds[Env::ENDSHIFT]).CurSel(), -1);
  // A binding left alone still shows its entry, so the -1 results above come from the bad values
  // and not from boxes that were never filled.
  EXPECT_EQ(Box(keys, H::kBoxIds[Env::ENDCTRL]).CurSel(), 0);
  // OK must save the settings themselves and not read the boxes back: an empty box has the
  // selection -1, which would overwrite the 9, the -2 and the 12.
  dialog->OnOkButton();
  Env fresh;
  fresh.SetPath(frame.Settings().GetPath());
  fresh.Load();
  EXPECT_EQ(fresh.m_cursorStyle, 9);
  EXPECT_EQ(fresh.GetKeyValue(Env::RDRAG, Env::KIND_PCB), -2);
  EXPECT_EQ(fresh.GetKeyValue(Env::ENDSHIFT, Env::KIND_PCB), 12);
}

// ---- Hotkey pages ---------------------------------------------------------------

TEST_F(OptionsFrameTest, ABindingStoresItsIndexForThePagesKindAndClearsTheAutomaticFlag) {
  frame.active = gerber.get();
  Show(F::kHotkeys);
  H& page = dialog->GetHotkeyPage(Env::KIND_GRB);
  ASSERT_EQ(Check(page, H::kAutoSetId).Check(), 1);
  const int32_t pcbBefore = frame.Settings().GetKeyValue(Env::RDRAG, Env::KIND_PCB);
  plat::ui::TestDriver driver(page);
  ASSERT_EQ(Box(page, H::kBoxIds[Env::RDRAG]).ItemText(2), "Grab Pan");
  ASSERT_TRUE(driver.Pick(H::kBoxIds[Env::RDRAG], 2));
  // The stored value is the position in the list, here 2 for "Grab Pan". The PCB binding of the
  // same slot must not move with it.
  EXPECT_EQ(frame.Settings().GetKeyValue(Env::RDRAG, Env::KIND_GRB), 2);
  EXPECT_EQ(frame.Settings().GetKeyValue(Env::RDRAG, Env::KIND_PCB), pcbBefore);
  EXPECT_FALSE(frame.Settings().m_autoSetHotkey);
  EXPECT_EQ(Check(page, H::kAutoSetId).Check(), 0);
  // Ticking the box again sets the flag and changes no binding.
  Env before(frame.Settings());
  ASSERT_TRUE(driver.Press(H::kAutoSetId));
  EXPECT_TRUE(frame.Settings().m_autoSetHotkey);
  // Goes through all kinds and keys, so a preset applied by the tick to another kind would show up
  // too.
  for (int32_t kind = 0; kind < Env::KIND_COUNT; ++kind)
    for (int32_t key = 0; key < Env::KEY_COUNT; ++key)
      EXPECT_EQ(frame.Settings().GetKeyValue(key, kind), before.GetKeyValue(key, kind));
  dialog->OnOkButton();
  // Each kind has its own section in the settings file, while the automatic flag sits in GENERAL
  // and is shared by the three hotkey pages.
  EXPECT_EQ(qeGetProfileString(frame.Settings().GetPath(), "HOTKEY_GRB", "RDRAG"), "2");
  EXPECT_EQ(qeGetProfileString(frame.Settings().GetPath(), "GENERAL", "AUTOSETHOTKEY"), "1");
}

TEST_F(OptionsFrameTest, APresetAppliesItsStyleToThePagesKindOnly) {
  frame.active = schematic.get();
  Show(F::kHotkeys);
  H& page = dialog->GetHotkeyPage(Env::KIND_SCH);
  ASSERT_EQ(page.Item(1211)->Text(), "PADS Logic");
  const Env before(frame.Settings());
  Env expected(before);
  // The expected bindings come from applying the preset to a copy, so this checks which style the
  // button applies and to which kind, not what the preset contains. The style is 3 although the
  // caption is the fifth button's, so style numbers do not follow button order.
  expected.ApplyPreset(3, Env::KIND_SCH);
  plat::ui::TestDriver driver(page);
  ASSERT_TRUE(driver.Press(1211));
  for (int32_t kind = 0; kind < Env::KIND_COUNT; ++kind)
    for (int32_t key = 0; key < Env::KEY_COUNT; ++key)
      EXPECT_EQ(frame.Settings().GetKeyValue(key, kind), expected.GetKeyValue(key, kind)) << kind << " " << key;
  EXPECT_EQ(frame.Settings().GetCadStyle(Env::KIND_SCH), 3);
  EXPECT_FALSE(frame.Settings().m_autoSetHotkey);
  // The boxes show the new bindings.
  EXPECT_EQ(Box(page, H::kBoxIds[Env::MDRAG]).CurSel(), expected.GetKeyValue(Env::MDRAG, Env::KIND_SCH));
}

TEST_F(OptionsFrameTest, ThePresetCaptionsFollowTheKind) {
  // Indexed by kind, so the rows must stay in the order of the KIND_ values. The PCB row has a
  // seventh caption as well: that button is hidden there, but its text is still set and compared.
  const char* const captions[3][7] = {
      {"Default", "Allegro", "Board Station", "Xpedition", "PADS", "Zuken", "OrCAD"},
      {"Default", "Concept HDL", "Design Architect", "DxDesigner", "PADS Logic", "Zuken Schematic", "OrCAD Capture"},
      {"Default", "Allegro", "Board Station", "Xpedition", "PADS", "Zuken", "CAM 350"},
  };
  Show(F::kGeneral);
  for (int32_t kind = 0; kind < Env::KIND_COUNT; ++kind) {
    H& page = dialog->GetHotkeyPage(kind);
    for (int32_t i = 0; i < H::kPresetCount; ++i) EXPECT_EQ(page.Item(H::kPresetIds[i])->Text(), captions[kind][i]);
    EXPECT_EQ(page.Item(H::kSeventhPresetId)->Visible(), kind != Env::KIND_PCB) << kind;
  }
  EXPECT_EQ(dialog->GetHotkeyPage(Env::KIND_GRB).Header()->Text(), "Hotkey options for Gerber document.");
  // Each slot's list, by a few entries that tell the lists apart.
  H& pcb = dialog->GetHotkeyPage(Env::KIND_PCB);
  EXPECT_EQ(Box(pcb, 1004).ItemText(1), "Floating Pan");
  EXPECT_EQ(Box(pcb, 1005).ItemText(1), "Stroke");
  EXPECT_EQ(Box(pcb, 1024).ItemText(1), "Pre Page");
  EXPECT_EQ(Box(pcb, 1010).ItemText(2), "Next Page");
  EXPECT_EQ(Box(pcb, 1021).Count(), 12);
  EXPECT_EQ(Box(pcb, 1023).Count(), 3);
}

// ---- Signature page -------------------------------------------------------------

TEST_F(OptionsFrameTest, WithNothingStoredTheAuthorIsTheComputerAndOkStoresItAlone) {
  S& page = dialog->GetSignaturePage();
  const std::string computer = plat::GetComputerName();
  ASSERT_FALSE(computer.empty());
  // Read before any Show: the computer name is a stand-by shown by the page, and it reaches the
  // registry when OK is pressed.
  EXPECT_EQ(plat::ui::TestDriver(page).Text(S::kAuthorId), computer);
  EXPECT_EQ(plat::ui::TestDriver(page).Text(S::kCompanyId), "");
  EXPECT_FALSE(plat::ui::TestDriver(page).Enabled(S::kAuthorId));
  EXPECT_FALSE(page.Item(S::kAddId)->Visible());
  Show(F::kSignature);
  dialog->OnOkButton();
  std::string author;
  EXPECT_TRUE(Stored("Author", &author));
  EXPECT_EQ(author, computer);
  // Empty members are left out altogether and not stored as empty text, which is why the values
  // themselves must be missing.
  for (const char* name : {"Company Name", "E-Mail", "Phone Number", "Website"}) EXPECT_FALSE(Stored(name)) << name;
}

TEST_F(OptionsFrameTest, AnEmptyMemberDeletesItsValueAndTheOthersAreWritten) {
  ASSERT_TRUE(qeRegCreateKey(QE_SIGNATURE_KEY));
  for (auto [name, text] : {std::pair{"Company Name", "Brelmont Boards"}, std::pair{"Author", "J. Smith"},
                            std::pair{"E-Mail", "js@example.com"}, std::pair{"Website", "example.com"}})
    ASSERT_TRUE(qeRegSetString(QE_SIGNATURE_KEY, name, text));
  S& page = dialog->GetSignaturePage();
  // The dialog read the registry when it was created, before these values existed, so the page has
  // to load again.
  page.LoadSignature();
  EXPECT_EQ(page.GetText(S::kCompanyId), "Brelmont Boards");
  EXPECT_EQ(page.GetText(S::kPhoneId), "");
  // The user empties the e-mail (the edit is enabled by hand for the test).
  page.Item(S::kEmailId)->Enable(true);
  ASSERT_TRUE(plat::ui::TestDriver(page).Type(S::kEmailId, ""));
  page.SaveSignature();
  // This value was stored above, so its absence shows a real deletion; the phone number was never
  // there and must not appear as an empty value.
  EXPECT_FALSE(Stored("E-Mail"));
  EXPECT_FALSE(Stored("Phone Number"));
  std::string company;
  EXPECT_TRUE(Stored("Company Name", &company));
  EXPECT_EQ(company, "Brelmont Boards");
}

// Binary mode keeps the bytes as given, which the PNG signature with its line end characters
// needs. The stream closes on return, so the file is complete before the page opens it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A PNG signature and IHDR chunk declaring width x height (8-bit RGB); the
// image data is left out, as in a cut file.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // PNG stores its numbers with the highest byte first: 20 becomes 00 00 00 14.
  auto be = [&b](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  // The length of the IHDR data: four bytes each for width and height plus the five that follow
  // them.
  be(13);
  b += "IHDR";
  be(width);
  be(height);
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first two.
  b += std::string("\x08\x02\x00\x00\x00", 5);
  be(0);  // CRC, not checked before the size
  return b;
}

TEST_F(OptionsFrameTest, TheLogoPreviewStaysEmptyForHostilePictures) {
  S& page = dialog->GetSignaturePage();
  std::string background;
  // The reader captures the local by reference, so each new value of background is what the next
  // ShowLogo gets. The writer drops what it is given.
  page.SetBackgroundAccess([&background] { return background; }, [](const std::string&) {});
  // Four different ways to fail: 33 bytes that claim 60000 x 60000, or 3.6 billion pixels; a
  // modest size with no image data behind it; bytes without a PNG signature; and nothing at all.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"huge.png", PngHeader(60000, 60000)},
      {"cut.png", PngHeader(20, 10)},
      {"text.png", "This is not a picture.\n"},
      {"empty.png", ""},
  };
  for (const auto& [name, bytes] : files) {
    WriteFile(root / name, bytes);
    background = (root / name).string();
    page.ShowLogo(true);
    // The path is kept even though the picture cannot be loaded, and the logo area keeps its place
    // and its height of 47.
    EXPECT_EQ(page.GetLogoPath(), background);
    EXPECT_EQ(page.LogoPicture().width, 0) << name;
    EXPECT_TRUE(page.LogoPicture().pixels.empty()) << name;
    EXPECT_EQ(page.LogoRect().left, 631 - 600) << name;
    EXPECT_EQ(page.LogoRect().bottom - page.LogoRect().top, 47) << name;
  }
  background = (root / "missing.png").string();
  page.ShowLogo(true);
  EXPECT_EQ(page.LogoPicture().width, 0);
}

// ---- Saving -------------------------------------------------------------------------

TEST_F(OptionsFrameTest, OkWritesTheSettingsAndCancelWritesNothing) {
  frame.active = board.get();
  Show(F::kGeneral);
  plat::ui::TestDriver general(dialog->GetGeneralPage());
  ASSERT_TRUE(general.Pick(G::kSnapId, 0));
  dialog->OnCancelButton();
  // Setup merely names the settings file and does not create it, so its absence shows that Cancel
  // wrote nothing.
  EXPECT_FALSE(fs::exists(frame.Settings().GetPath().GetText()));
  Show(F::kGeneral);
  ASSERT_TRUE(general.Pick(G::kSnapId, 1));
  dialog->OnOkButton();
  Env fresh;
  fresh.SetPath(frame.Settings().GetPath());
  fresh.Load();
  EXPECT_EQ(fresh.m_snapDirection, 1);
  EXPECT_TRUE(frame.Only("box").empty());
  // options_settings_configparser reads the written file with Python.
  if (const char* copy = std::getenv("NORVANE_OPTIONS_SETTINGS_COPY"))
    fs::copy_file(frame.Settings().GetPath().GetText(), copy, fs::copy_options::overwrite_existing);
}

TEST_F(OptionsFrameTest, AReadOnlySettingsFileIsReportedAndTheValuesStayForTheRun) {
  WriteFile(frame.Settings().GetPath().GetText(), "[GENERAL]\nSNAPDIRECTION=3\n");
  // Takes write permission from the file but not from its directory, so TearDown can still delete
  // it.
  ASSERT_EQ(chmod(frame.Settings().GetPath().GetText(), 0444), 0);
  Show(F::kGeneral);
  ASSERT_TRUE(plat::ui::TestDriver(dialog->GetGeneralPage()).Pick(G::kSnapId, 2));
  dialog->OnOkButton();
  // Stops the test if no box was recorded, because the next lines read the first one.
  ASSERT_EQ(frame.Only("box").size(), 1u);
  EXPECT_NE(frame.Only("box")[0].find("could not be saved"), std::string::npos);
  EXPECT_NE(frame.Only("box")[0].find("norvane.ini"), std::string::npos);
  EXPECT_FALSE(Visible());
  // After a failed save the two sides differ: memory has the picked 2 and the file still has 3.
  // The dialog closes all the same.
  EXPECT_EQ(frame.Settings().m_snapDirection, 2);
  EXPECT_EQ(qeGetProfileString(frame.Settings().GetPath(), "GENERAL", "SNAPDIRECTION"), "3");
}

TEST_F(OptionsFrameTest, TheDisplayControlDialogsOkWritesTheSettingsToo) {
  frame.active = board.get();
  qeDisplayControlDlg display(&frame);
  ASSERT_TRUE(display.Create());
  display.Attach(&board->GetDisplay());
  display.Window()->Show(true);
  // Changed directly in the settings and not through the dialog's controls, and for two kinds, so
  // the test shows that OK saves the settings as a whole and not just those of the active board.
  frame.Settings().SetGridStyle(Env::KIND_PCB, 1);
  frame.Settings().SetSnapToGrid(false, Env::KIND_SCH);
  display.OnOkButton();
  Env fresh;
  fresh.SetPath(frame.Settings().GetPath());
  fresh.Load();
  EXPECT_EQ(fresh.GetGridStyle(Env::KIND_PCB), 1);
  EXPECT_FALSE(fresh.GetSnapToGrid(Env::KIND_SCH));
  // Its Cancel writes nothing.
  display.Window()->Show(true);
  frame.Settings().SetGridStyle(Env::KIND_PCB, 0);
  display.OnCancelButton();
  // Loading again replaces the earlier values with what the file holds now: still the 1 saved by
  // OK, not the 0 set before Cancel.
  fresh.Load();
  EXPECT_EQ(fresh.GetGridStyle(Env::KIND_PCB), 1);
}

}  // namespace
}  // namespace qeTest
