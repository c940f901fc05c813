// The application's ribbon on the screen with a board open, and a
// drop-down's entries as the wx menu the person sees: ticks and greyed
// entries as the model has them.
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/gallery.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui/presenter_internal.h"
#include "gui/ribbon_menu.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ribbon.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class RibbonOnScreen : public FrameOnScreen {
 protected:
  RibbonOnScreen() : FrameOnScreen("ribbon_board") {}

  // The bar's own small windows of one kind, in the bar's order.
  static std::vector<wxWindow*> ButtonsNamed(wxRibbonBar* bar, const char* name) {
    std::vector<wxWindow*> row;
    for (wxWindow* c : bar->GetChildren())
      if (c->GetName() == name) row.push_back(c);
    return row;
  }

  // Clicks a button of the bar and answers the caption of the modal box it
  // opens (closed again at once); empty when none opened.
  std::string CaptionOfTheBoxAClickOpens(wxWindow* button) {
    std::string caption;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      ui::ModalSession* s = ui::InnermostModal();
      if (s == nullptr || s->window == nullptr || !caption.empty()) return;
      caption = s->window->Text();
      s->dialog->OnCancel();
    });
    poll.Start(50);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
    presenter->ProcessUntil([&] { return !caption.empty(); }, 5000);
    poll.Stop();
    return caption;
  }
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
// The tab row's Cross Probe menu and About button show right of the tabs,
// greyed with their element, and About's click opens its box.
TEST_F(RibbonOnScreen, TheTabRowsButtonsShowRightOfTheTabsAndRunTheirCommands) {
  ASSERT_NE(ShowBoard(), nullptr);
  app.UpdatePass();
  Settle();
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_NE(bar, nullptr);
  std::vector<wxWindow*> row = ButtonsNamed(bar, "ribbon-tab-row-button");
  ASSERT_EQ(row.size(), ribbon->TabRowElements().size());
  ASSERT_EQ(row.size(), 2u);
  // Right of the last tab, inside the bar, side by side in the model's
  // order, as tall as the tab row.
  const int page = bar->GetPage(bar->GetActivePage())->GetPosition().y;
  // (the tabs take the row's left part from the File button on)
  const int tabsEnd = bar->GetClientSize().x / 2;
  for (size_t i = 0; i < row.size(); ++i) {
    const wxRect r = row[i]->GetRect();
    EXPECT_TRUE(row[i]->IsShownOnScreen()) << i;
    EXPECT_GT(r.width, 40) << i;
    EXPECT_GE(r.x, tabsEnd) << i;
    EXPECT_LE(r.GetRight(), bar->GetClientSize().x) << i;
    EXPECT_LE(r.GetBottom(), page) << i;
    EXPECT_GE(r.height, 16) << i;
    if (i > 0) {
      EXPECT_LT(row[i - 1]->GetRect().GetRight(), r.x) << i;
    }
  }
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.GetSubImage(wxRect(row[0]->GetScreenPosition() - top->GetScreenPosition(),
                          wxSize(row[1]->GetRect().GetRight() - row[0]->GetRect().x + 1, row[0]->GetSize().y)))
      .SaveFile((BuildFolder() / "gui_ribbon_tab_row.png").string(), wxBITMAP_TYPE_PNG);
  // Something is drawn: the text's dark pixels on the light row.
  {
    const wxImage button = shot.GetSubImage(wxRect(row[1]->GetScreenPosition() - top->GetScreenPosition(), row[1]->GetSize()));
    int dark = 0;
    for (int y = 0; y < button.GetHeight(); ++y)
      for (int x = 0; x < button.GetWidth(); ++x) dark += button.GetRed(x, y) < 100;
    EXPECT_GT(dark, 20);
  }

  // About's click opens the About box (closed again at once).
  EXPECT_EQ(CaptionOfTheBoxAClickOpens(row[1]), "About Norvane Share");
}

// The quick-access bar between the File button and the tabs: its buttons
// in the model's order, greyed with their element (Open and Undo are off in
// the viewer, Save is on), the tabs moved right of it; a customised bar
// shows its own buttons and a click runs the command.
TEST_F(RibbonOnScreen, TheQuickAccessBarShowsBetweenTheFileButtonAndTheTabsAndRunsItsCommands) {
  ASSERT_NE(ShowBoard(), nullptr);
  app.UpdatePass();
  Settle();
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_NE(bar, nullptr);
  std::vector<wxWindow*> row = ButtonsNamed(bar, "ribbon-quick-access-button");
  ASSERT_EQ(ribbon->QuickAccess(), (std::vector<int32_t>{1552, 1110, 1153, 1154}));
  ASSERT_EQ(row.size(), 4u);
  wxWindow* file = bar->FindWindow("ribbon-application-button");
  ASSERT_NE(file, nullptr);
  const int page = bar->GetPage(bar->GetActivePage())->GetPosition().y;
  for (size_t i = 0; i < row.size(); ++i) {
    const wxRect r = row[i]->GetRect();
    EXPECT_TRUE(row[i]->IsShownOnScreen()) << i;
    EXPECT_GT(r.x, file->GetRect().GetRight()) << i;
    EXPECT_LE(r.GetBottom(), page) << i;
    EXPECT_GE(r.width, 16) << i;
    EXPECT_EQ(row[i]->GetToolTipText().empty(), false) << i;
    if (i > 0) {
      EXPECT_LT(row[i - 1]->GetRect().GetRight(), r.x) << i;
    }
  }
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  const wxPoint origin = row[0]->GetScreenPosition() - top->GetScreenPosition();
  // From the File button to a little beyond the bar: the first tab's start.
  shot.GetSubImage(wxRect(wxPoint(0, origin.y), wxSize(row.back()->GetRect().GetRight() + 60, row[0]->GetSize().y)))
      .SaveFile((BuildFolder() / "gui_ribbon_quick_access.png").string(), wxBITMAP_TYPE_PNG);
  // Save is drawn in the dark of an enabled picture, Open and Undo greyed.
  auto darkPixels = [&](wxWindow* b) {
    const wxImage picture = shot.GetSubImage(wxRect(b->GetScreenPosition() - top->GetScreenPosition(), b->GetSize()));
    int dark = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x) dark += picture.GetRed(x, y) < 80;
    return dark;
  };
  EXPECT_FALSE(ribbon->QuickAccessElements()[0].enabled);
  EXPECT_TRUE(ribbon->QuickAccessElements()[1].enabled);
  EXPECT_FALSE(ribbon->QuickAccessElements()[2].enabled);
  EXPECT_EQ(darkPixels(row[0]), 0);
  EXPECT_GT(darkPixels(row[1]), 10);
  EXPECT_EQ(darkPixels(row[2]), 0);
  // The first tab begins right of the bar: the tab row just after the last
  // button is empty ground, then the first tab's text.
  {
    const int y = origin.y + row[0]->GetSize().y / 2;
    int firstDark = -1;
    for (int x = file->GetRect().GetRight() + 1; x < shot.GetWidth() && firstDark < 0; ++x) {
      bool inButton = false;
      for (wxWindow* b : row) inButton |= x >= b->GetRect().x && x <= b->GetRect().GetRight();
      if (!inButton && shot.GetRed(x, y) < 80) firstDark = x;
    }
    EXPECT_GT(firstDark, row.back()->GetRect().GetRight()) << "a tab's text runs under the quick-access bar";
  }

  // Save's click saves: the ribbon's own Save of that id holds a menu (Save,
  // Save As, Export), which the quick button does not open. (Should a menu
  // open, Esc closes it and the count shows it.)
  {
    int32_t saves = 0;
    frame->OnCommand(1110, [&] { ++saves; });
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    escape.StartOnce(1500);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(row[1]);
    row[1]->GetEventHandler()->ProcessEvent(up);
    escape.Stop();
    EXPECT_EQ(saves, 1);
  }

  // A customised bar: About alone; its click opens the About box.
  ribbon->SetQuickAccess(std::vector<int32_t>{57664});
  app.UpdatePass();
  Settle();
  row = ButtonsNamed(bar, "ribbon-quick-access-button");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(CaptionOfTheBoxAClickOpens(row[0]), "About Norvane Share");
}

// Auto Select shows its state: on and off are different pictures, the off
// one struck through in red, and the editing categories (images 2 and 3)
// show other pictures than the rest (4 and 5).
TEST_F(RibbonOnScreen, AutoSelectShowsItsStateInEachCategorysPicture) {
  ASSERT_NE(ShowBoard(), nullptr);
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_NE(bar, nullptr);
  // A visible category whose Auto Select takes the editing images, and one
  // whose takes the others.
  frame->Settings().m_autoSelect = true;
  app.UpdatePass();
  int32_t editing = -1, other = -1;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c) {
    const ui::RibbonElement* e = ribbon->ElementIn(c, 1779);
    if (e == nullptr || !ribbon->Category(c).visible) continue;
    if (e->image == 2 && editing < 0) editing = c;
    if (e->image == 4 && other < 0) other = c;
  }
  ASSERT_GE(editing, 0);
  ASSERT_GE(other, 0);
  // The button's picture as the screen shows it.
  auto picture = [&](int32_t category, bool on, const char* file) {
    frame->Settings().m_autoSelect = on;
    ribbon->SetActiveCategory(category);
    app.UpdatePass();
    Settle();
    const wxImage shot = presenter->Capture(top);
    shot.SaveFile((BuildFolder() / file).string(), wxBITMAP_TYPE_PNG);
    std::function<wxRibbonButtonBar*(wxWindow*)> find = [&](wxWindow* w) -> wxRibbonButtonBar* {
      if (auto* b = dynamic_cast<wxRibbonButtonBar*>(w); b && b->IsShownOnScreen() && b->GetItemById(WxId(1779)))
        return b;
      for (wxWindow* c : w->GetChildren())
        if (wxRibbonButtonBar* b = find(c)) return b;
      return nullptr;
    };
    wxRibbonButtonBar* buttons = find(bar);
    if (buttons == nullptr) return wxImage();
    wxRect r = buttons->GetItemRect(WxId(1779));
    r.SetPosition(r.GetPosition() + buttons->GetScreenPosition() - top->GetScreenPosition());
    return shot.GetSubImage(r);
  };
  auto red = [](const wxImage& img) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
      for (int x = 0; x < img.GetWidth(); ++x)
        n += img.GetRed(x, y) > 160 && img.GetGreen(x, y) < 80 && img.GetBlue(x, y) < 80;
    return n;
  };
  auto same = [](const wxImage& a, const wxImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
  };
  // A new picture is swapped into its button: the pages are not built
  // again for it, nor for new entries of a drop-down (its menu is made
  // when it opens).
  const int64_t builds = presenter->RibbonBuilds(ribbon->Handle());
  const wxImage editOn = picture(editing, true, "gui_auto_select_edit_on.png");
  const wxImage editOff = picture(editing, false, "gui_auto_select_edit_off.png");
  const wxImage otherOn = picture(other, true, "gui_auto_select_home_on.png");
  const wxImage otherOff = picture(other, false, "gui_auto_select_home_off.png");
  for (const wxImage* img : {&editOn, &editOff, &otherOn, &otherOff}) ASSERT_TRUE(img->IsOk());
  EXPECT_EQ(red(editOn), 0);
  EXPECT_EQ(red(otherOn), 0);
  EXPECT_GT(red(editOff), 10);
  EXPECT_GT(red(otherOff), 10);
  EXPECT_FALSE(same(editOn, otherOn)) << "both looks show one picture";
  // A palette given more entries: its gallery is filled again in place.
  int32_t category = -1, palette = 0;
  for (int32_t c = 0; c < ribbon->CategoryCount() && category < 0; ++c)
    for (const ui::RibbonPanel& p : ribbon->Category(c).panels)
      for (const ui::RibbonElement& e : p.elements)
        if (e.kind == ui::ElementKind::Palette && category < 0 && ribbon->Category(c).visible) {
          category = c;
          palette = e.id;
        }
  ASSERT_GE(category, 0);
  std::vector<std::string> entries = ribbon->ElementIn(category, palette)->items;
  entries.push_back("one more");
  ASSERT_TRUE(ribbon->SetPaletteEntries(category, palette, entries, {}));
  ribbon->SetActiveCategory(category);
  presenter->Sync();
  Settle();
  EXPECT_EQ(presenter->RibbonBuilds(ribbon->Handle()), builds);
  std::function<wxRibbonGallery*(wxWindow*)> gallery = [&](wxWindow* w) -> wxRibbonGallery* {
    if (auto* g = dynamic_cast<wxRibbonGallery*>(w); g && g->GetId() == WxId(palette) && g->IsShownOnScreen())
      return g;
    for (wxWindow* c : w->GetChildren())
      if (wxRibbonGallery* g = gallery(c)) return g;
    return nullptr;
  };
  wxRibbonGallery* shown = gallery(bar);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetCount(), entries.size());
  EXPECT_GT(shown->GetSize().GetWidth(), 20) << "the gallery keeps a size for its pictures";
}

// Every tab the user picks becomes the model's active category, the
// visible one of the two named "Home" among them, and the next sync (a
// command's) leaves that tab shown: a tab found by its label stood for the
// hidden "Home", and the tab before came back at the next command.
TEST_F(RibbonOnScreen, TheTabPickedStaysAfterTheNextSync) {
  ASSERT_NE(ShowBoard(), nullptr);
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_NE(bar, nullptr);
  int homes = 0;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c) homes += ribbon->Category(c).name == "Home";
  ASSERT_EQ(homes, 2) << "the case this test is for";
  std::set<std::string> picked;
  for (const char* order : {"forth", "back"}) {
    SCOPED_TRACE(order);
    const size_t pages = bar->GetPageCount();
    for (size_t i = 0; i < pages; ++i) {
      const int page = static_cast<int>(order[0] == 'f' ? i : pages - 1 - i);
      const std::string label = U(bar->GetPage(page)->GetLabel());
      SCOPED_TRACE(label);
      // The bar's own answer to a click on the tab.
      bar->SetActivePage(static_cast<size_t>(page));
      wxRibbonBarEvent changed(wxEVT_RIBBONBAR_PAGE_CHANGED, bar->GetId(), bar->GetPage(page));
      changed.SetEventObject(bar);
      bar->ProcessWindowEvent(changed);
      ASSERT_GE(ribbon->ActiveCategory(), 0);
      EXPECT_EQ(ribbon->Category(ribbon->ActiveCategory()).name, label);
      EXPECT_TRUE(ribbon->Category(ribbon->ActiveCategory()).visible);
      app.UpdatePass();
      presenter->Sync();
      EXPECT_EQ(bar->GetActivePage(), page);
      picked.insert(label);
    }
  }
  EXPECT_EQ(picked.count("Home"), 1u);
}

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
