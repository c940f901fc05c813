#include "platform/ui/grid.h"

#include <algorithm>
#include <charconv>

namespace qeLibrary::plat::ui {

namespace {
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Hex(uint32_t rgb) {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "#";
  for (int shift = 20; shift >= 0; shift -= 4) s += digits[(rgb >> shift) & 0xF];
  return s;
}

// A sort key: numbers compare as numbers, everything else as text.
bool Less(const GridCell& a, const GridCell& b) {
  switch (a.type) {
    case CellType::Integer: return a.integer < b.integer;
    case CellType::Number: return a.number < b.number;
    case CellType::Check: return a.check < b.check;
    case CellType::Colour: return a.colour < b.colour;
    case CellType::Text:
    case CellType::Options:
      if (b.type == a.type) return a.text < b.text;  // no copies of the texts
      return a.Display() < b.Display();
    default: return a.Display() < b.Display();
  }
}
}  // namespace

GridCell GridCell::Text(const std::string& t) {
  GridCell c;
  c.text = t;
  return c;
}
GridCell GridCell::Integer(int64_t v) {
  GridCell c;
  c.type = CellType::Integer;
  c.integer = v;
  return c;
}
GridCell GridCell::Number(double v) {
  GridCell c;
  c.type = CellType::Number;
  c.number = v;
  return c;
}
GridCell GridCell::Check(bool on) {
  GridCell c;
  c.type = CellType::Check;
  c.check = on;
  return c;
}
GridCell GridCell::Colour(uint32_t rgb) {
  GridCell c;
  c.type = CellType::Colour;
  c.colour = rgb & 0xFFFFFF;
  return c;
}
GridCell GridCell::Options(const std::vector<std::string>& options, const std::string& chosen) {
  GridCell c;
  c.type = CellType::Options;
  c.options = options;
  c.text = chosen;
  return c;
}

std::string GridCell::Display() const {
  switch (type) {
    case CellType::Text:
    case CellType::Options: return text;
    case CellType::Integer: return IntText(integer);
    case CellType::Number: {
      char buf[64];
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, number);
      return ec == std::errc() ? std::string(buf, p) : std::string();
    }
    case CellType::Check: return check ? "1" : "0";
    case CellType::Colour: return Hex(colour);
  }
  return {};
}

bool GridCell::Parse(const std::string& typed) {
  std::string t = Trimmed(typed);
  switch (type) {
    case CellType::Text: text = typed; return true;
    case CellType::Options:
      if (!freeText && std::find(options.begin(), options.end(), typed) == options.end()) return false;
      text = typed;
      return true;
    case CellType::Integer: {
      int64_t v = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return false;
      integer = v;
      return true;
    }
    case CellType::Number: {
      double v = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return false;
      number = v;
      return true;
    }
    case CellType::Check:
      if (t != "0" && t != "1") return false;
      check = t == "1";
      return true;
    case CellType::Colour: {
      if (t.size() != 7 || t[0] != '#') return false;
      uint32_t v = 0;
      auto [p, ec] = std::from_chars(t.data() + 1, t.data() + 7, v, 16);
      if (ec != std::errc() || p != t.data() + 7) return false;
      colour = v;
      return true;
    }
  }
  return false;
}

Grid::Grid(Widget* parent, int32_t id) : Widget("GridCtrl", parent, id) { PublishRows(); }

// A shown column is never narrower than its title as the screen draws it
// ("Toggle" over 50 pixels read "Tog..."); a hidden one (no width) stays.
int32_t Grid::TitledWidth(const std::string& title, int32_t width) const {
  return width > 0 && !title.empty() ? std::max(width, FitWidth(*this, title)) : width;
}

int32_t Grid::AddColumn(const std::string& title, int32_t width) {
  width = TitledWidth(title, width);
  columns_.emplace_back(title, width);
  for (size_t i = 0; i < rowSlots_.size(); ++i)
    if (rowLive_[i]) rowSlots_[i].cells.resize(columns_.size());
  SetProp("column." + IntText(ColumnCount() - 1), title + "," + IntText(width));
  // A filter kept for a column that did not exist yet applies from now on.
  if (filters_.count(ColumnCount() - 1)) PublishRows();
  return ColumnCount() - 1;
}

void Grid::RemoveColumns() {
  DeleteAll();
  if (columns_.empty()) return;
  columns_.clear();
  aligns_.clear();
  filters_.clear();
  sortCol_ = -1;
  ErasePropsWithPrefix("column.");
  ErasePropsWithPrefix("align.");
  ErasePropsWithPrefix("filter.");
  PublishRows();
}

std::string Grid::ColumnTitle(int32_t col) const {
  return col >= 0 && col < ColumnCount() ? columns_[col].first : std::string();
}

bool Grid::SetColumnTitle(int32_t col, const std::string& title) {
  if (col < 0 || col >= ColumnCount()) return false;
  columns_[col].first = title;
  columns_[col].second = TitledWidth(title, columns_[col].second);
  SetProp("column." + IntText(col), title + "," + IntText(columns_[col].second));
  return true;
}

int32_t Grid::ColumnWidth(int32_t col) const {
  return col >= 0 && col < ColumnCount() ? columns_[col].second : 0;
}

bool Grid::SetColumnWidth(int32_t col, int32_t width) {
  if (col < 0 || col >= ColumnCount() || width < 0) return false;
  columns_[col].second = width;
  SetProp("column." + IntText(col), columns_[col].first + "," + IntText(width));
  return true;
}

bool Grid::SetColumnAlign(int32_t col, Align align) {
  if (col < 0 || col >= ColumnCount()) return false;
  if (aligns_.size() < columns_.size()) aligns_.resize(columns_.size(), Align::Left);
  aligns_[col] = align;
  static const char* const kNames[] = {"left", "centre", "right"};
  SetProp("align." + IntText(col), kNames[static_cast<int>(align)]);
  return true;
}

Grid::Align Grid::ColumnAlign(int32_t col) const {
  return col >= 0 && col < static_cast<int32_t>(aligns_.size()) ? aligns_[col] : Align::Left;
}

void Grid::ShowHeader(bool on) {
  header_ = on;
  SetProp("header", on ? "1" : "0");
}

void Grid::SetRowHeaderWidth(int32_t pixels) {
  rowHeader_ = std::max(0, pixels);
  SetProp("rowheader", IntText(rowHeader_));
}

void Grid::SetHeaderSort(bool on) {
  headerSort_ = on;
  SetProp("headersort", on ? "1" : "0");
}

bool Grid::ClickHeader(int32_t col) {
  if (!headerSort_ || !header_ || col < 0 || col >= ColumnCount()) return false;
  sortAscending_ = col == sortCol_ ? !sortAscending_ : true;
  sortCol_ = col;
  Sort(col, sortAscending_);
  SetProp("sorted", IntText(col) + (sortAscending_ ? ",up" : ",down"));
  return true;
}

void Grid::PublishRows(bool reshape) {
  if (reshape) {
    shownValid_ = false;
    shownIndex_.clear();  // plain numbers: nothing to sweep
  }
  if (updateDepth_ > 0) {
    rowsStale_ = true;
    return;
  }
  rowsStale_ = false;
  SetProp("rows", IntText(++rowsVersion_));
}

void Grid::PublishCellsVersion() {
  // Screens read the cells from the model; they hear only that cells
  // changed, once per fill.
  if (updateDepth_ > 0)
    cellsStale_ = true;
  else
    SetProp("cells", IntText(++cellsVersion_));
}

void Grid::PublishCell(int32_t, int32_t) {
  PublishCellsVersion();
  // The filters choose the shown rows by their cells: whatever changed a
  // cell (a set, an edit, a check click, a group's caption) may show or
  // hide its row. Only a filter with text on a shown filter bar hides rows
  // (a cleared field stays in the list), so without one a cell change
  // costs no walk over all rows.
  if (filterBar_ && std::any_of(filters_.begin(), filters_.end(), [](const auto& f) { return !f.second.empty(); }))
    PublishRows();
}

int32_t Grid::ParentOf(int32_t row) const {
  const Row* r = FindRow(row);
  return r ? r->parent : 0;
}

bool Grid::Expanded(int32_t row) const {
  const Row* r = FindRow(row);
  return r && r->expanded;
}

int32_t Grid::AddRow(int32_t parent) { return AddRow(parent, nullptr, 0); }

int32_t Grid::AddRow(int32_t parent, GridCell* cells, size_t count) {
  if (parent && !FindRow(parent)) return 0;
  int32_t id = next_++;
  // Ids and slots run in step: the slot of `id` is the last one.
  rowSlots_.emplace_back();
  rowLive_.push_back(1);
  ++rowCount_;
  Row& r = rowSlots_.back();
  r.parent = parent;
  const size_t columns = columns_.size();
  auto next = [&](size_t c) { return c < count ? std::move(cells[c]) : GridCell(); };
  if (!spareCells_.empty()) {
    // A dropped row's cells are overwritten where they are: one pass over
    // the storage, not a clear, a fresh set and the copies.
    r.cells = std::move(spareCells_.back());
    spareCells_.pop_back();
    if (r.cells.size() > columns) r.cells.resize(columns);
    for (size_t c = 0; c < r.cells.size(); ++c) r.cells[c] = next(c);
  }
  if (r.cells.size() < columns) {
    r.cells.reserve(columns);
    for (size_t c = r.cells.size(); c < columns; ++c) r.cells.push_back(next(c));
  }
  // Cells given with the row are published like cells set afterwards (the
  // filters below already see them).
  if (count > 0 && columns > 0) {
    if (updateDepth_ > 0)
      cellsStale_ = true;
    else
      SetProp("cells", IntText(++cellsVersion_));
  }
  (parent ? RowAt(parent).children : roots_).push_back(id);
  // A row that lands at the end of the shown list (the usual fill, also of
  // a sub-row under the last row) extends the kept list instead of making
  // every later query walk all rows again.
  if (shownValid_ && ShowsLast(id)) {
    if (!shownIndex_.empty()) {
      shownIndex_.resize(rowSlots_.size(), -1);
      shownIndex_[static_cast<size_t>(id - rowBase_)] = static_cast<int32_t>(shown_.size());
    }
    shown_.push_back(id);
    PublishRows(false);
  } else {
    PublishRows();
  }
  return id;
}

bool Grid::ShowsLast(int32_t id) const {
  // Shown rows run depth first, so a new last child lands at the end when
  // it and every row above it is shown, every row above it is expanded,
  // and each is the last of its own level.
  for (int32_t a = id; a; a = RowAt(a).parent) {
    const Row& r = RowAt(a);
    if (a != id && !r.expanded) return false;
    if (FilteredOut(a)) return false;
    const std::vector<int32_t>& level = r.parent ? RowAt(r.parent).children : roots_;
    if (level.back() != a) return false;
  }
  return true;
}

bool Grid::FilteredOut(int32_t id) const {
  const Row& r = RowAt(id);
  if (!filterBar_ || r.group) return false;
  for (auto& [col, f] : filters_)
    if (!f.empty() && col < ColumnCount() && IsCellFilteredOut(id, col, f)) return true;
  return false;
}

int32_t Grid::AddGroup(const std::string& caption) {
  int32_t id = AddRow(0);
  Row& r = RowAt(id);
  r.group = true;
  if (!r.cells.empty()) r.cells[0] = GridCell::Text(caption);
  SetProp("group." + IntText(id), caption);
  if (ColumnCount() > 0) PublishCell(id, 0);
  return id;
}

bool Grid::DeleteRow(int32_t row) {
  Row* it = FindRow(row);
  if (!it) return false;
  std::vector<int32_t> gone{row};
  for (size_t i = 0; i < gone.size(); ++i)
    for (int32_t c : RowAt(gone[i]).children) gone.push_back(c);
  int32_t parent = it->parent;
  std::erase(parent ? RowAt(parent).children : roots_, row);
  for (int32_t g : gone) {
    if (RowAt(g).lines > 1) --multiLineRows_;
    rowSlots_[g - rowBase_] = Row{};
    rowLive_[g - rowBase_] = 0;
    --rowCount_;
    EraseProp("group." + IntText(g));
    if (editRow_ == g) editRow_ = 0;
  }
  if (!FindRow(currentRow_) && currentRow_) {
    int32_t old = currentRow_;
    currentRow_ = 0;
    currentCol_ = -1;
    if (onChangeSelection) onChangeSelection(0, old);
  }
  // Display rows moved: merges and ranges no longer name the same cells.
  ClearMerged();
  ranges_.clear();
  PublishRows();
  return true;
}

void Grid::DeleteAll() {
  if (rowCount_ == 0) return;
  // Ids go on from where they were: a row id is never named twice.
  if (updateDepth_ > 0) {
    spareCells_.reserve(spareCells_.size() + static_cast<size_t>(rowCount_));
    for (size_t i = 0; i < rowSlots_.size(); ++i)
      if (rowLive_[i]) spareCells_.push_back(std::move(rowSlots_[i].cells));
  }
  rowSlots_.clear();
  rowLive_.clear();
  rowBase_ = next_;
  rowCount_ = 0;
  roots_.clear();
  multiLineRows_ = 0;
  editRow_ = 0;
  editCol_ = -1;
  EraseProp("editing");
  PublishCellsVersion();  // the rows are published once, below
  ErasePropsWithPrefix("group.");
  ClearMerged();
  ClearSelection();
  PublishRows();
}

void Grid::BeginUpdate() {
  if (updateDepth_++ == 0) SetProp("updating", "1");
}

void Grid::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  std::vector<std::vector<GridCell>>().swap(spareCells_);
  // Every change in the bracket already dropped or extended the kept rows.
  if (rowsStale_) PublishRows(false);
  if (cellsStale_) {
    cellsStale_ = false;
    SetProp("cells", IntText(++cellsVersion_));
  }
  EraseProp("updating");
}

bool Grid::IsGroup(int32_t row) const {
  const Row* r = FindRow(row);
  return r && r->group;
}

bool Grid::SetRowLines(int32_t row, int32_t lines) {
  Row* r = FindRow(row);
  if (!r || lines < 1) return false;
  if (r->lines == lines) return true;
  multiLineRows_ += (lines > 1 ? 1 : 0) - (r->lines > 1 ? 1 : 0);
  r->lines = lines;
  // Heights are part of the rows' shape: the screen lays them out again.
  PublishCell(row, 0);
  return true;
}

int32_t Grid::RowLines(int32_t row) const {
  const Row* r = FindRow(row);
  return r ? r->lines : 1;
}

void Grid::SetImageStrip(const std::string& name, int32_t size) {
  SetProp("images", name);
  SetProp("images.size", IntText(size));
}

bool Grid::Expand(int32_t row, bool expanded) {
  Row* r = FindRow(row);
  if (!r) return false;
  r->expanded = expanded;
  PublishRows();
  return true;
}

bool Grid::SetCell(int32_t row, int32_t col, const GridCell& cell) {
  Row* r = FindRow(row);
  if (!r || col < 0 || col >= ColumnCount()) return false;
  r->cells[col] = cell;
  PublishCell(row, col);
  return true;
}

bool Grid::SetCell(int32_t row, int32_t col, GridCell&& cell) {
  Row* r = FindRow(row);
  if (!r || col < 0 || col >= ColumnCount()) return false;
  r->cells[col] = std::move(cell);
  PublishCell(row, col);
  return true;
}

const GridCell* Grid::Cell(int32_t row, int32_t col) const {
  const Row* r = FindRow(row);
  if (!r || col < 0 || col >= ColumnCount()) return nullptr;
  return &r->cells[col];
}


const std::vector<int32_t>& Grid::ShownRows() const {
  if (shownValid_) return shown_;
  std::vector<int32_t>& out = shown_;
  out.clear();
  std::function<void(const std::vector<int32_t>&)> walk = [&](const std::vector<int32_t>& level) {
    for (int32_t id : level) {
      const Row& r = RowAt(id);
      if (FilteredOut(id)) continue;
      out.push_back(id);
      if (r.expanded) walk(r.children);
    }
  };
  walk(roots_);
  shownValid_ = true;
  return out;
}

int32_t Grid::DisplayIndex(int32_t row) const {
  // A row that does not exist (0: none) is never shown: no index is made
  // for it, as a screen asks after every fill while nothing is current.
  if (!FindRow(row)) return -1;
  const std::vector<int32_t>& rows = ShownRows();
  if (shownIndex_.empty()) {
    shownIndex_.assign(rowSlots_.size(), -1);
    for (size_t i = 0; i < rows.size(); ++i) shownIndex_[static_cast<size_t>(rows[i] - rowBase_)] = static_cast<int32_t>(i);
  }
  return shownIndex_[static_cast<size_t>(row - rowBase_)];
}

bool Grid::SetCurrent(int32_t row, int32_t col) {
  if (!FindRow(row) || col < 0 || col >= ColumnCount()) return false;
  int32_t old = currentRow_;
  currentRow_ = row;
  currentCol_ = col;
  SetProp("current", IntText(row) + "," + IntText(col));
  if (old != row && onChangeSelection) onChangeSelection(row, old);
  return true;
}

void Grid::ClearSelection() {
  ranges_.clear();
  dragRow_ = -1;
  lastRow_ = lastCol_ = -1;
  if (!currentRow_) return;
  int32_t old = currentRow_;
  currentRow_ = 0;
  currentCol_ = -1;
  EraseProp("current");
  if (onChangeSelection) onChangeSelection(0, old);
}

void Grid::AddSelectionRange(const GridRange& r) {
  GridRange n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
  if (single_) {
    n.bottom = n.top;
    ranges_.assign(1, n);
    return;
  }
  ranges_.push_back(n);
}

void Grid::SetSingleSelection(bool on) {
  single_ = on;
  SetProp("singlesel", on ? "1" : "0");
  if (on && !ranges_.empty()) {
    GridRange first = ranges_.front();
    first.bottom = first.top;
    ranges_.assign(1, first);
  }
}

bool Grid::Merge(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  GridRange r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  int32_t shown = static_cast<int32_t>(ShownRows().size());
  if (r.left < 0 || r.top < 0 || r.right >= ColumnCount() || r.bottom >= shown) return false;
  if (r.left == r.right && r.top == r.bottom) return false;
  if (MergedNear(r)) return false;
  mergedByTop_.emplace(r.top, merged_.size());
  mergedSpan_ = std::max(mergedSpan_, r.bottom - r.top);
  merged_.push_back(r);
  SetProp("merged." + IntText(static_cast<int64_t>(merged_.size() - 1)),
          IntText(r.left) + "," + IntText(r.top) + "," + IntText(r.right) + "," + IntText(r.bottom));
  return true;
}

const GridRange* Grid::MergedAt(int32_t displayRow, int32_t col) const {
  return MergedNear(GridRange{col, displayRow, col, displayRow});
}

const GridRange* Grid::MergedNear(const GridRange& r) const {
  // Merges are kept by their top row; only those starting at most the
  // tallest merge's span above r can reach it.
  for (auto it = mergedByTop_.lower_bound(r.top - mergedSpan_); it != mergedByTop_.end() && it->first <= r.bottom;
       ++it)
    if (merged_[it->second].Overlaps(r)) return &merged_[it->second];
  return nullptr;
}

void Grid::ClearMerged() {
  merged_.clear();
  mergedByTop_.clear();
  mergedSpan_ = 0;
  ErasePropsWithPrefix("merged.");
}

bool Grid::CanEditCell(int32_t row, int32_t col) const {
  const GridCell* c = Cell(row, col);
  return c && !c->readOnly && !readOnly_ && !IsGroup(row) && c->type != CellType::Check && Enabled();
}

bool Grid::TakesTyping() const {
  return Editing() || (typingEdits_ && currentRow_ != 0 && CanEditCell(currentRow_, currentCol_));
}

bool Grid::BeginEdit(int32_t row, int32_t col) {
  if (Editing() || !CanEditCell(row, col)) return false;
  editRow_ = row;
  editCol_ = col;
  editText_.clear();
  SetProp("editing", IntText(row) + "," + IntText(col));
  if (onBeginEdit) onBeginEdit(row, col);
  return true;
}

bool Grid::EndEdit(const std::string* typed) {
  if (!Editing()) return false;
  int32_t row = editRow_, col = editCol_;
  GridCell& cell = RowAt(row).cells[col];
  if (typed) {
    GridCell next = cell;
    if (!next.Parse(*typed)) return false;
    cell = next;
  }
  editRow_ = 0;
  editCol_ = -1;
  editText_.clear();
  EraseProp("edit.text");
  EraseProp("editing");
  if (typed) PublishCell(row, col);
  if (onEndEdit) onEndEdit(row, col);
  if (typed && onCellChanged) onCellChanged(row, col);
  return typed != nullptr;
}

bool Grid::ClickCheck(int32_t row, int32_t col) {
  Row* r = FindRow(row);
  if (!r || col < 0 || col >= ColumnCount() || !Enabled()) return false;
  GridCell& c = r->cells[col];
  if (c.type != CellType::Check || c.readOnly || readOnly_) return false;
  c.check = !c.check;
  PublishCell(row, col);
  if (onCellChanged) onCellChanged(row, col);
  return true;
}

void Grid::SetReadOnly(bool on) {
  readOnly_ = on;
  SetProp("readonly", on ? "1" : "0");
}

void Grid::InplaceComboNotify(ComboNotify code) {
  if (!Editing()) return;
  const GridCell* c = Cell(editRow_, editCol_);
  if (!c || c->type != CellType::Options) return;
  OnInplaceCombo(code);
}

void Grid::OnInplaceCombo(ComboNotify) {}

void Grid::EnableFilterBar(bool on) {
  filterBar_ = on;
  SetProp("filterbar", on ? "1" : "0");
  PublishRows();
}

void Grid::SetFilterPrompt(const std::string& prompt) { SetProp("filter.prompt", prompt); }

void Grid::SetFilter(int32_t col, const std::string& text) {
  filters_[col] = text;
  SetProp("filter." + IntText(col), text);
  PublishRows();
}

bool Grid::IsCellFilteredOut(int32_t row, int32_t col, const std::string& filter) const {
  const GridCell* c = Cell(row, col);
  return !c || Lower(c->Display()).find(Lower(filter)) == std::string::npos;
}

void Grid::SetFixedRowHeights(int32_t normal, int32_t large) {
  fixedRow_ = normal < 0 ? 0 : normal;
  fixedLarge_ = large < 0 ? 0 : large;
  SetProp("rowheight", IntText(RowHeight()) + "," + IntText(LargeRowHeight()));
}

int32_t Grid::HitTestColumn(int32_t x) const {
  x += scrollX_;
  int32_t left = 0;
  for (int32_t c = 0; c < ColumnCount(); ++c) {
    int32_t right = left + columns_[c].second;
    if (x >= left && x < right) return c;
    left = right;
  }
  return -1;
}

int32_t Grid::HitTestRow(int32_t y) const {
  if (y < HeaderHeight()) return -1;
  const int32_t at = y - HeaderHeight() + scrollY_;
  const std::vector<int32_t>& rows = ShownRows();
  if (multiLineRows_ == 0) {
    const int32_t row = at / RowHeight();
    return row < static_cast<int32_t>(rows.size()) ? row : -1;
  }
  // A row of several lines is as many rows high, as the screen lays it
  // out: a click on its lower lines is on it, not on the rows after it.
  int32_t bottom = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    bottom += RowLines(rows[i]) * RowHeight();
    if (at < bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void Grid::SetZoomRange(double low, double high) {
  zoomLow_ = std::min(low, high);
  zoomHigh_ = std::max(low, high);
  SetZoom(zoom_);
}

bool Grid::SetZoom(double scale) {
  double z = std::clamp(scale, zoomLow_, zoomHigh_);
  bool exact = z == scale;
  zoom_ = z;
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, z);
  SetProp("zoom", ec == std::errc() ? std::string(buf, p) : std::string("1"));
  return exact;
}

bool Grid::OnInput(const InputEvent& e) {
  using K = InputEvent::Kind;
  // The kept list, not a copy: every input reads it, and a row is taken
  // from it before a handler may change the rows.
  const std::vector<int32_t>& rows = ShownRows();
  if (e.kind == K::ButtonDown && e.button == InputEvent::Button::Left && e.y >= 0 && e.y < HeaderHeight())
    return ClickHeader(HitTestColumn(e.x));
  if (e.kind == K::ButtonUp && e.button == InputEvent::Button::Left) dragRow_ = -1;
  if (e.kind == K::MouseMove && dragRow_ >= 0 && dragRow_ < static_cast<int32_t>(rows.size()) && !single_ &&
      !ranges_.empty()) {
    // Past the last row or above the first, the range reaches that end.
    int32_t index = e.y < HeaderHeight() ? 0 : HitTestRow(e.y);
    if (index < 0) index = static_cast<int32_t>(rows.size()) - 1;
    int32_t col = HitTestColumn(e.x);
    if (col < 0) col = e.x < 0 ? 0 : ColumnCount() - 1;
    const GridRange stretched{std::min(col, dragCol_), std::min(index, dragRow_), std::max(col, dragCol_),
                              std::max(index, dragRow_)};
    GridRange& last = ranges_.back();
    if (last.left == stretched.left && last.top == stretched.top && last.right == stretched.right &&
        last.bottom == stretched.bottom)
      return true;
    last = stretched;
    lastRow_ = rows[index];
    lastCol_ = col;
    SetProp("selection", IntText(++selectionVersion_));
    return true;
  }
  if ((e.kind == K::ButtonDown || e.kind == K::DoubleClick) && e.button == InputEvent::Button::Left) {
    int32_t col = HitTestColumn(e.x), index = HitTestRow(e.y);
    if (col < 0 || index < 0) return false;
    int32_t row = rows[index];
    dragRow_ = -1;
    if (e.kind == K::DoubleClick) {
      const GridCell* c = Cell(row, col);
      if (c && c->type == CellType::Check) return ClickCheck(row, col);
      return BeginEdit(row, col);
    }
    int32_t from = DisplayIndex(currentRow_);
    if ((e.modifiers & kModShift) && from >= 0 && !single_) {
      ranges_.assign(1, GridRange{std::min(col, currentCol_), std::min(index, from),
                                  std::max(col, currentCol_), std::max(index, from)});
      lastRow_ = row;
      lastCol_ = col;
      return true;
    }
    // Ctrl adds the cell as one more range; a plain click starts over.
    // The ranges are set before the current cell moves: the change notice
    // reads them, and saw the click before this one.
    const bool adding = (e.modifiers & kModControl) && !single_ && currentRow_ != 0;
    if (!adding) ranges_.clear();
    ranges_.push_back(GridRange{col, index, col, index});
    lastRow_ = row;
    lastCol_ = col;
    dragRow_ = index;
    dragCol_ = col;
    SetCurrent(row, col);
    return true;
  }
  if (e.kind == K::Char) return TypeCharacter(e);
  if (e.kind == K::KeyDown && e.key == 'A' && (e.modifiers & kModControl) && !single_ && !rows.empty() &&
      ColumnCount() > 0) {
    // Ctrl+A: the whole grid is one range.
    ranges_.assign(1, GridRange{0, 0, ColumnCount() - 1, static_cast<int32_t>(rows.size()) - 1});
    return true;
  }
  if (e.kind == K::VScroll || e.kind == K::HScroll) {
    int32_t pos = std::max(0, e.scrollPos);
    if (e.kind == K::VScroll) {
      scrollY_ = pos;
      SetProp("scroll.y", IntText(pos));
    } else {
      scrollX_ = pos;
      SetProp("scroll.x", IntText(pos));
    }
    return true;
  }
  if (e.kind == K::KeyDown && !rows.empty()) {
    int32_t index = std::max(0, DisplayIndex(currentRow_));
    int32_t col = std::max(0, currentCol_);
    switch (e.key) {
      case kKeyUp: index = std::max(0, index - 1); break;
      case kKeyDown: index = std::min<int32_t>(static_cast<int32_t>(rows.size()) - 1, index + 1); break;
      case kKeyLeft: col = std::max(0, col - 1); break;
      case kKeyRight: col = std::min(ColumnCount() - 1, col + 1); break;
      case kKeyF2: return currentRow_ && BeginEdit(currentRow_, currentCol_);
      default: return false;
    }
    if (ColumnCount() == 0) return false;
    const int32_t row = rows[index];
    ranges_.assign(1, GridRange{col, index, col, index});
    lastRow_ = row;
    lastCol_ = col;
    SetCurrent(row, col);
    return true;
  }
  return Widget::OnInput(e);
}

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool Grid::TypeCharacter(const InputEvent& e) {
  const uint32_t c = static_cast<uint32_t>(e.key);
  if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ||
      (e.modifiers & (kModControl | kModAlt)) != 0)
    return false;
  if (!Editing() && (!typingEdits_ || currentRow_ == 0 || !CanEditCell(currentRow_, currentCol_) ||
                     !BeginTypedEdit(currentRow_, currentCol_) || !Editing()))
    return false;
  // The first character replaces the cell's text, as it replaces the text
  // an editor shows selected; the others follow it.
  AppendUtf8(editText_, c);
  SetProp("edit.text", editText_);
  return true;
}

void Grid::Sort(int32_t col, bool ascending) {
  if (col < 0 || col >= ColumnCount()) return;
  // Sorted by the cells themselves, each row looked up once.
  std::vector<std::pair<const GridCell*, int32_t>> keyed;
  auto order = [&](std::vector<int32_t>& ids) {
    if (ids.size() < 2) return;
    keyed.clear();
    for (int32_t id : ids) keyed.emplace_back(&RowAt(id).cells[col], id);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
      return ascending ? Less(*a.first, *b.first) : Less(*b.first, *a.first);
    });
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
  };
  // Groups keep their places; rows sort within their level.
  bool anyGroup = std::any_of(roots_.begin(), roots_.end(), [&](int32_t r) { return RowAt(r).group; });
  if (!anyGroup) order(roots_);
  for (size_t i = 0; i < rowSlots_.size(); ++i)
    if (rowLive_[i]) order(rowSlots_[i].children);
  ClearMerged();
  ranges_.clear();
  PublishRows();
}

std::string Grid::ExportText(const GridRange& range, bool titles, const std::string& separator) const {
  GridRange r{std::max(0, std::min(range.left, range.right)), std::max(0, std::min(range.top, range.bottom)),
              std::min(ColumnCount() - 1, std::max(range.left, range.right)), std::max(range.top, range.bottom)};
  const std::vector<int32_t>& rows = ShownRows();
  r.bottom = std::min<int32_t>(r.bottom, static_cast<int32_t>(rows.size()) - 1);
  std::string out;
  if (titles && r.left <= r.right) {
    for (int32_t c = r.left; c <= r.right; ++c) out += (c > r.left ? separator : "") + columns_[c].first;
    out += "\r\n";
  }
  for (int32_t i = r.top; i <= r.bottom && r.left <= r.right; ++i) {
    for (int32_t c = r.left; c <= r.right; ++c) {
      if (c > r.left) out += separator;
      const GridRange* m = MergedAt(i, c);
      if (m && (m->top != i || m->left != c)) continue;  // covered by its merged cell
      out += RowAt(rows[i]).cells[c].Display();
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace qeLibrary::plat::ui
