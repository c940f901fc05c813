// In the gui tests' host window: font statics in their four faces (plain,
// bold, italic, bold italic) as the screen shows them, a progress bar in
// the program's own green, and a caption flash reaching the window
// manager as an urgency hint.
#include <gtk/gtk.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <memory>

#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ui/CFontStatic.h"
#include "ui/qeControlPicture.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// The dark pixels of a picture: the mean x of those in the top and the
// bottom third of their rows (a slant leans right at the top), and how
// many there are.
struct Ink {
  double lean = 0;
  int64_t dark = 0;
};
Ink InkOf(const wxImage& img) {
  Ink out;
  int first = img.GetHeight(), last = -1;
  auto dark = [&](int x, int y) { return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 3 * 110; };
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (dark(x, y)) first = std::min(first, y), last = std::max(last, y);
  const int third = (last - first + 1) / 3;
  double top = 0, bottom = 0;
  int64_t nt = 0, nb = 0;
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (dark(x, y)) {
        ++out.dark;
        if (y < first + third) top += x, ++nt;
        if (y > last - third) bottom += x, ++nb;
      }
  out.lean = (nt ? top / nt : 0) - (nb ? bottom / nb : 0);
  return out;
}

TEST_F(GuiTest, FontStaticsShowTheirFacesAndABarItsOwnColour) {
  ui::DialogTemplate t;
  t.id = 902;
  t.caption = "Faces";
  t.rect = {40, 30, 460, 300};
  t.items.push_back({1813, ui::ItemKind::Progress, "", {20, 230, 400, 250}, 0});
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  struct Face {
    const char* text;
    bool bold, italic;
  } const faces[] = {{"Plain lll", false, false}, {"Bold lll", true, false}, {"Italic lll", false, true},
                     {"Bold italic lll", true, true}};
  std::vector<std::unique_ptr<CFontStatic>> statics;
  int32_t y = 10;
  for (const Face& f : faces) {
    statics.push_back(std::make_unique<CFontStatic>(dlg.Window(), 0, f.text, plat::WindowRect{20, y, 400, y + 48}));
    CFontStatic& s = *statics.back();
    s.m_nFontHeight = 40;
    s.m_bBold = f.bold ? 1 : 0;
    s.m_bItalic = f.italic ? 1 : 0;
    s.m_bFillBackground = 1;
    s.m_crBackground = 0xFFFFFF;
    s.Show(true);
    s.Invalidate();
    y += 52;
  }
  auto* bar = dlg.ItemAs<ui::ProgressBar>(1813);
  ASSERT_NE(bar, nullptr);
  bar->SetRange(0, 100);
  bar->SetPos(60);
  bar->SetBarColour(0x06B025);
  dlg.Window()->Show(true);
  for (auto& s : statics) s->Paint();
  presenter->Sync();
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dlg.Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 30; });
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_font_faces_and_bar.png").string(), wxBITMAP_TYPE_PNG);

  // Each static as the screen shows it: the slanted ones lean, the bold
  // ones carry more ink than their light twins.
  std::vector<Ink> seen;
  for (auto& s : statics) {
    wxWindow* w = presenter->WindowOf(s->Handle());
    ASSERT_TRUE(WxPresenter::OnScreen(w));
    const wxImage own = presenter->Capture(w);
    ASSERT_TRUE(own.IsOk());
    // The last word, "lll", alone: its stems show the slant. Its width is
    // the face's own advance of it (a bold face's is wider than a light
    // one's: a slice cut by the height took the foot of the word's first
    // stem away while keeping its slanted top, which cancels the lean).
    const plat::WindowRect box = s->TextBoxes().at(0);
    const std::unique_ptr<plat::TextEngine> face = qeMakeFaceEngine(s->m_bBold != 0, s->m_bItalic != 0);
    ASSERT_TRUE(face->SelectFont(s->m_strFaceName, s->m_nFontHeight, 0));
    const int lllWidth = face->Measure("lll").width;
    // A slanted face reaches past its advance at the top: the slice takes
    // that overhang too.
    const int from = std::clamp(box.right - lllWidth, 0, std::max(0, own.GetWidth() - 1));
    const int width = std::min(lllWidth + (box.bottom - box.top) / 3, own.GetWidth() - from);
    seen.push_back(InkOf(own.GetSubImage(wxRect(from, 0, width, own.GetHeight()))));
  }
  EXPECT_NEAR(seen[0].lean, 0.0, 1.0);
  EXPECT_GT(seen[2].lean, 3.0);
  EXPECT_GT(seen[3].lean, 3.0);
  EXPECT_GT(seen[1].dark, seen[0].dark);
  EXPECT_GT(seen[3].dark, seen[2].dark);

  // The bar's filled part in the program's green, not the theme's blue.
  wxWindow* gauge = presenter->WindowOf(bar->Handle());
  ASSERT_TRUE(dynamic_cast<wxGauge*>(gauge));
  const wxImage filled = presenter->Capture(gauge);
  ASSERT_TRUE(filled.IsOk());
  // (the theme draws the bar as a band somewhere in the control's height:
  // a column counts when any of its pixels is the green)
  int green = 0;
  for (int x = 0; x < filled.GetWidth() / 2; ++x)
    for (int py = 0; py < filled.GetHeight(); ++py)
      if (std::abs(filled.GetRed(x, py) - 0x06) < 24 && std::abs(filled.GetGreen(x, py) - 0xB0) < 24 &&
          std::abs(filled.GetBlue(x, py) - 0x25) < 24) {
        ++green;
        break;
      }
  EXPECT_GT(green, filled.GetWidth() / 4);
}

TEST_F(GuiTest, ACaptionFlashMarksTheWindowForTheWindowManager) {
  // Two windows: the flashed one is not the active one (a flash marks a
  // window the user is not looking at; the active one needs none).
  ui::DialogTemplate t;
  t.id = 903;
  t.caption = "Display Preferences";
  t.rect = {40, 30, 340, 200};
  ui::Dialog flashed(t), other(t);
  ASSERT_TRUE(flashed.Create());
  ASSERT_TRUE(other.Create());
  other.Window()->SetText("Other");
  other.Window()->SetRect({400, 30, 700, 200});
  flashed.Window()->Show(true);
  other.Window()->Show(true);
  presenter->Sync();
  wxWindow* win = nullptr;
  wxWindow* front = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    win = presenter->WindowOf(flashed.Window()->Handle());
    front = presenter->WindowOf(other.Window()->Handle());
    return WxPresenter::OnScreen(win) && WxPresenter::OnScreen(front);
  }));
  front->Raise();
  front->SetFocus();
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 20; });
  auto* gtkWindow = GTK_WINDOW(win->GetHandle());
  EXPECT_FALSE(gtk_window_get_urgency_hint(gtkWindow));
  flashed.Window()->FlashCaption();
  presenter->Sync();
  rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 5; });
  if (dynamic_cast<wxTopLevelWindow*>(win)->IsActive())
    GTEST_SKIP() << "the window manager activated the flashed window";
  EXPECT_TRUE(gtk_window_get_urgency_hint(gtkWindow));
}

}  // namespace
}  // namespace qeLibrary::gui
