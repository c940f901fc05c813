// The dialogs' grid control: owner callbacks in their order and phases,
// keys, Esc, the column filters, clipboard copies and check cells.
#include "ui/qeCBCGPGridCtrl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/window.h"
#include "ui/dialog_fixture.h"
#include "view/view_fixture.h"

namespace {

using namespace qeLibrary;
using plat::ui::GridCell;
using plat::ui::InputEvent;
using K = InputEvent::Kind;
using B = InputEvent::Button;

// The main window as the grid finds it: a kit main frame that is also the
// design view's frame, recording its cancel command.
struct CancelFrame : plat::ui::MainFrame, qeTest::RecordingFrame {
  explicit CancelFrame(std::vector<std::string>& trace) : MainFrame("Main"), m_trace(trace) {}
  void OnCancelCommand() override { m_trace.push_back("cancel"); }
  std::vector<std::string>& m_trace;
};

class GridCtrlTest : public KitDialogTest {
 protected:
  void SetUp() override {
    KitDialogTest::SetUp();
    grid = std::make_unique<qeCBCGPGridCtrl>(dialog.get(), 100);
    plat::ui::Font f;
    f.height = 15;  // rows of 20 pixels under a 20-pixel header
    grid->SetFont(f);
    for (const char* title : {"Key", "Name", "Part", "Count"}) grid->AddColumn(title, 50);
    const struct {
      const char* name;
      const char* part;
      int count;
    } rows[] = {{"R1", "Resistor 10k", 11}, {"C7", "Ceramic cap", 10}, {"M2", "Stepper motor", 3}, {"U4", "MCU motion", 5}};
    grid->BeginUpdate();
    for (auto& r : rows) {
      int32_t id = grid->AddRow();
      grid->SetCell(id, 0, GridCell::Integer(id));
      grid->SetCell(id, 1, GridCell::Text(r.name));
      grid->SetCell(id, 2, GridCell::Text(r.part));
      grid->SetCell(id, 3, GridCell::Integer(r.count));
      ids.push_back(id);
    }
    grid->EndUpdate();
  }
  void TearDown() override {
    grid.reset();
    KitDialogTest::TearDown();
    plat::Clipboard::Instance().Reset();
  }

  // Every callback appends its name, its arguments and its phase.
  void Trace() {
    grid->m_pOwner = this;
    auto mouse = [this](const char* name) {
      return [this, name](void* owner, uint32_t flags, int32_t x, int32_t y, int32_t phase) {
        EXPECT_EQ(owner, this);
        trace.push_back(std::string(name) + " " + std::to_string(flags) + " " + std::to_string(x) + "," +
                        std::to_string(y) + " " + std::to_string(phase) + " row " +
                        std::to_string(grid->CurrentRow()));
      };
    };
    grid->m_pfnOnLButtonDown = mouse("ldown");
    grid->m_pfnOnLButtonUp = mouse("lup");
    grid->m_pfnOnRButtonDown = mouse("rdown");
    grid->m_pfnOnRButtonUp = mouse("rup");
    grid->m_pfnOnLButtonDblClk = [this](void*, uint32_t flags, int32_t x, int32_t y) {
      trace.push_back("dbl " + std::to_string(flags) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    grid->m_pfnOnChangeSelection = [this](void*, int32_t now, int32_t old) {
      trace.push_back("sel " + std::to_string(now) + "<" + std::to_string(old));
    };
    auto key = [this](const char* name) {
      return [this, name](void*, uint32_t k, uint32_t repeat, uint32_t) {
        trace.push_back(std::string(name) + " " + std::to_string(k) + " " + std::to_string(repeat));
      };
    };
    grid->m_pfnOnKeyDown = key("kdown");
    grid->m_pfnOnKeyUp = key("kup");
    auto scroll = [this](const char* name) {
      return [this, name](void*, int32_t code, int32_t pos, plat::ui::Widget*) {
        trace.push_back(std::string(name) + " " + std::to_string(code) + " " + std::to_string(pos));
      };
    };
    grid->m_pfnOnVScroll = scroll("vscroll");
    grid->m_pfnOnHScroll = scroll("hscroll");
  }

  void Send(K kind, B button, int32_t x, int32_t y, uint32_t mods = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    e.modifiers = mods;
    plat::ui::DeliverInput(grid->Handle(), e);
  }
  void Key(K kind, int32_t key) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    plat::ui::DeliverInput(grid->Handle(), e);
  }
  void Scroll(K kind, int32_t code, int32_t pos) {
    InputEvent e;
    e.kind = kind;
    e.scrollCode = code;
    e.scrollPos = pos;
    plat::ui::DeliverInput(grid->Handle(), e);
  }

  std::unique_ptr<qeCBCGPGridCtrl> grid;
  std::vector<int32_t> ids;
  std::vector<std::string> trace;
};

TEST_F(GridCtrlTest, CallbacksRunInTheirOrderAndPhasesOnlyWithAnOwner) {
  Trace();
  // Left click on row 2 (y 45): down before and after the kit moved the
  // current row, the selection change between, up after.
  Send(K::ButtonDown, B::Left, 60, 45, plat::ui::kModShift);
  Send(K::ButtonUp, B::Left, 60, 45);
  Send(K::ButtonDown, B::Right, 10, 25);
  Send(K::ButtonUp, B::Right, 10, 25);
  Send(K::DoubleClick, B::Left, 60, 45);
  Scroll(K::VScroll, plat::ui::kScrollLineDown, 20);
  Scroll(K::HScroll, plat::ui::kScrollThumbTrack, 50);
  const std::vector<std::string> expected = {
      "ldown 5 60,45 0 row 0", "sel 2<0", "ldown 5 60,45 1 row 2", "lup 0 60,45 1 row 2",
      "rdown 2 10,25 0 row 2", "rdown 2 10,25 1 row 2", "rup 0 10,25 1 row 2", "dbl 1 60,45",
      "vscroll 1 20", "hscroll 5 50"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(grid->ScrollY(), 20);
  EXPECT_FALSE(grid->InvalidLog().empty());  // every scroll step repaints the whole grid

  // Callbacks set, owner gone: nothing runs, the kit still works.
  trace.clear();
  grid->m_pOwner = nullptr;
  Send(K::ButtonDown, B::Left, 60, 25);
  Send(K::ButtonUp, B::Left, 60, 25);
  Key(K::KeyDown, plat::ui::kKeyDown);
  Key(K::KeyUp, plat::ui::kKeyDown);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(grid->CurrentRow(), ids[2]);  // scrolled one row: y 25 is row 1, the arrow moved on
}

TEST_F(GridCtrlTest, KeySwitchKeyMemoryAndEsc) {
  Trace();
  grid->SetCurrent(ids[1], 2);
  trace.clear();
  Key(K::KeyDown, plat::ui::kKeyDown);
  Key(K::KeyUp, plat::ui::kKeyDown);
  EXPECT_EQ(grid->CurrentRow(), ids[2]);
  EXPECT_EQ(grid->m_nPrevKeyRow, 1);  // the cell the key left
  EXPECT_EQ(grid->m_nPrevKeyColumn, 2);
  EXPECT_EQ(trace, (std::vector<std::string>{"sel 3<2", "kdown 40 1", "kup 40 1"}));

  // Switched off: the arrow neither moves nor reports; the release does.
  trace.clear();
  grid->m_bHandleKeys = false;
  Key(K::KeyDown, plat::ui::kKeyDown);
  Key(K::KeyUp, plat::ui::kKeyDown);
  EXPECT_EQ(grid->CurrentRow(), ids[2]);
  EXPECT_EQ(grid->m_nPrevKeyRow, 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"kup 40 1"}));

  // Esc without a main window: neither clears nor cancels.
  trace.clear();
  plat::ui::Application app;
  Key(K::KeyUp, plat::ui::kKeyEscape);
  EXPECT_EQ(grid->CurrentRow(), ids[2]);
  EXPECT_EQ(trace, (std::vector<std::string>{"kup 27 1"}));

  // With one: the release callback, then the selection clears, then the
  // frame cancels.
  trace.clear();
  CancelFrame frame(trace);
  app.SetMainFrame(&frame);
  int32_t paints = grid->PaintCount();
  Key(K::KeyUp, plat::ui::kKeyEscape);
  EXPECT_EQ(grid->CurrentRow(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"kup 27 1", "sel 0<3", "cancel"}));
  EXPECT_EQ(grid->PaintCount(), paints + 1);  // redrawn at once
  // Nothing current: clearing again draws nothing.
  grid->ClearSelection();
  EXPECT_EQ(grid->PaintCount(), paints + 1);
  app.SetMainFrame(nullptr);
}

TEST_F(GridCtrlTest, ColumnFilters) {
  grid->EnableFilterBar(true);
  const struct {
    int32_t column;
    const char* filter;
    std::vector<const char*> shown;  // names of the rows that stay
  } cases[] = {
      {2, "Res or cap", {"R1", "C7"}},
      {2, "or", {}},
      {2, "a or", {"C7"}},           // "Ceramic cap" holds an a; the others do not
      {2, "motor", {"M2"}},          // an "or" inside a word does not split it ("mot")
      {2, "", {"R1", "C7", "M2", "U4"}},
      {2, "mcu OR 10k", {"R1", "U4"}},
      {3, ">10", {"R1"}},
      {3, "<=3", {"M2"}},            // inclusive
      {3, ">= 10", {"R1", "C7"}},
      {3, "<>", {"R1", "C7", "M2", "U4"}},
      {3, "=5", {"U4"}},
      {3, "5", {"U4"}},
      {1, "1", {"R1"}},              // any other column: the kit's text test
  };
  for (const auto& c : cases) {
    for (int32_t col = 0; col < 4; ++col) grid->SetFilter(col, "");
    grid->SetFilter(c.column, c.filter);
    std::vector<std::string> shown, expected(c.shown.begin(), c.shown.end());
    for (int32_t row : grid->DisplayRows()) shown.push_back(grid->Cell(row, 1)->text);
    EXPECT_EQ(shown, expected) << "column " << c.column << " filter \"" << c.filter << "\"";
  }

  // Column 3 holding texts or numbers with a fraction: the text test, not
  // a comparison with 0.
  grid->SetFilter(1, "");
  grid->SetCell(ids[0], 3, GridCell::Text("Top >10"));
  grid->SetCell(ids[1], 3, GridCell::Number(12.5));
  grid->SetFilter(3, ">10");
  ASSERT_EQ(grid->DisplayRows(), (std::vector<int32_t>{ids[0]}));
  grid->SetFilter(3, "12.5");
  EXPECT_EQ(grid->DisplayRows(), (std::vector<int32_t>{ids[1]}));
}

std::string ClipboardText() {
  std::string bytes;
  plat::Clipboard::Instance().GetData(plat::kClipText, bytes);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

TEST_F(GridCtrlTest, CopyColumnsToClipboard) {
  plat::Clipboard& clip = plat::Clipboard::Instance();
  grid->SetCell(ids[1], 2, GridCell::Text("Cap, \"X7R\""));
  // A range wider than the columns is narrowed to them; the kit's CR LF.
  grid->AddSelectionRange(plat::ui::GridRange{0, 1, 3, 2});
  ASSERT_TRUE(grid->CopyColumnsToClipboard(1, 2, true));
  EXPECT_EQ(ClipboardText(), "C7\tCap, \"X7R\"\r\nM2\tStepper motor\r\n");
  // With the grid's flags asking for titles.
  grid->SetClipboardFlags(kGridExportTitles);
  ASSERT_TRUE(grid->CopyColumnsToClipboard(1, 2, true));
  EXPECT_EQ(ClipboardText(), "Name\tPart\r\nC7\tCap, \"X7R\"\r\nM2\tStepper motor\r\n");
  EXPECT_TRUE(grid->CopyColumnsToClipboard(1, 2, false));
  EXPECT_EQ(ClipboardText(), "C7\tCap, \"X7R\"\r\nM2\tStepper motor\r\n");

  // No selection: every row of the columns, LF only.
  grid->Grid::ClearSelection();
  ASSERT_TRUE(grid->CopyColumnsToClipboard(1, 3, false));
  const std::string all = ClipboardText();
  EXPECT_EQ(all, "R1\tResistor 10k\t11\nC7\tCap, \"X7R\"\t10\nM2\tStepper motor\t3\nU4\tMCU motion\t5\n");

  // What a spreadsheet reads back: Python's csv module with a tab delimiter.
  const std::string path = std::filesystem::temp_directory_path() / "grid_copy_dg1.txt";
  std::ofstream(path, std::ios::binary) << all;
  const std::string cmd = "python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=''), "
                          "delimiter='\\t', quoting=csv.QUOTE_NONE)); print(len(rows), '|'.join(r[1] for r in rows), "
                          "sum(int(r[2]) for r in rows))\" " + path;
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  std::filesystem::remove(path);
  EXPECT_EQ(out, "4 Resistor 10k|Cap, \"X7R\"|Stepper motor|MCU motion 29\n");

  // Nothing to copy: false, the clipboard untouched.
  grid->DeleteAll();
  uint64_t seq = clip.Sequence();
  EXPECT_FALSE(grid->CopyColumnsToClipboard(1, 3, false));
  EXPECT_EQ(clip.Sequence(), seq);
  // Someone else holds the clipboard: false, and their hold stays.
  int32_t row = grid->AddRow();
  grid->SetCell(row, 1, GridCell::Text("R9"));
  ASSERT_TRUE(clip.Open());
  seq = clip.Sequence();
  EXPECT_FALSE(grid->CopyColumnsToClipboard(1, 3, false));
  EXPECT_EQ(clip.Sequence(), seq);
  EXPECT_TRUE(clip.IsOpen());
  clip.Close();
}

TEST_F(GridCtrlTest, CheckItemDoubleClickAndReadOnlyGrid) {
  grid->AddColumn("Done", 50);  // x 200..249
  ASSERT_TRUE(grid->ReplaceItem(ids[0], 4, std::make_unique<qeBCGPGridCheckItem>(false)));
  auto plain = std::make_unique<qeBCGPGridCheckItem>(true);
  plain->m_bDblClkToggles = false;
  ASSERT_TRUE(grid->ReplaceItem(ids[1], 4, std::move(plain)));
  qeBCGPGridCheckItem* item = grid->CheckItemAt(ids[0], 4);
  ASSERT_NE(item, nullptr);
  auto twoQuickClicks = [&](int32_t y) {
    Send(K::ButtonDown, B::Left, 210, y);
    Send(K::ButtonUp, B::Left, 210, y);
    Send(K::DoubleClick, B::Left, 210, y);
    Send(K::ButtonUp, B::Left, 210, y);
  };
  Send(K::ButtonDown, B::Left, 210, 25);
  EXPECT_TRUE(item->GetValue());  // one click flips it
  twoQuickClicks(25);
  EXPECT_TRUE(item->GetValue());  // two quick clicks leave it, like two slow ones
  twoQuickClicks(45);
  EXPECT_FALSE(grid->CheckItemAt(ids[1], 4)->GetValue());  // without the switch only the press counts

  grid->SetReadOnly(true);
  twoQuickClicks(25);
  Send(K::ButtonDown, B::Left, 210, 25);
  EXPECT_TRUE(item->GetValue());
  EXPECT_FALSE(item->OnDblClk(210, 25));
}

TEST_F(GridCtrlTest, SelectionQueriesMergesAndRowHeights) {
  EXPECT_TRUE(grid->HasMultiSelection());  // nothing current
  Send(K::ButtonDown, B::Left, 60, 25);
  EXPECT_FALSE(grid->HasMultiSelection());
  Send(K::ButtonDown, B::Left, 110, 65, plat::ui::kModShift);
  EXPECT_TRUE(grid->HasMultiSelection());  // the last selected cell moved away
  EXPECT_FALSE(grid->MergeCells(-1, 0, 2, 0));
  EXPECT_TRUE(grid->MergeCells(3, 0, 1, 0));  // corners in any order
  EXPECT_FALSE(grid->MergeCells(2, 0, 2, 1));  // overlaps
  grid->m_bFixedRowHeight = true;
  grid->m_nFixedRowHeight = 20;
  grid->m_nFixedLargeRowHeight = 30;
  grid->SetRowHeight();
  EXPECT_EQ(grid->RowHeight(), 20);
  EXPECT_EQ(grid->LargeRowHeight(), 30);
  EXPECT_FALSE(grid->SetZoom(5.0));
  EXPECT_EQ(grid->Zoom(), 4.0);
  EXPECT_FALSE(grid->SetZoom(0.05));
  EXPECT_EQ(grid->Zoom(), 0.1);
}

}  // namespace
