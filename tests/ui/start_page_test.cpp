// The start page, its recent-files list and the swatch static, driven as a
// user works them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/driver.h"
#include "platform/ui/shell.h"
#include "ui/dialog_fixture.h"
#include "ui/qeBCGPControls.h"
#include "ui/qeRecentFileMgr.h"
#include "ui/qeStartPageDlg.h"

namespace {

using namespace qeLibrary;
using plat::ui::TestDriver;

// Stands in for the program behind the page. Each request that only needs noting goes into calls
// as a short string, so a test compares the whole sequence, order included. The recent list and
// the settings are real objects, which a test fills before it makes the page.
class RecordingHost : public qeStartPageHost {
 public:
  qeRecentFileMgr* RecentFiles() override { return &recent; }
  // The suffix tells the two ways of opening apart: a pick in the list hands over no window and
  // reads "open 1", while Open in the context menu passes one and reads "open 1 closing".
  void OpenRecentDocument(int32_t index, plat::ui::Widget* window) override {
    calls.push_back("open " + std::to_string(index) + (window ? " closing" : ""));
  }
  void RebuildRecentLists() override { calls.push_back("rebuild"); }
  qeEnvironmentINI* Settings() override { return &settings; }
  void ShowAbout() override { calls.push_back("about"); }
  void ImportDesignArchitect() override { calls.push_back("design architect"); }
  std::string EditionName() override { return "Norvane Share 2018"; }
  std::string BuildDateText() override { return "Build 20261214"; }
  std::unique_ptr<qeStartPageAppsPanel> MakeAppsPanel() override;

  qeRecentFileMgr recent;
  qeEnvironmentINI settings;
  std::vector<std::string> calls;
  // Set it before MakePage, since the page asks for its panel while it is being made.
  bool offerPanel = false;
};

// The running-applications panel's slot, recording what the page asks.
class RecordingPanel : public qeStartPageAppsPanel {
 public:
  // Keeps a reference to the host's vector, so panel and host entries share one order. The host
  // has to outlive the panel.
  explicit RecordingPanel(std::vector<std::string>& calls) : calls_(calls) {}
  bool CreatePanel(plat::ui::Widget* page) override {
    calls_.push_back("panel create");
    // Added under the page with id 1391, the id by which the layout test finds it again through
    // Item.
    window_ = page->Add<plat::ui::Widget>("Dialog", page, 1391);
    return true;
  }
  void FindRunningApplications() override { calls_.push_back("panel find"); }
  void SetControlsFont(const plat::ui::Font& font) override { calls_.push_back("panel font " + font.face); }
  plat::ui::Widget* Window() override { return window_; }

 private:
  std::vector<std::string>& calls_;
  plat::ui::Widget* window_ = nullptr;
};

// Defined here because make_unique needs the complete RecordingPanel. Null is the usual answer,
// and tests that compare calls without clearing them first rely on it: an offered panel would put
// three entries ahead of "open 1".
std::unique_ptr<qeStartPageAppsPanel> RecordingHost::MakeAppsPanel() {
  if (!offerPanel) return nullptr;
  return std::make_unique<RecordingPanel>(calls);
}

class StartPageTest : public KitDialogTest {
 protected:
  // The registry and the settings file move into a private folder before a page exists, so nothing
  // a test writes lands in the user's own. The old registry file name is kept for TearDown.
  void SetUp() override {
    KitDialogTest::SetUp();
    root = plat::MakePrivateFolder(plat::TempFolder(), "start-page-");
    ASSERT_FALSE(root.empty());
    previous = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(root + "/registry");
    host.settings.SetPath((root + "/norvane.ini").c_str());
    dialog->SetRect({0, 0, 960, 720});
  }
  // The order matters: the page is a child of the base fixture's dialog and goes first, the
  // registry returns to its former file before the folder holding the private one is removed, and
  // the base fixture comes last.
  void TearDown() override {
    page.reset();
    plat::Registry::CurrentUser().UseFile(previous);
    plat::RemoveTree(root);
    KitDialogTest::TearDown();
  }
  // One byte is enough: the recent list only has to find the path present. The file goes with the
  // private folder in TearDown.
  std::string Touch(const std::string& name) {
    std::string p = root + "/" + name;
    EXPECT_TRUE(plat::WriteWholeFile(p, "x"));
    return p;
  }
  // Add recent entries before this call, because the page chooses its opening mode from them: 0
  // (recent) if there are some, 1 (import) if there are none. The explicit OnSize lays the
  // controls out at the dialog's 960 x 720. The reference holds until page is reset.
  qeStartPageDlg& MakePage() {
    page = std::make_unique<qeStartPageDlg>(&host);
    EXPECT_TRUE(page->CreateAsChild(dialog.get()));
    page->OnSize(960, 720);
    return *page;
  }

  std::string root, previous;
  // Declared ahead of page, so it is destroyed after the page that points to it.
  RecordingHost host;
  std::unique_ptr<qeStartPageDlg> page;
};

TEST_F(StartPageTest, WithoutRecentDocumentsThePageOpensOnImport) {
  qeStartPageDlg& p = MakePage();
  EXPECT_EQ(qeStartPageDlg::Current(), &p);
  EXPECT_EQ(p.PageMode(), 1);
  EXPECT_EQ(p.Navigation()->CurSel(), 1);
  EXPECT_EQ(p.Navigation()->ItemText(1), "Import");
  EXPECT_TRUE(p.ImportList()->Visible());
  EXPECT_FALSE(p.RecentList()->Visible());
  ASSERT_EQ(p.ImportList()->Count(), 18);
  EXPECT_TRUE(p.ImportList()->IsSeparator(10));
  // The greyed sources. The next test picks index 1 from these and the separator at 10 to check
  // that neither can stay selected.
  for (int32_t i : {1, 3, 12, 13}) EXPECT_FALSE(p.ImportList()->ItemEnabled(i)) << i;
  EXPECT_EQ(p.ImportList()->ItemHeight(0), 26);
  EXPECT_EQ(p.Navigation()->ItemHeight(3), 60);
  EXPECT_EQ(p.Item(qeStartPageDlg::IDC_HINT)->Text(), qeStartPageDlg::HINT);
  page.reset();
  EXPECT_EQ(qeStartPageDlg::Current(), nullptr);
}

TEST_F(StartPageTest, NavigationAndImportChoices) {
  qeStartPageDlg& p = MakePage();
  TestDriver drive(p.Window());
  // mode and importSel are the state expected after the pick; an importSel of -1 means that the
  // import list has no selection.
  struct Case {
    const char* name;
    int32_t list;
    int32_t index;
    std::vector<std::string> calls;
    int32_t mode;
    int32_t importSel;
  };
  // The rows share one page and build on each other. Row three switches to mode 0 and row four
  // returns to 1, so the import picks run with their list in view. Index 7 is still selected when
  // the disabled index 1 is picked, so the -1 there shows a selection being cleared, not one that
  // was never made.
  const Case cases[] = {
      {"Browse changes nothing", qeStartPageDlg::IDC_NAVIGATION, 2, {}, 1, -1},
      {"About shows the box", qeStartPageDlg::IDC_NAVIGATION, 3, {"about"}, 1, -1},
      {"Recent switches the page", qeStartPageDlg::IDC_NAVIGATION, 0, {}, 0, -1},
      {"Import switches back", qeStartPageDlg::IDC_NAVIGATION, 1, {}, 1, -1},
      {"Design Architect reaches its import", qeStartPageDlg::IDC_IMPORT, 14, {"design architect"}, 1, 14},
      {"another enabled source does nothing", qeStartPageDlg::IDC_IMPORT, 7, {}, 1, 7},
      {"a disabled source clears the selection", qeStartPageDlg::IDC_IMPORT, 1, {}, 1, -1},
      {"the separator clears the selection", qeStartPageDlg::IDC_IMPORT, 10, {}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    // A refused source ends with no selection, so the pick reads false.
    EXPECT_EQ(drive.Pick(c.list, c.index), c.importSel == c.index || c.list != qeStartPageDlg::IDC_IMPORT);
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(p.PageMode(), c.mode);
    EXPECT_EQ(p.ImportList()->CurSel(), c.importSel);
  }
}

TEST_F(StartPageTest, RecentDocumentsListMissingOnesAndOpenByIndex) {
  const std::string a = Touch("a.qed"), b = Touch("b.qed");
  // The newest entry comes first, so adding c, b, a lists a at 0, b at 1 and c at 2.
  host.recent.Add("/unmounted-share/c.qed", false);
  host.recent.Add(qeString(b.c_str()), true);
  host.recent.Add(qeString(a.c_str()), true);
  qeStartPageDlg& p = MakePage();
  EXPECT_EQ(p.PageMode(), 0);
  EXPECT_EQ(p.Navigation()->CurSel(), 0);
  ASSERT_EQ(p.RecentList()->Count(), 3);
  EXPECT_TRUE(p.RecentList()->Visible());
  EXPECT_EQ(p.RecentList()->ItemText(0), a);
  EXPECT_EQ(p.RecentList()->ItemText(2), "/unmounted-share/c.qed (missing)");
  EXPECT_TRUE(p.RecentList()->ItemGrey(2));
  EXPECT_FALSE(p.RecentList()->ItemGrey(0));

  TestDriver drive(p.Window());
  ASSERT_TRUE(drive.Pick(qeStartPageDlg::IDC_RECENT, 1));
  // The index is the position in the list, here that of b.qed.
  EXPECT_EQ(host.calls, std::vector<std::string>{"open 1"});
}

TEST_F(StartPageTest, ContextMenuOfTheRecentList) {
  const std::string a = Touch("a.qed");
  const std::string folder = root + "/designs";
  ASSERT_TRUE(plat::MakeFolder(folder));
  host.recent.Add("/unmounted-share/c.qed", false);
  host.recent.Add(qeString(folder.c_str()), true);
  host.recent.Add(qeString(a.c_str()), true);
  qeStartPageDlg& p = MakePage();
  qeBCGPRecentFilesListBox* list = p.RecentList();
  std::vector<std::vector<std::string>> shown;
  // Replaces the launching of programs, so no file manager starts. Only the arguments are kept,
  // and true reports a successful start.
  plat::ui::SetShellRunner([&](const std::string& program, const std::vector<std::string>& args) {
    shown.push_back(args);
    (void)program;
    return true;
  });
  auto rightClick = [&](int32_t entry) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Right;
    // For an entry the click falls at half the row's height. For -1 the rectangle has no height,
    // which puts the click at (5, 500), below the three rows.
    const plat::WindowRect r = entry >= 0 ? list->ItemRect(entry) : plat::WindowRect{0, 500, 0, 500};
    e.x = r.left + 5;
    e.y = r.top + (r.bottom - r.top) / 2;
    list->OnInput(e);
  };
  // Reads the menu of the latest right click. The cast is there because Find is not const; the
  // result is dereferenced unchecked, so ask only for ids the menu holds.
  auto item = [&](int32_t id) { return *const_cast<plat::ui::Menu&>(list->LastMenu()).Find(id); };

  // Below the entries: every command off, and dismissing does nothing.
  rightClick(-1);
  EXPECT_FALSE(item(qeBCGPRecentFilesListBox::ID_OPEN).enabled);
  EXPECT_FALSE(item(qeBCGPRecentFilesListBox::ID_OPEN_LOCATION).enabled);
  EXPECT_TRUE(host.calls.empty());

  struct Case {
    const char* name;
    int32_t entry;
    const char* locationText;
  };
  // The last path added is entry 0, so these are a.qed, the folder and the unmounted path. A path
  // that cannot be found gets the wording for files.
  const Case cases[] = {{"a file", 0, "Open file location"},
                        {"a folder", 1, "Open folder location"},
                        {"a missing path", 2, "Open file location"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rightClick(c.entry);
    EXPECT_TRUE(item(qeBCGPRecentFilesListBox::ID_OPEN).enabled);
    EXPECT_EQ(item(qeBCGPRecentFilesListBox::ID_OPEN_LOCATION).text, c.locationText);
  }

  // The answer has to be queued before the click, because the menu opens and is answered inside
  // rightClick. The clicks above queued none and so chose nothing.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBCGPRecentFilesListBox::ID_OPEN_LOCATION);
  rightClick(0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].back(), root);  // the folder opens as one argument
  // Taken out again because the runner holds shown by reference, and shown ends with this test.
  plat::ui::SetShellRunner({});

  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBCGPRecentFilesListBox::ID_OPEN);
  rightClick(1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"open 1 closing"});

  // Remove refills the page at once.
  host.calls.clear();
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBCGPRecentFilesListBox::ID_REMOVE);
  rightClick(0);
  // The page tells the host to rebuild its lists; the folder then moves up from index 1 to 0.
  EXPECT_EQ(host.calls, std::vector<std::string>{"rebuild"});
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->ItemText(0), folder);

  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBCGPRecentFilesListBox::ID_CLEAR);
  rightClick(0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(p.PageMode(), 1) << "an emptied list leads to Import";
  EXPECT_EQ(host.recent.Count(), 0);
}

TEST_F(StartPageTest, LayoutFollowsTheHeightAndTheCheckBoxWritesTheSetting) {
  host.offerPanel = true;
  qeStartPageDlg& p = MakePage();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"panel create", "panel find", "panel font Segoe UI"}));
  struct Case {
    int32_t height;
    int32_t checkTop;
  };
  // The check box sits 30 above the bottom edge, but the height counts as at least 370: 600 gives
  // 570, 370 gives 340, and 369 and 300 stay at 340.
  for (const Case& c : {Case{300, 340}, Case{369, 340}, Case{370, 340}, Case{600, 570}}) {
    SCOPED_TRACE(c.height);
    p.OnSize(960, c.height);
    EXPECT_EQ(p.Item(qeStartPageDlg::IDC_NOSTARTUP)->Rect().top, c.checkTop);
  }
  // Measured at 960 x 600, the last size set by the loop.
  const plat::WindowRect panel = p.Item(1391)->Rect();
  EXPECT_EQ(panel.left, 324);
  EXPECT_EQ(panel.top, 103);
  EXPECT_EQ(panel.right, 902);
  EXPECT_EQ(panel.bottom, 260);

  TestDriver drive(p.Window());
  ASSERT_TRUE(drive.Press(qeStartPageDlg::IDC_NOSTARTUP));
  EXPECT_TRUE(host.settings.m_doNotShowStartPage);
  // A second object reads the file itself, which proves that the press reached the disk and not
  // just host.settings.
  qeEnvironmentINI reread;
  reread.SetPath((root + "/norvane.ini").c_str());
  reread.Load();
  EXPECT_TRUE(reread.m_doNotShowStartPage);
  // The second press turns the setting off, and the same object loads again to see the stored
  // value replaced.
  ASSERT_TRUE(drive.Press(qeStartPageDlg::IDC_NOSTARTUP));
  reread.Load();
  EXPECT_FALSE(reread.m_doNotShowStartPage);
}

TEST(SwatchStatic, FramedSwatchWithOneRedDiagonal) {
  plat::ui::ResetKit();
  plat::SetUiThread();
  auto parent = std::make_unique<plat::ui::Widget>("Dialog", nullptr);
  qeBCGPStatic swatch(parent.get(), 1);
  swatch.SetRect({0, 0, 24, 24});
  swatch.SetTextEngine(plat::CreateFixedTextEngine());
  swatch.m_bSwatch = true;
  swatch.m_clrInner = 0x0000FF;
  swatch.OnPaint();
  const plat::ui::Bitmap& pic = swatch.Picture();
  // From the edge inwards: a grey line at 0 and 23, a white line at 1, then the inner colour.
  EXPECT_EQ(pic.Pixel(0, 0), 0xC6C6C6u);
  EXPECT_EQ(pic.Pixel(23, 12), 0xC6C6C6u);
  EXPECT_EQ(pic.Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(pic.Pixel(12, 12), 0x0000FFu);
  EXPECT_EQ(pic.Pixel(20, 3), 0x0000FFu) << "no diagonal unless crossed";

  swatch.m_bCrossed = true;
  swatch.OnPaint();
  // The line runs from the top right to the bottom left, two pixels wide.
  for (int32_t x : {4, 8, 12, 16, 19}) {
    // The picture spans 0 to 23, so a point on this diagonal has x + y = 23, such as (4, 19) or
    // (19, 4). The chosen x values keep clear of the frame.
    const int32_t y = 23 - x;
    // The two masks together demand pure red and ignore any bits above the low 24.
    EXPECT_EQ(swatch.Picture().Pixel(x, y) & 0xFF0000u, 0xFF0000u) << x;
    EXPECT_EQ(swatch.Picture().Pixel(x, y) & 0x00FFFFu, 0u) << x;
  }
  // Here x equals y. The sums 12 and 36 lie far from 23, so the line's width cannot reach these
  // points; (12, 12) would be too close to tell.
  EXPECT_EQ(swatch.Picture().Pixel(6, 6), 0x0000FFu) << "the other diagonal stays clear";
  EXPECT_EQ(swatch.Picture().Pixel(18, 18), 0x0000FFu);
  parent.reset();
  plat::ui::ResetKit();
}

}  // namespace
