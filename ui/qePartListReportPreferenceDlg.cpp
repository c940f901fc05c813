/*
 * Keeps the part-list report's columns as records and lets the user show, order, rename, add and
 * remove them through a grid dialog and two smaller modal dialogs. The records are the real state
 * and the grid is a view rebuilt from them: a handler finds the record by the name in the row's
 * hidden cell, changes it, refills the grid, then restores the current cell and the buttons.
 * Showing the dialog first matches the records to the active board's component attributes. The Add
 * and Edit dialogs work on the same records through pointers, so those must stay alive while a
 * modal dialog runs.
 */
#include "ui/qePartListReportPreferenceDlg.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "model/qeLibBoard.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;

// A name's place here becomes its default order. RefreshGrid and qePartListGroupedColumn compare
// against the same spellings, so a renamed entry has to be changed there too.
const char* const kPartListBuiltInNames[10] = {"Item Number", "Part",           "Geometry", "Pin Count", "Q'ty",
                                               "Ref.Des",     "Placement Side", "Rotation", "PositionX", "PositionY"};

namespace {

constexpr int32_t kStrokeOk = 6, kStrokeCancel = 7;
constexpr uint32_t kKeySpace = 32;

// The conversion is made only when the string has a buffer; one without gives an empty string.
std::string Text(const qeString& s) { return s.HasBuffer() ? std::string(static_cast<const char*>(s)) : std::string(); }

std::string Lower(const std::string& s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The rows of the grid, in display order.
int32_t RowAt(const qeCBCGPGridCtrl& grid, int32_t index) {
  // Display positions start at 0, while 0 as a row number means "no row". An index outside the
  // list, such as the -1 of CurrentIndex, therefore gives 0, which callers test before touching a
  // cell.
  const std::vector<int32_t>& rows = grid.DisplayRows();
  return index >= 0 && index < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(index)] : 0;
}

int32_t RowCount(const qeCBCGPGridCtrl& grid) { return static_cast<int32_t>(grid.DisplayRows().size()); }

std::string CellText(const qeCBCGPGridCtrl& grid, int32_t row, int32_t col) {
  const GridCell* cell = grid.Cell(row, col);
  return cell != nullptr ? cell->Display() : std::string();
}

void EnableItem(plat::ui::Dialog& dialog, int32_t id, bool on) {
  if (plat::ui::Widget* item = dialog.Item(id)) item->Enable(on);
}

// A grid owned by a dialog: three-state-free header row without sorting,
// a 30-pixel row header and a horizontal scroll bar.
qeCBCGPGridCtrl* MakeDialogGrid(plat::ui::Widget* window, int32_t id, void* owner) {
  auto* grid = window->Add<qeCBCGPGridCtrl>(window, id);
  grid->SetProp("hscroll", "1");
  grid->SetRowHeaderWidth(30);
  grid->SetSingleSelection(true);
  // Rows tall enough for the check boxes and the dialog font's descenders.
  grid->SetFixedRowHeights(20, 40);
  // The grid's callbacks get this pointer back as void* and cast it to the dialog class, so the
  // caller must pass its own `this` of exactly that class.
  grid->m_pOwner = owner;
  grid->Show(true);
  return grid;
}

// Whether a click at (x, y) counts: the grid acts unless its only selected
// cell is the current one and the point lies outside that cell.
bool ClickCounts(const qeCBCGPGridCtrl& grid, int32_t x, int32_t y) {
  // The point (-1, -1) stands for no position and never counts.
  if (x == -1 && y == -1) return false;
  const auto [lastRow, lastCol] = grid.LastSelected();
  const bool single = lastRow == grid.CurrentRow() && lastCol == grid.CurrentColumn() &&
                      grid.SelectionRanges().size() <= 1;
  // With several cells selected, or with no current row, the click counts wherever it lies. The
  // hit test below is for a single selected cell that is also the current one.
  if (!single || grid.CurrentRow() == 0) return true;
  return grid.HitTestRow(y) == grid.CurrentRow() && grid.HitTestColumn(x) == grid.CurrentColumn();
}

// Label and header box sit at the top, the buttons at the bottom right. With cx = 360 the header
// box is 259 wide and spans 91 to 350, OK spans 180 to 260 and Cancel 270 to 350, which leaves a
// right margin of 10. std::max keeps a narrow window from giving a negative width.
void LayoutHeaderDialog(plat::ui::Dialog& dialog, int32_t labelId, int32_t headerId, int32_t cx, int32_t cy) {
  auto place = [&dialog](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = dialog.Item(id)) item->SetRect({x, y, x + std::max(w, 0), y + h});
  };
  place(labelId, 10, 17, 70, 28);
  place(headerId, 91, 10, cx - 101, 28);
  place(plat::ui::kIdOk, cx - 180, cy - 38, 80, 28);
  place(plat::ui::kIdCancel, cx - 90, cy - 38, 80, 28);
}

// A null font leaves the fonts as they are. Ids without a control are passed over, so the grid
// must exist before this call if it is to get the font.
void SetFontOn(plat::ui::Dialog& dialog, const plat::ui::Font* font, std::initializer_list<int32_t> ids) {
  if (font == nullptr) return;
  if (dialog.Window() != nullptr) dialog.Window()->SetFont(*font);
  for (int32_t id : ids)
    if (plat::ui::Widget* item = dialog.Item(id)) item->SetFont(*font);
}

// Runs a dialog's gesture recogniser: 6 is OK, 7 Cancel.
bool TrackStroke(qeStroke& stroke, plat::ui::Dialog& dialog, qeViewFrame* frame, const plat::ui::InputEvent& event,
                 const std::function<void()>& ok, const std::function<void()>& cancel) {
  // The input goes on to the dialog after a gesture too.
  if (frame != nullptr) stroke.RunDialogStrokes(dialog, event, frame->Settings(), ok, cancel);
  return false;
}

}  // namespace

// The lengths are compared first, which spares the two lowered copies for most unequal names.
bool qePartListSameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

// Both sides are lowered, so the needle may be written in any case. An empty needle is found in
// every text.
bool qePartListNameHolds(const std::string& text, const char* needle) {
  return Lower(text).find(Lower(needle)) != std::string::npos;
}

qePartListReportItem* qePartListFind(const qePartListColumns& items, const std::string& name) {
  for (int32_t i = 0; i < items.GetCount(); ++i)
    if (qePartListSameName(Text(items.GetAt(i)->name), name)) return items.GetAt(i);
  return nullptr;
}

bool qePartListGroupedColumn(const std::string& name) {
  for (const char* single : {"Placement Side", "PositionX", "PositionY", "Rotation"})
    if (qePartListSameName(name, single)) return false;
  return true;
}

// The sort runs on raw pointers into the vector, so it relies on GetAt returning a reference into
// contiguous storage. The early return also keeps GetAt(0) from being called on an empty list.
void qePartListSortByOrder(qePartListColumns& items) {
  if (items.GetCount() < 2) return;
  qePartListReportItem** first = &items.GetAt(0);
  std::stable_sort(first, first + items.GetCount(),
                   [](const qePartListReportItem* a, const qePartListReportItem* b) { return a->order < b->order; });
}

// ------------------------------------------------------ preference dialog

plat::ui::DialogTemplate qePartListReportPreferenceDlg::MakeTemplate() {
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Report Part List";
  t.rect = {0, 0, 440, 400};
  // The items carry empty rectangles because Layout places them. The grid has no item here;
  // InitGrid creates it once the window exists.
  t.items = {
      DialogItem{IDC_SEPARATE, ItemKind::Check, "Report each part entry on a separate line", {}, 0},
      DialogItem{IDC_MOVE_UP, ItemKind::Button, "Move Up", {}, 0},
      DialogItem{IDC_MOVE_DOWN, ItemKind::Button, "Move Down", {}, 0},
      DialogItem{IDC_ADD, ItemKind::Button, "Add", {}, 0},
      DialogItem{IDC_DELETE, ItemKind::Button, "Delete", {}, 0},
      DialogItem{IDC_EDIT, ItemKind::Button, "Edit", {}, 0},
      DialogItem{IDC_SEPARATOR, ItemKind::Static, "", {}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}

qePartListReportPreferenceDlg::qePartListReportPreferenceDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame) {}

qePartListReportPreferenceDlg::~qePartListReportPreferenceDlg() {
  XDeleteAll(columns);
  XDeleteAll(catalogue);
}

// The vectors hold plain pointers and this dialog owns the records, so they are deleted before the
// list is emptied. Pointers got from FindColumn or FindCatalogItem are dangling afterwards.
void qePartListReportPreferenceDlg::XDeleteAll(qePartListColumns& items) {
  for (int32_t i = 0; i < items.GetCount(); ++i) delete items.GetAt(i);
  items.RemoveAll();
}

// InitDefaults comes before Layout because it creates the grid, which Layout then places with the
// other controls.
bool qePartListReportPreferenceDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  InitDefaults();
  if (plat::ui::Widget* line = Item(IDC_SEPARATOR)) line->SetProp("etched", "1");
  const plat::WindowRect r = Window()->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

void qePartListReportPreferenceDlg::InitDefaults() {
  // The grid is built once and kept when the defaults are set again. Without a window it stays
  // null, which is why the other methods test m_grid.
  if (m_grid == nullptr) InitGrid();
  RefreshGrid();
  SetSeparateLines(true);
  XDeleteAll(columns);
  XDeleteAll(catalogue);
  int32_t order = 0;
  // A built-in name gets two separate records: a column with an order and the output flag, and a
  // catalogue entry whose order stays -1. Deleting the column later leaves the entry, so the name
  // can be added again. The new records get their rows at the next RefreshGrid, which OnShowWindow
  // runs.
  for (const char* name : kPartListBuiltInNames) {
    auto* column = new qePartListReportItem();
    column->header = column->name = name;
    column->flags = qePartListReportItem::kBuiltIn | qePartListReportItem::kOutput;
    column->order = order++;
    columns.Add(column);
    auto* entry = new qePartListReportItem();
    entry->header = entry->name = name;
    entry->flags = qePartListReportItem::kBuiltIn;
    catalogue.Add(entry);
  }
}

void qePartListReportPreferenceDlg::InitGrid() {
  plat::ui::Widget* window = Window();
  if (window == nullptr) return;
  m_grid = MakeDialogGrid(window, IDC_GRID, this);
  // The first column has no width and holds the record's name. Rows are matched to records by it,
  // since the visible header can be edited and need not be unique.
  m_grid->AddColumn("Hidden", 0);
  m_grid->AddColumn("Output", 50);
  m_grid->AddColumn("Header", 227);
  m_grid->m_pfnOnLButtonDown = [](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    // A press focuses the grid, as a click on any control does.
    if (phase == 0) static_cast<qePartListReportPreferenceDlg*>(owner)->m_grid->SetFocus();
  };
  // A release acts only while the grid has the focus, which the press callback above gives it.
  m_grid->m_pfnOnLButtonUp = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    auto* self = static_cast<qePartListReportPreferenceDlg*>(owner);
    if (self->m_grid->HasFocus() && ClickCounts(*self->m_grid, x, y)) self->ApplyOutputBox();
  };
  m_grid->m_pfnOnKeyUp = [](void* owner, uint32_t key, uint32_t, uint32_t) {
    auto* self = static_cast<qePartListReportPreferenceDlg*>(owner);
    if (key == kKeySpace)
      self->ApplyOutputBox();
    else if (key >= 33 && key <= 40)
      self->UpdateButtons();
  };
}

// The pointer is kept, not a copy, and is handed on to the Add and Edit dialogs, so the font must
// outlive its use here.
void qePartListReportPreferenceDlg::SetFonts(const plat::ui::Font* newFont) {
  font = newFont;
  SetFontOn(*this, font,
            {IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_ADD, IDC_DELETE, IDC_SEPARATE, IDC_EDIT, IDC_GRID, plat::ui::kIdOk,
             plat::ui::kIdCancel});
}

// A missing check box counts as ticked, which matches the default set by InitDefaults.
bool qePartListReportPreferenceDlg::IsSeparateLines() const {
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_SEPARATE);
  return box == nullptr || box->Check() != 0;
}

void qePartListReportPreferenceDlg::SetSeparateLines(bool on) {
  if (auto* box = ItemAs<plat::ui::CheckBox>(IDC_SEPARATE)) box->SetCheck(on ? 1 : 0);
}

// Runs in two steps: records of attributes no longer used are removed, then unknown attributes are
// added. Built-in records are never removed. A null board, or one without an entry for component
// attributes, leaves everything as it was, the key attributes included.
void qePartListReportPreferenceDlg::RefreshFromBoard(const qeLibBoard* board) {
  if (board == nullptr) return;
  const qeContainerMap<qeString, bool>* used = board->GetUsedAttributes().Lookup(QE_TYPE_INSTCOMP);
  if (used == nullptr) return;
  // Removes every attribute record (not built in) whose name the board no
  // longer uses, closing the gap in the column orders.
  auto prune = [this, used](qePartListColumns& items, bool ordered) {
    // The index advances only past a record that stays; after a removal the next record is
    // expected in slot i.
    for (int32_t i = 0; i < items.GetCount();) {
      qePartListReportItem* item = items.GetAt(i);
      if ((item->flags & qePartListReportItem::kBuiltIn) != 0 || used->Contains(item->name)) {
        ++i;
        continue;
      }
      // Forgetting the description column lets a later attribute take that role. The catalogue
      // pass does this also when the user had already deleted the column itself.
      if (!descriptionColumn.IsEmpty() && qePartListSameName(Text(descriptionColumn), Text(item->name)))
        descriptionColumn = "";
      // Orders must stay without gaps: when the column of order 2 goes, 3 becomes 2 and 4 becomes
      // 3. Catalogue entries have no place in the sequence, so their pass skips this.
      if (ordered && item->order >= 0)
        for (int32_t j = 0; j < columns.GetCount(); ++j)
          if (columns.GetAt(j)->order > item->order) --columns.GetAt(j)->order;
      items.RemoveAt(i);
      delete item;
    }
  };
  prune(columns, true);
  prune(catalogue, false);
  keyAttributeA = "";
  keyAttributeB = "";
  for (auto it = used->GetIterator(); it.GetNode() != nullptr; it++) {
    const std::string name = Text(it.GetKey());
    // "Description" is passed over here just as RefreshGrid and FillGrid leave it out of their
    // rows.
    if (name.empty() || qePartListSameName(name, "Description")) continue;
    // The catalogue, not the column list, decides whether an attribute is new. A description
    // column the user deleted is thus not put back at the next show, because its catalogue entry
    // is still there.
    if (FindCatalogItem(name) == nullptr) {
      if (descriptionColumn.IsEmpty() && (qePartListNameHolds(name, "DESC") || qePartListNameHolds(name, "VALUE") ||
                                          qePartListNameHolds(name, "SPEC"))) {
        // The new column takes the third place. Orders above 1 move up first, so with the default
        // columns Geometry goes from 2 to 3 and the attribute gets 2, right after Part.
        descriptionColumn = name.c_str();
        for (int32_t j = 0; j < columns.GetCount(); ++j)
          if (columns.GetAt(j)->order > 1) ++columns.GetAt(j)->order;
        auto* column = new qePartListReportItem();
        column->header = column->name = name.c_str();
        column->flags = qePartListReportItem::kOutput;
        column->order = 2;
        columns.Add(column);
      }
      auto* entry = new qePartListReportItem();
      entry->header = entry->name = name.c_str();
      catalogue.Add(entry);
    }
    // These keys are set anew at each refresh, and a later match replaces an earlier one. A name
    // holding both DESC and SPEC counts as DESC; one holding just VALUE sets neither key, though
    // it may become the description column.
    if (qePartListNameHolds(name, "DESC"))
      keyAttributeA = name.c_str();
    else if (qePartListNameHolds(name, "SPEC"))
      keyAttributeB = name.c_str();
  }
}

// The records are sorted first, so rows follow the order values. Refilling drops the rows and the
// selection; callers that want to keep the user's place read the index and column beforehand and
// call SetCurrentIndex afterwards.
void qePartListReportPreferenceDlg::RefreshGrid() {
  if (m_grid == nullptr) return;
  m_grid->BeginUpdate();
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  qePartListSortByOrder(columns);
  const bool separate = IsSeparateLines();
  for (int32_t i = 0; i < columns.GetCount(); ++i) {
    const qePartListReportItem& item = *columns.GetAt(i);
    const std::string name = Text(item.name);
    // Such a record gets no row but stays in the list and keeps its order.
    if (item.order < 0 || qePartListSameName(name, "Description") || item.header.IsEmpty()) continue;
    // One line per part makes a quantity pointless, so "Q'ty" is hidden; grouped lines hide the
    // columns that differ per placed part. Of the ten built-in columns, nine show in the first
    // mode and six in the second.
    if (separate ? qePartListSameName(name, "Q'ty") : !qePartListGroupedColumn(name)) continue;
    const int32_t row = m_grid->AddRow();
    GridCell hidden = GridCell::Text(name), header = GridCell::Text(Text(item.header));
    hidden.readOnly = header.readOnly = true;
    m_grid->SetCell(row, kColHidden, hidden);
    m_grid->ReplaceItem(row, kColOutput,
                        std::make_unique<qeBCGPGridCheckItem>((item.flags & qePartListReportItem::kOutput) != 0));
    m_grid->SetCell(row, kColHeader, header);
  }
  m_grid->EndUpdate();
  m_grid->Invalidate();
}

std::string qePartListReportPreferenceDlg::RowName(int32_t index) const {
  const int32_t row = m_grid != nullptr ? RowAt(*m_grid, index) : 0;
  return row != 0 ? CellText(*m_grid, row, kColHidden) : std::string();
}

int32_t qePartListReportPreferenceDlg::CurrentIndex() const {
  return m_grid != nullptr && m_grid->CurrentRow() != 0 ? m_grid->DisplayIndex(m_grid->CurrentRow()) : -1;
}

// SetCurrent takes a row number but the selection range takes display positions, hence both `row`
// and `index`. An index past the end changes nothing, and a column of -1 becomes 0.
void qePartListReportPreferenceDlg::SetCurrentIndex(int32_t index, int32_t column) {
  const int32_t row = m_grid != nullptr ? RowAt(*m_grid, index) : 0;
  if (row == 0) return;
  m_grid->SetCurrent(row, std::max(column, 0));
  m_grid->AddSelectionRange({std::max(column, 0), index, std::max(column, 0), index});
}

// Move Up needs a row above and Move Down a row below. With nine rows, Move Down is enabled for
// indexes 0 to 7. Without a current row only Add remains enabled, as it can append at the end.
void qePartListReportPreferenceDlg::UpdateButtons() {
  const int32_t r = CurrentIndex();
  const int32_t rows = m_grid != nullptr ? RowCount(*m_grid) : 0;
  EnableItem(*this, IDC_MOVE_UP, r > 0);
  EnableItem(*this, IDC_MOVE_DOWN, r >= 0 && r <= rows - 2);
  EnableItem(*this, IDC_DELETE, r >= 0);
  EnableItem(*this, IDC_EDIT, r >= 0);
  EnableItem(*this, IDC_ADD, true);
}

// The buttons are updated for any row, but a record changes only when the current cell is in the
// Output column. Clearing the flag keeps the column's row and place.
void qePartListReportPreferenceDlg::ApplyOutputBox() {
  UpdateButtons();
  if (m_grid == nullptr || m_grid->CurrentRow() == 0 || m_grid->CurrentColumn() != kColOutput) return;
  qeBCGPGridCheckItem* box = m_grid->CheckItemAt(m_grid->CurrentRow(), kColOutput);
  qePartListReportItem* item = FindColumn(CellText(*m_grid, m_grid->CurrentRow(), kColHidden));
  if (box == nullptr || item == nullptr) return;
  if (box->GetValue())
    item->flags |= qePartListReportItem::kOutput;
  else
    item->flags &= ~qePartListReportItem::kOutput;
  m_grid->Invalidate();
}

// The target is the neighbouring shown row, which may be more than one order away when hidden
// columns lie between. From the defaults with separate lines, moving Ref.Des (5) up targets Pin
// Count (3): Pin Count becomes 4, the hidden Q'ty becomes 5 and Ref.Des takes 3.
void qePartListReportPreferenceDlg::MoveColumn(bool up) {
  if (m_grid == nullptr) return;
  const int32_t r = CurrentIndex();
  const int32_t rows = RowCount(*m_grid);
  if (r < 0 || (up && r < 1) || (!up && r > rows - 2)) return;
  const int32_t t = up ? r - 1 : r + 1;
  qePartListReportItem* moved = FindColumn(RowName(r));
  const qePartListReportItem* target = FindColumn(RowName(t));
  if (moved == nullptr || target == nullptr) return;
  // Both orders are copied before the loop, since the loop changes the target's own order.
  const int32_t from = moved->order, to = target->order;
  // Every column between the two shifts by one, the ones the current mode
  // hides included, so they keep their places among the others.
  for (int32_t i = 0; i < columns.GetCount(); ++i) {
    int32_t& o = columns.GetAt(i)->order;
    if (up && to <= o && o < from) ++o;
    if (!up && from < o && o <= to) --o;
  }
  moved->order = to;
  const int32_t column = m_grid->CurrentColumn();
  RefreshGrid();
  SetCurrentIndex(t, column);
  UpdateButtons();
}

void qePartListReportPreferenceDlg::OnBtnAdd() {
  if (m_grid == nullptr) return;
  // Without a current row the new column goes last: ten columns have orders 0 to 9, so 9 is passed
  // and the new one gets 10. This holds as long as the orders have no gaps. An empty list gives -1
  // and the first column gets 0.
  int32_t position = columns.GetCount() - 1;
  const int32_t r = CurrentIndex();
  if (m_grid->CurrentRow() != 0) {
    const qePartListReportItem* current = FindColumn(RowName(r));
    if (current == nullptr) return;
    position = current->order;
  }
  const int32_t column = m_grid->CurrentColumn();
  qePartListAddPropertyDlg add(m_frame);
  add.font = font;
  add.columns = &columns;
  add.catalogue = &catalogue;
  add.insertAfter = position;
  if (runAddDialog)
    runAddDialog(add);
  else
    add.DoModal();
  // Refilled after Cancel as well. The index from before the dialog is restored, so the current
  // row stays where it was and an added column follows it.
  RefreshGrid();
  SetCurrentIndex(r, column);
  UpdateButtons();
}

// Removes the column and leaves its catalogue entry, so the Add dialog offers the name again.
// Orders above the removed one drop by one to close the gap.
void qePartListReportPreferenceDlg::OnBtnDelete() {
  if (m_grid == nullptr) return;
  const int32_t r = CurrentIndex();
  if (r >= 0) {
    const std::string name = RowName(r);
    for (int32_t i = 0; i < columns.GetCount(); ++i) {
      qePartListReportItem* item = columns.GetAt(i);
      if (!qePartListSameName(Text(item->name), name)) continue;
      if (item->order >= 0)
        for (int32_t j = 0; j < columns.GetCount(); ++j)
          if (columns.GetAt(j)->order > item->order) --columns.GetAt(j)->order;
      // The record leaves the list before it is deleted, and the loop ends at once because the
      // indexes have shifted.
      columns.RemoveAt(i);
      delete item;
      break;
    }
  }
  const int32_t column = m_grid->CurrentColumn();
  RefreshGrid();
  int32_t next = r;
  // After the last row is deleted the one above becomes current: with nine rows and r = 8, eight
  // remain and 7 is chosen. Deleting the sole row gives -1 and nothing is selected.
  if (next == RowCount(*m_grid)) next = next - 1;
  if (next >= 0) SetCurrentIndex(next, column);
  UpdateButtons();
}

void qePartListReportPreferenceDlg::OnBtnEdit() {
  // CurrentIndex is also -1 without a grid, so m_grid can be used below this test.
  const int32_t r = CurrentIndex();
  if (r < 0) return;
  qePartListReportItem* item = FindColumn(RowName(r));
  const int32_t column = m_grid->CurrentColumn();
  qePartListEditPropertyDlg edit(m_frame);
  edit.font = font;
  // The dialog writes into this very record when OK is chosen. If the header is left empty, the
  // refill below gives the record no row.
  edit.item = item;
  if (runEditDialog)
    runEditDialog(edit);
  else
    edit.DoModal();
  RefreshGrid();
  SetCurrentIndex(r, column);
  UpdateButtons();
}

void qePartListReportPreferenceDlg::OnSeparateLines() {
  RefreshGrid();
  UpdateButtons();
}

// The refresh must come before the grid is filled, since it can delete records and add columns.
// Without an active view the present records are shown unchanged.
void qePartListReportPreferenceDlg::OnShowWindow() {
  const qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (view != nullptr) RefreshFromBoard(view->GetBoardPtr());
  RefreshGrid();
  UpdateButtons();
}

void qePartListReportPreferenceDlg::Layout(int32_t cx, int32_t cy) {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + std::max(w, 0), y + std::max(h, 0)});
  };
  // The caption needs more than the classic 230 pixels in today's fonts;
  // the row is free up to the buttons' column.
  place(IDC_SEPARATE, 10, 5, 320, 28);
  if (m_grid != nullptr) m_grid->SetRect({10, 35, 10 + std::max(cx - 105, 0), 35 + std::max(cy - 93, 0)});
  // The buttons are 33 pixels apart starting at 35, which puts the fifth, Edit, at 35 + 4 * 33 =
  // 167.
  const int32_t buttons[] = {IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_ADD, IDC_DELETE};
  for (int32_t i = 0; i < 4; ++i) place(buttons[i], 345, 35 + 33 * i, 80, 28);
  place(IDC_EDIT, 345, 167, 80, 28);
  place(IDC_SEPARATOR, 0, cy - 48, cx, 1);
  place(plat::ui::kIdOk, 260, cy - 38, 80, 28);
  place(plat::ui::kIdCancel, 345, cy - 38, 80, 28);
}

void qePartListReportPreferenceDlg::XHide() {
  if (Window() != nullptr) Window()->Show(false);
}

// The report runs while the dialog is still visible. The window is then hidden rather than ended,
// so the records and the user's choices are there at the next show.
void qePartListReportPreferenceDlg::OnOK() {
  if (m_runReport) m_runReport();
  XHide();
}

void qePartListReportPreferenceDlg::OnCancel() { XHide(); }

bool qePartListReportPreferenceDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case IDC_MOVE_UP: MoveColumn(true); return true;
      case IDC_MOVE_DOWN: MoveColumn(false); return true;
      case IDC_ADD: OnBtnAdd(); return true;
      case IDC_DELETE: OnBtnDelete(); return true;
      case IDC_EDIT: OnBtnEdit(); return true;
      case IDC_SEPARATE: OnSeparateLines(); return true;
      default: break;
    }
  }
  return Dialog::HandleControl(id, code);
}

bool qePartListReportPreferenceDlg::PreTranslate(const plat::ui::InputEvent& event) {
  TrackStroke(
      m_stroke, *this, m_frame, event, [this] { OnOK(); }, [this] { OnCancel(); });
  return Dialog::PreTranslate(event);
}

// ------------------------------------------------------------ Add Property

namespace {
// The Add and Edit Property dialogs: a header caption and box, OK and
// Cancel (the Add dialog lays its property grid out below them).
plat::ui::DialogTemplate HeaderDialogTemplate(int32_t id, const char* caption, int32_t height) {
  // Both dialogs use the same ids for label and header box, which is why the Add dialog's
  // constants serve for Edit too. The two must stay equal.
  plat::ui::DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.rect = {0, 0, 360, height};
  t.items = {
      DialogItem{qePartListAddPropertyDlg::IDC_LABEL, ItemKind::Static, "Header :", {}, 0},
      DialogItem{qePartListAddPropertyDlg::IDC_HEADER, ItemKind::Edit, "", {}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}
}  // namespace

plat::ui::DialogTemplate qePartListAddPropertyDlg::MakeTemplate() {
  return HeaderDialogTemplate(IDD, "Add Property", 420);
}

qePartListAddPropertyDlg::qePartListAddPropertyDlg(qeViewFrame* frame) : Dialog(MakeTemplate()), m_frame(frame) {}

bool qePartListAddPropertyDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Widget* window = Window();
  m_grid = MakeDialogGrid(window, IDC_GRID, this);
  m_grid->AddColumn("Add", 50);
  m_grid->AddColumn("Properties", 268);
  m_grid->m_pfnOnLButtonDown = [](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    if (phase == 0) static_cast<qePartListAddPropertyDlg*>(owner)->m_grid->SetFocus();
  };
  m_grid->m_pfnOnLButtonUp = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    auto* self = static_cast<qePartListAddPropertyDlg*>(owner);
    if (self->m_grid->HasFocus() && ClickCounts(*self->m_grid, x, y)) self->ChooseCurrentRow();
  };
  // Moving with the keyboard ticks the new current row as well, so the tick follows the cursor and
  // needs no press of the space bar.
  m_grid->m_pfnOnKeyUp = [](void* owner, uint32_t key, uint32_t, uint32_t) {
    if (key == kKeySpace || (key >= 33 && key <= 40)) static_cast<qePartListAddPropertyDlg*>(owner)->ChooseCurrentRow();
  };
  const plat::WindowRect r = window->Rect();
  // The lower limits 11 and 49 leave the grid at least one pixel wide and high in a very small
  // window.
  m_grid->SetRect({10, 48, std::max(11, r.right - r.left - 10), std::max(49, r.bottom - r.top - 48)});
  // Typing of an earlier opening is forgotten.
  if (catalogue != nullptr)
    for (int32_t i = 0; i < catalogue->GetCount(); ++i) catalogue->GetAt(i)->header = catalogue->GetAt(i)->name;
  // OK stays disabled until ChooseCurrentRow finds a current row.
  EnableItem(*this, plat::ui::kIdOk, false);
  FillGrid();
  SetFontOn(*this, font, {IDC_LABEL, IDC_HEADER, IDC_GRID, plat::ui::kIdOk, plat::ui::kIdCancel});
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

// Offers the catalogue entries whose names are not yet columns. The catalogue is walked twice to
// put dotted names last: with "A.X", "B" and "C" the rows read "B", "C", "A.X".
void qePartListAddPropertyDlg::FillGrid() {
  if (m_grid == nullptr) return;
  m_grid->BeginUpdate();
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  std::set<std::string> taken;
  if (columns != nullptr)
    for (int32_t i = 0; i < columns->GetCount(); ++i) taken.insert(Text(columns->GetAt(i)->name));
  // Plain names first, in catalogue order, then the dotted (prefixed) ones.
  for (const bool dotted : {false, true}) {
    for (int32_t i = 0; catalogue != nullptr && i < catalogue->GetCount(); ++i) {
      const std::string name = Text(catalogue->GetAt(i)->name);
      if (taken.count(name) != 0 || qePartListSameName(name, "Description")) continue;
      const bool hasDot = !name.empty() && name.find('.') != std::string::npos;
      if (hasDot != dotted) continue;
      const int32_t row = m_grid->AddRow();
      auto box = std::make_unique<qeBCGPGridCheckItem>(false);
      box->m_bDblClkToggles = false;
      m_grid->ReplaceItem(row, kColAdd, std::move(box));
      GridCell cell = GridCell::Text(name);
      cell.readOnly = true;
      m_grid->SetCell(row, kColProperty, cell);
    }
  }
  m_grid->EndUpdate();
  m_grid->Invalidate();
}

void qePartListAddPropertyDlg::SetHeaderText(const std::string& text) {
  // Showing an entry's header is no typing: the entry keeps it as it is.
  m_settingHeader = true;
  if (plat::ui::Widget* box = Item(IDC_HEADER)) box->SetText(text);
  m_settingHeader = false;
}

void qePartListAddPropertyDlg::ChooseCurrentRow() {
  if (m_grid == nullptr) return;
  const int32_t current = m_grid->CurrentRow();
  if (current == 0 || m_grid->DisplayIndex(current) < 0) {
    SetHeaderText("");
    EnableItem(*this, plat::ui::kIdOk, false);
    return;
  }
  m_grid->BeginUpdate();
  EnableItem(*this, plat::ui::kIdOk, true);
  // Clearing the boxes of the other rows first makes the ticks act as a single choice.
  for (int32_t row : m_grid->DisplayRows()) m_grid->SetCell(row, kColAdd, GridCell::Check(false));
  m_grid->SetCell(current, kColAdd, GridCell::Check(true));
  m_grid->EndUpdate();
  m_grid->Invalidate();
  if (catalogue == nullptr) return;
  if (const qePartListReportItem* entry = qePartListFind(*catalogue, CellText(*m_grid, current, kColProperty)))
    SetHeaderText(Text(entry->header));
}

// Typed text goes straight into the catalogue entry, so it is still there when the user picks
// another row and comes back. OnOK copies it into the new column; the next opening resets it to
// the name.
void qePartListAddPropertyDlg::OnChangeHeader() {
  if (m_settingHeader || m_grid == nullptr || catalogue == nullptr) return;
  const int32_t current = m_grid->CurrentRow();
  if (current == 0 || m_grid->DisplayIndex(current) < 0) return;
  qePartListReportItem* entry = qePartListFind(*catalogue, CellText(*m_grid, current, kColProperty));
  plat::ui::Widget* box = Item(IDC_HEADER);
  if (entry != nullptr && box != nullptr) entry->header = box->Text().c_str();
}

// Turns ticked rows into new column records, which then belong to the owner of `columns`. The
// catalogue entry stays and is hidden by FillGrid while the column exists. With no ticked row
// nothing is added, and the dialog closes all the same.
void qePartListAddPropertyDlg::OnOK() {
  if (m_grid != nullptr && columns != nullptr && catalogue != nullptr) {
    for (int32_t row : m_grid->DisplayRows()) {
      const GridCell* box = m_grid->Cell(row, kColAdd);
      if (box == nullptr || box->type != plat::ui::CellType::Check || !box->check) continue;
      const qePartListReportItem* entry = qePartListFind(*catalogue, CellText(*m_grid, row, kColProperty));
      if (entry == nullptr) continue;
      auto* column = new qePartListReportItem();
      column->header = entry->header;
      column->name = entry->name;
      // The entry's flags are carried over so that a built-in column added again keeps kBuiltIn;
      // without it the next board refresh would remove it as an unused attribute.
      column->flags = entry->flags | qePartListReportItem::kOutput;
      // Makes room behind insertAfter: with 3, the orders 4 and above go up by one and the new
      // column gets 4. Since insertAfter is raised too, a further ticked row would follow at 5.
      if (insertAfter >= 0)
        for (int32_t i = 0; i < columns->GetCount(); ++i)
          if (columns->GetAt(i)->order > insertAfter) ++columns->GetAt(i)->order;
      column->order = ++insertAfter;
      columns->Add(column);
    }
    m_grid->Invalidate();
  }
  EndDialog(plat::ui::kIdOk);
}

void qePartListAddPropertyDlg::Layout(int32_t cx, int32_t cy) { LayoutHeaderDialog(*this, IDC_LABEL, IDC_HEADER, cx, cy); }

bool qePartListAddPropertyDlg::HandleControl(int32_t id, uint16_t code) {
  // Each edit of the header box reaches the entry through this notification, including the one
  // from SetHeaderText, which OnChangeHeader ignores by its flag.
  if (id == IDC_HEADER && code == plat::ui::kNotifyChange) {
    OnChangeHeader();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qePartListAddPropertyDlg::PreTranslate(const plat::ui::InputEvent& event) {
  TrackStroke(
      m_stroke, *this, m_frame, event, [this] { OnOK(); }, [this] { OnCancel(); });
  return Dialog::PreTranslate(event);
}

// ----------------------------------------------------------- Edit Property

plat::ui::DialogTemplate qePartListEditPropertyDlg::MakeTemplate() {
  return HeaderDialogTemplate(IDD, "Edit Property", 140);
}

qePartListEditPropertyDlg::qePartListEditPropertyDlg(qeViewFrame* frame) : Dialog(MakeTemplate()), m_frame(frame) {}

bool qePartListEditPropertyDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetFontOn(*this, font, {IDC_LABEL, IDC_HEADER, plat::ui::kIdOk, plat::ui::kIdCancel});
  if (item != nullptr)
    if (plat::ui::Widget* box = Item(IDC_HEADER)) box->SetText(Text(item->header));
  const plat::WindowRect r = Window()->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

// The record is written here and nowhere else in this dialog, so Cancel leaves the header as it
// was. The name stays the same, so the caller's rows still match their records.
void qePartListEditPropertyDlg::OnOK() {
  if (item != nullptr)
    if (plat::ui::Widget* box = Item(IDC_HEADER)) item->header = box->Text().c_str();
  EndDialog(plat::ui::kIdOk);
}

void qePartListEditPropertyDlg::Layout(int32_t cx, int32_t cy) {
  LayoutHeaderDialog(*this, IDC_LABEL, IDC_HEADER, cx, cy);
}

bool qePartListEditPropertyDlg::PreTranslate(const plat::ui::InputEvent& event) {
  TrackStroke(
      m_stroke, *this, m_frame, event, [this] { OnOK(); }, [this] { OnCancel(); });
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
