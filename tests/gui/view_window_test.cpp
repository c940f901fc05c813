// The design view in the application's real main frame: sized by its
// window, drawn with the board's colours, driven by keys; and the tables
// that carry keys and command ids between wx and the kit.
#include <wx/dcclient.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/panel.h>
#include <wx/uiaction.h>

#include <algorithm>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui/presenter_internal.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

TEST(KeyTable, WxKeysReachTheKitAsItsVirtualKeys) {
  const struct {
    int wx;
    int32_t vk;
  } cases[] = {
      {'=', 0xBB},  {'+', 0xBB},  {'-', 0xBD},  {'_', 0xBD},  {',', 0xBC},  {'.', 0xBE},  {'/', 0xBF},
      {';', 0xBA},  {'[', 0xDB},  {']', 0xDD},  {'\\', 0xDC}, {'\'', 0xDE}, {'`', 0xC0},  {'a', 'A'},
      {'Z', 'Z'},   {'0', '0'},   {'9', '9'},   {WXK_NUMPAD_ADD, 0x6B}, {WXK_NUMPAD_SUBTRACT, 0x6D},
      {WXK_NUMPAD_MULTIPLY, 0x6A}, {WXK_NUMPAD_DIVIDE, 0x6F}, {WXK_NUMPAD0, 0x60}, {WXK_NUMPAD9, 0x69},
      {WXK_NUMPAD_LEFT, ui::kKeyLeft}, {WXK_NUMPAD_UP, ui::kKeyUp}, {WXK_RIGHT, ui::kKeyRight},
      {WXK_DOWN, ui::kKeyDown}, {WXK_NUMPAD_ENTER, ui::kKeyReturn}, {WXK_NUMPAD_HOME, 0x24},
      {WXK_NUMPAD_PAGEDOWN, 0x22}, {WXK_PAGEUP, 0x21}, {WXK_END, 0x23}, {WXK_DELETE, ui::kKeyDelete},
      {WXK_F1, 0x70}, {WXK_F5, 0x74}, {WXK_F12, 0x7B}, {WXK_SHIFT, 0x10}, {WXK_CONTROL, 0x11},
      {WXK_ALT, 0x12}, {WXK_ESCAPE, ui::kKeyEscape}, {WXK_BACK, ui::kKeyBack}, {WXK_TAB, ui::kKeyTab},
      {WXK_SPACE, ui::kKeySpace}, {WXK_MENU, 0}, {0x1F, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKey(c.wx), c.vk) << "wx key " << c.wx;
}

// The upright picture takes over only the rows that changed and names
// them, and painted it is the new picture whole, upright.
TEST(UprightPictureDamage, OnlyChangedRowsAreTakenAndNamedAndThePaintIsTheNewPicture) {
  constexpr int w = 40, h = 30;
  ui::Bitmap bitmap;
  bitmap.width = w;
  bitmap.height = h;
  bitmap.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) bitmap.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
  // Bottom-up rows: kit row r is upright row h - 1 - r.
  auto touch = [&](int uprightRow, int x) { bitmap.pixels[(static_cast<size_t>(h - 1 - uprightRow) * w + x) * 4] ^= 0x5A; };
  auto paintedMatches = [&](const UprightPicture& picture) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(target);
    picture.Paint(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    bool same = true;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = bitmap.pixels.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
        const unsigned char* q = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
        same = same && q[0] == p[0] && q[1] == p[1] && q[2] == p[2];
      }
    cairo_surface_destroy(target);
    return same;
  };

  UprightPicture picture;
  ASSERT_TRUE(picture.Set(bitmap));
  EXPECT_TRUE(picture.GetDamage().whole);
  EXPECT_TRUE(paintedMatches(picture));

  const struct {
    const char* name;
    std::vector<std::pair<int, int>> touched;  // upright row, column
    int top, bottom;
  } cases[] = {
      {"the same picture", {}, 0, 0},
      {"one mark in the middle", {{12, 5}}, 12, 13},
      {"the first and the last row", {{0, 0}, {h - 1, w - 1}}, 0, h},
      {"a band with unchanged rows inside", {{3, 39}, {9, 0}}, 3, 10},
  };
  for (const auto& c : cases) {
    for (const auto& [row, x] : c.touched) touch(row, x);
    ASSERT_TRUE(picture.Set(bitmap)) << c.name;
    const UprightPicture::Damage& damage = picture.GetDamage();
    EXPECT_FALSE(damage.whole) << c.name;
    EXPECT_EQ(damage.bottom - damage.top == 0 ? 0 : damage.top, c.top) << c.name;
    EXPECT_EQ(damage.bottom - damage.top, c.bottom - c.top) << c.name;
    EXPECT_TRUE(paintedMatches(picture)) << c.name;
  }

  // Another size, or a bitmap short of its pixels, is a new picture.
  bitmap.height = h - 1;
  bitmap.pixels.resize(static_cast<size_t>(w) * (h - 1) * 4);
  ASSERT_TRUE(picture.Set(bitmap));
  EXPECT_TRUE(picture.GetDamage().whole);
  bitmap.pixels.resize(8);
  EXPECT_FALSE(picture.Set(bitmap));
  EXPECT_TRUE(picture.GetDamage().whole);
}

TEST(CommandIds, KitIdsGoToWxMenuIdsAndBack) {
  // Kit ids run past what a wx menu takes (0x7FFF); each gets its own wx id.
  std::set<int> seen;
  for (int32_t kit : {0x806C, 1178, 1467, 57600, 0xE900, 1}) {
    const int wx = WxId(kit);
    EXPECT_GT(wx, wxID_HIGHEST) << kit;
    EXPECT_LT(wx, 0x7FFF) << kit;
    EXPECT_EQ(WxId(kit), wx) << "the same kit id keeps its wx id";
    EXPECT_EQ(KitId(wx), kit);
    EXPECT_TRUE(seen.insert(wx).second) << kit;
  }
  EXPECT_EQ(KitId(wxID_OK), 0);
  EXPECT_EQ(KitId(0x7FFE), 0);
}

TEST_F(GuiTest, APopupsEntriesCarryTheKitsIdsWithNoAssertion) {
  // A popup as the kit describes it: ids above wx's range, a sub menu and a
  // separator. The fixture fails the test on any wx assertion.
  ui::Widget popup("#32768", nullptr);
  popup.SetProp("item.0", std::to_string(0x806C) + ",1,0,Cancel");
  popup.SetProp("item.1", "0,1,0,");
  popup.SetProp("item.2", "0,1,0,View");
  popup.SetProp("item.2.0", "1467,1,1,Active Layer Only");
  popup.SetProp("item.2.1", "1178,0,0,Fit Board");
  wxMenu menu;
  FillMenu(menu, popup, "item.");
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  wxMenuItem* cancel = menu.FindItemByPosition(0);
  EXPECT_EQ(KitId(cancel->GetId()), 0x806C);
  EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());
  wxMenu* view = menu.FindItemByPosition(2)->GetSubMenu();
  ASSERT_TRUE(view);
  wxMenuItem* active = view->FindItemByPosition(0);
  wxMenuItem* fit = view->FindItemByPosition(1);
  EXPECT_EQ(KitId(active->GetId()), 1467);
  EXPECT_TRUE(active->IsChecked());
  EXPECT_EQ(KitId(fit->GetId()), 1178);
  EXPECT_FALSE(fit->IsEnabled());
}


// Saturated colours (layer colours, not greys) in a region of a picture.
size_t SaturatedColours(const wxImage& img, const wxRect& r) {
  std::set<uint32_t> seen;
  for (int y = std::max(0, r.y); y < std::min(img.GetHeight(), r.GetBottom() + 1); ++y)
    for (int x = std::max(0, r.x); x < std::min(img.GetWidth(), r.GetRight() + 1); ++x) {
      const int R = img.GetRed(x, y), G = img.GetGreen(x, y), B = img.GetBlue(x, y);
      if (std::max({R, G, B}) - std::min({R, G, B}) >= 96) seen.insert(static_cast<uint32_t>(R << 16 | G << 8 | B));
    }
  return seen.size();
}

// The box of the pixels that differ from the picture's corner colour (the
// view's background), as a part of the region's width and height.
std::pair<double, double> DrawnExtent(const wxImage& img, const wxRect& r) {
  const int bg = img.GetRed(r.x + 1, r.y + 1) << 16 | img.GetGreen(r.x + 1, r.y + 1) << 8 | img.GetBlue(r.x + 1, r.y + 1);
  int x0 = r.GetRight(), x1 = r.x, y0 = r.GetBottom(), y1 = r.y;
  for (int y = r.y; y <= r.GetBottom(); ++y)
    for (int x = r.x; x <= r.GetRight(); ++x)
      if ((img.GetRed(x, y) << 16 | img.GetGreen(x, y) << 8 | img.GetBlue(x, y)) != bg) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < x0 || y1 < y0) return {0, 0};
  return {(x1 - x0 + 1) / static_cast<double>(r.width), (y1 - y0 + 1) / static_cast<double>(r.height)};
}

// The application's frame with the shell's design view, a board opened in it.
class BoardWindow : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("board_window");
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
    frame.reset();
    presenter->Sync();
    EXPECT_TRUE(gtk.Lines().empty()) << gtk.Lines().front();
    app->SetMainFrame(nullptr);
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }
  // Waits until the view has painted a picture of its panel's own size.
  ::testing::AssertionResult PaintedAtPanelSize() {
    const bool painted = presenter->ProcessUntil([&] {
      panel = presenter->WindowOf(view->Handle());
      if (!WxPresenter::OnScreen(panel)) return false;
      const wxSize s = panel->GetClientSize();
      const ui::Bitmap& b = view->Presented();
      return b.width == s.x && b.height == s.y && presenter->ViewPaints(view->Handle()) > 0;
    });
    if (painted) return ::testing::AssertionSuccess();
    const wxSize s = panel ? panel->GetClientSize() : wxSize();
    return ::testing::AssertionFailure()
           << "panel " << (panel ? "on screen " + std::to_string(WxPresenter::OnScreen(panel)) : "none") << " " << s.x
           << " x " << s.y << ", view " << view->GetClientWidth() << " x " << view->GetClientHeight()
           << ", presented " << view->Presented().width << " x " << view->Presented().height << ", paints "
           << presenter->ViewPaints(view->Handle());
  }
  wxImage Shot(const std::string& name) {
    wxWindow* top = presenter->WindowOf(frame->Handle());
    wxImage img = presenter->Capture(top);
    if (img.IsOk()) img.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
    return img;
  }
  wxRect ViewRect() {
    wxRect r = WxPresenter::ScreenRect(panel), t = WxPresenter::ScreenRect(presenter->WindowOf(frame->Handle()));
    return wxRect(r.GetPosition() - t.GetPosition(), r.GetSize());
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  GtkWarnings gtk;  // from the frame's start to its end
  qePCBView* view = nullptr;
  wxWindow* panel = nullptr;
};

TEST_F(BoardWindow, TheBoardFillsItsViewWithLayerColoursBeforeAndAfterAResize) {
  ASSERT_TRUE(PaintedAtPanelSize());
  const wxSize first = panel->GetClientSize();
  EXPECT_GT(first.x, 600);
  EXPECT_GT(first.y, 300);
  EXPECT_EQ(view->GetClientWidth(), first.x);
  EXPECT_GT(view->GetFitScale(), 0.0) << "the first fit ran with a real size";
  wxImage shot = Shot("gui_board_window.png");
  ASSERT_TRUE(shot.IsOk());
  EXPECT_GE(SaturatedColours(shot, ViewRect()), 3u);
  auto [w, h] = DrawnExtent(shot, ViewRect());
  EXPECT_GT(std::max(w, h), 0.6) << w << " x " << h;

  frame->SetRect({0, 0, 1100, 760});
  ASSERT_TRUE(presenter->ProcessUntil([&] { return panel->GetClientSize() != first; }));
  ASSERT_TRUE(PaintedAtPanelSize());
  EXPECT_EQ(view->GetClientWidth(), panel->GetClientSize().x);
  EXPECT_EQ(view->GetClientHeight(), panel->GetClientSize().y);
  shot = Shot("gui_board_window_resized.png");
  EXPECT_GE(SaturatedColours(shot, ViewRect()), 3u);
  std::tie(w, h) = DrawnExtent(shot, ViewRect());
  EXPECT_GT(std::max(w, h), 0.5) << w << " x " << h;
}

// The program centres its dialogs on the main window's rectangle: a size
// the screen gives the frame (the desktop maximising it) must reach the kit,
// or the dialogs open around the origin, half off the screen.
TEST_F(BoardWindow, ASizeTheScreenGivesTheFrameIsTheKitFramesRectangle) {
  ASSERT_TRUE(PaintedAtPanelSize());
  wxWindow* f = presenter->WindowOf(frame->Handle());
  ASSERT_TRUE(f);
  f->SetSize(wxRect(30, 40, 1200, 760));
  EXPECT_TRUE(presenter->ProcessUntil([&] {
    const WindowRect r = frame->Rect();
    return r.right - r.left == 1200 && r.bottom - r.top == 760;
  })) << "kit frame " << frame->Rect().right - frame->Rect().left << " x " << frame->Rect().bottom - frame->Rect().top;
  const wxRect s = f->GetRect();
  EXPECT_EQ(frame->Rect().left, s.x);
  EXPECT_EQ(frame->Rect().top, s.y);
}

TEST_F(BoardWindow, ZoomKeysAndArrowsReachTheViewFromTheKeyboard) {
  ASSERT_TRUE(PaintedAtPanelSize());
  panel->SetFocus();
  wxUIActionSimulator sim;
  const wxRect at = WxPresenter::ScreenRect(panel);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return panel->HasFocus(); }));
  // The zoom keys zoom about the pointer; an arrow moves the pointer a grid
  // step and pans once the step leaves the window, so the arrows are
  // pressed with the pointer at that edge.
  const struct {
    int key;
    wxPoint pointer;  // in the view
    int zoom;         // +1 in, -1 out, 0 the same scale, moved
  } cases[] = {
      {'=', {at.width / 2, at.height / 2}, +1},
      {'-', {at.width / 2, at.height / 2}, -1},
      {WXK_NUMPAD_ADD, {at.width / 3, at.height / 3}, +1},
      {WXK_NUMPAD_SUBTRACT, {at.width / 3, at.height / 3}, -1},
      {WXK_LEFT, {1, at.height / 2}, 0},
      {WXK_DOWN, {at.width / 2, at.height - 1}, 0},
  };
  for (const auto& c : cases) {
    sim.MouseMove(at.GetPosition() + c.pointer);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return wxGetMousePosition() == at.GetPosition() + c.pointer; }));
    presenter->ProcessUntil([] { return false; }, 50);  // the motion reaches the view
    const double scale = view->GetScale();
    const qeRect before = view->GetViewRect();
    sim.Char(c.key);
    const bool changed = presenter->ProcessUntil([&] {
      const qeRect now = view->GetViewRect();
      return view->GetScale() != scale || now.GetCenter().x != before.GetCenter().x ||
             now.GetCenter().y != before.GetCenter().y;
    });
    ASSERT_TRUE(changed) << "key " << c.key;
    if (c.zoom > 0) {
      EXPECT_GT(view->GetScale(), scale) << "key " << c.key;
    } else if (c.zoom < 0) {
      EXPECT_LT(view->GetScale(), scale) << "key " << c.key;
    } else {
      EXPECT_DOUBLE_EQ(view->GetScale(), scale) << "key " << c.key;
    }
  }
  // "+" with the pointer in the view zooms about the view's centre: the
  // world point there stays there, and the picture changes.
  const wxPoint p(at.width / 4, at.height / 4);
  sim.MouseMove(at.GetPosition() + p);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxGetMousePosition() == at.GetPosition() + p; }));
  presenter->ProcessUntil([] { return false; }, 50);
  const qePoint centre(view->GetClientWidth() / 2.0, view->GetClientHeight() / 2.0);
  const qePoint under = view->ToWorld(centre);
  const double scale = view->GetScale();
  wxImage beforeShot = Shot("gui_board_before_zoom.png");
  sim.Char('=');
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->GetScale() > scale; }));
  ASSERT_TRUE(PaintedAtPanelSize());
  const qePoint after = view->ToScreen(under);
  EXPECT_NEAR(after.x, centre.x, 2.0);
  EXPECT_NEAR(after.y, centre.y, 2.0);
  wxImage afterShot = Shot("gui_board_after_zoom.png");
  ASSERT_TRUE(beforeShot.IsOk() && afterShot.IsOk());
  const wxRect r = ViewRect();
  const wxImage a = beforeShot.GetSubImage(r), b = afterShot.GetSubImage(r);
  EXPECT_FALSE(std::equal(a.GetData(), a.GetData() + static_cast<size_t>(r.width) * r.height * 3, b.GetData()))
      << "the picture did not change";
}

TEST_F(BoardWindow, ARightClickShowsTheContextMenuWhoseFitAndLayerEntriesAct) {
  ASSERT_TRUE(PaintedAtPanelSize());
  wxUIActionSimulator sim;
  const wxRect at = WxPresenter::ScreenRect(panel);
  sim.MouseMove(at.GetPosition() + wxPoint(at.width / 3, at.height / 3));
  bool shown = false;
  int otherWindows = -1;
  wxImage shot;
  wxPoint menuAt(-1, -1);
  wxWindow* top = presenter->WindowOf(frame->Handle());
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkWidget* menu = ShownPopupMenu();
    if (shown || !menu) return;
    shown = true;
    otherWindows = 0;
    for (wxWindow* w : wxTopLevelWindows) otherWindows += w != top && w->IsShown();
    shot = presenter->Capture(top);
    if (GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(menu)))
      gdk_window_get_origin(window, &menuAt.x, &menuAt.y);
    gtk_menu_popdown(GTK_MENU(menu));
  });
  poll.Start(50);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return shown && !ShownPopupMenu() && !ui::InnermostModal(); }));
  poll.Stop();
  ASSERT_TRUE(shown) << "no menu came up";
  EXPECT_EQ(otherWindows, 0);
  // The menu opens where the click was, not offset by the view's place in
  // the frame.
  const wxPoint click = at.GetPosition() + wxPoint(at.width / 3, at.height / 3);
  EXPECT_LE(std::abs(menuAt.x - click.x), 24) << menuAt.x << " against " << click.x;
  EXPECT_LE(std::abs(menuAt.y - click.y), 24) << menuAt.y << " against " << click.y;
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_view_context_menu.png").string(), wxBITMAP_TYPE_PNG);

  // The menu's entries, as a choice would run them.
  ASSERT_EQ(frame->GetActiveDesignView(), view);
  ASSERT_TRUE(frame->HasActiveView());
  const double fit = view->GetScale();
  view->ZoomStep(20, 2, qePoint(at.width / 2.0, at.height / 2.0));
  ASSERT_GT(view->GetScale(), fit);
  view->DispatchBoardCommand(1178);  // Fit Board
  EXPECT_NEAR(view->GetScale(), fit, fit * 1e-6);
  const uint32_t activeOnly = view->GetDisplay().GetOption(1);
  view->DispatchBoardCommand(1467);  // Active Layer Only
  EXPECT_NE(view->GetDisplay().GetOption(1), activeOnly);
  view->DispatchBoardCommand(1467);
  EXPECT_EQ(view->GetDisplay().GetOption(1), activeOnly);
}

// Distinct colours of a picture as it shows on a white ground.
size_t ImageColours(const wxImage& img) {
  std::set<uint32_t> seen;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) {
      const int a = img.HasAlpha() ? img.GetAlpha(x, y) : 255;
      auto over = [a](int c) { return static_cast<uint32_t>((c * a + 255 * (255 - a)) / 255); };
      seen.insert(over(img.GetRed(x, y)) << 16 | over(img.GetGreen(x, y)) << 8 | over(img.GetBlue(x, y)));
    }
  return seen.size();
}

TEST_F(BoardWindow, EveryRibbonTabShowsPicturesAndLabels) {
  ASSERT_TRUE(PaintedAtPanelSize());
  ui::Ribbon* ribbon = frame->GetRibbon();
  auto* bar = dynamic_cast<wxRibbonBar*>(presenter->WindowOf(ribbon->Handle()));
  ASSERT_TRUE(bar);
  std::set<std::string> saved;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c) {
    const ui::RibbonCategory& cat = ribbon->Category(c);
    if (!cat.visible) continue;
    ribbon->SetActiveCategory(c);
    presenter->Sync();
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      return bar->GetActivePage() >= 0 && U(bar->GetPage(bar->GetActivePage())->GetLabel()) == cat.name;
    }));
    for (const ui::RibbonPanel& p : cat.panels)
      for (const ui::RibbonElement& e : p.elements) {
        if (!e.visible || e.kind == ui::ElementKind::Palette) continue;
        for (int size : {16, 32}) {
          wxBitmap b = CommandBitmap(e.id, e.text, size);
          ASSERT_TRUE(b.IsOk()) << e.text;
          EXPECT_EQ(b.GetSize(), wxSize(size, size)) << e.text;
          EXPECT_GT(ImageColours(b.ConvertToImage()), 1u) << e.text << " at " << size;
          if (size == 32) b.ConvertToImage().SaveFile((BuildFolder() / ("gui_icon_" + std::to_string(e.id) + ".png")).string(), wxBITMAP_TYPE_PNG);
        }
      }
    // Each panel is at least as wide as its label (wx sizes it from its
    // controls alone and cuts the label).
    wxRibbonPage* page = bar->GetPage(bar->GetActivePage());
    wxClientDC dc(page);
    dc.SetFont(*wxNORMAL_FONT);
    for (wxWindow* child : page->GetChildren())
      if (auto* panel = dynamic_cast<wxRibbonPanel*>(child)) {
        EXPECT_GE(panel->GetSize().GetWidth(), dc.GetTextExtent(panel->GetLabel()).GetWidth() + 8)
            << cat.name << " / " << U(panel->GetLabel());
      }
    // The first "Home" names the file; a later page of the same name too.
    std::string name = "gui_ribbon_" + cat.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    while (!saved.insert(name).second) name += "_2";
    wxImage shot = Shot(name + ".png");
    ASSERT_TRUE(shot.IsOk());
    const wxRect r = WxPresenter::ScreenRect(bar), t = WxPresenter::ScreenRect(presenter->WindowOf(frame->Handle()));
    EXPECT_GT(ImageColours(shot.GetSubImage(wxRect(r.GetPosition() - t.GetPosition(), r.GetSize()))), 8u)
        << cat.name;
  }
  // The icon table gives the theme's picture for the commands it names.
  for (int32_t id : {1173, 1174, 1178, 1238, 1239}) {
    ASSERT_TRUE(CommandIconName(id)) << id;
    EXPECT_GT(ImageColours(CommandBitmap(id, "", 32).ConvertToImage()), 2u) << id;
  }
  EXPECT_EQ(CommandIconName(0x806C), nullptr);
}

// What the screen shows in the view is the presented picture itself, pixel
// for pixel and the right way up (the kit's rows run bottom-up): the panel
// keeps its own upright copy, in memory the X server shares, and blits it.
// The copy is rewritten in place for the next frame, which the screen then
// shows whole.
TEST_F(BoardWindow, TheViewOnScreenIsThePresentedPictureUpright) {
  ASSERT_TRUE(PaintedAtPanelSize());
  // The pixels of the view's area that differ from the last presented picture.
  auto differing = [&](const wxImage& shot) {
    const ui::Bitmap& b = view->Presented();
    const wxRect r = ViewRect();
    EXPECT_EQ(r.width, b.width);
    EXPECT_EQ(r.height, b.height);
    int64_t count = 0;
    for (int y = 0; y < std::min(b.height, r.height); ++y)
      for (int x = 0; x < std::min(b.width, r.width); ++x) {
        if (r.x + x >= shot.GetWidth() || r.y + y >= shot.GetHeight()) continue;
        const uint8_t* p = b.pixels.data() + (static_cast<size_t>(b.height - 1 - y) * b.width + x) * 4;
        count += shot.GetRed(r.x + x, r.y + y) != p[2] || shot.GetGreen(r.x + x, r.y + y) != p[1] ||
                 shot.GetBlue(r.x + x, r.y + y) != p[0];
      }
    return count;
  };
  const wxImage shot = Shot("gui_board_view_upright.png");
  ASSERT_TRUE(shot.IsOk());
  EXPECT_EQ(differing(shot), 0);
  EXPECT_GE(SaturatedColours(shot, ViewRect()), 3u);
  EXPECT_TRUE(static_cast<ViewPanel*>(panel)->picture.SharedWithDisplay());

  // A selection marks parts of the picture: only the rows that changed
  // are repainted, and the screen is the new picture all the same.
  const std::vector<uint8_t> before = view->Presented().pixels;
  int64_t paints = presenter->ViewPaints(view->Handle());
  view->SelectAll();
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    return view->Presented().pixels != before && presenter->ViewPaints(view->Handle()) > paints;
  }, 20000)) << "the selection is drawn and shown: changed " << (view->Presented().pixels != before) << ", paints "
              << presenter->ViewPaints(view->Handle()) - paints;
  const wxImage marked = Shot("gui_board_view_marked.png");
  ASSERT_TRUE(marked.IsOk());
  EXPECT_EQ(differing(marked), 0);

  // A next frame unlike the last in every pixel, rewritten in the same
  // shared memory.
  ui::Bitmap next = view->Presented();
  for (uint8_t& v : next.pixels) v ^= 0x5A;
  paints = presenter->ViewPaints(view->Handle());
  view->Present(next);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return presenter->ViewPaints(view->Handle()) > paints; }));
  const wxImage again = Shot("gui_board_view_next_frame.png");
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(differing(again), 0);
}

}  // namespace
}  // namespace qeLibrary::gui
