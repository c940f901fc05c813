// The part list on the screen over the program's frame with a real board
// open: the "Part List..." command shows the preference dialog, its Add
// Property dialog lists the board's attributes, OK fills the "Part List"
// tab of the output pane, and a real click on a grouped row selects all of
// the row's components in the view. Each window is captured and checked
// for readability.
#include <wx/grid.h>
#include <wx/uiaction.h>
#include <wx/image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/COutputBar.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "platform/ui/driver.h"
#include "ui/qeOutputPartListDlg.h"
#include "ui/qePartListReportPreferenceDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class PartListScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("part_list_screen");
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    presenter->SetApplication(app.get());
    ASSERT_TRUE(shell->CreateDocumentTemplate());
    frame = std::make_unique<CMainFrame>();
    app->SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->Settings().m_tipAtStartup = true;  // no tip window over the board
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(frame->Handle())); }));
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 1u);
    view = dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    frame.reset();
    presenter->Sync();
    app->SetMainFrame(nullptr);
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }
  void Save(wxWindow* window, const char* name) {
    wxImage shot = presenter->Capture(window);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }
  static wxGrid* GridIn(wxWindow* box) {
    if (box == nullptr) return nullptr;
    for (wxWindow* c : box->GetChildren())
      if (auto* g = dynamic_cast<wxGrid*>(c)) return g;
    return nullptr;
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  qePCBView* view = nullptr;
};

TEST_F(PartListScreen, PreferencesAddPropertyAndTheReportPage) {
  frame->RunFrameCommand(1638);
  auto* prefs = dynamic_cast<qePartListReportPreferenceDlg*>(frame->GetToolDialog(qePartListReportPreferenceDlg::IDD));
  ASSERT_TRUE(prefs);
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(prefs->Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  EXPECT_EQ(prefs->GetGrid()->DisplayRows().size(), 9u);  // one row per component: no Q'ty
  Save(presenter->WindowOf(frame->Handle()), "gui_part_list_preferences.png");
  ExpectReadable(*presenter, *prefs->Window(), {1, {qePartListReportPreferenceDlg::IDC_SEPARATOR}});

  // The Add Property dialog over it, shown modeless for the picture.
  qePartListAddPropertyDlg add(frame.get());
  add.font = &frame->GetFrameFont();
  add.columns = &prefs->columns;
  add.catalogue = &prefs->catalogue;
  add.insertAfter = 1;
  ASSERT_TRUE(add.Create());
  const plat::WindowRect r = prefs->Window()->Rect();
  add.Window()->SetRect({r.left + 40, r.top + 40, r.left + 400, r.top + 460});
  add.Window()->Show(true);
  wxWindow* addTop = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    addTop = presenter->WindowOf(add.Window()->Handle());
    return WxPresenter::OnScreen(addTop);
  }));
  presenter->Sync();
  Save(presenter->WindowOf(frame->Handle()), "gui_part_list_add_property.png");
  ExpectReadable(*presenter, *add.Window());
  add.Window()->Show(false);

  // Grouped report: OK fills the Part List tab.
  prefs->SetSeparateLines(false);
  prefs->OnSeparateLines();
  prefs->OnOK();
  COutputBar* bar = frame->GetOutputBar();
  ASSERT_TRUE(bar);
  auto* page = dynamic_cast<qeOutputPartListDlg*>(bar->GetPage(COutputBar::TAB_PARTLIST));
  ASSERT_TRUE(page);
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_PARTLIST);
  ASSERT_EQ(page->GetGrid()->DisplayRows().size(), 1u);
  wxGrid* g = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    g = GridIn(presenter->WindowOf(page->GetGrid()->Handle()));
    return g != nullptr && g->GetNumberRows() == 1 && WxPresenter::OnScreen(g);
  }));
  const int refCol = [&] {
    for (int c = 0; c < g->GetNumberCols(); ++c)
      if (g->GetColLabelValue(c) == "Ref.Des") return c;
    return -1;
  }();
  ASSERT_GE(refCol, 0);
  EXPECT_EQ(g->GetCellValue(0, refCol), "R1,R2");

  // A click on the row (press and release through the grid's input, as the
  // screen delivers them) selects both resistors in the view.
  view->GetBoardPtr()->GetSelectionManager().ClearMode(1);
  qeCBCGPGridCtrl& grid = *page->GetGrid();
  ui::InputEvent e;
  e.button = ui::InputEvent::Button::Left;
  e.x = 20;
  e.y = grid.HeaderHeight() + (grid.FilterBar() ? grid.RowHeight() : 0) + grid.RowHeight() / 2;
  e.kind = ui::InputEvent::Kind::ButtonDown;
  ui::DeliverInput(grid.Handle(), e);
  e.kind = ui::InputEvent::Kind::ButtonUp;
  ui::DeliverInput(grid.Handle(), e);
  ASSERT_TRUE(presenter->ProcessUntil(
      [&] { return view->GetBoardPtr()->GetSelectionManager().GetList(1)->GetCount() == 2; }));
  presenter->Sync();
  Save(presenter->WindowOf(frame->Handle()), "gui_part_list_page.png");
  ExpectReadable(*presenter, *page->Window());

  // The rows' numbers in a 30-pixel row header, and a real click on a
  // column title sorts by that column, marked in the title.
  EXPECT_EQ(g->GetRowLabelSize(), 30);
  EXPECT_EQ(g->GetRowLabelValue(0), "1");
  wxWindow* titles = g->GetGridColLabelWindow();
  int x = 0;
  const wxRect refCell = g->CellToRect(0, refCol);
  g->CalcScrolledPosition(refCell.x + refCell.width / 2, 0, &x, nullptr);
  wxUIActionSimulator sim;
  sim.MouseMove(WxPresenter::ScreenRect(titles).GetPosition() + wxPoint(x, titles->GetSize().y / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return grid.SortColumn() == refCol; })) << "the title click sorted nothing";
  EXPECT_TRUE(grid.SortAscending());
  EXPECT_TRUE(presenter->ProcessUntil([&] { return g->GetSortingColumn() == refCol; }));
  presenter->Sync();
  Save(presenter->WindowOf(page->Window()->Handle()), "gui_part_list_row_header_sorted.png");
}

}  // namespace
}  // namespace qeLibrary::gui
