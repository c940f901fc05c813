// The backstage Print page and the print progress dialog on screen: the
// page with a board's layer grid, then the progress dialog while the
// recording printer holds the job at its first page.
#include <wx/app.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/window.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/controls.h"
#include "platform/ui/print.h"
#include "tests/view/view_fixture.h"
#include "ui/CBackStageFilePrint.h"
#include "ui/qePrintProgressDlg.h"

namespace qeLibrary::gui {

namespace ui = plat::ui;

namespace {

class OneViewHost : public qePrintPageHost {
 public:
  explicit OneViewHost(qePCBView* view) : view_(view) {}
  std::vector<qePCBView*> DesignViews() const override { return {view_}; }
  qePCBView* ActiveDesignView() const override { return view_; }
  void ActivateDesignView(qePCBView*) override {}
  void SetPrintPage(CBackStageFilePrint*) override {}
  void CloseBackstage() override {}

 private:
  qePCBView* view_;
};

// Runs `step` once `window` of the kit is on screen (asking again later
// until it is).
void WhenShown(WxPresenter& presenter, const std::function<ui::Widget*()>& window,
               const std::function<void(wxWindow*)>& step) {
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [&presenter, window, step, weak = std::weak_ptr<std::function<void()>>(attempt)]() {
    ui::Widget* w = window();
    wxWindow* top = w ? presenter.WindowOf(w->Handle()) : nullptr;
    if (!WxPresenter::OnScreen(top)) {
      if (auto again = weak.lock()) wxTheApp->CallAfter([again] { (*again)(); });
      return;
    }
    step(top);
  };
  wxTheApp->CallAfter([attempt] { (*attempt)(); });
}

}  // namespace

TEST_F(GuiTest, ThePrintPageShowsTheBoardsLayersAndThePrintShowsItsProgress) {
  qeTest::RecordingFrame frame;
  std::unique_ptr<qePCBView> board = qeTest::LoadedView(frame, 400);
  qeMgrLayer* layers = board->GetBoardPtr()->GetLayerManager();
  layers->FindLayer(1)->SetName("TOP");
  layers->FindLayer(3)->SetName("BOTTOM");
  board->SetDesignName("BOARD");
  OneViewHost host(board.get());

  // A light recording printer that holds the job at its first page until
  // the progress dialog has been looked at.
  ui::SetPrinters({ui::PrinterInfo{"Recording printer", 50, 413, 585}});
  std::atomic<bool> released{false};
  std::unique_ptr<ui::PrintDevice> device;
  ui::SetPrinterDCFactory([&](const ui::PrinterInfo& printer, const ui::PrinterSettings& settings,
                              ui::Widget*) -> std::unique_ptr<ui::PrinterDC> {
    auto dc = std::make_unique<ui::PrintDevice>(ui::PageFor(printer, settings));
    dc->SetPageHook([&](ui::PrintDevice::Step step, int32_t page) {
      if (step != ui::PrintDevice::Step::StartPage || page != 1) return;
      for (int64_t spins = 0; !released.load() && spins < 4000000000; ++spins) std::this_thread::yield();
    });
    return dc;
  });

  CBackStageFilePrint page(&host);
  bool pageShot = false, progressShot = false;
  std::string progressText;
  WhenShown(*presenter, [&] { return page.Window(); }, [&](wxWindow* top) {
    wxImage img = presenter->Capture(top);
    pageShot = img.IsOk();
    img.SaveFile((BuildFolder() / "gui_print_page.png").string(), wxBITMAP_TYPE_PNG);
    // The grid holds the board's layers under their groups.
    EXPECT_FALSE(page.DataRows().empty());
    // Every shown column's title as drawn is whole ("Print" read "Pr...").
    std::vector<wxWindow*> todo{top};
    int titles = 0;
    while (!todo.empty()) {
      wxWindow* w = todo.back();
      todo.pop_back();
      for (wxWindow* c : w->GetChildren()) todo.push_back(c);
      auto* grid = dynamic_cast<wxGrid*>(w);
      for (int c = 0; grid != nullptr && c < grid->GetNumberCols(); ++c) {
        if (grid->GetColSize(c) <= 0) continue;
        const wxString shown = grid->GetColLabelValue(c);
        ++titles;
        EXPECT_FALSE(shown.EndsWith("...") || shown.EndsWith(wxString::FromUTF8("\u2026")))
            << "the title \"" << shown.utf8_str() << "\" is cut at " << grid->GetColSize(c) << " pixels";
      }
    }
    EXPECT_GE(titles, 3);
    // Print TOP and BOTTOM; the dialog is looked at while page 1 is held.
    page.OnNothing();
    for (int32_t row : page.DataRows())
      if (page.RowName(row) == "TOP" || page.RowName(row) == "BOTTOM")
        page.SetRowChecked(row, CBackStageFilePrint::kColPrint, true);
    WhenShown(
        *presenter,
        // The progress dialog, shown while the job is held at its first page.
        []() -> ui::Widget* {
          ui::ModalSession* modal = ui::InnermostModal();
          if (!modal || !modal->dialog || modal->id != qePrintProgressDlg::kTemplateId) return nullptr;
          return modal->dialog->Window();
        },
        [&](wxWindow* dialog) {
          progressText = ui::InnermostModal()->dialog->Item(qePrintProgressDlg::kPageId)->Text();
          wxImage shot = presenter->Capture(dialog);
          progressShot = shot.IsOk();
          shot.SaveFile((BuildFolder() / "gui_print_progress.png").string(), wxBITMAP_TYPE_PNG);
          released.store(true);
        });
    page.OnPrint();
    page.EndDialog(ui::kIdCancel);
  });
  page.DoModal();
  released.store(true);
  ui::SetPrinterDCFactory(nullptr);
  EXPECT_TRUE(pageShot);
  EXPECT_TRUE(progressShot);
  // The first look may come before the first poll has read the page.
  EXPECT_TRUE(progressText == "Now printing page 1 of 2" || progressText == "Now printing") << progressText;
}

}  // namespace qeLibrary::gui
