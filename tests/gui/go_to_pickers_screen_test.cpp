// The Go To pickers, the drafting-layer picker and the Gerber import target
// on the screen over the program's frame with the committed board open: a
// picture of each (build/gui_<name>.png), every control readable, and the
// rows the screen's grid shows. The active-layer picker and the drafting
// picker are opened through the frame's own commands.
#include <wx/app.h>
#include <wx/grid.h>
#include <wx/image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "expect_readable.h"
#include "frame_on_screen.h"
#include "model/qeLibBoard.h"
#include "model/qeSchematic.h"
#include "ui/CImportGerberDlg.h"
#include "ui/qeSetActiveLayerDlg.h"
#include "ui/qeSetActiveSheetDlg.h"
#include "ui/qeSetDraftingLayerDlg.h"
#include "view/view_fixture.h"

namespace qeLibrary::gui {
namespace {

// A column title as the grid shows it: whole, or cut with an ellipsis where
// the column is narrower than the title.
bool ShowsTitle(const wxString& shown, const char* title) {
  if (shown == title) return true;
  return shown.EndsWith("...") && wxString(title).StartsWith(shown.Left(shown.length() - 3));
}

namespace ui = plat::ui;

class PickersScreen : public FrameOnScreen {
 protected:
  PickersScreen() : FrameOnScreen("pickers_screen") {}

  // The wx grid that shows a kit grid.
  wxGrid* WxGridOf(ui::Widget& grid) {
    wxWindow* box = presenter->WindowOf(grid.Handle());
    if (box == nullptr) return nullptr;
    if (auto* g = dynamic_cast<wxGrid*>(box)) return g;
    for (wxWindow* c : box->GetChildren())
      if (auto* g = dynamic_cast<wxGrid*>(c)) return g;
    return nullptr;
  }
  // Waits until the dialog and its shown controls are on the screen (and
  // its grid shows `rows` rows), saves its picture and checks it reads.
  void Shoot(ui::Dialog& dialog, qeCBCGPGridCtrl* grid, int rows, const std::string& name) {
    ui::Widget* w = dialog.Window();
    ASSERT_NE(w, nullptr);
    for (ui::Widget* child : w->Children()) child->Paint();
    wxWindow* win = nullptr;
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      win = presenter->WindowOf(w->Handle());
      if (!WxPresenter::OnScreen(win)) return false;
      for (ui::Widget* child : w->Children())
        if (child->Visible() && !WxPresenter::OnScreen(presenter->WindowOf(child->Handle()))) return false;
      wxGrid* g = grid != nullptr ? WxGridOf(*grid) : nullptr;
      return grid == nullptr || (g != nullptr && g->GetNumberRows() == rows);
    })) << name << " did not show";
    Settle();
    wxImage img = presenter->Capture(win);
    ASSERT_TRUE(img.IsOk()) << name;
    img.SaveFile((BuildFolder() / ("gui_" + name + ".png")).string(), wxBITMAP_TYPE_PNG);
    ExpectReadable(*presenter, *w);
  }
};

TEST_F(PickersScreen, GoToAndTheDraftingCommandShowTheirPickersReadably) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  int conductors = 0;
  for (auto it = view->GetBoardPtr()->GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr;) {
    const uint32_t id = it.GetKey();
    it.GetNext();
    if (id != 0 && (id >> 28) == 0) ++conductors;
  }
  ASSERT_GT(conductors, 0);

  // Go To on a board: the active-layer picker, the active layer current.
  frame->OnGoTo();
  auto* layers = dynamic_cast<qeSetActiveLayerDlg*>(frame->GetToolDialog(qeSetActiveLayerDlg::IDD));
  ASSERT_NE(layers, nullptr);
  ASSERT_TRUE(layers->Window()->Visible());
  EXPECT_EQ(layers->GetDisplay(), &view->GetDisplay());
  Shoot(*layers, layers->GetGrid(), conductors, "active_layer_picker");
  wxGrid* g = WxGridOf(*layers->GetGrid());
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(ShowsTitle(g->GetColLabelValue(qeSetActiveLayerDlg::COL_NAME), "Layer Name")) << g->GetColLabelValue(qeSetActiveLayerDlg::COL_NAME);
  EXPECT_TRUE(ShowsTitle(g->GetColLabelValue(qeSetActiveLayerDlg::COL_TOGGLE), "Toggle")) << g->GetColLabelValue(qeSetActiveLayerDlg::COL_TOGGLE);
  EXPECT_FALSE(g->GetCellValue(0, qeSetActiveLayerDlg::COL_NAME).empty());
  layers->OnCancel();

  // The drafting-layer command runs its modal picker.
  bool shot = false;
  wxTheApp->CallAfter([&] {
    ui::ModalSession* modal = ui::InnermostModal();
    auto* drafting = modal != nullptr ? dynamic_cast<qeSetDraftingLayerDlg*>(modal->dialog) : nullptr;
    if (drafting != nullptr) {
      Shoot(*drafting, drafting->GetGrid(), static_cast<int>(drafting->GetGrid()->DisplayRows().size()),
            "drafting_layer_picker");
      shot = true;
      drafting->OnCancel();
    } else if (modal != nullptr) {
      modal->End(ui::kIdCancel);
    }
  });
  frame->OnBtnSetDraftingLayer();
  EXPECT_TRUE(shot);
}

TEST_F(PickersScreen, TheSheetPickerAndTheGerberTargetShowReadably) {
  ASSERT_NE(ShowBoard(), nullptr);
  // A three-sheet schematic on a frame of its own.
  qeTest::RecordingFrame sheetFrame;
  auto* schematic = new qeSchematic();
  for (const char* name : {"Power Supply", "Processor", "Connectors"}) {
    auto* sheet = new qeSchSheet();
    sheet->name = name;
    schematic->AddSheet(sheet);
  }
  auto sheetView = std::make_unique<qePCBView>();
  sheetView->SetFrame(&sheetFrame);
  sheetView->m_schematic = schematic;
  sheetView->GetDisplay().SetSheetCount(3);
  sheetView->GetDisplay().SetActiveSheet(2);
  sheetFrame.view = sheetView.get();
  qeSetActiveSheetDlg sheets(&sheetFrame, frame.get());
  ASSERT_TRUE(sheets.Create());
  sheets.SetDialogFont(frame->GetFrameFont());
  sheets.Init(&sheetView->GetDisplay());
  sheets.Window()->SetRect({300, 200, 300 + CMainFrame::kSheetPickerWidth, 200 + CMainFrame::kLayerPickerSize});
  sheets.Window()->Show(true);
  Shoot(sheets, sheets.GetGrid(), 3, "sheet_picker");
  wxGrid* g = WxGridOf(*sheets.GetGrid());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetCellValue(1, qeSetActiveSheetDlg::COL_NAME), "Processor");
  sheets.OnOK();
  sheetFrame.view = nullptr;

  // Two open Gerber documents to choose from.
  std::unique_ptr<qePCBView> gerbers[2];
  const char* names[] = {"fab_top.gbr", "fab_bottom.gbr"};
  for (int i = 0; i < 2; ++i) {
    gerbers[i] = std::make_unique<qePCBView>();
    gerbers[i]->m_board = new qeLibBoard();
    gerbers[i]->m_board->SetName(names[i]);
    gerbers[i]->SetDesignKind(CImportGerberDlg::kGerberKind);
  }
  CImportGerberDlg target(frame.get(), {gerbers[0].get(), gerbers[1].get()});
  target.m_pFont = &frame->GetFrameFont();
  bool shot = false;
  wxTheApp->CallAfter([&] {
    Shoot(target, nullptr, 0, "gerber_target");
    shot = true;
    EXPECT_EQ(target.GetList()->Count(), 2);
    target.OnCancel();
  });
  target.DoModal();
  EXPECT_TRUE(shot);
}

}  // namespace
}  // namespace qeLibrary::gui
