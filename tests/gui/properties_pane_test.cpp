// The properties pane on the screen: docked in the main frame beside a
// loaded board, it shows the sheet of a selected component with its groups,
// separators and the names column at 35 percent of its width.
#include <wx/propgrid/propgrid.h>
#include <wx/srchctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeProgramFrameParts.h"
#include "gui/presenter_internal.h"
#include "gui_fixture.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "support/test_paths.h"
#include "ui/qePropertiesBar.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class PropertiesPaneWindow : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("properties_pane");
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    presenter->SetApplication(app.get());
    ASSERT_TRUE(shell->CreateDocumentTemplate());
    frame = std::make_unique<CMainFrame>();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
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
    EXPECT_TRUE(gtk.Lines().empty()) << gtk.Lines().front();
    app->SetMainFrame(nullptr);
    parts.reset();
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<qeProgramFrameParts> parts;
  GtkWarnings gtk;
  qePCBView* view = nullptr;
};

TEST_F(PropertiesPaneWindow, ASelectedComponentFillsTheDockedPane) {
  qePropertiesBar* pane = frame->GetPropertiesBar();
  ASSERT_TRUE(pane);
  EXPECT_EQ(frame->GetPropertiesPane(), pane);
  qeLibBoard* board = view->GetBoardPtr();
  ASSERT_TRUE(board);
  qeInstComp* component = nullptr;
  for (int32_t i = 0; i < board->GetChildren().GetCount() && !component; ++i)
    component = dynamic_cast<qeInstComp*>(board->GetChildren().GetAt(i));
  ASSERT_TRUE(component) << "the board has a part to select";

  // The quick panes share the right side; out of the way, the sheet shows
  // whole.
  for (plat::ui::Pane* quick : {frame->GetQuickMenuPane(), frame->GetQuickItemsPane()})
    if (quick) quick->Show(false);
  frame->OnBtnWinProperties();  // the Properties button shows the pane
  ASSERT_TRUE(pane->Visible());

  // A click on the part in the view, as a user makes it.
  wxWindow* panel = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    panel = presenter->WindowOf(view->Handle());
    return WxPresenter::OnScreen(panel) && view->GetClientWidth() == panel->GetClientSize().x &&
           view->Presented().width == panel->GetClientSize().x && presenter->ViewPaints(view->Handle()) > 0;
  })) << "view " << view->GetClientWidth() << " panel " << (panel ? panel->GetClientSize().x : -1);
  const qePoint at = view->ToScreen(component->GetOrigin());
  wxUIActionSimulator sim;
  sim.MouseMove(panel->ClientToScreen(wxPoint(static_cast<int>(at.x), static_cast<int>(at.y))));
  presenter->Sync();
  sim.MouseClick();
  // Whatever the click picks there (the part, one of its pins, or the
  // plane fill under it) fills the pane with its sheet.
  EXPECT_TRUE(presenter->ProcessUntil([&] { return pane->GetList()->Count() > 0; }))
      << "the click at " << at.x << ", " << at.y << " showed nothing";
  EXPECT_EQ(pane->GetList()->Name(1), "Object Type");

  // The part itself, as selecting it by name does.
  board->GetSelectionManager().ClearSelection();
  board->GetSelectionManager().SetObjectMode(component, true, 1);
  std::vector<const qeObjCad*> selection = {component};
  frame->UpdateSelectionInfo(&selection);
  sim.MouseMove(panel->ClientToScreen(wxPoint(5, 5)));  // off the board: no hover mark
  presenter->Sync();
  const int64_t paints = presenter->ViewPaints(view->Handle());
  view->Redraw();
  presenter->ProcessUntil([&] { return presenter->ViewPaints(view->Handle()) > paints; });

  plat::ui::PropertyList* list = pane->GetList();
  ASSERT_EQ(list->GroupName(0), "Properties");
  wxPropertyGrid* grid = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    grid = dynamic_cast<wxPropertyGrid*>(presenter->WindowOf(list->Handle()));
    return grid && WxPresenter::OnScreen(grid) && grid->GetClientSize().x > 100 &&
           grid->GetPropertyByName("p1") != nullptr;
  })) << "grid " << grid << " on screen " << (grid && WxPresenter::OnScreen(grid)) << " width "
      << (grid ? grid->GetClientSize().x : -1) << " list "
      << list->Rect().right - list->Rect().left << " rows " << list->Count();
  presenter->Sync();
  const int width = list->Rect().right - list->Rect().left;
  EXPECT_NEAR(width, grid->GetClientSize().x, 20) << "the list fills the pane";
  EXPECT_EQ(list->NameWidth(), static_cast<int32_t>(0.35 * width));
  EXPECT_NEAR(grid->GetSplitterPosition(), list->NameWidth(), 2);
  wxPGProperty* type = grid->GetPropertyByName("p1");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->GetLabel(), "Object Type");
  EXPECT_EQ(type->GetValueAsString(), "Component");
  EXPECT_EQ(grid->GetPropertyByName("g0")->GetLabel(), "Properties");
  // The row after the first group is a separator on the top level.
  int32_t separator = 0;
  for (const auto& [isGroup, index] : list->TopLevel())
    if (!isGroup && !separator) separator = index;
  ASSERT_NE(separator, 0);
  wxPGProperty* gap = grid->GetPropertyByName("p" + std::to_string(separator));
  ASSERT_TRUE(gap);
  EXPECT_FALSE(gap->IsEnabled());
  EXPECT_TRUE(gap->GetParent()->IsRoot());

  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_properties_pane.png").string(), wxBITMAP_TYPE_PNG);
  wxImage paneShot = presenter->Capture(grid);
  if (paneShot.IsOk()) paneShot.SaveFile((BuildFolder() / "gui_properties_pane_list.png").string(), wxBITMAP_TYPE_PNG);

  // The search box above the rows keeps those whose name holds the text.
  auto* box = dynamic_cast<wxSearchCtrl*>(
      grid->GetParent()->FindWindow("qe-prop-search-" + std::to_string(reinterpret_cast<intptr_t>(grid))));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->IsShown());
  EXPECT_LE(box->GetRect().GetBottom(), grid->GetRect().GetTop());
  box->SetValue("ref");
  EXPECT_TRUE(type->HasFlag(wxPG_PROP_HIDDEN));
  EXPECT_FALSE(grid->GetPropertyByName("p2")->HasFlag(wxPG_PROP_HIDDEN)) << "Ref.Des";
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, box->GetId());
  cancel.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(cancel);  // the field's clear button
  EXPECT_TRUE(box->GetValue().empty());
  EXPECT_FALSE(type->HasFlag(wxPG_PROP_HIDDEN)) << "an empty search shows every row again";

  // Clearing the selection empties the pane; the button hides it again.
  frame->UpdateSelectionInfo(nullptr);
  EXPECT_EQ(list->Count(), 0);
  frame->OnBtnWinProperties();
  EXPECT_FALSE(pane->Visible());
}

}  // namespace
}  // namespace qeLibrary::gui
