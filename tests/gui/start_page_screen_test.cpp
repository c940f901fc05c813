// The start pane on the screen as the program shows it before a document
// opens: its page with three recent documents (one missing), a real click
// that opens an entry and a right click that shows the entry's menu.
#include <gtk/gtk.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/CDockableStartPage.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "foundation/qeRegistry.h"
#include "gui_fixture.h"
#include "ui/qeRecentFileMgr.h"
#include "ui/qeStartPageDlg.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {
namespace {

class StartPageScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("start_page");
    board = std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea";
    folder = (tmp / "designs").string();
    std::filesystem::create_directories(folder);
    // Newest first, as a fresh start reads them.
    const char* key = qeRecentFileMgr::KEY;
    ASSERT_TRUE(qeRegCreateKey(key));
    ASSERT_TRUE(qeRegSetString(key, "File1", board.c_str()));
    ASSERT_TRUE(qeRegSetDword(key, "Option1", 1));
    ASSERT_TRUE(qeRegSetString(key, "File2", folder.c_str()));
    ASSERT_TRUE(qeRegSetDword(key, "Option2", 1));
    ASSERT_TRUE(qeRegSetString(key, "File3", "/unmounted-share/lost.qed"));
    ASSERT_TRUE(qeRegSetDword(key, "Option3", 0));
  }
  void TearDown() override {
    frame.reset();
    if (app) {
      app->SetShell(nullptr);
      app->SetMainFrame(nullptr);
    }
    shell.reset();
    app.reset();
    GuiTest::TearDown();
  }
  // The program's own frame, shown, with its start pane on the screen.
  qeStartPageDlg* Show() {
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    shell->CreateDocumentTemplate();
    app->SetShell(shell.get());
    frame = std::make_unique<CMainFrame>();
    app->SetMainFrame(frame.get());
    if (frame->OnCreate() != 0) return nullptr;
    frame->CreateToolDialogs();
    frame->Settings().m_tipAtStartup = true;  // no tip window over the page
    frame->SetToolMode(CMainFrame::TOOL_SELECT);
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    auto* pane = dynamic_cast<CDockableStartPage*>(frame->GetStartPagePane());
    qeStartPageDlg* page = pane ? pane->GetPage() : nullptr;
    if (!page) return nullptr;
    top = nullptr;
    const bool shown = presenter->ProcessUntil([&] {
      app->OnIdle(1);  // the program's idle pass paints the page
      top = presenter->WindowOf(frame->Handle());
      wxWindow* list = presenter->WindowOf(page->RecentList()->Handle());
      return WxPresenter::OnScreen(top) && WxPresenter::OnScreen(list);
    });
    presenter->ProcessUntil([&] {
      app->OnIdle(1);
      return false;
    }, 300);  // the pane settles at its size
    return shown ? page : nullptr;
  }
  // Pixels of the document area that `shown` leaves between its right edge
  // and the nearest pane shown on the frame's right side; -1 when either is
  // not on the screen.
  int RoomLeftBeside(wxWindow* shown) {
    if (!WxPresenter::OnScreen(shown)) return -1;
    int right = std::numeric_limits<int>::max();
    for (plat::ui::Widget* w : frame->Children())
      if (auto* pane = dynamic_cast<plat::ui::Pane*>(w); pane && pane->Side() == plat::ui::DockSide::Right)
        if (wxWindow* win = presenter->WindowOf(pane->Handle()); WxPresenter::OnScreen(win))
          right = std::min(right, WxPresenter::ScreenRect(win).GetLeft());
    return right == std::numeric_limits<int>::max() ? -1 : right - WxPresenter::ScreenRect(shown).GetRight() - 1;
  }
  // The screen point in the middle of a recent entry.
  wxPoint EntryPoint(qeStartPageDlg& page, int32_t entry) {
    wxWindow* list = presenter->WindowOf(page.RecentList()->Handle());
    const plat::WindowRect r = page.RecentList()->ItemRect(entry);
    return WxPresenter::ScreenRect(list).GetPosition() + wxPoint(60, (r.top + r.bottom) / 2);
  }

  std::filesystem::path tmp;
  std::string board, folder;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  wxWindow* top = nullptr;
};

TEST_F(StartPageScreen, ThePaneShowsTheRecentDocumentsAndAClickOpensOne) {
  qeStartPageDlg* page = Show();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->RecentList()->Count(), 3);
  EXPECT_EQ(page->PageMode(), 0);
  EXPECT_EQ(page->RecentList()->ItemText(2), "/unmounted-share/lost.qed (missing)");
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_start_page.png").string(), wxBITMAP_TYPE_PNG);
  ReadableOptions options;
  options.frames = {0, qeStartPageDlg::IDC_VSEPARATOR, qeStartPageDlg::IDC_HSEPARATOR};
  ExpectReadable(*presenter, *page->Window(), options);

  // The band at the top left is painted under the controls.
  wxWindow* pageWin = presenter->WindowOf(page->Window()->Handle());
  ASSERT_TRUE(pageWin);
  const wxPoint band = WxPresenter::ScreenRect(pageWin).GetPosition() - WxPresenter::ScreenRect(top).GetPosition() +
                       wxPoint(10, 10);
  EXPECT_EQ(shot.GetRed(band.x, band.y), 0x2B);
  EXPECT_EQ(shot.GetBlue(band.x, band.y), 0x9A);

  wxUIActionSimulator sim;
  const wxPoint at = EntryPoint(*page, 0);
  sim.MouseMove(at);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxGetMousePosition() == at; }));
  sim.MouseClick();
  EXPECT_TRUE(presenter->ProcessUntil([&] { return frame->GetStartPagePane() == nullptr; }))
      << "the click did not open the entry";
  frame->WaitWhileLoading();
  frame->JoinLoader();
  presenter->ProcessUntil([&] { return !frame->ChildFrames().empty(); });
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  EXPECT_EQ(std::string(static_cast<const char*>(
                dynamic_cast<qeFrameView*>(frame->ChildFrames().front()->GetView())->GetInputPath())),
            board);
}

// With no document the page takes the document area up to the side panes
// at every size of the window (it kept its own width and left the rest an
// empty grey notebook); an opened document gets the area back.
TEST_F(StartPageScreen, ThePageFillsTheDocumentAreaUntilADocumentOpens) {
  constexpr int kSash = 10;  // a docking sash with the borders of the panes it parts
  ASSERT_NE(Show(), nullptr);
  wxWindow* pane = presenter->WindowOf(frame->GetStartPagePane()->Handle());
  wxWindow* area = presenter->WindowOf(frame->Client()->Handle());
  ASSERT_NE(area, nullptr);
  const wxSize sizes[] = {{1440, 900}, {1200, 760}, {1900, 1040}};
  for (const wxSize& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    frame->SetRect({0, 0, size.x, size.y});
    const bool filled = presenter->ProcessUntil([&] {
      app->OnIdle(1);
      const int room = RoomLeftBeside(pane);
      return room >= 0 && room <= kSash && !WxPresenter::OnScreen(area);
    }, 5000);
    EXPECT_TRUE(filled) << "the page leaves " << RoomLeftBeside(pane) << " pixels of the document area"
                        << (WxPresenter::OnScreen(area) ? ", which shows empty" : "");
    EXPECT_LE(WxPresenter::ScreenRect(pane).GetLeft() - WxPresenter::ScreenRect(top).GetLeft(), kSash);
    wxImage shot = presenter->Capture(top);
    if (shot.IsOk())
      shot.SaveFile((BuildFolder() / ("gui_start_page_" + std::to_string(size.x) + ".png")).string(),
                    wxBITMAP_TYPE_PNG);
  }
  frame->OpenRecentDocument(0, nullptr);
  frame->WaitWhileLoading();
  frame->JoinLoader();
  // The document's view shows in the area, drawn at its width.
  const bool back = presenter->ProcessUntil([&] {
    app->OnIdle(1);
    const int room = RoomLeftBeside(area);
    if (frame->GetStartPagePane() != nullptr || frame->ChildFrames().size() != 1 || room < 0 || room > kSash)
      return false;
    plat::ui::View* view = frame->ChildFrames().front()->GetView();
    wxWindow* panel = view ? presenter->WindowOf(view->Handle()) : nullptr;
    return WxPresenter::OnScreen(panel) && view->Presented().width == panel->GetClientSize().x &&
           panel->GetClientSize().x > area->GetClientSize().x - 2 * kSash && presenter->ViewPaints(view->Handle()) > 0;
  }, 10000);
  EXPECT_TRUE(back) << "the opened document does not show across the document area (it leaves "
                    << RoomLeftBeside(area) << " pixels)";
  wxImage shot = presenter->Capture(top);
  if (shot.IsOk()) shot.SaveFile((BuildFolder() / "gui_start_page_then_document.png").string(), wxBITMAP_TYPE_PNG);
}

TEST_F(StartPageScreen, ARightClickOnAFolderEntryOffersItsFolder) {
  qeStartPageDlg* page = Show();
  ASSERT_NE(page, nullptr);
  wxUIActionSimulator sim;
  const wxPoint at = EntryPoint(*page, 1);
  sim.MouseMove(at);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxGetMousePosition() == at; }));
  bool shown = false;
  std::vector<std::string> labels;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkWidget* menu = ShownPopupMenu();
    if (shown || !menu) return;
    shown = true;
    labels = MenuLabels(menu);
    wxImage shot = presenter->Capture(top);
    if (shot.IsOk()) shot.SaveFile((BuildFolder() / "gui_start_page_menu.png").string(), wxBITMAP_TYPE_PNG);
    gtk_menu_popdown(GTK_MENU(menu));
  });
  poll.Start(50);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return shown && !ShownPopupMenu() && !plat::ui::InnermostModal(); }));
  poll.Stop();
  ASSERT_TRUE(shown) << "no menu came up";
  EXPECT_EQ(labels, (std::vector<std::string>{"Open", "Remove from list", "Clear all documents",
                                              "Open folder location"}));
  EXPECT_EQ(page->RecentList()->Count(), 3) << "a dismissed menu changes nothing";
}

}  // namespace
}  // namespace qeLibrary::gui
