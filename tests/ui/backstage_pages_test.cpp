// The backstage's Info, Open, Save As and Share Package pages: each built as
// a child of a stand-in backstage window that counts the closes the pages
// send it, with hosts that record what the pages ask of the main frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/qeSchematic.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_fixture.h"
#include "tests/view/view_fixture.h"
#include "ui/CBackStageFileInfo.h"
#include "ui/CBackStageFileOpen.h"
#include "ui/CBackStageFileSaveAs.h"
#include "ui/CBackStageFileSharePackage.h"
#include "ui/qeRecentFileMgr.h"

namespace qeTest {
namespace {

namespace ui = plat::ui;

// The backstage window the pages sit in: a close sent to it is counted.
class Backstage : public ui::Widget {
 public:
  // A top-level widget of 1240 x 700. The pixel positions the tests expect are those of pages
  // built inside this size.
  Backstage() : Widget("Backstage", nullptr) { SetRect({0, 0, 1240, 700}); }
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    // The close stops here and does not reach the base class, so the window survives it and one
    // test can count several closes.
    if (message == plat::kMsgClose) {
      ++closes;
      return 0;
    }
    return Widget::OnMessage(message, wparam, lparam);
  }
  int closes = 0;
};

// The document state a test sets and reads: the open views, the active one, and the activations in
// call order. The views are not owned.
class DocumentHost {
 public:
  std::vector<qePCBView*> views;
  qePCBView* active = nullptr;
  std::vector<qePCBView*> activated;
};

// Records what the Open page asks for. The recent-file list is a real one, so the tests fill it
// through its own methods.
class OpenHost : public qeOpenPageHost {
 public:
  qeRecentFileMgr* RecentFiles() override { return &recent; }
  void OpenRecentDocument(int32_t index, ui::Widget* window) override {
    opened.push_back(index);
    openedFrom = window;
  }
  void SetOpenPage(CBackStageFileOpen* p) override { page = p; }
  // Answers that nothing was imported, after which the page is expected to leave the backstage
  // open.
  bool ImportGerberPath(const std::string& path) override {
    gerberPaths.push_back(path);
    return false;
  }
  bool ImportDesignArchitect() override {
    ++architectImports;
    // Set by the test: true has to close the backstage, false has to leave it open.
    return architectAnswer;
  }
  qeRecentFileMgr recent;
  std::vector<int32_t> opened;
  ui::Widget* openedFrom = nullptr;
  // Set and cleared by the page itself through SetOpenPage, so it shows whether the page is
  // registered.
  CBackStageFileOpen* page = nullptr;
  std::vector<std::string> gerberPaths;
  int architectImports = 0;
  bool architectAnswer = false;
};

// Writes each export request as a short text into one list, so a single comparison checks which
// calls came, with what kind and in what order.
class SaveAsHost : public qeSaveAsPageHost {
 public:
  void ExportToRunningApplication() override { calls.push_back("running"); }
  void ExportToTarget(int32_t kind) override { calls.push_back("target " + std::to_string(kind)); }
  bool ActiveViewHasBoard() override { return board; }
  std::vector<std::string> calls;
  bool board = true;
};

// Adds the same three view methods to either page interface, so the Share and Info hosts need not
// repeat them. The state comes from a base that does not depend on the template argument, which is
// why `views` and `active` can be named here without `this->`.
template <class Base>
class ViewsHost : public Base, public DocumentHost {
 public:
  std::vector<qePCBView*> DesignViews() const override { return views; }
  qePCBView* ActiveDesignView() const override { return active; }
  void ActivateDesignView(qePCBView* view) override {
    activated.push_back(view);
    // Later questions about the active view get the new one, as they would after a real switch.
    active = view;
  }
};

class ShareHost : public ViewsHost<qeSharePageHost> {
 public:
  void SetSharePage(CBackStageFileSharePackage* p) override { page = p; }
  CBackStageFileSharePackage* page = nullptr;
};

class InfoHost : public ViewsHost<qeInfoPageHost> {
 public:
  std::string ProgramPath() override { return path; }
  // Fixed texts, which the Info page test expects again word for word, with the page's own labels
  // between them.
  qeAboutTexts AboutTexts() override { return {"Norvane Share 2018", "2026-12-14", "261214", "(c) Norvane"}; }
  void ShowSetupDialog(int32_t page) override { calls.push_back("setup " + std::to_string(page)); }
  void ShowAbout() override { calls.push_back("about"); }
  void OpenFileLocation(const std::string& p) override { calls.push_back("location " + p); }
  std::string path = "/opt/norvane/bin/norvane";
  std::vector<std::string> calls;
};

class BackstagePagesTest : public ui::UiTest {
 protected:
  // Gives each test a private folder and a registry file inside it, so recent files and settings
  // neither come from the account running the tests nor end up there.
  void SetUp() override {
    UiTest::SetUp();
    root = plat::MakePrivateFolder(plat::TempFolder(), "backstage-pages-");
    // Stops before the registry is redirected: with an empty root its path would become
    // "/registry".
    ASSERT_FALSE(root.empty());
    // Remembered so that TearDown can put the earlier file back.
    previousRegistry = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(root + "/registry");
    backstage = std::make_unique<Backstage>();
  }
  // Undone in reverse: the pages go before the window they are children of, and the registry
  // leaves its file before the folder holding that file is removed.
  void TearDown() override {
    pages.clear();
    backstage.reset();
    plat::Registry::CurrentUser().UseFile(previousRegistry);
    plat::RemoveTree(root);
    UiTest::TearDown();
  }
  // A page built in the backstage as the backstage builds it.
  template <class Page, class Host>
  Page& Show(Host& host) {
    // The page keeps the host's address and `pages` owns the page. The returned reference holds
    // until Drop or pages.clear(), one of which must run before a host local to the test is
    // destroyed, since TearDown comes too late for that.
    auto page = std::make_unique<Page>(&host);
    EXPECT_TRUE(page->CreateAsChild(backstage.get()));
    Page& shown = *page;
    pages.push_back(std::move(page));
    return shown;
  }
  void Drop(ui::Dialog& page) {
    // Finds the page by address and destroys it, so the caller's reference must not be used
    // afterwards.
    std::erase_if(pages, [&](const std::unique_ptr<ui::Dialog>& p) { return p.get() == &page; });
  }
  // Creates a one-byte file, for tests that need a recent path to exist on disk.
  std::string Touch(const std::string& name) {
    const std::string path = root + "/" + name;
    EXPECT_TRUE(plat::WriteWholeFile(path, "x"));
    return path;
  }
  std::unique_ptr<qePCBView> NamedView(const char* name) {
    std::unique_ptr<qePCBView> view = LoadedView(frame, 20);
    view->SetDesignName(name);
    return view;
  }
  // A missing widget counts as not shown, so an EXPECT_FALSE on it also passes when the widget was
  // never made.
  static bool Shown(ui::Widget* w) { return w != nullptr && w->Visible(); }
  static int32_t Height(ui::Widget* w) { return w->Rect().bottom - w->Rect().top; }

  std::string root, previousRegistry;
  std::unique_ptr<Backstage> backstage;
  // Holds pointers, so the pages stay at their addresses when the vector grows and several can be
  // shown at once.
  std::vector<std::unique_ptr<ui::Dialog>> pages;
  RecordingFrame frame;
};

// ---- Open ---------------------------------------------------------------------

TEST_F(BackstagePagesTest, OpenPageWithoutRecentsShowsOnlyTheEmptyTextEvenAfterChoosingRecentAgain) {
  OpenHost host;
  CBackStageFileOpen& page = Show<CBackStageFileOpen>(host);
  EXPECT_EQ(host.page, &page) << "the page registers as the open Open page";
  ui::Widget* empty = page.Item(CBackStageFileOpen::kEmptyTextId);
  EXPECT_EQ(empty->Text(), "You haven't opened any documents recently. Pick a place to browse for a document.");
  // The three widgets share the right side of the page. With no recent files only the empty text
  // may be visible, however the Recent place was reached.
  auto check = [&](const char* when) {
    EXPECT_TRUE(Shown(empty)) << when;
    EXPECT_FALSE(Shown(page.Recents())) << when;
    EXPECT_FALSE(Shown(page.Imports())) << when;
  };
  check("at start");
  page.Places()->Pick(CBackStageFileOpen::kPlaceImport);
  EXPECT_TRUE(Shown(page.Imports()));
  EXPECT_FALSE(Shown(empty));
  page.Places()->Pick(CBackStageFileOpen::kPlaceRecent);
  check("after Import, Recent again");
  page.Places()->Pick(CBackStageFileOpen::kPlaceBrowse);
  EXPECT_FALSE(Shown(empty));
  EXPECT_FALSE(Shown(page.Imports()));
  page.Places()->Pick(CBackStageFileOpen::kPlaceRecent);
  check("after Browse, Recent again");
  EXPECT_EQ(backstage->closes, 0);
  // Destroyed while the host is still alive, because the page clears its registration there as it
  // goes.
  Drop(page);
  EXPECT_EQ(host.page, nullptr) << "the registration goes with the page";
}

TEST_F(BackstagePagesTest, OpenPageListsThreeRecentsInA189PixelListAndOpensTheChosenOne) {
  OpenHost host;
  const std::string a = Touch("a.qed"), b = Touch("b.qed"), c = Touch("c.qed");
  // The latest addition comes first in the list, so adding c, b, a gives the order a, b, c.
  for (const std::string& path : {c, b, a}) host.recent.Add(path.c_str(), true);
  CBackStageFileOpen& page = Show<CBackStageFileOpen>(host);
  qeBCGPRecentFilesListBox* recents = page.Recents();
  ASSERT_EQ(recents->Count(), 3);
  EXPECT_EQ(recents->ItemText(0), a);
  EXPECT_EQ(recents->ItemText(2), c);
  EXPECT_TRUE(Shown(recents));
  EXPECT_FALSE(Shown(page.Item(CBackStageFileOpen::kEmptyTextId)));
  // The list is as high as its rows: 3 * 63 = 189, and 2 * 63 = 126 after one is removed below.
  EXPECT_EQ(Height(recents), 189);
  EXPECT_EQ(recents->Rect().left, 343);
  EXPECT_EQ(recents->Rect().top, 80);
  EXPECT_EQ(ui::Widget::Focused(), recents) << "the focus ends on the recent list";
  // The fonts: the places list and empty text 13 px, the title 34 px.
  EXPECT_EQ(page.Places()->GetFont().height, 13);
  EXPECT_EQ(recents->GetFont().height, 13);
  EXPECT_EQ(page.TitleFont()->height, 34);
  EXPECT_EQ(page.Places()->Count(), 4);
  EXPECT_TRUE(page.Places()->IsSeparator(2));
  EXPECT_EQ(page.Places()->ItemHeight(0), 63);

  recents->Pick(1);
  EXPECT_EQ(host.opened, std::vector<int32_t>{1});
  // The widget handed over is the backstage, the page's parent, and not the page or its list.
  EXPECT_EQ(host.openedFrom, backstage.get()) << "the frame closes the backstage the list was in";

  // The recent list's context menu refills the page through the frame.
  host.recent.Remove(0);
  page.FillRecentList();
  EXPECT_EQ(recents->Count(), 2);
  EXPECT_EQ(Height(recents), 126);
  pages.clear();  // before their host
}

// The list starts as gone1, kept, gone2. The first opening drops gone1 and stops, which leaves
// gone2 visible, and the second opening drops that one.
TEST_F(BackstagePagesTest, OpenPageDropsOnlyTheFirstGoneRecentFilePerOpening) {
  OpenHost host;
  const std::string kept = Touch("kept.qed");
  const std::string gone1 = root + "/gone1.qed", gone2 = root + "/gone2.qed";
  for (const std::string& path : {gone2, kept, gone1}) host.recent.Add(path.c_str(), false);
  // Confirms that the missing files did get into the list, as otherwise the drops below would
  // prove nothing.
  ASSERT_EQ(host.recent.Count(), 3);
  auto listed = [](CBackStageFileOpen& page) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < page.Recents()->Count(); ++i) out.push_back(page.Recents()->ItemText(i));
    return out;
  };
  CBackStageFileOpen& first = Show<CBackStageFileOpen>(host);
  EXPECT_EQ(listed(first), (std::vector<std::string>{kept, gone2}));
  // The first page is destroyed before the second is built, so that each one counts as an opening
  // of its own.
  Drop(first);
  CBackStageFileOpen& second = Show<CBackStageFileOpen>(host);
  EXPECT_EQ(listed(second), std::vector<std::string>{kept});
  EXPECT_EQ(Height(second.Recents()), 63);
  pages.clear();  // before their host
}

TEST_F(BackstagePagesTest, OpenPageImportSources) {
  OpenHost host;
  CBackStageFileOpen& page = Show<CBackStageFileOpen>(host);
  ui::ListBox* imports = page.Imports();
  // Twenty rows including two separators, which take up indexes too. That is why the sources below
  // are addressed by row and not by their position among the sources.
  ASSERT_EQ(imports->Count(), 20);
  EXPECT_EQ(imports->ItemText(0), "From Running Applications");
  EXPECT_EQ(imports->ItemText(16), "From Board Station Design Architect");
  EXPECT_EQ(imports->ItemText(19), "From Zuken Schematic");
  for (int32_t i = 0; i < imports->Count(); ++i) {
    const bool separator = i == 1 || i == 12, disabled = i == 3 || i == 5 || i == 14 || i == 15;
    EXPECT_EQ(imports->IsSeparator(i), separator) << i;
    EXPECT_EQ(imports->ItemEnabled(i), !disabled) << i;
    if (!separator) {
      EXPECT_EQ(imports->ItemHeight(i), 26) << i;
    }
  }
  page.Places()->Pick(CBackStageFileOpen::kPlaceImport);

  // A disabled source or a separator: nothing selected, the focus on the
  // places list, nothing imported.
  for (int32_t index : {3, 5, 14, 15, 1, 12}) {
    // The focus is put on the import list first, so finding it on the places list afterwards shows
    // that the pick moved it.
    imports->SetFocus();
    imports->Pick(index);
    EXPECT_EQ(imports->CurSel(), -1) << index;
    EXPECT_EQ(ui::Widget::Focused(), page.Places()) << index;
  }
  // Only the Gerber calls are checked here. The Design Architect count is covered by the total of
  // 2 at the end.
  EXPECT_TRUE(host.gerberPaths.empty());

  struct Case {
    int32_t index;
    bool architectAnswer;
    int closes;           // closes sent to the backstage
    bool importsFocused;  // the import list has the focus afterwards
  } cases[] = {
      {CBackStageFileOpen::kImportGerber, false, 0, true},
      {CBackStageFileOpen::kImportDesignArchitect, false, 0, false},
      {CBackStageFileOpen::kImportDesignArchitect, true, 1, false},
      {CBackStageFileOpen::kImportXpedition, false, 0, true},
      {0, false, 0, false},  // running applications: nothing further
      {8, false, 0, false},  // ODB++: nothing of its own here
  };
  for (const Case& c : cases) {
    // Each case starts from the same state: no closes counted, the focus on the places list and no
    // row selected. An import list that has the focus afterwards must have received it through the
    // pick.
    backstage->closes = 0;
    host.architectAnswer = c.architectAnswer;
    page.Places()->SetFocus();
    imports->SetCurSel(-1);
    imports->Pick(c.index);
    EXPECT_EQ(backstage->closes, c.closes) << c.index << " " << c.architectAnswer;
    EXPECT_EQ(ui::Widget::Focused() == imports, c.importsFocused) << c.index;
  }
  EXPECT_EQ(host.gerberPaths, std::vector<std::string>{""}) << "the Gerber import gets an empty path";
  // One call for each of the two Design Architect cases, the refused and the accepted one. No
  // other row may reach that import.
  EXPECT_EQ(host.architectImports, 2);
  pages.clear();  // before their host
}

// ---- Save As ------------------------------------------------------------------

TEST_F(BackstagePagesTest, SaveAsPageStartsEmptyAndExportShowsTheFourTargets) {
  SaveAsHost host;
  CBackStageFileSaveAs& page = Show<CBackStageFileSaveAs>(host);
  // Browse is selected from the start but shows nothing on the right, so the targets appear only
  // after Export is picked.
  EXPECT_EQ(page.Places()->CurSel(), CBackStageFileSaveAs::kPlaceBrowse);
  EXPECT_FALSE(Shown(page.Targets())) << "the right side is empty at start";
  page.Places()->Pick(CBackStageFileSaveAs::kPlaceExport);
  ASSERT_TRUE(Shown(page.Targets()));
  std::vector<std::string> targets;
  // The separator takes up index 1, so five rows give four target names.
  for (int32_t i = 0; i < page.Targets()->Count(); ++i)
    if (!page.Targets()->IsSeparator(i)) targets.push_back(page.Targets()->ItemText(i));
  EXPECT_EQ(targets, (std::vector<std::string>{"To Running Applications", "To Allegro PCB Designer",
                                               "To Board Station Layout", "To PADS Layout"}));
  EXPECT_TRUE(page.Targets()->IsSeparator(1));
  page.Places()->Pick(CBackStageFileSaveAs::kPlaceBrowse);
  EXPECT_FALSE(Shown(page.Targets()));
  EXPECT_TRUE(host.calls.empty());
  pages.clear();  // before their host
}

// The kinds are separate single bits, 1 << 16, 1 << 17 and 1 << 18. Closing depends on the row and
// not on an export having happened: without a board the PADS row makes no call and still closes,
// while the running-application row exports and leaves the backstage open.
TEST_F(BackstagePagesTest, SaveAsTargetsReachTheExportsAndTheTranslatorsCloseTheBackstage) {
  struct Case {
    int32_t index;
    bool board;
    std::vector<std::string> calls;
    int closes;
  } cases[] = {
      {CBackStageFileSaveAs::kTargetRunning, true, {"running"}, 0},
      {CBackStageFileSaveAs::kTargetAllegro, true, {"target 65536"}, 1},
      {CBackStageFileSaveAs::kTargetBoardStation, true, {"target 131072"}, 1},
      {CBackStageFileSaveAs::kTargetPads, true, {"target 262144"}, 1},
      // A schematic: nothing exported, and the backstage still closes.
      {CBackStageFileSaveAs::kTargetPads, false, {}, 1},
      {1, true, {}, 0},  // the separator
  };
  for (const Case& c : cases) {
    // A new host for each case, so `calls` holds only what this one pick caused.
    SaveAsHost host;
    host.board = c.board;
    backstage->closes = 0;
    CBackStageFileSaveAs& page = Show<CBackStageFileSaveAs>(host);
    page.Places()->Pick(CBackStageFileSaveAs::kPlaceExport);
    page.Targets()->Pick(c.index);
    EXPECT_EQ(host.calls, c.calls) << c.index << " board " << c.board;
    EXPECT_EQ(backstage->closes, c.closes) << c.index << " board " << c.board;
    // The host ends with this pass of the loop, so its page has to go first.
    Drop(page);
  }
}

// ---- Share Package ----------------------------------------------------------------

TEST_F(BackstagePagesTest, SharePageKeepsSaveToExeDisabledAndActivatesTheChosenDocument) {
  // Byte C9 is an E with acute accent in Windows-1252, and the list must show it as the UTF-8 pair
  // C3 89. The views are declared before the host that points at them and so outlive it.
  std::unique_ptr<qePCBView> first = NamedView("ALPHA"), second = NamedView("CAF\xC9");
  ShareHost host;
  host.views = {first.get(), second.get()};
  host.active = first.get();
  CBackStageFileSharePackage& page = Show<CBackStageFileSharePackage>(host);
  EXPECT_EQ(host.page, &page);
  auto* list = page.ItemAs<ui::ComboBox>(CBackStageFileSharePackage::kDocumentId);
  ASSERT_EQ(list->Count(), 2);
  // The selection starts on the active view, which is the first of the two here.
  EXPECT_EQ(list->CurSel(), 0);
  EXPECT_EQ(list->ItemText(1), "CAF\xC3\x89") << "design names are Windows-1252 bytes";
  EXPECT_EQ(page.Item(CBackStageFileSharePackage::kDescriptionId)->Text(), "Set up environment for the document.");
  EXPECT_FALSE(page.TitleFont().has_value()) << "the title is painted in the default font";

  auto* save = page.ItemAs<ui::Button>(CBackStageFileSharePackage::kSaveToExeId);
  EXPECT_FALSE(save->Enabled());
  save->Click();
  save->Enable(true);  // whatever enables it, a click takes it out of use again
  save->Click();
  EXPECT_FALSE(save->Enabled());

  // Picks the row that is already active, which must not reach the host. Only the change to row 1
  // is recorded.
  list->Pick(0);
  EXPECT_TRUE(host.activated.empty()) << "the active document is not activated again";
  list->Pick(1);
  EXPECT_EQ(host.activated, std::vector<qePCBView*>{second.get()});
  EXPECT_EQ(backstage->closes, 0);
  Drop(page);
  EXPECT_EQ(host.page, nullptr);
}

// ---- Info ---------------------------------------------------------------------------

TEST_F(BackstagePagesTest, InfoPageEnablesTheDocumentDoorsOnlyWithAnActiveView) {
  std::unique_ptr<qePCBView> view = NamedView("BOARD");
  InfoHost host;
  CBackStagePageInfo& page = Show<CBackStagePageInfo>(host);
  auto enabled = [&](int32_t id) { return page.Item(id)->Enabled(); };
  // No view is active yet, so the three document controls are off while About stays available.
  EXPECT_FALSE(enabled(CBackStagePageInfo::kDocumentId));
  EXPECT_FALSE(enabled(CBackStagePageInfo::kPreferencesId));
  EXPECT_FALSE(enabled(CBackStagePageInfo::kMouseId));
  EXPECT_TRUE(enabled(CBackStagePageInfo::kAboutId));
  host.views = {view.get()};
  host.active = view.get();
  // Setting the host's fields tells the page nothing, so the new state shows only after this call.
  page.UpdateControls();  // the idle pass
  EXPECT_TRUE(enabled(CBackStagePageInfo::kDocumentId));
  EXPECT_TRUE(enabled(CBackStagePageInfo::kPreferencesId));
  EXPECT_TRUE(enabled(CBackStagePageInfo::kMouseId));

  page.ItemAs<ui::Button>(CBackStagePageInfo::kPreferencesId)->Click();
  page.ItemAs<ui::Button>(CBackStagePageInfo::kMouseId)->Click();
  page.ItemAs<ui::Button>(CBackStagePageInfo::kAboutId)->Click();
  page.ItemAs<ui::Button>(CBackStagePageInfo::kOpenLocationId)->Click();
  // Both setup buttons open the same dialog and differ only in the page number: 0 for preferences,
  // 2 for the mouse.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"setup 0", "setup 2", "about",
                                                  "location /opt/norvane/bin/norvane"}));
  EXPECT_EQ(page.Item(CBackStagePageInfo::kAboutTextId)->Text(),
            "Norvane Share 2018\nBuild Date:\t2026-12-14\nBuild Number:\t261214\n(c) Norvane");
  EXPECT_EQ(page.Item(CBackStagePageInfo::kMouseTextId)->Text(),
            "It is possible to use the same mouse operation that was used from EDA tool.");
  EXPECT_EQ(page.HeadingFont().height, 21);
  EXPECT_EQ(page.Item(CBackStagePageInfo::kMouseHeadingId)->GetFont().height, 21);
  EXPECT_EQ(page.Item(CBackStagePageInfo::kPreferencesId)->Prop("image"), "311");

  EXPECT_EQ(backstage->closes, 0);
  // The command is handed to the page directly, without a button click.
  page.HandleControl(CBackStagePageInfo::kCloseCommand, ui::kNotifyClicked);
  EXPECT_EQ(backstage->closes, 1) << "command 170 closes the backstage";
  pages.clear();  // before their host
}

TEST_F(BackstagePagesTest, InfoPageSplitsThePathAndCopiesItWhole) {
  // Five characters of "/srv/" plus 280 make a folder of 285, to show that neither the folder text
  // nor the copied path is cut.
  const std::string longFolder = "/srv/" + std::string(280, 'd');
  struct Case {
    std::string path;
    std::string folder, name;
  } cases[] = {
      {"/opt/tools/viewer", "/opt/tools", "viewer"},
      {longFolder + "/norvane", longFolder, "norvane"},
      {"", "", "Norvane Share"},  // the path could not be read
  };
  for (const Case& c : cases) {
    InfoHost host;
    host.path = c.path;
    CBackStagePageInfo& page = Show<CBackStagePageInfo>(host);
    // With no path to show, the product name takes its place as both path and file name, and the
    // folder stays empty.
    const std::string shownPath = c.path.empty() ? "Norvane Share" : c.path;
    EXPECT_EQ(page.ProgramPath(), shownPath);
    EXPECT_EQ(page.FileName(), c.name);
    EXPECT_EQ(page.Item(CBackStagePageInfo::kFolderId)->Text(), c.folder) << "shown whole";
    EXPECT_TRUE(Shown(page.Item(CBackStagePageInfo::kCopyLinkId)));
    // The path's band moves the document list down.
    EXPECT_EQ(page.Item(CBackStagePageInfo::kDocumentId)->Rect().top, 215);
    ui::Widget* folder = page.Item(CBackStagePageInfo::kFolderId);
    // The right edge is compared with the page's width, because the child's rectangle is relative
    // to the page while the window's own has an offset.
    EXPECT_LE(folder->Rect().right, page.Window()->Rect().right - page.Window()->Rect().left)
        << "the folder text stays on the page";
    page.ItemAs<ui::Button>(CBackStagePageInfo::kCopyLinkId)->Click();
    std::string text;
    ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipText, text));
    // Comparing through c_str() stops at the first NUL, so a terminator stored along with the
    // clipboard text makes no difference.
    EXPECT_EQ(text.c_str(), shownPath) << "the whole path on the clipboard";
    Drop(page);
  }
}

TEST_F(BackstagePagesTest, LinksReadWholeHoweverLong) {
  // More than 400 characters in all, while each folder name stays at 200, within the 255 bytes
  // Linux file systems commonly allow for one name.
  const std::string target = root + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/norvane";
  const std::string link = root + "/link";
  // The target need not exist: a symbolic link only stores the text, and that text is what is read
  // back.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(qeReadLinkWhole(link), target);
  EXPECT_GT(target.size(), 260u);
  EXPECT_EQ(qeReadLinkWhole(root + "/no-link"), "");
  // Linux reports a size of 0 for links under /proc, so a reader that trusted the reported size
  // would get nothing here.
  EXPECT_FALSE(qeReadLinkWhole("/proc/self/exe").empty());
}

TEST_F(BackstagePagesTest, EveryPagePaintsItsTitleAtItsPlace) {
  OpenHost open;
  SaveAsHost saveAs;
  ShareHost share;
  InfoHost info;
  // All four pages live side by side in one backstage. The number is the expected height of the
  // title: 34 in the title font, 11 where the page sets no font of its own.
  std::vector<std::pair<qeBackStagePage*, int32_t>> shown = {
      {&Show<CBackStageFileOpen>(open), 34},
      {&Show<CBackStageFileSaveAs>(saveAs), 34},
      {&Show<CBackStageFileSharePackage>(share), 11},  // the default font
      {&Show<CBackStagePageInfo>(info), 34},
  };
  for (auto [page, height] : shown) {
    // Set before painting, so that the title is measured and drawn with this engine.
    page->SetTextEngine(plat::CreateFixedTextEngine());
    ui::Widget* ground = page->Canvas();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->Rect().right, page->Window()->Rect().right - page->Window()->Rect().left);
    ASSERT_TRUE(ground->Paint());
    const plat::WindowRect title = page->TitleRect();
    EXPECT_EQ(title.left, 30) << page->Title();
    EXPECT_EQ(title.top, 20) << page->Title();
    EXPECT_EQ(title.bottom - title.top, height) << page->Title();
    const ui::Bitmap& picture = page->Picture();
    // Counts pixels of exactly the text colour inside the title's rectangle, whose right and
    // bottom edges are not part of it. One is enough to show that the title was drawn there.
    int32_t inked = 0;
    for (int32_t y = title.top; y < title.bottom; ++y)
      for (int32_t x = title.left; x < title.right; ++x) inked += picture.Pixel(x, y) == qeBackStagePage::kTextColour;
    EXPECT_GT(inked, 0) << page->Title();
    // A point left of and above the title, which starts at 30, 20, so it must still show the bare
    // ground.
    EXPECT_EQ(picture.Pixel(5, 5), qeBackStagePage::kGroundColour) << page->Title();
  }
  pages.clear();  // before their hosts
}

}  // namespace
}  // namespace qeTest
