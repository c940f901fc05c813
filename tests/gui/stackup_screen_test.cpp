// The stack-up dialog and the ribbon's layer gallery on the screen over the
// program's frame with a real board open. The dialog: readable, the
// board's conductor layers as rows, the thickness total in the header, and
// a real click on a row's Enable box switching the layer off in the view.
// The gallery: six numbered layer icons drawn by the gallery, new pictures
// of as many icons swapped in without building the ribbon again, a real
// hover reported to the ribbon and a real click changing the view.
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/gallery.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <vector>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "gui_fixture.h"
#include "geometry/qeColor.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "ui/qeRibbonPaletteButton.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

// A column title as the grid shows it: whole, or cut with an ellipsis where
// the column is narrower than the title.
bool ShowsTitle(const wxString& shown, const char* title) {
  if (shown == title) return true;
  return shown.EndsWith("...") && wxString(title).StartsWith(shown.Left(shown.length() - 3));
}

namespace ui = plat::ui;

class StackupScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("stackup_screen");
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
    dialog.reset();
    frame.reset();
    presenter->Sync();
    app->SetMainFrame(nullptr);
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<qeStackUpDlg> dialog;
  qePCBView* view = nullptr;
};

TEST_F(StackupScreen, ShowsTheBoardsStackupReadablyAndARealClickSwitchesALayerOff) {
  dialog = std::make_unique<qeStackUpDlg>(frame.get(), frame.get());
  ASSERT_TRUE(dialog->Create());
  dialog->SetControlsFont(ui::Font{"Segoe UI", 12, false});
  ASSERT_TRUE(dialog->Open(frame->Rect()));
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dialog->Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  qeCBCGPGridCtrl& grid = *dialog->GetGrid();
  ASSERT_EQ(grid.DisplayRows().size(), 4u);
  EXPECT_EQ(grid.ColumnTitle(qeStackUpDlg::kColThickness), "Thickness: 0.14mm");

  auto* box = presenter->WindowOf(grid.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetNumberRows(), 4);
  EXPECT_EQ(g->GetCellValue(1, qeStackUpDlg::kColLayer), "GND");
  EXPECT_EQ(g->GetCellValue(1, qeStackUpDlg::kColType), "Conductor");
  EXPECT_TRUE(ShowsTitle(g->GetColLabelValue(qeStackUpDlg::kColThickness), "Thickness: 0.14mm")) << g->GetColLabelValue(qeStackUpDlg::kColThickness);

  // A real click on GND's Enable box hides the layer in the view at once.
  const uint32_t gnd = static_cast<uint32_t>(qeStackupOf(*view)->GetStackLayer(1)->GetLayer());
  ASSERT_TRUE(view->GetDisplay().GetLayerVisible(gnd));
  wxUIActionSimulator sim;
  const wxRect cell = g->CellToRect(1, qeStackUpDlg::kColEnable);
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !view->GetDisplay().GetLayerVisible(gnd); }));
  EXPECT_TRUE(qeStackupOf(*view)->IsLayerExcluded(gnd));

  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_stackup.png").string(), wxBITMAP_TYPE_PNG);
  ExpectReadable(*presenter, *dialog->Window());

  // Add Layer's menu drops down with "Last" greyed. The button waits for a
  // chosen row with an order, which none of this board's rows has: it is
  // enabled here by hand to show its menu.
  auto* add = dialog->ItemAs<ui::Button>(qeStackUpDlg::kAddLayerId);
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->Enabled());
  add->Enable(true);
  presenter->Sync();
  wxWindow* button = presenter->WindowOf(add->Handle());
  ASSERT_TRUE(WxPresenter::OnScreen(button));
  std::vector<std::pair<std::string, bool>> entries;
  bool menuShown = false;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkWidget* menu = ShownPopupMenu();
    if (menuShown || !menu) return;
    menuShown = true;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next)
      if (GTK_IS_MENU_ITEM(l->data) && !GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
        entries.emplace_back(label ? label : "", gtk_widget_get_sensitive(GTK_WIDGET(l->data)) != 0);
      }
    g_list_free(items);
    if (wxImage menuShot = presenter->Capture(presenter->WindowOf(frame->Handle())); menuShot.IsOk())
      menuShot.SaveFile((BuildFolder() / "gui_stackup_add_layer_menu.png").string(), wxBITMAP_TYPE_PNG);
    gtk_menu_popdown(GTK_MENU(menu));
  });
  poll.Start(50);
  sim.MouseMove(WxPresenter::ScreenRect(button).GetPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
  sim.MouseClick();
  EXPECT_TRUE(presenter->ProcessUntil([&] { return menuShown && !ShownPopupMenu() && !ui::InnermostModal(); }));
  poll.Stop();
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"Before", true}, {"After", true}, {"Last", false}}));
}

TEST_F(StackupScreen, TheLayerGalleryShowsSixLayersAndRealHoverAndClickReachTheView) {
  // Two more conductor layers make the board a six-layer one.
  qeLibBoard& board = *view->GetBoardPtr();
  qeDisplayDB& display = view->GetDisplay();
  for (uint32_t id : {4u, 5u}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(static_cast<int32_t>(id));
    layer->SetName(("IN" + std::to_string(id)).c_str());
    board.GetLayerManager()->AddLayer(layer);
  }
  qeStackupOf(*view)->SetDesign(&board, &display);
  display.SetLayerCount(6);
  const uint32_t colours[] = {0xE03030, 0x30A030, 0x3050E0, 0xE0C020, 0x20B0B0, 0xB040C0};
  const uint32_t ids[] = {1, 2, 3, 4, 5, 4094};
  for (int i = 0; i < 6; ++i) {
    display.SetLayerVisible(ids[i], true);
    display.SetColor(ids[i], 0xFFFFFFFFu,
                     qeColor(static_cast<int>(colours[i] >> 16), static_cast<int>(colours[i] >> 8 & 0xFF),
                             static_cast<int>(colours[i] & 0xFF)));
  }

  // The gallery in the Layer panel of every category that has one.
  ui::Ribbon* ribbon = frame->GetRibbon();
  ASSERT_TRUE(ribbon);
  std::vector<std::unique_ptr<qeRibbonPaletteButton>> galleries;
  std::vector<qeRibbonPaletteButton*> all;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c) {
    const auto& panels = ribbon->Category(c).panels;
    for (size_t p = 0; p < panels.size(); ++p)
      // (The View category carries the frame's own palette already.)
      if (panels[p].name == "Layer" &&
          (ribbon->ElementIn(c, qeRibbonPaletteButton::kCommandId) != nullptr ||
           ribbon->AddElement(c, static_cast<int32_t>(p),
                              ui::RibbonElement::Make(qeRibbonPaletteButton::kCommandId, ui::ElementKind::Palette,
                                                      "Select")))) {
        galleries.push_back(std::make_unique<qeRibbonPaletteButton>(ribbon, c, frame.get()));
        all.push_back(galleries.back().get());
      }
  }
  ASSERT_GE(all.size(), 3u);
  for (qeRibbonPaletteButton* g : all) g->m_refillAll = [&] { qeUpdateLayerPalettes(all, view, {}); };
  std::vector<int32_t> hovered;
  ribbon->OnHighlight([&](int32_t id, int32_t index) {
    if (id == qeRibbonPaletteButton::kCommandId) hovered.push_back(index);
  });
  int commands = 0;
  frame->OnCommand(qeRibbonPaletteButton::kCommandId, [&] {
    ++commands;
    all[0]->OnItemClicked(ribbon->Element(qeRibbonPaletteButton::kCommandId)->selected);
  });
  qeUpdateLayerPalettes(all, view, {});
  // Every gallery lists the same layers; the first answers the clicks.
  qeRibbonPaletteButton* shown = all[0];

  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_TRUE(bar);
  wxRibbonGallery* gallery = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    gallery = nullptr;
    wxWindowList stack = bar->GetChildren();
    while (!stack.empty()) {
      wxWindow* w = stack.front();
      stack.pop_front();
      for (wxWindow* c : w->GetChildren()) stack.push_back(c);
      if (auto* g = dynamic_cast<wxRibbonGallery*>(w); g && g->IsShownOnScreen()) gallery = g;
    }
    return gallery != nullptr && gallery->GetCount() == 6;
  }));
  EXPECT_EQ(shown->GetItemText(5), "4094");

  // New colours of as many layers: pictures swapped, no new ribbon build.
  const int64_t builds = presenter->RibbonBuilds(ribbon->Handle());
  display.SetColor(2, 0xFFFFFFFFu, qeColor(20, 20, 120));
  EXPECT_FALSE(qeUpdateLayerPalettes(all, view, {}));
  presenter->Sync();
  EXPECT_EQ(presenter->RibbonBuilds(ribbon->Handle()), builds);

  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_layer_gallery.png").string(), wxBITMAP_TYPE_PNG);

  // A real pointer over the gallery: the ribbon hears the entry under it.
  wxUIActionSimulator sim;
  const wxRect area = WxPresenter::ScreenRect(gallery);
  for (int x = area.x + 2; x < area.GetRight() && hovered.empty(); x += 3) {
    sim.MouseMove(x, area.y + area.height / 2);
    presenter->ProcessUntil([&] { return !hovered.empty(); }, 50);
  }
  ASSERT_FALSE(hovered.empty());
  const int32_t entry = hovered.back();
  ASSERT_GE(entry, 0);
  // A real click on it switches that layer's visibility in the view.
  const uint32_t layer = shown->GetLayers().at(static_cast<size_t>(entry));
  const bool before = display.GetLayerVisible(layer);
  // The icon under the pointer is the selected one: a click on it counts.
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return commands > 0; }));
  EXPECT_EQ(commands, 1);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return display.GetLayerVisible(layer) != before; }));
}

}  // namespace
}  // namespace qeLibrary::gui
