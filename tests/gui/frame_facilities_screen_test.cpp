// The real frame on the screen with what the kit's model asks of it: the
// cursor the frame's rules choose over the view, tree pictures and several
// attachments added at once, the close button on a report tab, the quick
// menu closed with its pane's X, and the layer tabs' pictures. Pictures go
// into the build folder for a person to look at.
#include <gdk/gdk.h>
#include <wx/aui/aui.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <fstream>

#include "app/COutputBar.h"
#include "app/qeProgramFrameParts.h"
#include "frame_on_screen.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/hotspot_picture.h"
#include "ui/qeBrowserTreeDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeQuickMenuLayerDlg.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// The quick menu's page numbers and the strip's picture of "none chosen".
constexpr int32_t kPageNone = 2, kPageLayer = 3, kNoPagePicture = 354;

class FrameFacilities : public FrameOnScreen {
 protected:
  FrameFacilities() : FrameOnScreen("frame_facilities") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
  }
  void TearDown() override {
    FrameOnScreen::TearDown();
    parts.reset();
  }
  void Save(const wxImage& shot, const char* name) {
    ASSERT_TRUE(shot.IsOk()) << name;
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }
  std::unique_ptr<qeProgramFrameParts> parts;
};

// The cursor GTK shows over a window (its GDK window's), or none.
GdkCursorType ShownCursor(wxWindow* w) {
  GdkWindow* gdk = w != nullptr ? w->GTKGetDrawingWindow() : nullptr;
  if (gdk == nullptr && w != nullptr && w->GetHandle() != nullptr) gdk = gtk_widget_get_window(w->GetHandle());
  GdkCursor* c = gdk != nullptr ? gdk_window_get_cursor(gdk) : nullptr;
  return c != nullptr ? gdk_cursor_get_cursor_type(c) : GDK_BLANK_CURSOR;
}

// The screen's picture of a cursor drawn into a shot at a point of it (a
// screen grab leaves the pointer out).
void DrawCursor(wxImage& shot, GdkCursorType type, int x, int y) {
  GdkCursor* cursor = gdk_cursor_new_for_display(gdk_display_get_default(), type);
  GdkPixbuf* pix = cursor != nullptr ? gdk_cursor_get_image(cursor) : nullptr;
  if (pix != nullptr) {
    const int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
    const int stride = gdk_pixbuf_get_rowstride(pix), n = gdk_pixbuf_get_n_channels(pix);
    const guchar* p = gdk_pixbuf_get_pixels(pix);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const guchar* px = p + yy * stride + xx * n;
        const int alpha = n == 4 ? px[3] : 255;
        const int sx = x + xx, sy = y + yy;
        if (alpha == 0 || sx < 0 || sy < 0 || sx >= shot.GetWidth() || sy >= shot.GetHeight()) continue;
        for (int c = 0; c < 3; ++c) {
          unsigned char* d = shot.GetData() + (sy * shot.GetWidth() + sx) * 3 + c;
          *d = static_cast<unsigned char>((px[c] * alpha + *d * (255 - alpha)) / 255);
        }
      }
    g_object_unref(pix);
  }
  if (cursor != nullptr) g_object_unref(cursor);
}

TEST_F(FrameFacilities, ThePointerOverTheViewShowsTheCursorTheFramesRulesChoose) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  wxWindow* surface = presenter->WindowOf(view->Handle());
  ASSERT_TRUE(WxPresenter::OnScreen(surface));
  Settle();
  wxUIActionSimulator sim;
  const wxPoint middle = surface->ClientToScreen(wxPoint(surface->GetClientSize().x / 2, surface->GetClientSize().y / 2));
  auto moveTo = [&](int dx) {
    sim.MouseMove(middle + wxPoint(dx, 0));
    Settle();
  };
  // Selecting: the view's own arrow.
  moveTo(0);
  moveTo(8);
  EXPECT_EQ(view->Prop("pointer"), ui::IntText(QE_CURSOR_ARROW));
  EXPECT_EQ(ShownCursor(surface), GDK_LEFT_PTR);
  // While a view goes away (mode 9) the frame's rule shows the wait cursor
  // over the view, whatever the view set.
  frame->SetToolMode(9);
  moveTo(16);
  EXPECT_EQ(view->Prop("pointer"), ui::IntText(QE_CURSOR_WAIT));
  EXPECT_EQ(ShownCursor(surface), GDK_WATCH);
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  const wxPoint at = top->ScreenToClient(middle + wxPoint(16, 0));
  DrawCursor(shot, GDK_WATCH, at.x, at.y);
  Save(shot, "gui_cursor_wait_over_view.png");
  frame->SetToolMode(CMainFrame::TOOL_SELECT);
  moveTo(24);
  EXPECT_EQ(ShownCursor(surface), GDK_LEFT_PTR);
}

TEST_F(FrameFacilities, ThreeFilesAddedAtOnceShowInTheTreeWithTheirPictures) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> paths;
  for (const char* name : {"assembly notes.pdf", "stackup.xlsx", "drill chart.png"}) {
    std::ofstream(tmp / name) << "attached";
    paths.push_back((tmp / name).string());
  }
  parts->RebuildBrowser();
  qeBrowserLeftDlg* tree = parts->GetBrowserTree();
  ASSERT_NE(tree, nullptr);
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
  ASSERT_TRUE(dock);
  dock->Show(true);
  // The open dialog allows several files, and the three chosen come in one go.
  std::string multiple;
  ui::ScriptModal(ui::ModalKind::File, 0, [&](ui::ModalSession& s) {
    multiple = s.window->Prop("multiple");
    s.answer = paths[0] + "\n" + paths[1] + "\n" + paths[2];
    s.End(ui::kIdOk);
    return true;
  });
  tree->AddAttachments();
  EXPECT_EQ(multiple, "1");
  wxTreeCtrl* tc = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    tc = dynamic_cast<wxTreeCtrl*>(presenter->WindowOf(tree->GetTree()->Handle()));
    return tc && WxPresenter::OnScreen(tc) && tc->GetCount() == tree->GetTree()->VisibleItems().size();
  })) << "the tree did not show its items";
  Settle();
  // Every entry shows the picture the model gives it, from the tree's list.
  ASSERT_NE(tc->GetImageList(), nullptr);
  std::vector<std::string> attached;
  int pictured = 0;
  std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tc->GetFirstChild(parent, cookie); c.IsOk(); c = tc->GetNextChild(parent, cookie)) {
      if (tc->GetItemParent(c) != tc->GetRootItem() &&
          std::string(tc->GetItemText(tc->GetItemParent(c)).utf8_str()).rfind("Attachments", 0) == 0)
        attached.push_back(std::string(tc->GetItemText(c).utf8_str()));
      if (tc->GetItemImage(c) >= 0) ++pictured;
      walk(c);
    }
  };
  walk(tc->GetRootItem());
  EXPECT_EQ(attached, (std::vector<std::string>{"assembly notes.pdf", "drill chart.png", "stackup.xlsx"}));
  EXPECT_EQ(pictured, static_cast<int>(tc->GetCount()));
  Save(presenter->Capture(presenter->WindowOf(dock->Handle())), "gui_browser_three_attachments.png");
}

TEST_F(FrameFacilities, AReportTabsCloseButtonHidesTheTab) {
  ASSERT_NE(ShowBoard(), nullptr);
  COutputBar* bar = frame->GetOutputBar();
  ASSERT_NE(bar, nullptr);
  bar->Show(true);
  bar->ShowPage(COutputBar::TAB_PARTLIST);
  auto* tabs = dynamic_cast<ui::TabControl*>(bar->Children().front());
  ASSERT_NE(tabs, nullptr);
  wxNotebook* nb = nullptr;
  GtkWidget* close = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    nb = dynamic_cast<wxNotebook*>(presenter->WindowOf(tabs->Handle()));
    if (nb == nullptr || !WxPresenter::OnScreen(nb) || nb->GetPageCount() != 2) return false;
    GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(nb->GetHandle()), nb->GetPage(1)->GetHandle());
    close = label != nullptr ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(label), "kit-close")) : nullptr;
    return close != nullptr && gtk_widget_get_mapped(close);
  })) << "the Part List tab showed no close button";
  Settle();
  EXPECT_EQ(nb->GetPageText(1), "Part List");
  // Only the active tab carries it.
  GtkWidget* first = gtk_notebook_get_tab_label(GTK_NOTEBOOK(nb->GetHandle()), nb->GetPage(0)->GetHandle());
  auto* other = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(first), "kit-close"));
  EXPECT_TRUE(other == nullptr || !gtk_widget_get_visible(other));
  Save(presenter->Capture(presenter->WindowOf(bar->Handle())), "gui_output_tab_close_button.png");
  // A real click on it: the tab goes, the transcript shows.
  GtkAllocation a;
  gtk_widget_get_allocation(close, &a);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(close), &ox, &oy);
  wxUIActionSimulator sim;
  sim.MouseMove(ox + a.x + a.width / 2, oy + a.y + a.height / 2);
  Settle();
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !bar->IsTabVisible(COutputBar::TAB_PARTLIST); }));
  EXPECT_TRUE(presenter->ProcessUntil([&] { return nb->GetPageCount() == 1; }));
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_TRANSCRIPT);
  Save(presenter->Capture(presenter->WindowOf(bar->Handle())), "gui_output_tab_closed.png");
}

TEST_F(FrameFacilities, TheLayerTabsShowTheirPicturesAndThePanesXCollapsesTheQuickMenu) {
  ASSERT_NE(ShowBoard(), nullptr);
  auto* strip = dynamic_cast<qeQuickMenuDock*>(frame->GetQuickMenuPane());
  auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
  ASSERT_TRUE(strip && pages);
  strip->ShowPage(kPageLayer);
  qeQuickMenuLayerDlg* host = pages->GetLayerHost();
  ASSERT_NE(host, nullptr);
  auto* tabs = host->Window()->FindChild(qeQuickMenuLayerDlg::IDC_TABS);
  ASSERT_NE(tabs, nullptr);
  wxNotebook* nb = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    nb = dynamic_cast<wxNotebook*>(presenter->WindowOf(tabs->Handle()));
    return nb && WxPresenter::OnScreen(nb) && nb->GetPageCount() == 2 && nb->GetImageList() != nullptr;
  })) << "the layer tabs showed no pictures";
  Settle();
  EXPECT_EQ(nb->GetImageList()->GetImageCount(), 2);
  EXPECT_EQ(nb->GetPageImage(0), 0);
  EXPECT_EQ(nb->GetPageImage(1), 1);
  wxWindow* pane = presenter->WindowOf(pages->Handle());
  Save(presenter->Capture(pane), "gui_quick_menu_layer_tab_pictures.png");

  // A set name typed into the layer-set box: "+" and "-" follow each key.
  qeQDisplayControlLayerDlg& page = host->GetPage();
  ui::ComboBox* setBox = page.SetBox();
  ASSERT_NE(setBox, nullptr);
  wxWindow* field = presenter->WindowOf(setBox->Handle());
  ASSERT_TRUE(WxPresenter::OnScreen(field));
  EXPECT_FALSE(page.Item(qeQDisplayControlLayerDlg::IDC_SET_SAVE)->Enabled());
  wxUIActionSimulator sim;
  sim.MouseMove(WxPresenter::ScreenRect(field).GetPosition() + wxPoint(12, field->GetSize().y / 2));
  sim.MouseClick();
  Settle();
  sim.Text("Alpha");
  ASSERT_TRUE(presenter->ProcessUntil([&] { return setBox->Value() == "Alpha"; })) << setBox->Value();
  EXPECT_TRUE(page.Item(qeQDisplayControlLayerDlg::IDC_SET_SAVE)->Enabled());
  EXPECT_TRUE(page.Item(qeQDisplayControlLayerDlg::IDC_SET_DELETE)->Enabled());
  Settle();
  Save(presenter->Capture(pane), "gui_quick_menu_set_name_typed.png");

  // The pane's close button, as AUI reports it: the quick menu collapses,
  // the strip shows no page chosen and the page pane goes.
  wxAuiManager* aui = wxAuiManager::GetManager(pane);
  ASSERT_NE(aui, nullptr);
  wxAuiPaneInfo& info = aui->GetPane(pane);
  ASSERT_TRUE(info.IsOk());
  wxAuiManagerEvent e(wxEVT_AUI_PANE_CLOSE);
  e.SetManager(aui);
  e.SetPane(&info);
  aui->ProcessEvent(e);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !pages->Visible() && !aui->GetPane(pane).IsShown(); }));
  EXPECT_EQ(pages->GetCurrentPage(), kPageNone);
  EXPECT_TRUE(pages->IsPageShown(kPageNone));
  EXPECT_EQ(strip->GetStrip().GetPicture()->Image(), kNoPagePicture);
  Settle();
  // The docking layout gives the page pane's room back: the document area
  // reaches the strip, with no page area between.
  EXPECT_FALSE(pane->IsShownOnScreen());
  wxWindow* stripWindow = presenter->WindowOf(strip->Handle());
  wxWindow* documents = aui->GetPane("mdi").window;
  ASSERT_TRUE(WxPresenter::OnScreen(stripWindow));
  ASSERT_TRUE(WxPresenter::OnScreen(documents));
  EXPECT_LE(WxPresenter::ScreenRect(stripWindow).GetLeft() - WxPresenter::ScreenRect(documents).GetRight(), 12);
  Save(presenter->Capture(top), "gui_quick_menu_closed_by_x.png");
}

}  // namespace
}  // namespace qeLibrary::gui
