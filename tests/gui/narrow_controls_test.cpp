// Controls drawn smaller than GTK would like still show what they hold:
// icon buttons in the small squares their dialogs give them (the theme's
// button padding alone is wider), and a list box narrower than its longest
// entry (GTK drew no text at all in it).
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// The width of what a picture draws on a button: the columns holding pixels
// that differ clearly from the button's face (taken just inside its frame).
int InkWidth(const wxImage& shot) {
  const int fx = 2, fy = shot.GetHeight() / 2;
  const int face = shot.GetRed(fx, fy) + shot.GetGreen(fx, fy) + shot.GetBlue(fx, fy);
  int first = -1, last = -1;
  for (int x = 2; x < shot.GetWidth() - 2; ++x)
    for (int y = 2; y < shot.GetHeight() - 2; ++y)
      if (std::abs(shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) - face) > 120) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(GuiTest, IconButtonsShowTheirPictureInTheirSmallSquare) {
  struct Case {
    int32_t id;
    int32_t image;
    const char* tip;
    plat::WindowRect rect;
  };
  // The layer page's scheme buttons (20 x 21) and its tool buttons (23 x 23).
  const Case cases[] = {{101, 431, "Save", {20, 20, 40, 41}},
                        {102, 429, "Delete", {40, 20, 60, 41}},
                        {103, 409, "Display", {80, 20, 103, 43}},
                        {104, 423, "Stackup", {104, 20, 127, 43}}};
  ui::DialogTemplate t;
  t.id = 901;
  t.caption = "Icons";
  t.rect = {40, 30, 240, 130};
  for (const Case& c : cases) t.items.push_back({c.id, ui::ItemKind::Button, "", c.rect, 0});
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  for (const Case& c : cases) {
    auto* b = dlg.ItemAs<ui::Button>(c.id);
    b->SetImage(c.image);
    b->SetProp("tip", c.tip);
  }
  dlg.Window()->Show(true);
  presenter->Sync();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dlg.Window()->Handle())); }));
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 20; });
  wxImage shot = presenter->Capture(presenter->WindowOf(dlg.Window()->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_icon_buttons.png").string(), wxBITMAP_TYPE_PNG);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    wxWindow* w = presenter->WindowOf(dlg.Item(c.id)->Handle());
    ASSERT_NE(w, nullptr);
    // The button keeps its square.
    EXPECT_LE(w->GetSize().GetWidth(), c.rect.right - c.rect.left + 1);
    const wxImage button = presenter->Capture(w);
    ASSERT_TRUE(button.IsOk());
    // A 16-pixel picture, not the sliver the theme's padding left of it.
    EXPECT_GE(InkWidth(button), 10);
  }
}

TEST_F(GuiTest, AListBoxNarrowerThanItsLongestEntryShowsTheChosenOne) {
  ui::DialogTemplate t;
  t.id = 902;
  t.caption = "Lists";
  t.rect = {40, 30, 340, 130};
  // The options page's snap list: 145 pixels, its first entry wider.
  t.items.push_back({201, ui::ItemKind::Combo, "", {10, 20, 155, 46}, 0});
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  auto* box = dlg.ItemAs<ui::ComboBox>(201);
  for (const char* entry : {"Orthogonal / Diagonal", "Orthogonal", "Diagonal", "Any"}) box->AddString(entry);
  dlg.Window()->Show(true);
  for (int32_t pick : {3, 0}) {
    SCOPED_TRACE(pick);
    box->SetCurSel(pick);
    presenter->Sync();
    ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dlg.Window()->Handle())); }));
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
    wxWindow* shown = presenter->WindowOf(box->Handle());
    ASSERT_NE(shown, nullptr);
    const wxImage shot = presenter->Capture(shown);
    ASSERT_TRUE(shot.IsOk());
    if (pick == 3) shot.SaveFile((BuildFolder() / "gui_narrow_list_box.png").string(), wxBITMAP_TYPE_PNG);
    // The text lies left of the arrow: some of it must be there.
    EXPECT_GE(InkWidth(shot.GetSubImage(wxRect(0, 0, shot.GetWidth() * 2 / 3, shot.GetHeight()))), 8);
  }
}

// A list box as high as the hotkey options make theirs (26 pixels, less
// than the theme's own height): the entry's whole line, descenders
// included, shows in the middle of the box.
TEST_F(GuiTest, AListBoxLowerThanTheThemesHeightShowsItsWholeLineInTheMiddle) {
  ui::DialogTemplate t;
  t.id = 903;
  t.caption = "Hotkeys";
  t.rect = {40, 30, 340, 130};
  t.items.push_back({201, ui::ItemKind::Combo, "", {10, 20, 160, 46}, 0});
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  auto* box = dlg.ItemAs<ui::ComboBox>(201);
  for (const char* entry : {"Allegro Pan", "Grab Pan", "Zoom area"}) box->AddString(entry);
  box->SetCurSel(0);
  dlg.Window()->Show(true);
  presenter->Sync();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dlg.Window()->Handle())); }));
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 20; });
  wxWindow* shown = presenter->WindowOf(box->Handle());
  ASSERT_NE(shown, nullptr);
  const wxImage shot = presenter->Capture(shown);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_low_list_box.png").string(), wxBITMAP_TYPE_PNG);
  // The rows holding the text's pixels (clearly darker than the box's face
  // just inside its frame), left of the arrow.
  const int face = shot.GetRed(3, 3) + shot.GetGreen(3, 3) + shot.GetBlue(3, 3);
  int top = -1, bottom = -1;
  for (int y = 2; y < shot.GetHeight() - 1; ++y)
    for (int x = 4; x < shot.GetWidth() * 2 / 3; ++x)
      if (face - (shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y)) > 150) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  ASSERT_GE(top, 0) << "no text";
  // As tall as the same words drawn whole in the box's font: the tail of
  // the "g" is not cut off (a pixel of difference for the smoothing).
  wxBitmap whole(200, 60);
  int wholeTop = -1, wholeBottom = -1;
  {
    wxMemoryDC dc(whole);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(shown->GetFont());
    dc.SetTextForeground(wxColour(0x80, 0x80, 0x80));
    dc.DrawText("Allegro Pan", 4, 10);
  }
  const wxImage drawn = whole.ConvertToImage();
  for (int y = 0; y < drawn.GetHeight(); ++y)
    for (int x = 0; x < drawn.GetWidth(); ++x)
      if (3 * 255 - (drawn.GetRed(x, y) + drawn.GetGreen(x, y) + drawn.GetBlue(x, y)) > 150) {
        if (wholeTop < 0) wholeTop = y;
        wholeBottom = y;
        break;
      }
  ASSERT_GE(wholeTop, 0);
  EXPECT_GE(bottom - top, wholeBottom - wholeTop - 1) << top << " " << bottom;
  // Clear of the bottom edge, about in the middle of the box.
  EXPECT_LE(bottom, shot.GetHeight() - 4);
  EXPECT_NEAR((top + bottom) / 2.0, shot.GetHeight() / 2.0, 3.0) << top << " " << bottom;
}

}  // namespace
}  // namespace qeLibrary::gui
