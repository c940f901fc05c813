/*
 * Shows the pickable object classes of the active view as a checked grid and writes each change
 * straight into that view's filter. BuildTree chooses the constant tables by the kind of design
 * and reads the checks from the filter; a click travels from FilterGrid through ToggleRows to
 * XSet. Because m_saved keeps the state at binding, OK has nothing to store and Cancel copies that
 * state back. A filter has to be bound, by Update or SetFilter, before rows can appear, and
 * OnViewDestroyed must drop it before it dies.
 */
#include "view/qeFilterDlg.h"

#include <algorithm>
#include <set>

#include "model/qeLibBoard.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kAll = QE_FILTER_ALL_ITEMS;
constexpr uint32_t kTypeShape = 0x01020103;
constexpr uint32_t kTypeLine = 0x01020421;
constexpr int32_t kStrokeOk = 6;
constexpr int32_t kStrokeCancel = 7;

// One row of the list: its label and the type and key under which the filter holds its flag. The
// key kAll addresses the class as a whole, another key one kind within it.
struct ClassRow {
  const char* name;
  uint32_t type;
  uint32_t key;
};

// Five rows share the shape type and differ only in keys 1 to 5. Type 0x01020421 reads Lines here
// and Segments in kBoardDesign, so a label does not identify a class.
const ClassRow kGerberDesign[] = {{"Segments", 0x01020103, 5}, {"Lines", 0x01020421, kAll},
                                  {"Circles", 0x01020103, 1},  {"Rectangles", 0x01020103, 2},
                                  {"Oblongs", 0x01020103, 3},  {"Polygons", 0x01020103, 4}};
const ClassRow kGerberDrafting[] = {{"Texts", 0x01020103, 0}, {"Dimensions", 0x01020101, kAll}};
const ClassRow kBoardDesign[] = {{"Components", 0x01020201, kAll}, {"Reference Designators", 0x01020104, 2},
                                 {"Pins", 0x01020202, kAll},       {"Nets", 0x01010100, kAll},
                                 {"Segments", 0x01020421, kAll},   {"Fills", 0x01020411, kAll},
                                 {"Vias", 0x01020203, kAll},       {"Guides", 0x01020422, kAll}};
const ClassRow kBoardDrafting[] = {
    {"Texts", 0x01020103, 0}, {"Dimensions", 0x01020101, kAll}, {"Shapes", 0x01020103, kAll}};
const ClassRow kSchematicDesign[] = {{"Symbols", 0x01030007, kAll},
                                     {"Pins", 0x01030008, kAll},
                                     {"Entire Nets", 0x0103000A, kAll},
                                     {"Nets", 0x0103000B, kAll},
                                     {"Segments", 0x0103000C, kAll}};
const ClassRow kSchematicDrafting[] = {{"Texts", 0x01030004, kAll}, {"Shapes", 0x01030002, kAll}};

// Every entry Anything and Nothing set, boards' and schematics' alike; the
// label kind 7 has no row of its own.
const std::pair<uint32_t, uint32_t> kAllEntries[] = {
    {0x01020201, kAll}, {0x01020104, 2},    {0x01020202, kAll}, {0x01010100, kAll}, {0x01020421, kAll},
    {0x01020411, kAll}, {0x01020203, kAll}, {0x01020422, kAll}, {0x01020104, 7},    {0x01020101, kAll},
    {0x01020103, 0},    {0x01020103, kAll}, {0x01030007, kAll}, {0x01030008, kAll}, {0x0103000A, kAll},
    {0x0103000B, kAll}, {0x0103000C, kAll}, {0x01030004, kAll}, {0x01030002, kAll}, {0x01020103, 5},
    {0x01020103, 1},    {0x01020103, 2},    {0x01020103, 3},    {0x01020103, 4}};

// Switching on a Gerber shape kind or the lines needs the shape class on.
bool NeedsShapeClass(uint32_t type, uint32_t key) {
  // Segments (shape type, key 5) and Lines (key kAll) give true; the shape class itself (shape
  // type, key kAll) gives false, as it needs nothing further.
  return (type == kTypeShape && key != kAll) || (type == kTypeLine && key == kAll);
}

}  // namespace

// The grid with the release callback the dialog toggles rows from. A click
// on a check inside the selection keeps the selection (so several rows can
// be switched at once) and, like any click, focuses the grid.
class qeFilterDlg::FilterGrid : public plat::ui::Grid {
 public:
  FilterGrid(plat::ui::Widget* parent, int32_t id, qeFilterDlg& owner) : Grid(parent, id), m_owner(owner) {}

  bool OnInput(const plat::ui::InputEvent& e) override {
    using K = plat::ui::InputEvent::Kind;
    const bool left = e.button == plat::ui::InputEvent::Button::Left;
    if (e.kind == K::ButtonDown && left) {
      SetFocus();
      const int32_t col = HitTestColumn(e.x), index = HitTestRow(e.y);
      // index is a position in the displayed list while SetCurrent takes a row id, hence the
      // lookup in DisplayRows. A click with a modifier key still goes to the base grid.
      if (col == kColCheck && index >= 0 && e.modifiers == 0 && XInSelection(index)) {
        SetCurrent(DisplayRows()[static_cast<size_t>(index)], col);
        return true;
      }
      return Grid::OnInput(e);
    }
    if (e.kind == K::ButtonUp && left) {
      const int32_t col = HitTestColumn(e.x), index = HitTestRow(e.y);
      // The release counts only on the current cell, so a drag to another cell toggles nothing.
      // The column need not be the check: a click on the name toggles the row as well.
      if (!HasFocus() || index < 0 || col != CurrentColumn() ||
          DisplayRows()[static_cast<size_t>(index)] != CurrentRow())
        return false;
      m_owner.ToggleRows();
      return true;
    }
    return Grid::OnInput(e);
  }

 private:
  bool XInSelection(int32_t index) const {
    for (const plat::ui::GridRange& r : SelectionRanges())
      if (index >= r.top && index <= r.bottom) return true;
    return false;
  }
  qeFilterDlg& m_owner;
};

plat::ui::DialogTemplate qeFilterDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Selection Filter";
  t.rect = {0, 0, 146, 300};
  t.font = {"\xEA\xB6\x81\xEC\x84\x9C", 8, false};  // 궁서
  // The rectangles stay empty because Layout places these controls; the grid is not an item here
  // and is added in OnInitDialog.
  t.items = {
      DialogItem{kAnythingId, ItemKind::Button, "Anything", {}, 0},
      DialogItem{kNothingId, ItemKind::Button, "Nothing", {}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0},
      DialogItem{kSeparatorId, ItemKind::Static, "", {}, 0},
  };
  return t;
}

qeFilterDlg::qeFilterDlg(qeViewFrame* frame, plat::ui::Widget* owner) : Dialog(MakeTemplate(), owner), m_frame(frame) {
  OnCommand(kAnythingId, [this] { SetAll(true); });
  OnCommand(kNothingId, [this] { SetAll(false); });
}

qeFilterDlg::~qeFilterDlg() = default;

qePCBView* qeFilterDlg::XActiveView() const { return m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr; }

bool qeFilterDlg::XGerberBoard() const {
  const qePCBView* view = XActiveView();
  return view != nullptr && view->GetBoardPtr() != nullptr &&
         (view->GetBoardPtr()->GetFlags() & QE_BOARD_FLAG_GERBER) != 0;
}

bool qeFilterDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Widget* window = Window();
  m_grid = window->Add<FilterGrid>(window, kGridId, *this);
  m_grid->SetProp("hscroll", "1");
  // Columns are numbered in the order they are added, so these four calls must follow kColType,
  // kColKey, kColCheck and kColName; width 0 hides the first two.
  m_grid->AddColumn("", 0);
  m_grid->AddColumn("", 0);
  m_grid->AddColumn("", 50);
  m_grid->AddColumn("", 150);
  BuildTree();
  const plat::WindowRect r = window->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeFilterDlg::Layout(int32_t width, int32_t height) {
  if (m_grid == nullptr) return;
  // A strip of 121 pixels stays free for the controls. At a height of 400 the grid ends at 279,
  // Anything and Nothing cover 279 to 303, the separator lies at 313, and OK and Cancel cover 324
  // to 348.
  m_grid->SetRect({0, 0, width, height - 121});
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  place(kAnythingId, 10, height - 121, 73, 24);
  place(kNothingId, 93, height - 121, 73, 24);
  place(kSeparatorId, 0, height - 87, width, 1);
  place(plat::ui::kIdOk, width - 218, height - 76, 73, 24);
  place(plat::ui::kIdCancel, width - 135, height - 76, 73, 24);
}

void qeFilterDlg::SetControlsFont(const plat::ui::Font& font) {
  if (Window() != nullptr) Window()->SetFont(font);
  if (m_grid != nullptr) m_grid->SetFont(font);
  for (int32_t id : {kAnythingId, kNothingId, plat::ui::kIdOk, plat::ui::kIdCancel, kSeparatorId})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
}

void qeFilterDlg::SetFilter(qeObjectFilter* filter) {
  m_filter = filter;
  // Only the filter is known here, not its view; Update therefore sets m_filterView after this
  // call, not before it.
  m_filterView = nullptr;
  m_saved.CopyFrom(filter);
  BuildTree();
}

void qeFilterDlg::Update(bool show, const plat::WindowRect& mainWindow) {
  qePCBView* view = XActiveView();
  // Binding comes before Create, so a list built by OnInitDialog already finds its filter. It also
  // happens when show is false, which rebinds without opening a window.
  SetFilter(view != nullptr ? view->GetObjectFilter() : nullptr);
  m_filterView = view;
  if (!show || (Window() == nullptr && !Create())) return;
  const int32_t cx = (mainWindow.left + mainWindow.right) / 2, cy = (mainWindow.top + mainWindow.bottom) / 2;
  // A main window of 0 to 1000 by 0 to 800 has its centre at 500, 400, which gives 395 to 605 by
  // 200 to 600.
  Window()->SetRect({cx - kShowWidth / 2, cy - kShowHeight / 2, cx + kShowWidth / 2, cy + kShowHeight / 2});
  Layout(kShowWidth, kShowHeight);
  Window()->Show(true);
}

void qeFilterDlg::OnViewDestroyed(const qePCBView& view) {
  if (m_filter == nullptr) return;
  // The view matches by identity or by its filter, since a filter bound through SetFilter alone
  // leaves m_filterView null. The end of an unrelated view must leave the binding alone.
  if (&view != m_filterView && view.GetObjectFilter() != m_filter) return;
  // The filter dies with its view: nothing may write to it any more, and a
  // Cancel has nothing to restore.
  m_filter = nullptr;
  m_filterView = nullptr;
  m_saved.RemoveAll();
  BuildTree();
}

// Needs a grid and a bound filter. The key is stored as a signed integer and ToggleRows casts it
// back, which returns the same 32 bits, kAll included.
void qeFilterDlg::XAddRow(int32_t group, const char* name, uint32_t type, uint32_t key) {
  const int32_t row = m_grid->AddRow(group);
  m_grid->SetCell(row, kColType, plat::ui::GridCell::Integer(type));
  m_grid->SetCell(row, kColKey, plat::ui::GridCell::Integer(static_cast<int32_t>(key)));
  m_grid->SetCell(row, kColCheck, plat::ui::GridCell::Check(m_filter->Lookup(type, key)));
  m_grid->SetCell(row, kColName, plat::ui::GridCell::Text(name));
}

void qeFilterDlg::BuildTree() {
  if (m_grid == nullptr || XActiveView() == nullptr) return;
  const bool locked = Window() != nullptr && Window()->Visible();
  if (locked) Window()->SetProp("redraw", "0");
  m_grid->DeleteAll();
  m_designGroup = m_draftingGroup = 0;
  if (m_filter != nullptr) {
    const qePCBView& view = *XActiveView();
    const bool schematic = view.GetSchematic() != nullptr && view.GetBoardPtr() == nullptr;
    auto rows = [&](const ClassRow* begin, const ClassRow* end, int32_t& group, const char* caption) {
      for (const ClassRow* r = begin; r != end; ++r) {
        // The group row is made with its first class row, so 0 in m_designGroup or m_draftingGroup
        // means that the list has no such group.
        if (group == 0) group = m_grid->AddGroup(caption);
        XAddRow(group, r->name, r->type, r->key);
      }
    };
    if (schematic) {
      rows(std::begin(kSchematicDesign), std::end(kSchematicDesign), m_designGroup, "Design Objects");
      rows(std::begin(kSchematicDrafting), std::end(kSchematicDrafting), m_draftingGroup, "Drafting Objects");
    } else if (XGerberBoard()) {
      rows(std::begin(kGerberDesign), std::end(kGerberDesign), m_designGroup, "Design Objects");
      rows(std::begin(kGerberDrafting), std::end(kGerberDrafting), m_draftingGroup, "Drafting Objects");
    } else {
      rows(std::begin(kBoardDesign), std::end(kBoardDesign), m_designGroup, "Design Objects");
      rows(std::begin(kBoardDrafting), std::end(kBoardDrafting), m_draftingGroup, "Drafting Objects");
    }
  }
  if (locked) Window()->SetProp("redraw", "1");
  m_grid->Invalidate();
}

std::vector<int32_t> qeFilterDlg::ClassRows() const {
  std::vector<int32_t> out;
  if (m_grid == nullptr) return out;
  for (int32_t row : m_grid->DisplayRows())
    if (!m_grid->IsGroup(row)) out.push_back(row);
  return out;
}

void qeFilterDlg::XSet(uint32_t type, uint32_t key, bool flag) {
  m_filter->SetAt(type, key, flag);
  // Switching on Segments in a Gerber board sets (shape type, 5) and, if it is off, (shape type,
  // kAll) as well. Switching off changes the one entry alone, so the class stays on for the other
  // kinds.
  if (flag && XGerberBoard() && NeedsShapeClass(type, key) && !m_filter->Lookup(kTypeShape, kAll))
    m_filter->SetAt(kTypeShape, kAll, true);
}

void qeFilterDlg::ToggleRows() {
  if (m_filter == nullptr || m_grid == nullptr) return;
  const int32_t clicked = m_grid->CurrentRow();
  const plat::ui::GridCell* cell = m_grid->Cell(clicked, kColCheck);
  if (cell == nullptr || cell->type != plat::ui::CellType::Check) return;
  // The clicked row decides for all: if it is off and the other selected rows are mixed, they all
  // end on.
  const bool value = !cell->check;
  // The clicked row and every selected class row of the two groups.
  std::set<int32_t> rows{clicked};
  const std::vector<int32_t> shown = m_grid->DisplayRows();
  // Ranges are clipped to the rows on display, and the set keeps a row met twice, such as the
  // clicked one, from being handled twice.
  for (const plat::ui::GridRange& range : m_grid->SelectionRanges())
    for (int32_t i = std::max(0, range.top); i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i)
      rows.insert(shown[static_cast<size_t>(i)]);
  for (int32_t row : rows) {
    const int32_t parent = m_grid->ParentOf(row);
    // A missing group has id 0, so a row without a parent would match it; the test for 0 rules
    // that out.
    if (m_grid->IsGroup(row) || parent == 0 || (parent != m_designGroup && parent != m_draftingGroup)) continue;
    const plat::ui::GridCell* type = m_grid->Cell(row, kColType);
    const plat::ui::GridCell* key = m_grid->Cell(row, kColKey);
    if (type == nullptr || key == nullptr) continue;
    m_grid->SetCell(row, kColCheck, plat::ui::GridCell::Check(value));
    XSet(static_cast<uint32_t>(type->integer), static_cast<uint32_t>(key->integer), value);
  }
}

void qeFilterDlg::SetAll(bool flag) {
  if (XActiveView() == nullptr || m_filter == nullptr) return;
  // The same entries are written whatever the design; BuildTree then reads the checks back from
  // the filter.
  for (const auto& [type, key] : kAllEntries) XSet(type, key, flag);
  BuildTree();
}

void qeFilterDlg::OnOK() {
  if (qePCBView* view = XActiveView()) view->SetFocus();
  EndDialog(plat::ui::kIdOk);
}

void qeFilterDlg::OnCancel() {
  if (qePCBView* view = XActiveView()) {
    view->SetFocus();
    if (m_filter != nullptr) {
      // Emptied first, so no entry added since the binding can outlive the copy.
      m_filter->RemoveAll();
      m_filter->CopyFrom(&m_saved);
    }
  }
  EndDialog(plat::ui::kIdCancel);
}

bool qeFilterDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Esc in the middle of a stroke takes the stroke back, not the dialog.
  if (m_stroke.EndStrokeOnEscape(event)) return true;
  if (m_frame != nullptr) {
    // Left to right is OK, right to left Cancel, as in every dialog.
    const int32_t stroke = m_stroke.TrackDialogMessage(*this, event, m_frame->Settings());
    if (stroke == kStrokeOk || stroke == kStrokeCancel) {
      if (qePCBView* view = XActiveView(); view != nullptr && stroke == kStrokeOk) view->SetFocus();
      if (stroke == kStrokeOk)
        OnOK();
      else
        OnCancel();
      return true;
    }
  }
  if (event.kind == plat::ui::InputEvent::Kind::Wheel) {
    if (qePCBView* view = XActiveView()) {
      view->SetFocus();
      // The event's position belongs to the dialog, so it is replaced by the middle of the view:
      // 400, 300 for a client area of 800 by 600. Returning true keeps the wheel from the grid.
      plat::ui::InputEvent over = event;
      over.x = view->GetClientWidth() / 2;
      over.y = view->GetClientHeight() / 2;
      plat::ui::DeliverInput(view->Handle(), over);
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
