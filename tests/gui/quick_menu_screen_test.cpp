// The quick menu on the screen: the strip, the Layer page in both tabs,
// a click on the Layer icon through the real frame, and a layer switched
// off from the page. Pictures go into the build folder for a person to look
// at.
#include <wx/window.h>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "expect_readable.h"
#include "frame_on_screen.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class QuickMenuOnScreen : public FrameOnScreen {
 protected:
  QuickMenuOnScreen() : FrameOnScreen("quick_menu_screen") {}
  // The program's own parts, as the running program has them.
  void SetUp() override {
    FrameOnScreen::SetUp();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
  }
  void TearDown() override {
    if (frame) frame->SetParts(nullptr);
    FrameOnScreen::TearDown();
    parts.reset();
  }
  std::unique_ptr<qeProgramFrameParts> parts;
  qeQuickMenuDock* Strip() { return dynamic_cast<qeQuickMenuDock*>(frame->GetQuickMenuPane()); }
  qeQuickMenuItemsDock* Pages() { return dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane()); }
  // Waits until the widget's window is on the screen.
  void WaitShown(plat::ui::Widget& w) {
    EXPECT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(w.Handle())); }));
  }
  void Shoot(const char* name) {
    Settle();
    wxImage shot = presenter->Capture(top);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }
};

TEST_F(QuickMenuOnScreen, TheStripOpensTheLayerPageOfTheBoard) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Strip(), nullptr);
  ASSERT_NE(Pages(), nullptr);
  // The Quick button shows the strip.
  if (!Strip()->Visible()) {
    ASSERT_TRUE(app.Execute(CMainFrame::ID_WIN_QUICKMENU));
  }
  ASSERT_TRUE(Strip()->Visible());
  ASSERT_TRUE(presenter->ProcessUntil([&] { return presenter->WindowOf(Strip()->GetStrip().GetPicture()->Handle()) != nullptr; }));
  // A click on the Layer icon (the fourth from the top) opens the page.
  Strip()->GetStrip().GetPicture()->Click(30, 210);
  ASSERT_TRUE(Pages()->IsPageShown(3));
  qeQuickMenuLayerDlg* host = Pages()->GetLayerHost();
  ASSERT_NE(host, nullptr);
  qeQDisplayControlLayerDlg& page = host->GetPage();
  ASSERT_NE(page.GetGrid(), nullptr);
  // The board's layers are listed.
  const int32_t layerRows = static_cast<int32_t>(page.GetGrid()->DisplayRows().size());
  ASSERT_GT(layerRows, 2);
  WaitShown(*page.GetGrid());
  WaitShown(*Strip()->GetStrip().GetPicture());
  Shoot("gui_quick_menu_layer_all.png");
  ReadableOptions options;
  options.frames = {qeQDisplayControlLayerDlg::IDC_GROUP, qeQDisplayControlLayerDlg::IDD};
  ExpectReadable(*presenter, *page.Window(), options);

  // Unticking a layer hides it in the view.
  qeDisplayDB& display = view->GetDisplay();
  const uint32_t layer = page.RowLayer(page.GetGrid()->DisplayRows()[1]);
  ASSERT_NE(layer, 0u);
  ASSERT_TRUE(display.IsLayerVisible(layer));
  page.OnBtnNothing();
  EXPECT_FALSE(display.IsLayerVisible(layer));
  page.OnBtnAnything();
  EXPECT_TRUE(display.IsLayerVisible(layer));

  // The "Active Layer" tab.
  host->GetTabs()->Pick(1);
  EXPECT_TRUE(display.IsActiveLayerOnly());
  EXPECT_EQ(page.GetGrid()->ColumnTitle(2), "Toggle");
  Shoot("gui_quick_menu_layer_active.png");
  ExpectReadable(*presenter, *page.Window(), options);
  host->GetTabs()->Pick(0);
  EXPECT_FALSE(display.IsActiveLayerOnly());

  // The Browser icon shows the browser instead; the top icon collapses.
  Strip()->GetStrip().GetPicture()->Click(30, 90);
  EXPECT_TRUE(Pages()->IsPageShown(5));
  WaitShown(*Pages()->GetBrowser()->Window());
  Shoot("gui_quick_menu_browser.png");
  Strip()->GetStrip().GetPicture()->Click(30, 30);
  EXPECT_TRUE(Pages()->IsPageShown(2));
  Shoot("gui_quick_menu_strip.png");
}

}  // namespace
}  // namespace qeLibrary::gui
