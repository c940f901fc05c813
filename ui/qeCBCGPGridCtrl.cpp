/*
 * Extends the kit's grid with two special column filters, text export, check items and callbacks
 * to an owner. Input enters at OnInput, which passes mouse and key events to OnMouse and OnKey;
 * these let the kit act and then report through Call. The constructor binds the kit's selection
 * and edit hooks to virtual methods that end in the same Call. Two row numberings meet here: hit
 * tests, ranges and merges use display positions, while cells and check items use row ids, and
 * DisplayRows and DisplayIndex convert between them.
 */
#include "ui/qeCBCGPGridCtrl.h"

#include <algorithm>
#include <charconv>

#include "platform/clipboard.h"
#include "platform/ui/frame.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::GridCell;
using plat::ui::GridRange;
using plat::ui::InputEvent;

namespace {

// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above pass through, so UTF-8
// sequences stay intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Expects text already lowered, since capitals do not count. Bytes of 0x80 and above do, so an
// "or" next to an accented letter is not taken for a separator.
bool WordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The next "or" at or after `from` that stands as a word of its own, so
// that "motor" or "color" are searched for whole rather than split.
size_t FindOrWord(const std::string& f, size_t from) {
  for (size_t at = f.find("or", from); at != std::string::npos; at = f.find("or", at + 1)) {
    bool before = at == 0 || !WordChar(f[at - 1]);
    bool after = at + 2 >= f.size() || !WordChar(f[at + 2]);
    if (before && after) return at;
  }
  return std::string::npos;
}

// Column 2: alternatives separated by "or"; a row stays when its text holds
// any of them.
bool AlternativesFilterOut(const std::string& text, const std::string& filter) {
  // Lowering both sides makes the match ignore ASCII case and lets the separator be typed as "OR".
  // With "3V3 or GND" the loop tests "3v3", and the remainder "gnd" is tested after it.
  const std::string f = Lower(filter), t = Lower(text);
  size_t p = 0;
  bool found = false;
  while (p < f.size()) {
    size_t at = FindOrWord(f, p);
    if (at == std::string::npos) break;
    found = true;
    std::string piece = Trim(f.substr(p, at - p));
    // Empty pieces are skipped because find("") succeeds on every text, so a leading "or" would
    // otherwise keep all rows.
    if (!piece.empty() && t.find(piece) != std::string::npos) return false;
    p = at + 2;
  }
  std::string last = p < f.size() ? Trim(f.substr(p)) : std::string();
  // A filter that ends in "or" has no last alternative, so a row that matched none of the earlier
  // ones goes. A wholly empty filter has no separator, falls through to find("") and keeps the
  // row.
  if (last.empty() && found) return true;
  return t.find(last) == std::string::npos;
}

// Column 3: "<N", "<=N", ">N", ">=N", "=N" or "N" against an integer cell.
bool NumberFilterOut(int64_t value, const std::string& filter) {
  // A filter of blanks and operators alone, such as "<" while the user is still typing, hides
  // nothing.
  size_t start = filter.find_first_not_of(" \t<>=");
  if (start == std::string::npos) return false;
  std::string s = filter.substr(start);
  // Read like atoi: an optional sign and the digits that follow; 0 without.
  size_t digits = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  int64_t n = 0;
  const char* first = s.data() + digits;
  auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), n);
  if (ec == std::errc::result_out_of_range)
    n = INT32_MAX;
  else if (ec != std::errc())
    n = 0;
  (void)ptr;
  // The clamp comes before the sign is applied, so negating n cannot overflow.
  n = std::clamp<int64_t>(n, INT32_MIN, INT32_MAX);
  if (s[0] == '-') n = -n;
  // The result says whether to hide the row, so each test is the reverse of the operator: "<5"
  // hides 5 and above, while "<=5" hides 6 and above.
  if (filter.find('<') != std::string::npos)
    return filter.find("<=") != std::string::npos ? value > n : value >= n;
  if (filter.find('>') != std::string::npos)
    return filter.find(">=") != std::string::npos ? value < n : value <= n;
  return value != n;
}

// The button bit is set only for a press or double click; a release reports just the modifiers.
// Shift with a right press gives 0x0002 | 0x0004 = 0x0006.
uint32_t MouseFlags(const InputEvent& e, bool down) {
  uint32_t f = 0;
  if (e.modifiers & plat::ui::kModShift) f |= kGridMouseShift;
  if (e.modifiers & plat::ui::kModControl) f |= kGridMouseControl;
  if (down) f |= e.button == InputEvent::Button::Right ? kGridMouseRight : kGridMouseLeft;
  return f;
}

}  // namespace

// --- qeBCGPGridCheckItem ------------------------------------------------------

bool qeBCGPGridCheckItem::GetValue() const {
  // Once placed, the item keeps no state of its own: the grid cell holds it. The initial value
  // serves again if the cell can no longer be found.
  if (!m_pGrid) return m_bInitial;
  const GridCell* c = m_pGrid->Cell(m_nRow, m_nColumn);
  return c ? c->check : m_bInitial;
}

bool qeBCGPGridCheckItem::OnDblClk(int32_t x, int32_t y) {
  if (!m_bDblClkToggles || !m_pGrid) return false;
  // The kit's click on the cell: flips the box when the point is on it.
  if (m_pGrid->HitTestColumn(x) != m_nColumn) return false;
  int32_t index = m_pGrid->HitTestRow(y);
  // HitTestRow answers a display position while m_nRow is a row id, so the id is converted before
  // the two are compared.
  if (index < 0 || m_pGrid->DisplayIndex(m_nRow) != index) return false;
  return m_pGrid->ClickCheck(m_nRow, m_nColumn);
}

// --- qeCBCGPGridCtrl ----------------------------------------------------------

qeCBCGPGridCtrl::qeCBCGPGridCtrl(plat::ui::Widget* parent, int32_t id) : Grid(parent, id) {
  SetZoomRange(0.1, 4.0);
  // The lambdas call virtual methods, so a derived grid can override these events; an override
  // that skips the base method also skips the owner's callback.
  onChangeSelection = [this](int32_t now, int32_t old) { OnChangeSelection(now, old); };
  onBeginEdit = [this](int32_t row, int32_t col) { OnBeginInplaceEdit(row, col); };
  onEndEdit = [this](int32_t row, int32_t col) { OnEndInplaceEdit(row, col); };
}

qeCBCGPGridCtrl::~qeCBCGPGridCtrl() = default;

void qeCBCGPGridCtrl::OnChangeSelection(int32_t newRow, int32_t oldRow) {
  Call(m_pfnOnChangeSelection, newRow, oldRow);
}

void qeCBCGPGridCtrl::OnBeginInplaceEdit(int32_t row, int32_t col) { Call(m_pfnOnBeginInplaceEdit, row, col); }

void qeCBCGPGridCtrl::OnEndInplaceEdit(int32_t row, int32_t col) { Call(m_pfnOnEndInplaceEdit, row, col); }

void qeCBCGPGridCtrl::OnInplaceCombo(ComboNotify code) {
  Grid::OnInplaceCombo(code);
  switch (code) {
    case ComboNotify::SelEndOk: Call(m_pfnOnInplaceComboSelEndOk); break;
    case ComboNotify::CloseUp: Call(m_pfnOnInplaceComboCloseUp); break;
    case ComboNotify::KillFocus: Call(m_pfnOnInplaceComboKillFocus); break;
  }
}

void qeCBCGPGridCtrl::ClearSelection() {
  if (!CurrentRow()) return;
  Grid::ClearSelection();
  Invalidate();
  Paint();
}

bool qeCBCGPGridCtrl::MergeCells(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left < 0 || top < 0 || right < 0 || bottom < 0) return false;
  return Merge(left, top, right, bottom);
}

bool qeCBCGPGridCtrl::HasMultiSelection() const {
  // With no current row this answers true, so a true result does not prove that anything is
  // selected.
  if (!CurrentRow()) return true;
  auto [lastRow, lastCol] = LastSelected();
  return lastRow != CurrentRow() || lastCol != CurrentColumn() || SelectionRanges().size() > 1;
}

std::string qeCBCGPGridCtrl::ReportCellText(const GridCell& cell) {
  // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A("x") becomes
  // "'=A(""x"")".
  std::string text = cell.Display();
  if (cell.type != plat::ui::CellType::Text && cell.type != plat::ui::CellType::Options) return text;
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@') &&
      text.find_first_of("(|!") != std::string::npos)
    text.insert(text.begin(), '\'');
  if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string qeCBCGPGridCtrl::ReportText(const GridRange& range, bool titles) const {
  const std::vector<int32_t>& rows = DisplayRows();
  // The corners may come in any order and are cut to the grid. Without rows, bottom is -1 and no
  // row line is written, but the titles still are.
  const int32_t left = std::max(0, std::min(range.left, range.right));
  const int32_t right = std::min(ColumnCount() - 1, std::max(range.left, range.right));
  const int32_t top = std::max(0, std::min(range.top, range.bottom));
  const int32_t bottom = std::min(static_cast<int32_t>(rows.size()) - 1, std::max(range.top, range.bottom));
  std::string out;
  if (left > right) return out;
  bool firstLine = true;
  auto line = [&](const std::function<std::string(int32_t)>& cellText) {
    if (!firstLine) out += "\r\n";
    firstLine = false;
    for (int32_t c = left; c <= right; ++c) {
      if (c > left) out += m_strSeparator;
      out += cellText(c);
    }
  };
  if (titles) line([this](int32_t c) { return ReportCellText(GridCell::Text(ColumnTitle(c))); });
  for (int32_t i = top; i <= bottom; ++i) {
    const int32_t id = rows[static_cast<size_t>(i)];
    line([this, id, i](int32_t c) {
      // Only the top left cell of a merged block prints its text. The others give an empty string,
      // yet their separators are still written, so later columns stay aligned.
      const GridRange* m = MergedAt(i, c);
      if (m && (m->top != i || m->left != c)) return std::string();
      const GridCell* cell = Cell(id, c);
      return cell ? ReportCellText(*cell) : std::string();
    });
  }
  return out;
}

void qeCBCGPGridCtrl::GetColumnsText(std::string& text, uint32_t flags, int32_t first, int32_t last) const {
  int32_t rows = static_cast<int32_t>(DisplayRows().size());
  // Report text leaves here with its CR LF line ends; only the kit's export goes through the loop
  // below, which drops a CR directly before an LF and keeps a lone CR.
  if (flags & kGridExportReport) {
    text = ReportText(GridRange{first, 0, last, rows - 1}, (flags & kGridExportTitles) != 0);
    return;
  }
  text = ExportText(GridRange{first, 0, last, rows - 1}, (flags & kGridExportTitles) != 0, m_strSeparator);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  text.swap(out);
}

bool qeCBCGPGridCtrl::CopyColumnsToClipboard(int32_t first, int32_t last, bool useGridFlags) {
  uint32_t flags = useGridFlags ? (m_nClipboardFlags | kGridExportText) : kGridExportText;
  std::string text;
  // A selection wholly outside the columns leaves the text empty and the copy fails; it does not
  // fall back to all rows. A range over columns 2 to 5, asked for 0 to 3, is copied as 2 to 3.
  if (!SelectionRanges().empty()) {
    GridRange r = SelectionRanges().front();
    r.left = std::max(r.left, first);
    r.right = std::min(r.right, last);
    if (r.left <= r.right)
      text = (flags & kGridExportReport) ? ReportText(r, (flags & kGridExportTitles) != 0)
                                         : ExportText(r, (flags & kGridExportTitles) != 0, m_strSeparator);
  } else {
    GetColumnsText(text, flags, first, last);
  }
  if (text.empty()) return false;
  plat::Clipboard& clip = plat::Clipboard::Instance();
  if (!clip.Open()) return false;
  // The terminating NUL is part of the clipboard data. It is added after the empty test, which
  // could not fail otherwise.
  text.push_back('\0');
  // If Empty fails, SetData is not tried, but Close still runs so the clipboard is not left open.
  bool placed = clip.Empty() && clip.SetData(plat::kClipText, text);
  clip.Close();
  return placed;
}

void qeCBCGPGridCtrl::DeleteAll() {
  // The grid owns its check items, so pointers from CheckItemAt dangle after this call.
  m_checkItems.clear();
  Grid::DeleteAll();
}

bool qeCBCGPGridCtrl::ReplaceItem(int32_t row, int32_t col, std::unique_ptr<qeBCGPGridCheckItem> item) {
  // The item is destroyed when the cell cannot be set, since it was passed by value. On success
  // the cell starts from the item's initial state, and an earlier item of the same cell is
  // destroyed.
  if (!item || !SetCell(row, col, GridCell::Check(item->m_bInitial))) return false;
  item->m_pGrid = this;
  item->m_nRow = row;
  item->m_nColumn = col;
  m_checkItems[{row, col}] = std::move(item);
  return true;
}

qeBCGPGridCheckItem* qeCBCGPGridCtrl::CheckItemAt(int32_t row, int32_t col) const {
  auto it = m_checkItems.find({row, col});
  if (it == m_checkItems.end()) return nullptr;
  // A row deleted since, or a cell replaced by another kind, has no item.
  const GridCell* c = Cell(row, col);
  return c && c->type == plat::ui::CellType::Check ? it->second.get() : nullptr;
}

void qeCBCGPGridCtrl::SetRowHeight() {
  // Setting the height members has no effect by itself; call this after changing them.
  if (m_bFixedRowHeight)
    SetFixedRowHeights(m_nFixedRowHeight, m_nFixedLargeRowHeight);
  else
    SetFixedRowHeights(0, 0);
}

bool qeCBCGPGridCtrl::IsCellFilteredOut(int32_t row, int32_t col, const std::string& filter) const {
  const GridCell* c = Cell(row, col);
  // The column is tested before the cell type, so in column 2 numbers are matched by their
  // displayed text too.
  if (c && col == 2) return AlternativesFilterOut(c->Display(), filter);
  // Only integer cells compare as numbers; a text column in third place
  // keeps the ordinary text filter.
  if (c && col == 3 && c->type == plat::ui::CellType::Integer) return NumberFilterOut(c->integer, filter);
  return Grid::IsCellFilteredOut(row, col, filter);
}

bool qeCBCGPGridCtrl::OnInput(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::ButtonDown:
    case K::ButtonUp:
    case K::DoubleClick: return OnMouse(e);
    case K::KeyDown:
    case K::KeyUp: return OnKey(e);
    case K::VScroll:
    case K::HScroll: {
      bool used = Grid::OnInput(e);
      // Merged and caption cells move with the rows: repaint all of it.
      Invalidate();
      // The bar argument is null on every call, so owners must not dereference it.
      Call(e.kind == K::VScroll ? m_pfnOnVScroll : m_pfnOnHScroll, e.scrollCode, e.scrollPos,
           static_cast<plat::ui::Widget*>(nullptr));
      return used;
    }
    default: return Grid::OnInput(e);
  }
}

bool qeCBCGPGridCtrl::OnMouse(const InputEvent& e) {
  using K = InputEvent::Kind;
  const bool left = e.button == InputEvent::Button::Left;
  const bool right = e.button == InputEvent::Button::Right;
  // The handle is kept because the phase 0 callback may destroy the grid. The lookup after it then
  // finds no widget, and the method returns without touching a member.
  plat::WindowHandle self = Handle();
  bool used = false;
  if (e.kind == K::ButtonDown && (left || right)) {
    const auto& cb = left ? m_pfnOnLButtonDown : m_pfnOnRButtonDown;
    uint32_t flags = MouseFlags(e, true);
    Call(cb, flags, e.x, e.y, 0);
    if (!plat::ui::Widget::FromHandle(self)) return true;
    used = Grid::OnInput(e);
    // A press on a check cell is a click on its box.
    if (left && !(e.modifiers & plat::ui::kModShift)) {
      int32_t col = HitTestColumn(e.x), index = HitTestRow(e.y);
      if (col >= 0 && index >= 0) {
        // The hit test gives a display position, which sorting or filtering can separate from the
        // row id that Cell and ClickCheck need.
        int32_t row = DisplayRows()[static_cast<size_t>(index)];
        const GridCell* c = Cell(row, col);
        if (c && c->type == plat::ui::CellType::Check) ClickCheck(row, col);
      }
    }
    Call(cb, flags, e.x, e.y, 1);
    return used || (m_pOwner && cb);
  }
  if (e.kind == K::ButtonUp && (left || right)) {
    used = Grid::OnInput(e);
    Call(left ? m_pfnOnLButtonUp : m_pfnOnRButtonUp, MouseFlags(e, false), e.x, e.y, 1);
    // With an owner set, a release counts as handled even without a callback, whereas a press also
    // needs its callback to be set.
    return used || m_pOwner;
  }
  if (e.kind == K::DoubleClick && left) {
    int32_t col = HitTestColumn(e.x), index = HitTestRow(e.y);
    qeBCGPGridCheckItem* item = nullptr;
    if (col >= 0 && index >= 0) item = CheckItemAt(DisplayRows()[static_cast<size_t>(index)], col);
    // A check item takes the double click in place of the kit. The first press has already flipped
    // the box, so this flip brings it back.
    used = item ? item->OnDblClk(e.x, e.y) : Grid::OnInput(e);
    Call(m_pfnOnLButtonDblClk, MouseFlags(e, true), e.x, e.y);
    return used || m_pOwner;
  }
  return Grid::OnInput(e);
}

bool qeCBCGPGridCtrl::OnKey(const InputEvent& e) {
  const uint32_t key = static_cast<uint32_t>(e.key), repeat = 1, flags = 0;
  if (e.kind == InputEvent::Kind::KeyDown) {
    // Switched off, the grid swallows key presses: no move, no edit, no call.
    if (!m_bHandleKeys) return true;
    // Recorded before the kit sees the key, which may move the current cell, so the key-down
    // callback can compare the cell left with the new one. The row is a display position, not a
    // row id.
    m_nPrevKeyRow = DisplayIndex(CurrentRow());
    m_nPrevKeyColumn = CurrentRow() ? CurrentColumn() : -1;
    bool used = Grid::OnInput(e);
    Call(m_pfnOnKeyDown, key, repeat, flags);
    return used;
  }
  // Releases are not subject to m_bHandleKeys, so Esc still clears and cancels in a grid whose key
  // presses are switched off.
  bool used = Grid::OnInput(e);
  Call(m_pfnOnKeyUp, key, repeat, flags);
  if (e.key != plat::ui::kKeyEscape) return used;
  plat::ui::Application* app = plat::ui::Application::Current();
  plat::ui::MainFrame* main = app ? app->GetMainFrame() : nullptr;
  if (!main) return used;
  ClearSelection();
  // The selection is cleared under any main frame, but only a qeViewFrame has a command to cancel.
  if (auto* frame = dynamic_cast<qeViewFrame*>(main)) frame->OnCancelCommand();
  return true;
}

}  // namespace qeLibrary
