// The design compare's results on the screen with two real boards open: the
// comparison runs on its worker, the Compare tab lists the differences,
// Enter in a view steps through them while both views follow, and the
// picture shows both views side by side with the current difference
// outlined, over the Compare tab.
#include <wx/image.h>
#include <wx/window.h>

#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeProgramFrameParts.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "platform/ui/dialog.h"
#include "ui/qeDesignCompareOutputDlg.h"
#include "ui/qeDesignCompareSetupDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class CompareResultsScreen : public FrameOnScreen {
 protected:
  CompareResultsScreen() : FrameOnScreen("compare_results_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
    ASSERT_NE(ShowBoard(), nullptr);
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/app/data/three_nets.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 2u);
  }
  void TearDown() override {
    if (frame) frame->SetParts(nullptr);
    FrameOnScreen::TearDown();
    parts.reset();
  }
  qePCBView* View(size_t i) { return dynamic_cast<qePCBView*>(frame->ChildFrames().at(i)->GetView()); }
  wxImage Shot(plat::ui::Widget& w) {
    wxWindow* window = presenter->WindowOf(w.Handle());
    return window != nullptr ? presenter->Capture(window) : wxImage();
  }

  std::unique_ptr<qeProgramFrameParts> parts;
};

TEST_F(CompareResultsScreen, TheTabListsTheDifferencesAndEnterStepsWhileBothViewsFollow) {
  qePCBView* reference = View(0);
  qePCBView* comparison = View(1);
  ASSERT_TRUE(reference && comparison);
  stDesignCompareSetup setup;
  setup.reference = reference;
  setup.comparison = comparison;
  setup.pairs = {{1, 1}};
  setup.side = 0.05;
  setup.ignoreArea = 0.0025;
  setup.maxErrors = 1000;
  setup.viewStyle = 1;
  // The count's box is answered as the user would.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdOk);
  frame->StartCompareRun(setup);
  qeDesignCompareOutputDlg* page = frame->GetComparePage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return page->GetGrid()->DisplayRows().size() > 1; }));
  EXPECT_TRUE(frame->IsCompareResultVisible());
  EXPECT_EQ(reference->m_loadState.load(), qePCBView::LOAD_DONE);

  // Enter in the reference view steps to the first and then the second
  // difference; both views show the pair's layer zoomed to it.
  plat::ui::InputEvent enter;
  enter.kind = plat::ui::InputEvent::Kind::KeyDown;
  enter.key = plat::ui::kKeyReturn;
  page->GetGrid()->ClearSelection();
  plat::ui::DeliverInput(reference->Handle(), enter);
  plat::ui::DeliverInput(reference->Handle(), enter);
  EXPECT_EQ(page->CurrentIndex(), 1);
  qeComparePCBItem* item = nullptr;
  qeComparePCBResult* current = nullptr;
  page->GetSelectedDifference(item, current);
  ASSERT_TRUE(current);
  for (qePCBView* view : {reference, comparison}) {
    const qeRect shown = view->GetVisibleWorldRect();
    EXPECT_TRUE(shown.GetMinX() <= current->position.x && current->position.x <= shown.GetMaxX());
    EXPECT_TRUE(view->GetDisplay().IsLayerVisible(1));
    EXPECT_FALSE(view->GetDisplay().IsLayerVisible(4094));
    view->Redraw();
    view->Paint();
  }
  // The document windows are tabbed: each view shows once its tab is
  // active; the whole frame shows the Compare tab under the active one.
  wxImage shots[2];
  for (int i = 0; i < 2; ++i) {
    qePCBView* view = i == 0 ? reference : comparison;
    frame->ActivateView(*view);
    view->Redraw();
    view->Paint();
    Settle();
    shots[i] = Shot(*view);
  }
  const wxImage whole = presenter->Capture(top);
  ASSERT_TRUE(shots[0].IsOk() && shots[1].IsOk() && whole.IsOk());
  const int h = std::max(shots[0].GetHeight(), shots[1].GetHeight());
  wxImage sheet(std::max(shots[0].GetWidth() + shots[1].GetWidth(), whole.GetWidth()), h + whole.GetHeight());
  sheet.Paste(shots[0], 0, 0);
  sheet.Paste(shots[1], shots[0].GetWidth(), 0);
  sheet.Paste(whole, 0, h);
  sheet.SaveFile((BuildFolder() / "gui_compare_results.png").string(), wxBITMAP_TYPE_PNG);

  // Hiding the tab gives both views their layers back.
  frame->GetOutputBar()->HidePage(COutputBar::TAB_COMPARE);
  EXPECT_FALSE(frame->IsCompareResultVisible());
  EXPECT_TRUE(reference->GetDisplay().IsLayerVisible(4094));
}

}  // namespace
}  // namespace qeLibrary::gui
