// The display-control dialog on the screen over the program's frame: over a
// real board, readable, with a real click on a layer row switching the
// layer off in the view; over a schematic, with only the grid option left;
// its Colors and Grid pages.
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/frame_fixture.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "gui_fixture.h"
#include "foundation/qeEnvironmentINI.h"
#include "render/qeDisplayDB.h"
#include "ui/qeBCGPControls.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

using V = qeDisplayControlVisibilityDlg;
namespace ui = plat::ui;

class DisplayControlScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("display_control_screen");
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
  // The ".qea" sample board opened in the frame; its view.
  qePCBView* OpenSampleBoard() {
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    if (frame->ChildFrames().size() != 1u) return nullptr;
    return dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
  }
  // The frame's Display Preferences command; the dialog once on the screen.
  qeDisplayControlDlg* ShowDialog() {
    frame->ShowDisplayControl(0);
    auto* dialog = dynamic_cast<qeDisplayControlDlg*>(frame->GetToolDialog(qeDisplayControlDlg::kTemplateId));
    if (dialog == nullptr) return nullptr;
    bool shown = presenter->ProcessUntil(
        [&] { return WxPresenter::OnScreen(presenter->WindowOf(dialog->Window()->Handle())); });
    return shown ? dialog : nullptr;
  }
  void Shoot(const char* name, qeDisplayControlDlg& dialog) {
    presenter->Sync();
    wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
    ReadableOptions options;
    options.frames = {qeDisplayControlDlg::kTabId};
    ExpectReadable(*presenter, *dialog.Window(), options);
    ExpectReadable(*presenter, *dialog.GetVisibilityPage().Window(),
                   {1, {V::kGeneralLineId, V::kStyleLineId}});
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(DisplayControlScreen, OverABoardARealClickOnALayerRowHidesItInTheView) {
  frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
  frame->WaitWhileLoading();
  frame->JoinLoader();
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
  ASSERT_TRUE(view);
  qeDisplayControlDlg* dialog = ShowDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->GetIcon(), qeDisplayControlDlg::kBoardIcon);
  qeCBCGPGridCtrl& layers = *dialog->GetVisibilityPage().GetLayerGrid();
  ASSERT_GE(layers.DisplayRows().size(), 2u);
  const uint32_t id = static_cast<uint32_t>(std::stoul(layers.Cell(layers.DisplayRows()[0], V::kLayerKey)->text));
  ASSERT_TRUE(view->GetDisplay().GetLayerVisible(id));

  wxWindow* box = presenter->WindowOf(layers.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  wxUIActionSimulator sim;
  const wxRect cell = g->CellToRect(0, V::kLayerCheck);
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !view->GetDisplay().GetLayerVisible(id); }));
  Shoot("gui_display_control_board.png", *dialog);
}

TEST_F(DisplayControlScreen, OverASchematicOnlyTheGridOptionStays) {
  plat::SendWindowMessage(frame->Handle(), QE_MSG_LOAD_ARCHIVE);
  plat::PumpMessages();
  qePCBView* view = nullptr;
  for (qeChildFrame* f : frame->ChildFrames())
    if (auto* v = dynamic_cast<qePCBView*>(f->GetView()); v && !v->HasBoard() && !v->HasSchematic()) view = v;
  ASSERT_TRUE(view);
  qeTest::ShowTwoSheetSchematic(*view, *frame);
  view->GetDisplay().ResetForSchematic(2);
  frame->ActivateView(*view);
  qeDisplayControlDlg* dialog = ShowDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->GetIcon(), qeDisplayControlDlg::kSchematicIcon);
  V& page = dialog->GetVisibilityPage();
  EXPECT_EQ(page.Item(V::kLayersLabelId)->Text(), "Instance Objects :");
  EXPECT_TRUE(page.Item(V::kGridId)->Visible());
  EXPECT_FALSE(page.Item(V::kMirrorId)->Visible());
  EXPECT_FALSE(page.GetLayerGrid()->DisplayRows().empty());
  Shoot("gui_display_control_schematic.png", *dialog);
}


// The Colors page over a real board: every control readable, the palette
// painted on the screen with its frames, and after a real click on a net row
// the two net buttons, the first crossed by its red diagonal.
TEST_F(DisplayControlScreen, ColourPageShowsFramedSwatchesAndTheNetButtons) {
  frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
  frame->WaitWhileLoading();
  frame->JoinLoader();
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  qeDisplayControlDlg* dialog = ShowDialog();
  ASSERT_TRUE(dialog);
  dialog->SelectPage(qeDisplayControlDlg::kColorPage);
  qeDisplayControlColorDlg& page = dialog->GetColorPage();
  using C = qeDisplayControlColorDlg;
  qeCBCGPGridCtrl& nets = *page.GetNetGrid();
  ASSERT_FALSE(nets.DisplayRows().empty());
  ASSERT_FALSE(page.GetLayerGrid()->DisplayRows().empty());
  presenter->Sync();
  wxWindow* box = presenter->WindowOf(nets.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  wxUIActionSimulator sim;
  const wxRect cell = g->CellToRect(0, C::kNameColumn);
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return page.Item(C::kNoColorId)->Visible(); }));
  presenter->Sync();
  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_colour_page.png").string(), wxBITMAP_TYPE_PNG);
  const wxPoint origin = WxPresenter::ScreenRect(presenter->WindowOf(frame->Handle())).GetPosition();
  auto pixel = [&](const wxPoint& screen) {
    const wxPoint at = screen - origin;
    return (uint32_t{shot.GetRed(at.x, at.y)} << 16) | (uint32_t{shot.GetGreen(at.x, at.y)} << 8) |
           shot.GetBlue(at.x, at.y);
  };
  // Palette swatches: grey outer frame, white middle frame, the colour.
  for (int32_t index : {12, 9, 25}) {
    wxWindow* swatch = presenter->WindowOf(page.GetSwatch(index)->Handle());
    ASSERT_TRUE(swatch) << index;
    const wxRect r = WxPresenter::ScreenRect(swatch);
    EXPECT_EQ(pixel(r.GetPosition()), 0xC6C6C6u) << index;
    EXPECT_EQ(pixel(r.GetPosition() + wxPoint(1, 1)), 0xFFFFFFu) << index;
    EXPECT_EQ(pixel(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)), C::ToRgb(C::Palette()[index])) << index;
  }
  // The crossed button: red somewhere on its diagonal, white in a corner.
  const wxRect crossed = WxPresenter::ScreenRect(presenter->WindowOf(page.GetSwatch(C::kNoColorIndex)->Handle()));
  bool red = false;
  for (int32_t i = 2; i < crossed.width - 2; ++i)
    red = red || pixel(crossed.GetPosition() + wxPoint(crossed.width - 1 - i, i)) == 0xFF0000u;
  EXPECT_TRUE(red);
  EXPECT_EQ(pixel(crossed.GetPosition() + wxPoint(3, 3)), 0xFFFFFFu);
  ReadableOptions options;
  options.frames = {C::kLayersLineId, C::kObjectsLineId, C::kNetsLineId};
  ExpectReadable(*presenter, *page.Window(), options);
  // The nets' colour column is centred; the grids show no header row.
  int horizontal = 0, vertical = 0;
  g->GetCellAlignment(0, 2, &horizontal, &vertical);
  EXPECT_EQ(horizontal, wxALIGN_CENTRE);
  EXPECT_EQ(g->GetColLabelSize(), 0);

  // Export onto a colour file that exists asks before replacing it: the
  // question shows over the frame, and Yes writes the file.
  const std::filesystem::path kept = tmp / "scheme.qec";
  std::ofstream(kept) << "old";
  plat::ui::ScriptAnswer(plat::ui::ModalKind::File, plat::ui::kIdOk, kept.string());
  std::string asked;
  bool shot2 = false;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GList* tops = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) box = GTK_WIDGET(l->data);
    g_list_free(tops);
    if (box == nullptr || shot2) return;
    shot2 = true;
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    asked = text != nullptr ? text : "";
    g_free(text);
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pix = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (pix != nullptr) {
      gdk_pixbuf_save(pix, (BuildFolder() / "gui_colour_export_replace_question.png").c_str(), "png", nullptr, nullptr);
      g_object_unref(pix);
    }
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
  });
  poll.Start(50);
  dynamic_cast<plat::ui::Button*>(page.Item(C::kExportId))->Click();
  poll.Stop();
  EXPECT_TRUE(shot2);
  EXPECT_NE(asked.find("scheme.qec already exists."), std::string::npos) << asked;
  EXPECT_GT(std::filesystem::file_size(kept), 3u);
}

// A real drag over the layer rows: the rows between are selected on the
// screen as in the model, and the release switches them all.
TEST_F(DisplayControlScreen, ARealDragOverLayerRowsSelectsThemAndTheReleaseSwitchesThemAll) {
  frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
  frame->WaitWhileLoading();
  frame->JoinLoader();
  ASSERT_EQ(frame->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
  ASSERT_TRUE(view);
  qeDisplayControlDlg* dialog = ShowDialog();
  ASSERT_TRUE(dialog);
  qeCBCGPGridCtrl& layers = *dialog->GetVisibilityPage().GetLayerGrid();
  ASSERT_GE(layers.DisplayRows().size(), 3u);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(static_cast<uint32_t>(std::stoul(layers.Cell(layers.DisplayRows()[i], V::kLayerKey)->text)));
  for (uint32_t id : ids) ASSERT_TRUE(view->GetDisplay().GetLayerVisible(id)) << id;
  wxWindow* box = presenter->WindowOf(layers.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetColLabelSize(), 0);  // no header row
  wxUIActionSimulator sim;
  auto Settle = [&] {
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
  };
  auto centre = [&](int row) {
    const wxRect cell = g->CellToRect(row, V::kLayerName);
    return WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
           wxPoint(cell.width / 2, cell.height / 2);
  };
  sim.MouseMove(centre(0));
  Settle();
  sim.MouseDown();
  Settle();
  for (int row : {1, 2}) {
    sim.MouseMove(centre(row));
    Settle();
  }
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    return layers.SelectionRanges().size() == 1 && layers.SelectionRanges()[0].bottom == 2;
  })) << "the drag selected no rows";
  presenter->Sync();
  // The screen shows the dragged rows selected.
  for (int row : {0, 1, 2}) EXPECT_TRUE(g->IsInSelection(row, V::kLayerName)) << row;
  EXPECT_FALSE(g->IsInSelection(3, V::kLayerName));
  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_display_control_drag.png").string(), wxBITMAP_TYPE_PNG);
  sim.MouseUp();
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    return !view->GetDisplay().GetLayerVisible(ids[0]) && !view->GetDisplay().GetLayerVisible(ids[2]);
  }));
  EXPECT_FALSE(view->GetDisplay().GetLayerVisible(ids[1]));
}

// The dialog's mouse strokes with the real pointer (the default settings:
// the right button strokes). The press lands on a control inside the
// dialog, not on the dialog: still the dialog's recogniser takes the stroke
// and holds the mouse for it, right to left cancels (the hidden layer shows
// again), left to right confirms (it stays hidden), and the mouse is free
// afterwards. A stroke cut short by a foreign grab leaves nothing
// held and raises no wx assertion (the fixture fails the test on one); Esc
// in a stroke ends the stroke alone.
TEST_F(DisplayControlScreen, ARealRightStrokeOverItsControlsClosesTheDialogAsOkOrCancel) {
  GtkWarnings gtk;
  qePCBView* view = OpenSampleBoard();
  ASSERT_TRUE(view);
  ASSERT_EQ(frame->Settings().GetRightDragAction(qeEnvironmentINI::KIND_PCB), 1);
  ASSERT_NE(frame->Settings().GetMouseDragAction(qeEnvironmentINI::KIND_PCB), 1);
  wxUIActionSimulator sim;
  qeDisplayControlDlg* dialog = nullptr;
  wxGrid* g = nullptr;
  uint32_t id = 0;
  auto settle = [&] {
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 4; });
  };
  // Shows the dialog over the board with every layer on, and hides its
  // first layer with a real click.
  auto open = [&] {
    if (id != 0) view->GetDisplay().SetLayerVisible(id, true);
    dialog = ShowDialog();
    ASSERT_TRUE(dialog);
    qeCBCGPGridCtrl& layers = *dialog->GetVisibilityPage().GetLayerGrid();
    ASSERT_GE(layers.DisplayRows().size(), 2u);
    id = static_cast<uint32_t>(std::stoul(layers.Cell(layers.DisplayRows()[0], V::kLayerKey)->text));
    wxWindow* box = presenter->WindowOf(layers.Handle());
    ASSERT_TRUE(box);
    g = nullptr;
    for (wxWindow* c : box->GetChildren())
      if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
    ASSERT_TRUE(g);
    const wxRect cell = g->CellToRect(0, V::kLayerCheck);
    sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                  wxPoint(cell.width / 2, cell.height / 2));
    sim.MouseClick();
    ASSERT_TRUE(presenter->ProcessUntil([&] { return !view->GetDisplay().GetLayerVisible(id); }));
  };
  auto shown = [&] { return dialog->Window()->Visible(); };
  auto held = [&] { return ui::Widget::Captured() != nullptr || wxWindow::GetCapture() != nullptr; };
  // Presses the right button over the layer grid's second row, `from`
  // pixels from its left: the dialog's recogniser takes the mouse.
  auto press = [&](int from) {
    const wxRect cell = g->CellToRect(1, V::kLayerName);
    const wxPoint at = WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + wxPoint(from, cell.y + 4);
    sim.MouseMove(at);
    settle();
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(presenter->ProcessUntil([&] { return ui::Widget::Captured() == dialog->Window(); }))
        << "the press on the grid never reached the dialog's recogniser";
    EXPECT_TRUE(presenter->ProcessUntil([&] { return wxWindow::GetCapture() != nullptr; }))
        << "the kit's capture is no capture on the screen";
    return at;
  };
  auto drag = [&](wxPoint from, int dx) {
    for (int i = 1; i <= 6; ++i) {
      sim.MouseMove(from + wxPoint(dx * i / 6, 0));
      settle();
    }
  };

  open();
  drag(press(300), -280);
  sim.MouseUp(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !shown(); })) << "stroke 7 did not close the dialog";
  EXPECT_TRUE(view->GetDisplay().GetLayerVisible(id)) << "closed, but not as Cancel: the edit stayed";
  EXPECT_TRUE(presenter->ProcessUntil([&] { return !held(); })) << "the mouse stays held after the stroke";

  open();
  drag(press(20), 280);
  sim.MouseUp(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !shown(); })) << "stroke 6 did not close the dialog";
  EXPECT_FALSE(view->GetDisplay().GetLayerVisible(id)) << "closed, but not as OK: the edit was dropped";
  EXPECT_TRUE(presenter->ProcessUntil([&] { return !held(); }));

  // Another grab takes the pointer in the middle of a stroke (as a menu
  // does): the holder lets go, and the release that follows is no stroke.
  open();
  const wxPoint start = press(20);
  drag(start, 140);
  GtkWidget* thief = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_resize(GTK_WINDOW(thief), 20, 20);
  gtk_widget_show(thief);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return gtk_widget_get_mapped(thief) != 0; }));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  ASSERT_EQ(gdk_seat_grab(seat, gtk_widget_get_window(thief), GDK_SEAT_CAPABILITY_POINTER, FALSE, nullptr, nullptr,
                          nullptr, nullptr),
            GDK_GRAB_SUCCESS);
  // GTK tells the old holder once the next pointer event comes in.
  sim.MouseMove(start + wxPoint(150, 1));
  EXPECT_TRUE(presenter->ProcessUntil([&] { return ui::Widget::Captured() == nullptr; }, 5000))
      << "the kit still holds the mouse that GTK gave to another window";
  gdk_seat_ungrab(seat);
  gtk_widget_destroy(thief);
  drag(start + wxPoint(140, 0), 140);
  sim.MouseUp(wxMOUSE_BTN_RIGHT);
  settle();
  EXPECT_TRUE(shown()) << "the release of a stroke cut short closed the dialog";
  EXPECT_FALSE(held());

  // Esc in the middle of a stroke takes back the stroke alone: the dialog
  // stays with its edit, lets go of the mouse, and the release after it is
  // no stroke. An Esc with no stroke under way still cancels.
  drag(press(20), 100);
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return !held(); })) << "Esc left the mouse held";
  sim.MouseUp(wxMOUSE_BTN_RIGHT);
  settle();
  EXPECT_TRUE(shown()) << "Esc in a stroke, or the release after it, closed the dialog";
  EXPECT_FALSE(view->GetDisplay().GetLayerVisible(id)) << "Esc in a stroke dropped the dialog's edit";
  EXPECT_FALSE(held());
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !shown(); })) << "Esc with no stroke did not cancel";
  EXPECT_TRUE(view->GetDisplay().GetLayerVisible(id)) << "Esc closed it, but not as Cancel";
  EXPECT_TRUE(gtk.Lines().empty()) << gtk.Lines().front();
}

// "Grid Preferences..." opens the dialog on the Grid page, readable.
TEST_F(DisplayControlScreen, GridPreferencesOpensTheGridPage) {
  frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
  frame->WaitWhileLoading();
  frame->JoinLoader();
  frame->RunFrameCommand(1182);
  auto* dialog = dynamic_cast<qeDisplayControlDlg*>(frame->GetToolDialog(qeDisplayControlDlg::kTemplateId));
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(
      presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dialog->Window()->Handle())); }));
  EXPECT_EQ(dialog->GetActivePage(), qeDisplayControlDlg::kGridPage);
  qeDisplayControlGridDlg& page = dialog->GetGridPage();
  auto* grids = page.ItemAs<plat::ui::ComboBox>(qeDisplayControlGridDlg::kGridBoxId);
  ASSERT_TRUE(grids);
  EXPECT_EQ(grids->Value(), static_cast<const char*>(frame->Settings().GetGridText(0, 0)));
  presenter->Sync();
  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_grid_page.png").string(), wxBITMAP_TYPE_PNG);
  ReadableOptions options;
  options.frames = {qeDisplayControlGridDlg::kRoutingLineId, qeDisplayControlGridDlg::kDisplayLineId};
  ExpectReadable(*presenter, *page.Window(), options);
}

}  // namespace
}  // namespace qeLibrary::gui
