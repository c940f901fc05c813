// The application's ribbon on the screen with a board open, and a
// drop-down's entries as the wx menu the person sees: ticks and greyed
// entries as the model has them.
#include <wx/menu.h>
#include <wx/ribbon/bar.h>

#include <filesystem>
#include <set>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui/presenter_internal.h"
#include "gui/ribbon_menu.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "platform/ui/ribbon.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class RibbonOnScreen : public FrameOnScreen {
 protected:
  RibbonOnScreen() : FrameOnScreen("ribbon_board") {}
};

// The board's ribbon after an idle pass: the Home category's view
// commands enabled, the editor-only ones greyed, on the screen.
TEST_F(RibbonOnScreen, TheRibbonWithABoardOpen) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  app.UpdatePass();
  ui::Ribbon* ribbon = frame->GetRibbon();
  EXPECT_TRUE(ribbon->Element(1173)->enabled);
  EXPECT_FALSE(ribbon->Element(1153)->enabled);
  Settle();
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_ribbon_board.png").string(), wxBITMAP_TYPE_PNG);
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_NE(bar, nullptr);
  // The pages on the screen are the model's visible categories.
  std::set<std::string> pages;
  for (size_t i = 0; i < bar->GetPageCount(); ++i) pages.insert(bar->GetPage(i)->GetLabel().ToStdString());
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c) {
    if (ribbon->Category(c).visible) {
      EXPECT_TRUE(pages.count(ribbon->Category(c).name)) << ribbon->Category(c).name;
    }
  }

  // The application button left of the tabs opens the backstage, and a
  // second click closes it again.
  wxWindow* file = bar->FindWindow("ribbon-application-button");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsShownOnScreen());
  EXPECT_LT(file->GetRect().GetRight(), 50);
  for (bool open : {true, false}) {
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(file);
    file->GetEventHandler()->ProcessEvent(up);
    Settle();
    EXPECT_EQ(ribbon->BackstageOpen(), open);
  }

  // Zoom In, Fit and Measure clicked on the ribbon change the view.
  const double scale = view->GetZoomScale();
  plat::SetCursorPosition({700, 500});
  EXPECT_TRUE(ribbon->Click(1173));
  EXPECT_GT(view->GetZoomScale(), scale);
  EXPECT_TRUE(ribbon->Click(1178));
  EXPECT_NEAR(view->GetZoomScale(), scale, scale * 1e-9);
  EXPECT_TRUE(ribbon->Click(1128));
  EXPECT_EQ(frame->GetToolMode(), CMainFrame::TOOL_MEASURE);
}

// The Highlight drop-down's entries: greyed where the model disables them,
// ticked where it ticks them, the nested menu and the separators kept.
TEST_F(GuiTest, ADropDownsEntriesMirrorTheModel) {
  ui::RibbonElement grey = ui::RibbonElement::Make(1665, ui::ElementKind::Button, "Grayscale");
  grey.checked = 1;
  ui::RibbonElement view = ui::RibbonElement::Make(1663, ui::ElementKind::MenuButton, "Highlight View");
  view.entries = {grey};
  ui::RibbonElement unhighlight = ui::RibbonElement::Make(1245, ui::ElementKind::Button, "Unhighlight Selected");
  unhighlight.enabled = false;
  const std::vector<ui::RibbonElement> entries = {ui::RibbonElement::Make(1244, ui::ElementKind::Button, "Highlight Selected"),
                                                  unhighlight, ui::RibbonElement::MakeSeparator(), view};
  wxMenu menu;
  FillEntryMenu(menu, entries);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_TRUE(menu.FindItem(WxId(1244))->IsEnabled());
  EXPECT_FALSE(menu.FindItem(WxId(1245))->IsEnabled());
  EXPECT_TRUE(menu.FindItemByPosition(2)->IsSeparator());
  wxMenuItem* nested = menu.FindItemByPosition(3);
  ASSERT_TRUE(nested->IsSubMenu());
  EXPECT_EQ(nested->GetItemLabelText().ToStdString(), "Highlight View");
  wxMenuItem* gray = menu.FindItem(WxId(1665));
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->IsCheckable());
  EXPECT_TRUE(gray->IsChecked());
}

}  // namespace
}  // namespace qeLibrary::gui
