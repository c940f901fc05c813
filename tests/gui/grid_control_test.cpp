// The dialogs' grid control and the small shared controls on the screen:
// a dialog with the grid (merged caption, check, colour and options cells,
// filter bar), a header, font statics and the icon combo; real clicks and
// scrolls reach the grid's callbacks in order.
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "expect_readable.h"
#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ui/CDialogHeader.h"
#include "ui/CFontStatic.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeIconComboBox.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class GridControlScreen : public GuiTest {
 protected:
  void Build() {
    ui::DialogTemplate t;
    t.caption = "Layer Visibility";
    t.rect = {60, 40, 660, 520};
    t.items = {{ui::kIdOk, ui::ItemKind::Button, "Close", {500, 440, 580, 466}, ui::kItemDefault}};
    dlg = std::make_unique<ui::Dialog>(t);
    ASSERT_TRUE(dlg->Create());
    ui::Widget* win = dlg->Window();
    heading = win->Add<CFontStatic>(win, 200, "Conductor layers", plat::WindowRect{10, 8, 300, 30});
    heading->SetHeadingStyle();
    heading->SetFont(ui::Font{"Segoe UI", 15, true});
    grid = win->Add<qeCBCGPGridCtrl>(win, 201);
    grid->SetRect({10, 36, 590, 330});
    // The frame's small font, as the program's panes give their grids.
    grid->SetFont(ui::Font{"Segoe UI", 11, false});
    for (auto [title, width] : std::vector<std::pair<const char*, int>>{
             {"Key", 40}, {"Layer", 150}, {"Name", 130}, {"Number", 70}, {"Shown", 60}, {"Colour", 60}, {"Side", 70}})
      grid->AddColumn(title, width);
    grid->BeginUpdate();
    int32_t caption = grid->AddRow();
    grid->SetCell(caption, 1, ui::GridCell::Text("Stack-up of the board (8 layers)"));
    const char* names[] = {"Top", "GND", "Signal 3", "Signal 4", "PWR", "Signal 6", "GND 2", "Bottom"};
    for (int i = 0; i < 8; ++i) {
      int32_t id = grid->AddRow();
      rows.push_back(id);
      grid->SetCell(id, 0, ui::GridCell::Integer(i + 1));
      grid->SetCell(id, 1, ui::GridCell::Text(names[i]));
      grid->SetCell(id, 2, ui::GridCell::Text(std::string("L") + std::to_string(i + 1)));
      grid->SetCell(id, 3, ui::GridCell::Integer(i + 1));
      grid->ReplaceItem(id, 4, std::make_unique<qeBCGPGridCheckItem>(i % 3 != 1));
      grid->SetCell(id, 5, ui::GridCell::Colour(0x00A000u + static_cast<uint32_t>(i) * 0x1F0010u));
      grid->SetCell(id, 6, ui::GridCell::Options({"Top", "Inner", "Bottom"}, i == 0 ? "Top" : i == 7 ? "Bottom" : "Inner"));
    }
    grid->EndUpdate();
    ASSERT_TRUE(grid->MergeCells(1, 0, 6, 0));  // the caption over the text columns
    grid->EnableFilterBar(true);
    combo = win->Add<qeIconComboBox>(win, 202);
    combo->SetRect({10, 340, 200, 366});
    combo->SetImageList(1, 16, 16);
    for (const char* s : {"Portrait", "Landscape"}) combo->AddString(s);
    combo->SetItemImage(1, 1);
    combo->SetCurSel(0);
    note = win->Add<CFontStatic>(win, 203, "Tick a layer to show it; Esc clears the selection.",
                                 plat::WindowRect{220, 340, 590, 366});
    note->m_nFontHeight = 13;
    note->SetFont(ui::Font{"Segoe UI", 13, false});
    header.m_strTitle = "Layer visibility of the active view";
    header.Attach(win);
    header.MoveControls(win);
    header.Window()->SetFont(ui::Font{"Segoe UI", header.m_nTitleFontHeight, true});
    header.Window()->SetText(header.m_strTitle);
    win->Show(true);
  }
  void TearDown() override {
    dlg.reset();
    GuiTest::TearDown();
  }

  std::unique_ptr<ui::Dialog> dlg;
  qeCBCGPGridCtrl* grid = nullptr;
  qeIconComboBox* combo = nullptr;
  CFontStatic* heading = nullptr;
  CFontStatic* note = nullptr;
  CDialogHeader header;
  std::vector<int32_t> rows;
};

TEST_F(GridControlScreen, ShowsTheDialogReadablyAndRealInputReachesTheCallbacks) {
  Build();
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dlg->Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  for (ui::Widget* w : std::vector<ui::Widget*>{heading, note, header.Window()}) {
    w->Invalidate();
    w->Paint();
  }
  presenter->Sync();
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_grid_control.png").string(), wxBITMAP_TYPE_PNG);
  ExpectReadable(*presenter, *dlg->Window());
  // The grid shows the model through its table: caption merged, check
  // cells as boxes, the rows as the kit has them.
  auto* box = presenter->WindowOf(grid->Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetNumberRows(), 9);
  int spanRows = 0, spanCols = 0;
  g->GetCellSize(0, 1, &spanRows, &spanCols);
  EXPECT_EQ(spanCols, 6);
  EXPECT_EQ(g->GetCellValue(3, 1), "Signal 3");
  EXPECT_EQ(g->GetCellValue(2, 4), "");  // GND hidden
  // Rows hold a whole line of the shown font, descenders included.
  {
    wxClientDC dc(g->GetGridWindow());
    dc.SetFont(g->GetDefaultCellFont());
    for (int r = 0; r < g->GetNumberRows(); ++r) EXPECT_GE(g->GetRowSize(r), dc.GetCharHeight() + 2) << r;
  }
  // Titles that fit stay whole; one much wider than its column ends in an
  // ellipsis rather than showing its middle letters.
  EXPECT_EQ(g->GetTable()->GetColLabelValue(1), "Layer");
  ASSERT_TRUE(grid->SetColumnWidth(3, 18));
  presenter->Sync();
  const wxString cut = g->GetTable()->GetColLabelValue(3);
  EXPECT_NE(cut, "Number");
  EXPECT_TRUE(cut.EndsWith("...") || cut.empty()) << cut;
  // Around the width where the title stops fitting: whole while it loses
  // at most a pixel at either end of the room wx draws it in (the column
  // less two pixels at each side), else ellipsised.
  {
    wxClientDC dc(g->GetGridColLabelWindow());
    dc.SetFont(g->GetLabelFont());
    const int text = dc.GetTextExtent("Number").GetWidth();
    for (int width = text - 4; width <= text + 8; ++width) {
      ASSERT_TRUE(grid->SetColumnWidth(3, width));
      presenter->Sync();
      const wxString label = g->GetTable()->GetColLabelValue(3);
      if (label == "Number")
        EXPECT_LE(text, width - 2) << width;
      else
        EXPECT_TRUE(label.EndsWith("...")) << width << " " << label;
    }
  }
  ASSERT_TRUE(grid->SetColumnWidth(3, 70));
  presenter->Sync();

  std::vector<std::string> trace;
  grid->m_pOwner = &trace;
  auto mouse = [](const char* name) {
    return [name](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
      static_cast<std::vector<std::string>*>(owner)->push_back(std::string(name) + std::to_string(phase));
    };
  };
  grid->m_pfnOnLButtonDown = mouse("down");
  grid->m_pfnOnLButtonUp = mouse("up");
  grid->m_pfnOnChangeSelection = [](void* owner, int32_t, int32_t) {
    static_cast<std::vector<std::string>*>(owner)->push_back("sel");
  };
  grid->m_pfnOnVScroll = [](void* owner, int32_t, int32_t pos, ui::Widget*) {
    static_cast<std::vector<std::string>*>(owner)->push_back(pos > 0 ? "vscroll" : "vscroll0");
  };

  // A real click on the box of GND's check cell: down 0, the selection,
  // down 1, up 1; the box flips.
  wxUIActionSimulator sim;
  wxRect cell = g->CellToRect(2, 4);
  wxPoint at = WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
               wxPoint(cell.width / 2, cell.height / 2);
  sim.MouseMove(at);
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return trace.size() >= 4; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"down0", "sel", "down1", "up1"}));
  EXPECT_TRUE(grid->CheckItemAt(rows[1], 4)->GetValue());
  EXPECT_EQ(grid->CurrentRow(), rows[1]);

  // A scroll request reaches wx's own scrolling as from the scroll bar; the
  // kit hears where it went and the callback runs.
  trace.clear();
  g->SetSize(g->GetSize().x, 120);  // fewer rows than the grid holds
  presenter->Sync();
  wxScrollWinEvent down(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
  down.SetEventObject(g);
  g->GetEventHandler()->ProcessEvent(down);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return grid->ScrollY() > 0; }));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "vscroll");
}

// A list keyed by a hidden first column (the options dialog's pages, the
// net length report): each filter field stands over its own column, the
// hidden key has none, the fields follow a column's new width, and rows
// under a parent step in where the text shows.
TEST_F(GridControlScreen, FilterFieldsStandOverTheirColumnsAndChildRowsStepInPastAHiddenKey) {
  ui::DialogTemplate t;
  t.caption = "Options";
  t.rect = {60, 40, 460, 340};
  auto dialog = std::make_unique<ui::Dialog>(t);
  ASSERT_TRUE(dialog->Create());
  ui::Widget* win = dialog->Window();
  auto* list = win->Add<qeCBCGPGridCtrl>(win, 201);
  list->SetRect({10, 10, 390, 280});
  list->AddColumn("id", 0);
  list->AddColumn("name", 129);
  list->AddColumn("note", 90);
  list->BeginUpdate();
  const int32_t parent = list->AddRow();
  list->SetCell(parent, 0, ui::GridCell::Integer(7));
  list->SetCell(parent, 1, ui::GridCell::Text("Hotkeys"));
  const int32_t child = list->AddRow(parent);
  list->SetCell(child, 0, ui::GridCell::Integer(8));
  list->SetCell(child, 1, ui::GridCell::Text("PCB"));
  const int32_t group = list->AddGroup("Logical Layer");
  list->SetCell(list->AddRow(group), 1, ui::GridCell::Text("Fab Notes"));
  // A group band not merged, and one whose first shown cell has a text of
  // its own.
  const int32_t plain = list->AddGroup("Drafting Objects");
  list->SetCell(list->AddRow(plain), 1, ui::GridCell::Text("Texts"));
  const int32_t own = list->AddGroup("Key only");
  list->SetCell(own, 1, ui::GridCell::Text("Shown"));
  list->EndUpdate();
  // The group's band spans the row from the hidden key on.
  ASSERT_TRUE(list->MergeCells(0, list->DisplayIndex(group), 2, list->DisplayIndex(group)));
  list->EnableFilterBar(true);
  win->Show(true);
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(win->Handle());
    return WxPresenter::OnScreen(top);
  }));
  presenter->Sync();
  wxWindow* box = presenter->WindowOf(list->Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  wxWindow* bar = nullptr;
  for (wxWindow* c : box->GetChildren()) {
    if (auto* gg = dynamic_cast<wxGrid*>(c))
      g = gg;
    else
      bar = c;
  }
  ASSERT_TRUE(g && bar);
  ASSERT_EQ(bar->GetChildren().size(), 3u);
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_grid_hidden_key.png").string(), wxBITMAP_TYPE_PNG);

  auto expectFieldsOverColumns = [&](const char* when) {
    const int left = WxPresenter::ScreenRect(g->GetGridWindow()).x;
    int c = 0;
    for (wxWindow* field : bar->GetChildren()) {
      if (g->GetColSize(c) == 0) {
        EXPECT_FALSE(field->IsShown()) << when << " " << c;
      } else {
        const wxRect r = WxPresenter::ScreenRect(field);
        EXPECT_TRUE(field->IsShown()) << when << " " << c;
        EXPECT_EQ(r.x, left + g->CellToRect(0, c).x) << when << " " << c;
        EXPECT_EQ(r.width, g->GetColSize(c)) << when << " " << c;
      }
      ++c;
    }
  };
  expectFieldsOverColumns("opened");
  ASSERT_TRUE(list->SetColumnWidth(1, 160));
  presenter->Sync();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::ScreenRect(bar->GetChildren()[1]).width == 160; }, 5000));
  expectFieldsOverColumns("widened");

  EXPECT_EQ(g->GetCellValue(0, 1), "Hotkeys");
  EXPECT_EQ(g->GetCellValue(1, 1), "    PCB");
  EXPECT_EQ(g->GetCellValue(1, 0), "8");
  // The group's caption and marker show in its first shown column, which
  // spans the rest of the row; the hidden key is a cell of its own.
  const int band = list->DisplayIndex(group);
  EXPECT_EQ(g->GetCellValue(band, 1), wxString::FromUTF8("\u25BE Logical Layer"));
  int spanRows = 0, spanCols = 0;
  EXPECT_EQ(g->GetCellSize(band, 1, &spanRows, &spanCols), wxGrid::CellSpan_Main);
  EXPECT_EQ(spanCols, 2);
  EXPECT_EQ(g->GetCellSize(band, 0, &spanRows, &spanCols), wxGrid::CellSpan_None);
  EXPECT_EQ(g->GetCellValue(band + 1, 1), "    Fab Notes");
  EXPECT_EQ(g->GetCellValue(list->DisplayIndex(plain), 1), wxString::FromUTF8("\u25BE Drafting Objects"));
  EXPECT_EQ(g->GetCellSize(list->DisplayIndex(plain), 1, &spanRows, &spanCols), wxGrid::CellSpan_Main);
  EXPECT_EQ(spanCols, 2) << "one band, no column line across the caption";
  EXPECT_EQ(g->GetCellValue(list->DisplayIndex(own), 1), "Shown");
}

// Editing the cells of several lines and the options cells on the screen:
// real letters typed on a cell of a grid that edits by typing all reach
// its text (none is lost while wx's editor comes up), Enter ends the edit
// into the kit, hiding the editor of a multi-line or an options cell never
// crashes (wx asked the table for the cell again and hid an editor that
// never made its control), and an edit the kit begins right after another
// ended stays open.
TEST_F(GridControlScreen, TypedLettersAllReachTheCellAndItsEditorEndsCleanly) {
  ui::DialogTemplate t;
  t.caption = "Review";
  t.rect = {60, 40, 460, 340};
  auto dialog = std::make_unique<ui::Dialog>(t);
  ASSERT_TRUE(dialog->Create());
  ui::Widget* win = dialog->Window();
  auto* list = win->Add<qeCBCGPGridCtrl>(win, 201);
  list->SetRect({10, 10, 390, 280});
  list->AddColumn("Comment", 250);
  list->AddColumn("Side", 100);
  const int32_t row = list->AddRow();
  list->SetCell(row, 0, ui::GridCell::Text("Comment.."));
  list->SetCell(row, 1, ui::GridCell::Options({"Top", "Bottom"}, "Top"));
  list->SetRowLines(row, 2);
  const int32_t next = list->AddRow();  // a row of its own drawn after the edited one
  list->SetCell(next, 0, ui::GridCell::Text("R2"));
  list->SetCell(next, 1, ui::GridCell::Options({"Top", "Bottom"}, "Bottom"));
  list->SetTypingEdits(true);
  list->SetCurrent(row, 0);
  win->Show(true);
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(win->Handle());
    return WxPresenter::OnScreen(top);
  }));
  presenter->Sync();
  wxGrid* g = nullptr;
  for (wxWindow* c : presenter->WindowOf(list->Handle())->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  // A click on the cell gives the grid the keys, as a person's does.
  wxUIActionSimulator sim;
  const wxRect cell = g->CellToRect(0, 0);
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return g->GetGridWindow()->HasFocus() || g->HasFocus(); }));
  // The whole grid drawn while an editor shows: wx asks for the other
  // cells' attributes, and for the edited cell's again when it hides the
  // editor.
  auto drawAll = [&] {
    g->ForceRefresh();
    g->Update();
  };
  sim.Text("Check R1");
  ASSERT_TRUE(presenter->ProcessUntil([&] { return g->IsCellEditControlShown(); }));
  drawAll();
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !list->Editing() && !g->IsCellEditControlShown(); }));
  EXPECT_EQ(list->Cell(row, 0)->Display(), "Check R1");
  // The options cell's editor, opened and closed by the kit.
  ASSERT_TRUE(list->BeginEdit(row, 1));
  ASSERT_TRUE(presenter->ProcessUntil([&] { return g->IsCellEditControlShown(); }));
  drawAll();
  list->EndEdit(nullptr);
  list->SetCurrent(row, 0);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !g->IsCellEditControlShown(); }));
  // And the multi-line cell's, opened by the kit and closed by Esc.
  ASSERT_TRUE(list->BeginEdit(row, 0));
  ASSERT_TRUE(presenter->ProcessUntil([&] { return g->IsCellEditControlShown(); }));
  drawAll();
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !list->Editing(); }));
  EXPECT_EQ(list->Cell(row, 0)->Display(), "Check R1");
}

}  // namespace
}  // namespace qeLibrary::gui
