// The find page on a real board in the program's frame on the screen: the
// quick menu's Find page with its options open and a grid of grouped
// results filled by the search worker, and the page on its own window,
// readable.
#include <wx/image.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "expect_readable.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"
#include "program_output.h"
#include "ui/qeQFindDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;
using D = qeQFindDlg;

// How many pixels of `shot` have the colour `rgb` (0xRRGGBB), and across
// how many columns they lie.
struct ColourSpread {
  int pixels = 0, columns = 0;
};
ColourSpread SpreadOf(const wxImage& shot, std::initializer_list<uint32_t> colours) {
  ColourSpread spread;
  for (int x = 0; x < shot.GetWidth(); ++x) {
    bool column = false;
    for (int y = 0; y < shot.GetHeight(); ++y) {
      const uint32_t rgb = static_cast<uint32_t>(shot.GetRed(x, y)) << 16 |
                           static_cast<uint32_t>(shot.GetGreen(x, y)) << 8 | shot.GetBlue(x, y);
      if (std::find(colours.begin(), colours.end(), rgb) == colours.end()) continue;
      ++spread.pixels;
      column = true;
    }
    spread.columns += column;
  }
  return spread;
}

class FindScreen : public FrameOnScreen {
 protected:
  FindScreen() : FrameOnScreen("find_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    presenter->SetApplication(&app);
    view = ShowBoard();
    ASSERT_TRUE(view);
  }
  void Save(ui::Widget& window, const char* name) {
    presenter->Sync();
    wxImage shot = presenter->Capture(presenter->WindowOf(window.Handle()));
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }
  // Options open, "Properties" ticked, then a search for `text`.
  void SearchWithOptions(D& page, const std::string& text) {
    page.OnMenuCommand(D::ID_MENU_OPTIONS);
    if (auto* properties = page.ItemAs<ui::CheckBox>(D::IDC_PROPERTIES)) properties->SetCheck(1);
    page.OnPropertiesCheck();
    ASSERT_TRUE(presenter->ProcessUntil([&] { return !page.IsSearching(); }));
    page.ItemAs<ui::Edit>(D::IDC_SEARCH_BOX)->SetText(text);
    page.OnSearchTextChange();
    page.StartSearch();
    ASSERT_TRUE(presenter->ProcessUntil([&] { return !page.IsSearching(); }));
    presenter->Sync();
  }

  qePCBView* view = nullptr;
};

TEST_F(FindScreen, ThePageShowsGroupedResultsWithItsOptionsOpen) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  // The Find command opens the page with the cursor in its search box.
  if (!frame->GetQuickMenuPane()->Visible()) frame->OnBtnWinQuickmenu();
  frame->OnBtnFind();
  D* page = frame->GetFindPage();
  ASSERT_NE(page, nullptr);
  presenter->Sync();
  ASSERT_TRUE(page->Window()->Visible());
  EXPECT_TRUE(page->Item(D::IDC_SEARCH_BOX)->HasFocus());
  SearchWithOptions(*page, "*");
  const auto rows = page->GetResultGrid()->DisplayRows();
  ASSERT_FALSE(rows.empty());
  ASSERT_GT(rows.size(), 2u) << page->GetResultGrid()->Cell(rows[0], 0)->text << " components "
                             << page->ItemAs<ui::CheckBox>(D::IDC_COMPONENTS)->Check() << " nets "
                             << page->ItemAs<ui::CheckBox>(D::IDC_NETS)->Check();
  EXPECT_NE(page->GetResultGrid()->Cell(rows[0], 0)->text.find("instance(s) in current design."), std::string::npos);
  EXPECT_EQ(page->GetResultGrid()->Rect().top, 258);
  Save(*frame, "gui_find_page_frame.png");
  // The picture buttons show their whole 16-pixel pictures (the button's
  // own padding once cut them to a stripe a few pixels wide), in their
  // outline and fill colours.
  const struct {
    int32_t id;
    std::initializer_list<uint32_t> colours;
  } buttons[] = {
      {D::IDC_SAVE, {0x3465A4, 0x204A87}},
      {D::IDC_COPY, {0x2E3436}},
      {D::IDC_PANE, {0x2E3436, 0x3465A4}},
      {D::IDC_MENU, {0x2E3436}},
  };
  for (const auto& b : buttons) {
    const wxImage shot = presenter->Capture(presenter->WindowOf(page->Item(b.id)->Handle()));
    ASSERT_TRUE(shot.IsOk()) << b.id;
    const ColourSpread spread = SpreadOf(shot, b.colours);
    EXPECT_GE(spread.columns, b.id == D::IDC_MENU ? 7 : 12) << "button " << b.id;
  }
  // Each kind of result row shows its picture: a net's track, a
  // component's body, a pin's pad.
  const wxImage results = presenter->Capture(presenter->WindowOf(page->GetResultGrid()->Handle()));
  ASSERT_TRUE(results.IsOk());
  for (const uint32_t colour : {0x3E8C2Au, 0x555753u, 0xEDB530u})
    EXPECT_GE(SpreadOf(results, {colour}).pixels, 10) << std::hex << colour;

  // The page on its own window, as a host shows it.
  struct Host : qeFindHost {
    qePCBView* GetFindView() override { return shown; }
    qePCBView* shown = nullptr;
  } host;
  host.shown = view;
  D alone(frame.get());
  alone.SetHost(&host);
  ASSERT_TRUE(alone.Create());
  alone.Window()->SetRect({100, 100, 420, 700});
  alone.Window()->Show(true);
  alone.ResetPage();
  alone.EnableForDesign();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(alone.Window()->Handle())); }));
  SearchWithOptions(alone, "1");
  Save(*alone.Window(), "gui_find_page.png");
  ReadableOptions options;
  options.frames = {D::IDC_HEADING_LINE, D::IDC_SEPARATOR};
  ExpectReadable(*presenter, *alone.Window(), options);
}

// Ctrl+F typed in the view puts the keyboard into the search box: what is
// typed next lands there and not in the view (where a letter opens the
// key-in box); a click on the view gives the keys back to it.
TEST_F(FindScreen, CtrlFInTheViewSendsTypingToTheSearchBox) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  wxWindow* panel = presenter->WindowOf(view->Handle());
  ASSERT_TRUE(panel);
  wxUIActionSimulator sim;
  const wxRect at = WxPresenter::ScreenRect(panel);
  const wxPoint inView = at.GetPosition() + wxPoint(at.width / 2, 12);
  sim.MouseMove(inView);
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxWindow::FindFocus() == panel && view->HasFocus(); }));
  // Every key the view is given, from here on.
  int32_t viewKeys = 0;
  const plat::WindowHandle viewHandle = view->Handle();
  const int32_t filter = ui::AddInputFilter([&](ui::Widget& target, const ui::InputEvent& e) {
    if (target.Handle() == viewHandle && (e.kind == ui::InputEvent::Kind::KeyDown || e.kind == ui::InputEvent::Kind::Char))
      ++viewKeys;
    return false;
  });
  sim.Char('f', wxMOD_CONTROL);
  D* page = nullptr;
  wxWindow* box = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    page = frame->GetFindPage();
    box = page != nullptr ? presenter->WindowOf(page->Item(D::IDC_SEARCH_BOX)->Handle()) : nullptr;
    return box != nullptr && wxWindow::FindFocus() == box;
  })) << "the search box did not take the keyboard";
  EXPECT_TRUE(page->Item(D::IDC_SEARCH_BOX)->HasFocus());
  viewKeys = 0;
  sim.Text("gnd");
  EXPECT_TRUE(presenter->ProcessUntil([&] { return page->Item(D::IDC_SEARCH_BOX)->Text() == "gnd"; }))
      << "the box holds \"" << page->Item(D::IDC_SEARCH_BOX)->Text() << "\"";
  EXPECT_EQ(viewKeys, 0);
  Settle();
  Save(*frame, "gui_find_ctrl_f.png");
  // A click on the view: its keys are its own again.
  sim.MouseMove(inView);
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxWindow::FindFocus() == panel && view->HasFocus(); }));
  viewKeys = 0;
  sim.Char('5');
  EXPECT_TRUE(presenter->ProcessUntil([&] { return viewKeys > 0; }));
  EXPECT_EQ(page->Item(D::IDC_SEARCH_BOX)->Text(), "gnd");
  ui::RemoveInputFilter(filter);
}

}  // namespace
}  // namespace qeLibrary::gui
