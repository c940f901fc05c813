/*
 * Turns a board's components into grid rows and turns selected rows back into a selection in the
 * active view. OnInitDialog creates the grid through InitGrid, and until then the methods that
 * need it return early. BuildRows fills the grid and remembers, per grid row id, the components
 * behind it, together with the board they came from. The mouse and key handlers lead to
 * SelectRowObjects, which looks those components up again and uses them only while the active view
 * still shows that same board. Saving and copying read the finished grid, not the board.
 */
#include "ui/qeOutputPartListDlg.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "platform/files.h"
#include "ui/qeOutputReportFile.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;

namespace {

constexpr int32_t kBottomLayer = 4094;
constexpr int32_t kColumnWidth = 100;

// A string without a buffer gives an empty text, so the character pointer is read only when a
// buffer exists.
std::string Text(const qeString& s) { return s.HasBuffer() ? std::string(static_cast<const char*>(s)) : std::string(); }

// printf's %g (six significant digits, trailing zeros dropped) without the
// locale: 90 gives 90, 1234.5678 gives 1234.57.
std::string ShortNumber(double value) {
  // Six significant digits need at most 13 characters, as in -1.23457e-308, so 32 are ample and
  // the "0" below is only a fallback.
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// What a built-in column shows; kAttribute for an attribute column.
enum class Value { kAttribute, kItemNumber, kPart, kGeometry, kPinCount, kQuantity, kRefDes, kSide, kRotation, kX, kY, kNone };

// A record's value in the report's mode. The side, rotation and positions
// describe one placed component, so a grouped row has none; a quantity only
// means something for a group. A record without a value in its mode writes
// nothing, even where its header shares a column shown for another record.
Value ValueOf(const qePartListReportItem& item, bool separate) {
  // The flag decides before the name does: an attribute that happens to be called "Part" is still
  // read as an attribute.
  if ((item.flags & qePartListReportItem::kBuiltIn) == 0) return Value::kAttribute;
  static const std::pair<const char*, Value> kNames[] = {
      {"Item Number", Value::kItemNumber}, {"Part", Value::kPart},        {"Geometry", Value::kGeometry},
      {"Pin Count", Value::kPinCount},     {"Q'ty", Value::kQuantity},    {"Ref.Des", Value::kRefDes},
      {"Placement Side", Value::kSide},    {"Rotation", Value::kRotation}, {"PositionX", Value::kX},
      {"PositionY", Value::kY}};
  const std::string name = Text(item.name);
  for (const auto& [text, value] : kNames) {
    if (!qePartListSameName(name, text)) continue;
    const bool oneComponent = value == Value::kSide || value == Value::kRotation || value == Value::kX ||
                              value == Value::kY;
    // With separate lines "Q'ty" yields kNone. In grouped mode "Rotation" does, while "Part"
    // passes in both modes.
    if (separate ? value == Value::kQuantity : oneComponent) return Value::kNone;
    return value;
  }
  return Value::kNone;
}

// The grouping key of a component. The pieces are joined by a NUL byte,
// which no design text holds, so geometry AB with part C and geometry A
// with part BC stay apart. A component with nothing to group by is keyed by
// its reference designator in a key space of its own ('R' against 'K'), so
// it never meets a real key.
std::string GroupKey(const qeInstComp& comp, const qeString& keyA, const qeString& keyB) {
  // An unset key attribute contributes an empty piece, so a real key has four terminators:
  // geometry AB, part C and no key attributes give K, AB, NUL, C, NUL, NUL, NUL.
  const std::string pieces[] = {Text(comp.GetGeometryName()), Text(comp.GetPartName()),
                                keyA.IsEmpty() ? std::string() : Text(comp.GetAttributeValue(keyA)),
                                keyB.IsEmpty() ? std::string() : Text(comp.GetAttributeValue(keyB))};
  std::string key(1, 'K');
  // Emptiness is tracked piece by piece because the key itself already holds the 'K' and the
  // terminators and is never empty.
  bool empty = true;
  for (const std::string& piece : pieces) {
    key += piece;
    key.push_back('\0');
    empty = empty && piece.empty();
  }
  if (!empty) return key;
  key.assign(1, 'R');
  key += Text(comp.GetRefDes());
  return key;
}

// One grid row before it is written. The first component supplies the cells that are not taken
// from the whole group.
struct Row {
  std::string refs;                 // the reference text of the row
  std::vector<qeInstComp*> comps;   // its components, in board order
};

// RowComponents returns a reference, so its answer for an unknown row must be an object that
// outlives the call.
const std::vector<qeInstComp*> kNoComponents;

}  // namespace

// The grid is not among these items; InitGrid adds it to the window later. OK and Cancel exist but
// are hidden and disabled.
plat::ui::DialogTemplate qeOutputPartListDlg::MakeTemplate() {
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Part List";
  t.items = {
      DialogItem{IDC_SAVE, ItemKind::Button, "", {8, 2, 32, 26}, 0},
      DialogItem{IDC_COPY, ItemKind::Button, "", {32, 2, 56, 26}, 0},
      DialogItem{IDC_EXECUTE, ItemKind::Button, "", {56, 2, 80, 26}, 0},
      DialogItem{IDC_FIT, ItemKind::Check, "Fit Selected", {84, 2, 184, 26}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {},
                 plat::ui::kItemHidden | plat::ui::kItemDisabled},
  };
  return t;
}

// The frame may be null; the methods that use it test for that first.
qeOutputPartListDlg::qeOutputPartListDlg(qeViewFrame* frame) : Dialog(MakeTemplate()), m_frame(frame) {}

bool qeOutputPartListDlg::IsGroupedColumn(const qeString& name) { return qePartListGroupedColumn(Text(name)); }

bool qeOutputPartListDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  InitGrid();
  static const struct {
    int32_t id, icon;
    const char* tip;
  } kButtons[] = {{IDC_SAVE, 377, "Save"}, {IDC_COPY, 375, "Copy"}, {IDC_EXECUTE, 462, "Execute"}};
  for (const auto& b : kButtons)
    if (auto* button = ItemAs<plat::ui::Button>(b.id)) {
      button->SetImage(b.icon);
      button->SetProp("tip", b.tip);
      button->SetProp("tooltip", b.tip);
      button->SetProp("flat", "1");
    }
  // Without a frame the switch starts on.
  SetFitSelected(m_frame == nullptr || m_frame->GetReportFitSelected() != 0);
  return true;
}

// Must run before anything that fills or reads the grid. The handlers cast their owner argument
// back to this page, so m_pOwner has to point to this object.
void qeOutputPartListDlg::InitGrid() {
  plat::ui::Widget* window = Window();
  m_grid = window->Add<qeCBCGPGridCtrl>(window, IDC_GRID);
  m_grid->SetProp("border", "1");
  m_grid->SetProp("hscroll", "1");
  m_grid->SetRowHeaderWidth(30);
  m_grid->SetHeaderSort(true);
  m_grid->SetFixedRowHeights(20, 40);
  m_grid->SetClipboardSeparator("\t");
  m_grid->SetClipboardFlags(kGridExportReport);
  m_grid->m_pOwner = this;
  auto self = [](void* owner) { return static_cast<qeOutputPartListDlg*>(owner); };
  m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    // A press focuses the grid, as a click on any control does.
    if (phase == 0) self(owner)->m_grid->SetFocus();
  };
  // A release selects objects only while the grid has the focus, which the press handler above
  // gave it.
  m_grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
      if (self(owner)->m_grid->HasFocus()) self(owner)->SelectAtPoint(x, y);
  };
  m_grid->m_pfnOnRButtonDown = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase != 1) return;
    qeOutputPartListDlg& page = *self(owner);
    // A right click keeps an existing multiple selection, so the menu acts on all of it; otherwise
    // the clicked cell is tried as the selection first.
    if (!page.m_grid->HasMultiSelection()) page.SelectAtPoint(x, y);
    page.ShowContextMenu(x, y);
  };
  m_grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t flags) {
    const bool ctrl = (flags & kGridMouseControl) != 0;
    if (key >= 33 && key <= 40) self(owner)->SelectRowObjects();
    if (ctrl && key == 'A') self(owner)->SelectRowObjects();
    if (ctrl && key == 'C') self(owner)->CopyToClipboard();
  };
  m_grid->Show(true);
  // There is no board yet, so this takes the emptying path and leaves a blank grid with its filter
  // bar set up.
  BuildRows(nullptr);
}

void qeOutputPartListDlg::OnSize(int32_t width, int32_t height) {
  if (m_grid == nullptr) return;
  const std::pair<int32_t, int32_t> tools[] = {{IDC_SAVE, 8}, {IDC_COPY, 32}, {IDC_EXECUTE, 56}};
  for (const auto& [id, x] : tools)
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, 2, x + 24, 26});
  // "Fit Selected" takes 100 pixels (80 clip its caption in today's fonts),
  // or what its caption takes as the screen draws it.
  if (plat::ui::Widget* fit = Item(IDC_FIT)) fit->SetRect({84, 2, 84 + std::max(100, plat::ui::FitWidth(*fit, fit->Text())), 26});
  // The grid begins below the tool strip, whose controls end at 26. The bottom never rises above
  // the top: a height of 10 gives an empty rectangle from 29 to 29, not an inverted one.
  m_grid->SetRect({0, 29, width, std::max(29, height)});
}

void qeOutputPartListDlg::SetFonts(const plat::ui::Font* font) {
  if (font == nullptr || Window() == nullptr) return;
  Window()->SetFont(*font);
  if (m_grid == nullptr) return;
  m_grid->SetFont(*font);
  for (int32_t id : {IDC_SAVE, IDC_COPY, IDC_EXECUTE, IDC_FIT})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(*font);
}

// Requires a grid. The row map goes together with the rows because its keys are their ids, and the
// null board keeps SelectRowObjects from matching any board until the next fill.
void qeOutputPartListDlg::XEmpty() {
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  m_grid->RemoveColumns();
  m_rowComponents.clear();
  m_board = nullptr;
}

// Works in three stages: the preference records become columns and a list of outputs, the
// components become rows, and each row is then written cell by cell. Earlier contents are always
// dropped first.
void qeOutputPartListDlg::BuildRows(qeLibBoard* board) {
  if (m_grid == nullptr) return;
  if (board == nullptr || columns == nullptr) {
    XEmpty();
    m_grid->Invalidate();
    m_grid->EnableFilterBar(true);
    m_grid->SetFilterPrompt("<all>");
    return;
  }
  // Paired with EndUpdate at the end; there must be no return between the two.
  m_grid->BeginUpdate();
  XEmpty();
  // Set after XEmpty, which resets it to null.
  m_board = board;
  qeContainerLinear<qeInstComp*> list;
  board->GetComponents(&list);
  std::vector<qeInstComp*> comps;
  comps.reserve(static_cast<size_t>(list.GetCount()));
  for (auto it = list.GetIterator(); it.GetNode() != nullptr;) comps.push_back(it.GetNext());

  // Sorts the caller's own records in place; the grid columns are then created in that order.
  qePartListSortByOrder(*columns);
  const bool separate = showSeparateLines != 0;
  // Takes index 0 with width 0, so the report's own columns start at 1.
  m_grid->AddColumn("Ref.des", 0);
  // Header -> grid column; two records with one header share the column.
  std::unordered_map<std::string, int32_t> columnOf;
  struct Output {
    Value value;
    qeString attribute;
    int32_t column;
  };
  std::vector<Output> outputs;
  // The first pass only creates columns. Resolving values waits for a second pass, because a
  // record that gets no column of its own may share the header of one created by a later record.
  for (int32_t i = 0; i < columns->GetCount(); ++i) {
    const qePartListReportItem& item = *columns->GetAt(i);
    if ((item.flags & qePartListReportItem::kOutput) == 0) continue;
    const std::string name = Text(item.name);
    // Separate lines show everything except the quantity; grouped rows show only the columns that
    // qePartListGroupedColumn accepts.
    const bool shown = separate ? !qePartListSameName(name, "Q'ty") : qePartListGroupedColumn(name);
    const std::string header = Text(item.header);
    if (shown && columnOf.count(header) == 0) {
      // The count before the column is added is the index it will get: 1 for the first one after
      // the hidden column.
      columnOf[header] = m_grid->ColumnCount();
      m_grid->AddColumn(header, kColumnWidth);
    }
  }
  for (int32_t i = 0; i < columns->GetCount(); ++i) {
    const qePartListReportItem& item = *columns->GetAt(i);
    if ((item.flags & qePartListReportItem::kOutput) == 0) continue;
    auto found = columnOf.find(Text(item.header));
    const Value value = ValueOf(item, separate);
    // Drops records whose header has no column and those without a value in this mode, so kNone
    // never enters the outputs.
    if (found == columnOf.end() || value == Value::kNone) continue;
    outputs.push_back({value, item.name, found->second});
  }

  // The rows: one per component, or one per group in the order of the
  // groups' first components. A group's list grows by appending.
  std::vector<Row> rows;
  if (separate) {
    rows.reserve(comps.size());
    for (qeInstComp* comp : comps) rows.push_back({Text(comp->GetRefDes()), {comp}});
  } else {
    std::unordered_map<std::string, size_t> groupOf;
    for (qeInstComp* comp : comps) {
      // The map holds row indexes, not pointers, because rows may reallocate as it grows. For R1,
      // C1, R2 with R1 and R2 alike, R2 finds index 0 and the rows read "R1,R2" and "C1".
      auto [it, added] = groupOf.try_emplace(GroupKey(*comp, keyAttributeA, keyAttributeB), rows.size());
      if (added) rows.emplace_back();
      Row& row = rows[it->second];
      if (!row.comps.empty()) row.refs.push_back(',');
      row.refs += Text(comp->GetRefDes());
      row.comps.push_back(comp);
    }
  }

  const int32_t layerCount = board->GetConductorLayerCount();
  const int32_t columnCount = m_grid->ColumnCount();
  std::vector<std::string> cells(static_cast<size_t>(columnCount));
  int32_t built = 0;
  for (Row& row : rows) {
    // The first component speaks for the group. Geometry, part and key attributes agree within it,
    // but any other attribute shown is the first component's alone.
    const qeInstComp& comp = *row.comps.front();
    for (std::string& cell : cells) cell.clear();
    cells[0] = row.refs;
    for (const Output& out : outputs) {
      std::string value;
      switch (out.value) {
        case Value::kAttribute: value = Text(comp.GetAttributeValue(out.attribute)); break;
        // Numbers follow build order from 1 and are stored as text, so sorting the grid later does
        // not renumber them.
        case Value::kItemNumber: value = std::to_string(built + 1); break;
        case Value::kPart: value = Text(comp.GetPartName()); break;
        case Value::kGeometry: value = Text(comp.GetGeometryName()); break;
        case Value::kPinCount: value = std::to_string(comp.GetPins().GetCount()); break;
        case Value::kQuantity: value = std::to_string(row.comps.size()); break;
        case Value::kRefDes: value = row.refs; break;
        case Value::kSide: {
          const int32_t layer = comp.GetLayer();
          // An unplaced component shows 0 and the bottom layer shows the conductor count: on a
          // four-layer board 4094 becomes 4, while layer 1 stays 1.
          value = std::to_string(!comp.IsPlaced() ? 0 : layer == kBottomLayer ? layerCount : layer);
          break;
        }
        case Value::kRotation: value = ShortNumber(comp.GetAngle()); break;
        case Value::kX: value = ShortNumber(comp.GetOrigin().x); break;
        case Value::kY: value = ShortNumber(comp.GetOrigin().y); break;
        case Value::kNone: continue;
      }
      std::string& cell = cells[static_cast<size_t>(out.column)];
      // Records that share a header share the cell: "10k" followed by "5%" gives "10k,5%". No
      // comma is written while the cell is still empty.
      if (!cell.empty()) cell.push_back(',');
      cell += value;
    }
    const int32_t id = m_grid->AddRow();
    for (int32_t c = 0; c < columnCount; ++c) {
      GridCell cell = GridCell::Text(std::move(cells[static_cast<size_t>(c)]));
      cell.readOnly = true;
      m_grid->SetCell(id, c, cell);
    }
    // The texts were moved into the grid, so the buffer is set back to empty strings for the next
    // row.
    cells.assign(static_cast<size_t>(columnCount), std::string());
    // Moves the list out of the row, so it must follow the cells that read its size and first
    // component.
    m_rowComponents.emplace(id, std::move(row.comps));
    ++built;
  }
  m_grid->EndUpdate();
  m_grid->Invalidate();
  m_grid->EnableFilterBar(true);
  m_grid->SetFilterPrompt("<all>");
}

// Takes the id that AddRow returned, not a display position. The reference holds only until the
// next BuildRows.
const std::vector<qeInstComp*>& qeOutputPartListDlg::RowComponents(int32_t row) const {
  auto it = m_rowComponents.find(row);
  return it == m_rowComponents.end() ? kNoComponents : it->second;
}

// Replaces the board's selection with the placed components of the selected rows. Nothing changes
// without an active board or a current row; row 0 means none.
void qeOutputPartListDlg::SelectRowObjects() {
  if (m_grid == nullptr || m_frame == nullptr) return;
  qePCBView* view = m_frame->GetActiveDesignView();
  qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  if (board == nullptr || m_grid->CurrentRow() == 0) return;
  board->GetSelectionManager().ClearMode(1);
  qeContainerLinear<qeObjCad*> list;
  // The rows were built from this board: only then are their components
  // its objects.
  if (board == m_board) {
    // Selection ranges count display positions, whereas the component map is keyed by row id, so
    // each position is translated through this list.
    const std::vector<int32_t>& shown = m_grid->DisplayRows();
    // A click makes a cell current without a range: the current row is
    // the selection then.
    std::vector<plat::ui::GridRange> ranges = m_grid->SelectionRanges();
    if (ranges.empty()) {
      const int32_t index = m_grid->DisplayIndex(m_grid->CurrentRow());
      ranges.push_back({0, index, 0, index});
    }
    // Ranges are clamped to the rows on display: one from -1 to 2 visits 0, 1 and 2. Components
    // not placed on the board are left out.
    for (const plat::ui::GridRange& range : ranges)
      for (int32_t i = std::max(range.top, 0); i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i)
        for (qeInstComp* comp : RowComponents(shown[static_cast<size_t>(i)]))
          if (comp->IsPlaced()) list.AddTail(comp);
  }
  // Also called with an empty list, whereas other views are synchronised only when something was
  // selected.
  view->SelectObjects(&list, IsFitSelected(), false);
  if (list.GetCount() > 0) qeEventManager().SynchronizeSelection(view, &list, 0);
}

void qeOutputPartListDlg::SelectAtPoint(int32_t x, int32_t y) {
  if (m_grid == nullptr || m_grid->Editing() || (x == -1 && y == -1)) return;
  // With a single selection the point must lie on the current cell, otherwise the click is
  // ignored. A multiple selection skips this test.
  if (!m_grid->HasMultiSelection() && m_grid->CurrentRow() != 0 &&
      (m_grid->HitTestRow(y) != m_grid->CurrentRow() || m_grid->HitTestColumn(x) != m_grid->CurrentColumn()))
    return;
  SelectRowObjects();
}

void qeOutputPartListDlg::CopyToClipboard() {
  // Fewer than two columns means that there is nothing beyond the hidden one, as in an emptied
  // grid.
  if (m_grid == nullptr || m_grid->SelectionRanges().size() > 1 || m_grid->ColumnCount() < 2) return;
  m_grid->SetClipboardSeparator("\t");
  m_grid->CopyColumnsToClipboard(1, m_grid->ColumnCount() - 1, true);
}

std::string qeOutputPartListDlg::ReportText() const { return qeGridReportText(m_grid); }

bool qeOutputPartListDlg::WriteReport(const std::string& path) const { return qeWriteReportFile(path, ReportText()); }

void qeOutputPartListDlg::OnBtnSave() {
  std::string path;
  if (m_grid == nullptr || !qeChooseReportFile(Window(), path)) return;
  // The notice follows only a successful write; qeWriteReportFile reports a failure itself.
  if (WriteReport(path) && onSaved) onSaved("Complete save file.\n", path);
}

bool qeOutputPartListDlg::IsFitSelected() const {
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  return box != nullptr && box->Check() != 0;
}

void qeOutputPartListDlg::SetFitSelected(bool on) {
  if (auto* box = ItemAs<plat::ui::CheckBox>(IDC_FIT)) box->SetCheck(on ? 1 : 0);
}

void qeOutputPartListDlg::OnFitSelected() {
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (view == nullptr) return;
  // Switching on shows the present selection at once; switching off leaves the view where it is.
  // Without an active view the hook is not called either.
  if (IsFitSelected()) view->ShowSelection(true);
  if (onFitSelected) onFitSelected(IsFitSelected());
}

void qeOutputPartListDlg::ClearGridSelection() {
  if (m_grid != nullptr) m_grid->ClearSelection();
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (view == nullptr) return;
  view->m_currentReview = nullptr;
  view->Invalidate();
}

// The point is relative to the grid and is shifted by the grid's rectangle for the menu.
void qeOutputPartListDlg::ShowContextMenu(int32_t x, int32_t y) {
  if (m_frame == nullptr || m_frame->GetActiveDesignView() == nullptr || m_grid == nullptr) return;
  plat::ui::Menu view;
  view.Append(ID_FIT, "Fit Selected").Append(ID_GRAYSCALE, "Grayscale");
  plat::ui::Menu menu;
  menu.Append(ID_COPY, "Copy").AppendPopup("Select View", view).Append(ID_PROPERTIES, "Properties...");
  if (plat::ui::MenuItem* fit = menu.Find(ID_FIT)) fit->checked = IsFitSelected() ? 1 : 0;
  if (plat::ui::MenuItem* gray = menu.Find(ID_GRAYSCALE)) gray->enabled = false;
  const plat::WindowRect r = m_grid->Rect();
  const int32_t chosen =
      trackMenu ? trackMenu(menu, r.left + x, r.top + y) : plat::ui::TrackPopupPlain(menu, r.left + x, r.top + y, Window());
  switch (chosen) {
    case ID_COPY: CopyToClipboard(); break;
    case ID_FIT:
      // The menu entry does not change the check box, so it is flipped here before OnFitSelected
      // reads it.
      SetFitSelected(!IsFitSelected());
      OnFitSelected();
      break;
    case ID_PROPERTIES:
      if (onProperties) onProperties();
      break;
    // Closing the menu without a choice clears the grid selection.
    case 0: ClearGridSelection(); break;
    default: break;
  }
}

bool qeOutputPartListDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case IDC_SAVE: OnBtnSave(); return true;
      case IDC_COPY: CopyToClipboard(); return true;
      case IDC_EXECUTE:
        // The click counts as handled even when no hook is set.
        if (onExecute) onExecute();
        return true;
      case IDC_FIT: OnFitSelected(); return true;
      default: break;
    }
  }
  return Dialog::HandleControl(id, code);
}

}  // namespace qeLibrary
