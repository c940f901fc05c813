// Two documents side by side after Vertical View and back in one tab row,
// the tab menu of a right click on a tab, and the layer palette's "Views"
// menu, on the screen. Pictures go into the build folder for a person to
// look at.
#include <wx/aui/auibook.h>
#include <wx/ribbon/gallery.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/CMainFrame.h"
#include "frame_on_screen.h"
#include "platform/ui/ribbon.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class LayersOnScreen : public FrameOnScreen {
 protected:
  LayersOnScreen() : FrameOnScreen("layers") {}

  // The document area's notebook.
  wxAuiNotebook* Notebook() {
    return frame->Client() != nullptr ? dynamic_cast<wxAuiNotebook*>(presenter->WindowOf(frame->Client()->Handle()))
                                      : nullptr;
  }
  // The screen x of each document page.
  std::vector<int> PageLefts() {
    std::vector<int> out;
    wxAuiNotebook* nb = Notebook();
    for (size_t i = 0; nb != nullptr && i < nb->GetPageCount(); ++i)
      out.push_back(nb->GetPage(i)->GetScreenPosition().x);
    return out;
  }
  // Shows a popup by `open` and answers its labels, with a picture of the
  // frame while it shows.
  // With `expand` the first entry's sub menu opens too, and its labels
  // follow the menu's after a "|".
  std::vector<std::string> PopupLabels(const std::function<void()>& open, const std::string& picture,
                                       bool expand = false) {
    bool shown = false;
    std::vector<std::string> labels;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      GtkWidget* menu = ShownPopupMenu();
      if (shown || !menu) return;
      shown = true;
      labels = MenuLabels(menu);
      Settle();
      if (wxImage shot = presenter->Capture(top); shot.IsOk())
        shot.SaveFile((BuildFolder() / picture).string(), wxBITMAP_TYPE_PNG);
      if (expand) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        if (items != nullptr && GTK_IS_MENU_ITEM(items->data)) {
          gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), GTK_WIDGET(items->data));
          if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(items->data))) {
            labels.push_back("|");
            for (const std::string& l : MenuLabels(sub)) labels.push_back(l);
          }
        }
        g_list_free(items);
      }
      gtk_menu_popdown(GTK_MENU(menu));
    });
    poll.Start(50);
    open();
    EXPECT_TRUE(presenter->ProcessUntil([&] { return shown && !ShownPopupMenu() && !plat::ui::InnermostModal(); }));
    poll.Stop();
    EXPECT_TRUE(shown) << "no menu came up";
    return labels;
  }
};

TEST_F(LayersOnScreen, VerticalViewPutsTwoDocumentsSideBySideAndBack) {
  ASSERT_NE(ShowBoard(), nullptr);
  qePCBView* second = ShowBoard();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(frame->ChildFrames().size(), 2u);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return Notebook() != nullptr && Notebook()->GetPageCount() == 2; }));
  frame->GetRibbon()->SetActiveCategory(6);
  // A second document opens beside the first; Vertical View puts them in
  // one tab row, and again side by side.
  ASSERT_EQ(frame->Client()->GroupCount(), 2);
  ASSERT_TRUE(app.Execute(CMainFrame::ID_WIN_TABVIEW));
  EXPECT_EQ(frame->Client()->GroupCount(), 1);
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    std::vector<int> lefts = PageLefts();
    return lefts.size() == 2 && lefts[0] == lefts[1];
  })) << "the documents are not tabbed";
  Settle();
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_tabbed_view.png").string(), wxBITMAP_TYPE_PNG);

  ASSERT_TRUE(app.Execute(CMainFrame::ID_WIN_TABVIEW));
  EXPECT_EQ(frame->Client()->GroupCount(), 2);
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    std::vector<int> lefts = PageLefts();
    return lefts.size() == 2 && std::abs(lefts[0] - lefts[1]) > 200;
  })) << "the documents are not side by side";
  Settle();
  shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_vertical_view.png").string(), wxBITMAP_TYPE_PNG);

  // The tab menu of a right click on the active document's tab: the
  // entries its rights allow.
  wxWindow* page = presenter->WindowOf(frame->Client()->Active()->Handle());
  ASSERT_NE(page, nullptr);
  const wxPoint tab = page->GetScreenPosition() + wxPoint(30, -12);
  std::vector<std::string> expected;
  const plat::ui::Menu menu = CMainFrame::MakeTabMenu(frame->Client()->TabRights(), false).SubMenu(0);
  for (const plat::ui::MenuItem& item : menu.Items()) {
    std::string label = item.text;
    for (char& c : label)
      if (c == '&') c = '_';
    expected.push_back(label);
  }
  ASSERT_EQ(expected.size(), 3u);
  wxUIActionSimulator sim;
  sim.MouseMove(tab);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxGetMousePosition() == tab; }));
  EXPECT_EQ(PopupLabels([&] { sim.MouseClick(wxMOUSE_BTN_RIGHT); }, "gui_tab_menu.png"), expected);
}

TEST_F(LayersOnScreen, TheLayerPalettesViewsMenu) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  view->m_savedViews.SetAt("Signals", new qeDisplayDB());
  view->m_savedViews.SetAt("Planes", new qeDisplayDB());
  frame->UpdateLayerPalettes();
  frame->UpdateRibbonState();
  ASSERT_TRUE(frame->GetRibbon()->SetActiveCategory(6));
  Settle();
  // The View category's palette and its extension button, bottom right.
  wxRibbonGallery* gallery = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    wxWindowList stack = top->GetChildren();
    while (!stack.empty() && gallery == nullptr) {
      wxWindow* w = stack.front();
      stack.pop_front();
      for (wxWindow* c : w->GetChildren()) stack.push_back(c);
      if (auto* g = dynamic_cast<wxRibbonGallery*>(w); g && g->IsShownOnScreen()) gallery = g;
    }
    return gallery != nullptr;
  }));
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_layer_palette.png").string(), wxBITMAP_TYPE_PNG);
  const std::vector<std::string> labels = PopupLabels(
      [&] {
        wxCommandEvent press(wxEVT_BUTTON, gallery->GetId());
        press.SetEventObject(gallery);
        gallery->ProcessWindowEvent(press);
      },
      "gui_layer_palette_views.png", true);
  EXPECT_EQ(labels, (std::vector<std::string>{"Views", "|", "Show All", "Hide All", "Top", "Bottom", "Planes",
                                              "Signals"}));
}

}  // namespace
}  // namespace qeLibrary::gui
