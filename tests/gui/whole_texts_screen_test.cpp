// Texts that GTK draws wider than the program's own pixel layouts allowed
// show whole: the check boxes of the Display Property box, the Display
// Preferences page, the find page's tool strip and the report pages of the
// output pane, the titles of the stack-up grid and of a column the program
// makes narrow. Each control is measured against its text as GTK lays it
// out (a label GTK had to cut ends in an ellipsis, which GTK reports), each
// grid title against the title wx draws.
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/COutputBar.h"
#include "app/qeFrameShell.h"
#include "app/qeProgramFrameParts.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "stderr_faults.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "ui/qeDisplayControlDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQFindDlg.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeKeyInDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// What of the window's texts the screen cuts: check boxes and radio
// buttons whose label GTK ellipsized, grid titles wx drew short, and grid
// columns that end past the grid's visible width.
std::vector<std::string> CutTexts(wxWindow* top) {
  std::vector<std::string> cut;
  std::vector<wxWindow*> todo{top};
  while (!todo.empty()) {
    wxWindow* w = todo.back();
    todo.pop_back();
    if (!w->IsShownOnScreen()) continue;
    for (wxWindow* c : w->GetChildren()) todo.push_back(c);
    if (w->IsKindOf(wxCLASSINFO(wxCheckBox)) || w->IsKindOf(wxCLASSINFO(wxRadioButton))) {
      GtkWidget* label = GTK_IS_BIN(w->GetHandle()) ? gtk_bin_get_child(GTK_BIN(w->GetHandle())) : nullptr;
      if (label != nullptr && GTK_IS_LABEL(label) && pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label))))
        cut.push_back("the box \"" + std::string(w->GetLabel().utf8_str()) + "\"");
    }
    auto* grid = dynamic_cast<wxGrid*>(w);
    if (grid == nullptr || grid->GetTable() == nullptr) continue;
    int right = grid->GetRowLabelSize();
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
      if (grid->GetColSize(c) <= 0) continue;
      right += grid->GetColSize(c);
      const wxString shown = grid->GetColLabelValue(c);
      if (shown.EndsWith(wxString::FromUTF8("\u2026")) || shown.EndsWith("..."))
        cut.push_back("the title \"" + std::string(shown.utf8_str()) + "\"");
    }
    if (right > grid->GetClientSize().x)
      cut.push_back("a grid's columns end at " + std::to_string(right) + ", past its width " +
                    std::to_string(grid->GetClientSize().x));
  }
  return cut;
}

// The texts a window draws in less room than they take: a grid title cut
// short or wider than its column as wx draws it (in the grid's title font, two
// pixels in from each side), a column the grid's scrolling cannot bring
// into view, and a one-line field whose text area holds less than one
// character across or less than a line of its font down (its text runs
// into the border). The titles seen are added to `titles`.
std::vector<std::string> NarrowTexts(wxWindow* top, std::vector<std::string>& titles) {
  std::vector<std::string> narrow;
  std::vector<wxWindow*> todo{top};
  while (!todo.empty()) {
    wxWindow* w = todo.back();
    todo.pop_back();
    if (!w->IsShownOnScreen()) continue;
    for (wxWindow* c : w->GetChildren()) todo.push_back(c);
    if (auto* grid = dynamic_cast<wxGrid*>(w); grid != nullptr && grid->GetTable() != nullptr) {
      wxClientDC dc(grid->GetGridColLabelWindow());
      dc.SetFont(grid->GetLabelFont());
      int ppu = 0, unused = 0;
      grid->GetScrollPixelsPerUnit(&ppu, &unused);
      const int reach = std::max(grid->GetClientSize().x, grid->GetScrollRange(wxHORIZONTAL) * ppu);
      int right = grid->GetRowLabelSize();
      for (int c = 0; c < grid->GetNumberCols(); ++c) {
        const int width = grid->GetColSize(c);
        if (width <= 0) continue;
        right += width;
        const wxString title = grid->GetTable()->GetColLabelValue(c);
        if (title.empty() || !grid->GetColLabelSize()) continue;
        titles.emplace_back(title.utf8_str());
        const int drawn = dc.GetTextExtent(title).GetWidth();
        if (title.EndsWith("...") || title.EndsWith(wxString::FromUTF8("\u2026")))
          narrow.push_back("the title \"" + titles.back() + "\" is cut short in a column of " + std::to_string(width));
        else if (drawn + 4 > width)
          narrow.push_back("the title \"" + titles.back() + "\" (" + std::to_string(drawn) + " pixels) in a column of " +
                           std::to_string(width));
        if (right > reach)
          narrow.push_back("the column \"" + titles.back() + "\" ends at " + std::to_string(right) +
                           ", past what the grid scrolls to, " + std::to_string(reach));
      }
    }
    auto* field = dynamic_cast<wxTextCtrl*>(w);
    if (field == nullptr || field->IsMultiLine() || !GTK_IS_ENTRY(field->GetHandle())) continue;
    GdkRectangle area{};
    gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &area);
    PangoLayout* layout = gtk_entry_get_layout(GTK_ENTRY(field->GetHandle()));
    PangoRectangle line{};
    pango_layout_get_pixel_extents(layout, nullptr, &line);
    const int letter = field->GetCharWidth();
    if (area.width < letter || area.height < line.height)
      narrow.push_back("a field (\"" + std::string(field->GetValue().utf8_str()) + "\", hint \"" +
                       std::string(field->GetHint().utf8_str()) + "\") whose text area is " +
                       std::to_string(area.width) + " x " + std::to_string(area.height) + " for a letter of " +
                       std::to_string(letter) + " x " + std::to_string(line.height));
  }
  return narrow;
}

// What the process writes to stderr while it lives: GTK writes its
// warnings there through its structured log, which passes GtkWarnings by.
// Restore() writes every line back to stderr as well, so that the lines it
// caught stay in the test's log for ctest's rule too.
class StderrLines {
 public:
  StderrLines() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (file_ != nullptr) ::dup2(::fileno(file_), 2);
  }
  ~StderrLines() { Restore(); }
  std::vector<std::string> Restore() {
    std::vector<std::string> lines;
    if (saved_ < 0) return lines;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    if (file_ == nullptr) return lines;
    std::rewind(file_);
    char line[1024];
    while (std::fgets(line, sizeof line, file_) != nullptr) {
      lines.emplace_back(line);
      std::fputs(line, stderr);
    }
    std::fflush(stderr);
    std::fclose(file_);
    file_ = nullptr;
    return lines;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

class WholeTexts : public FrameOnScreen {
 protected:
  // Display Preferences as the ribbon opens it: its window, or null.
  ui::Widget* ShowDisplayControl() {
    frame->ShowDisplayControl(0);
    auto* dialog = dynamic_cast<qeDisplayControlDlg*>(frame->GetToolDialog(qeDisplayControlDlg::kTemplateId));
    return dialog != nullptr ? dialog->Window() : nullptr;
  }
  WholeTexts() : FrameOnScreen("whole_texts_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    presenter->SetApplication(&app);
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
    view = ShowBoard();
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    stackup.reset();
    frame.reset();
    presenter->Sync();
    parts.reset();
    FrameOnScreen::TearDown();
  }
  // The kit window once it and its controls are on the screen and laid out.
  wxWindow* OnScreen(ui::Widget* kit) {
    if (kit == nullptr) return nullptr;
    wxWindow* win = nullptr;
    presenter->ProcessUntil([&] {
      win = presenter->WindowOf(kit->Handle());
      return WxPresenter::OnScreen(win);
    });
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
    return WxPresenter::OnScreen(win) ? win : nullptr;
  }

  std::unique_ptr<qeProgramFrameParts> parts;
  std::unique_ptr<qeStackUpDlg> stackup;
  qePCBView* view = nullptr;
};

TEST_F(WholeTexts, DialogsAndPagesShowTheirBoxesAndTitlesWhole) {
  StderrLines stderrLines;
  struct Case {
    const char* name;
    std::function<ui::Widget*()> show;
  };
  const auto page = [this](int index) -> ui::Widget* {
    COutputBar* bar = frame->GetOutputBar();
    bar->ShowPage(index);
    bar->Show(true);
    ui::Dialog* dialog = bar->GetPage(index);
    return dialog != nullptr ? dialog->Window() : nullptr;
  };
  const Case cases[] = {
      {"Display Property",
       [this]() -> ui::Widget* {
         qeChangePropertyDisplayDlg& box = view->m_propertyDisplayDlg;
         if (!box.Create()) return nullptr;
         box.Window()->Show(true);
         return box.Window();
       }},
      {"Display Preferences",
       [this]() -> ui::Widget* {
         return ShowDisplayControl();
       }},
      {"Stackup",
       [this]() -> ui::Widget* {
         stackup = std::make_unique<qeStackUpDlg>(frame.get(), frame.get());
         return stackup->Open(frame->Rect()) ? stackup->Window() : nullptr;
       }},
      {"Find page",
       [this]() -> ui::Widget* {
         // Its tool strip, with "Fit Selected", shows with results.
         if (!frame->GetQuickMenuPane()->Visible()) frame->OnBtnWinQuickmenu();
         frame->OnBtnFind();
         qeQFindDlg* find = frame->GetFindPage();
         if (find == nullptr) return nullptr;
         find->ItemAs<ui::Edit>(qeQFindDlg::IDC_SEARCH_BOX)->SetText("GND");
         find->OnSearchTextChange();
         find->StartSearch();
         presenter->ProcessUntil([&] { return !find->IsSearching(); });
         return find->Window();
       }},
      {"Part List page", [&page] { return page(COutputBar::TAB_PARTLIST); }},
      {"Net Length page", [&page] { return page(COutputBar::TAB_NETLENGTH); }},
      {"Compare page", [&page] { return page(COutputBar::TAB_COMPARE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxWindow* win = OnScreen(c.show());
    ASSERT_NE(win, nullptr) << "not on the screen";
    wxImage shot = presenter->Capture(win->IsTopLevel() ? win : wxGetTopLevelParent(win));
    std::string file = std::string("gui_whole_texts_") + c.name + ".png";
    std::replace(file.begin(), file.end(), ' ', '_');
    if (shot.IsOk()) shot.SaveFile((BuildFolder() / file).string(), wxBITMAP_TYPE_PNG);
    for (const std::string& cut : CutTexts(win)) ADD_FAILURE() << cut << " is cut";
  }
  // Pages shown and tabs added on the screen leave GTK, GLib, pixman and wx
  // nothing to complain of (a tab drawn before it had a size, a tab row
  // laid out in a pixel).
  for (const std::string& line : StderrFaults(stderrLines.Restore())) ADD_FAILURE() << line;
}

// At the panes' and boxes' own sizes, every column title shows whole in
// its column or within the grid's scrolling (the Nets list's "Color" and
// "Sheet" lie past the Browser pane's edge), every filter field has room
// for what is typed (a visibility grid's first field was a sliver over its
// check column) and the key-in field's line lies inside its border.
TEST_F(WholeTexts, ColumnTitlesAndFieldsHoldTheirTextAtTheDefaultSizes) {
  StderrLines stderrLines;
  struct Case {
    const char* name;
    std::function<ui::Widget*()> show;
    std::vector<std::string> titles;  // the column titles the window shows
  };
  const Case cases[] = {
      {"Browser Nets list",
       [this]() -> ui::Widget* {
         if (!frame->GetQuickMenuPane()->Visible()) frame->OnBtnWinQuickmenu();
         auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
         if (dock == nullptr || dock->GetBrowser() == nullptr) return nullptr;
         qeBrowserRightDlg& right = dock->GetBrowser()->GetRightDlg();
         right.ShowTab(1);
         right.GetPage(1).Refresh();
         return dock->GetBrowser()->Window();
       },
       {"Net Name", "Pins", "Vias", "Guides", "Color", "Sheet"}},
      {"Display Control visibility",
       [this]() -> ui::Widget* {
         return ShowDisplayControl();
       },
       {}},
      {"Key-in box",
       [this]() -> ui::Widget* {
         auto* box = dynamic_cast<qeKeyInDlg*>(frame->GetToolDialog(qeKeyInDlg::kTemplateId));
         if (box == nullptr || box->Window() == nullptr) return nullptr;
         box->Window()->SetRect({300, 300, 300 + 242, 300 + 78});
         box->ShowAt('s');
         return box->Window();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxWindow* win = OnScreen(c.show());
    ASSERT_NE(win, nullptr) << "not on the screen";
    wxImage shot = presenter->Capture(win->IsTopLevel() ? win : wxGetTopLevelParent(win));
    std::string file = std::string("gui_whole_fields_") + c.name + ".png";
    std::replace(file.begin(), file.end(), ' ', '_');
    if (shot.IsOk()) shot.SaveFile((BuildFolder() / file).string(), wxBITMAP_TYPE_PNG);
    std::vector<std::string> titles;
    for (const std::string& narrow : NarrowTexts(win, titles)) ADD_FAILURE() << narrow;
    EXPECT_EQ(titles, c.titles);
  }
  for (const std::string& line : StderrFaults(stderrLines.Restore())) ADD_FAILURE() << line;
}

// A column the program makes narrower than its title gets the title's
// width on a screen ("Toggle" in 50 pixels read "Tog..."); a hidden column
// stays hidden, and a width the user drags stays as dragged.
TEST_F(GuiTest, AGridColumnIsNeverNarrowerThanItsTitle) {
  ui::DialogTemplate t;
  t.id = 904;
  t.caption = "Layers";
  t.rect = {40, 30, 440, 230};
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  auto* grid = dlg.Window()->Add<ui::Grid>(dlg.Window(), 1);
  grid->SetRect({0, 0, 400, 200});
  grid->AddColumn("", 0);
  grid->AddColumn("Active", 50);
  grid->AddColumn("Toggle", 50);
  grid->AddColumn("Layer Name", 150);
  grid->SetColumnTitle(1, "Visible");
  grid->Show(true);
  dlg.Window()->Show(true);
  presenter->Sync();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dlg.Window()->Handle())); }));
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 20; });
  EXPECT_EQ(grid->ColumnWidth(0), 0);
  EXPECT_GT(grid->ColumnWidth(2), 50);
  EXPECT_EQ(grid->ColumnWidth(3), 150);
  for (const std::string& cut : CutTexts(presenter->WindowOf(dlg.Window()->Handle())))
    ADD_FAILURE() << cut << " is cut";
  grid->SetColumnWidth(2, 30);
  EXPECT_EQ(grid->ColumnWidth(2), 30);
}

}  // namespace
}  // namespace qeLibrary::gui
