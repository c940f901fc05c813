/*
 * Searches the host's current board or schematic for a text, lists the hits in a grid and selects
 * the chosen ones in the view. The search box, kind boxes and property list feed StartSearch,
 * which packs them into one request for m_runner. Answers return as messages to a small child
 * window that passes rows to OnBatch and the end of the run to OnDone; both first check the run
 * id. m_rowObjects leads from a result row back to its design object. While m_filling is set, the
 * page's own changes to its controls do not start searches.
 */
#include "ui/qeQFindDlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qeObjCad.h"
#include "model/qeSchematic.h"
#include "platform/ui/controls.h"
#include "platform/window.h"
#include "render/qeDisplayDB.h"
#include "ui/qeOutputReportFile.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using D = qeQFindDlg;
// The second key in each SetAt and Lookup on the kind filters; reads and writes must use the same
// one to meet on the same entry.
constexpr uint32_t kAnyKey = 0xFFFFFFFFu;
// Puts the cursor into the search box once the key that opened the page
// has been handled by whoever has it.
constexpr uint32_t kMsgFocusBox = 0x0BF2;
constexpr uint32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24;

// The items carry empty rectangles because LayoutControls places them, and most start hidden until
// the options open or a run ends. The two grids are not listed here; BuildItems adds them to the
// window.
plat::ui::DialogTemplate PageTemplate() {
  using plat::ui::ItemKind;
  constexpr uint32_t hidden = plat::ui::kItemHidden, off = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  plat::ui::DialogTemplate t;
  t.id = D::IDD;
  t.caption = "Find";
  t.rect = {0, 0, 300, 500};
  t.items = {
      {D::IDC_SEARCH_BOX, ItemKind::Edit, "", {}, 0},
      {D::IDC_MENU, ItemKind::Button, "", {}, 0},
      {D::IDC_SEARCH, ItemKind::Button, "Search", {}, hidden},
      {D::IDC_HEADING, ItemKind::Static, "Options", {}, hidden},
      {D::IDC_HEADING_LINE, ItemKind::Static, "", {}, hidden},
      {D::IDC_OBJECT, ItemKind::Static, "Object :", {}, hidden},
      {D::IDC_COMPONENTS, ItemKind::Check, "Components", {}, hidden},
      {D::IDC_NETS, ItemKind::Check, "Nets", {}, hidden},
      {D::IDC_PINS, ItemKind::Check, "Pins", {}, hidden},
      {D::IDC_TEXT, ItemKind::Check, "Text", {}, off},
      {D::IDC_PARTS, ItemKind::Check, "Parts", {}, hidden},
      {D::IDC_SCH_NETS, ItemKind::Check, "Nets", {}, hidden},
      {D::IDC_SCH_PINS, ItemKind::Check, "Pins", {}, hidden},
      {D::IDC_KIND_ANY, ItemKind::Button, "Anything", {}, off},
      {D::IDC_KIND_NONE, ItemKind::Button, "Nothing", {}, off},
      {D::IDC_PROPERTIES, ItemKind::Check, "Properties", {}, hidden},
      {D::IDC_WHOLE_WORD, ItemKind::Check, "Match whole word only", {}, hidden},
      {D::IDC_PROP_ANY, ItemKind::Button, "Anything", {}, hidden},
      {D::IDC_PROP_NONE, ItemKind::Button, "Nothing", {}, hidden},
      {D::IDC_SEPARATOR, ItemKind::Static, "", {}, hidden},
      {D::IDC_SAVE, ItemKind::Button, "", {}, hidden},
      {D::IDC_COPY, ItemKind::Button, "", {}, hidden},
      {D::IDC_PANE, ItemKind::Button, "", {}, hidden},
      {D::IDC_FIT, ItemKind::Check, "Fit Selected", {}, hidden},
      {D::IDC_SPARE, ItemKind::Button, "", {}, off},
      // The page never closes on Enter or Esc.
      {plat::ui::kIdOk, ItemKind::Button, "OK", {}, off},
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, off},
  };
  return t;
}

// The order is the left-to-right order on the page: LayoutControls indexes its position tables by
// place in these arrays, so a box moved here moves on screen as well.
constexpr int32_t kBoardBoxes[] = {D::IDC_COMPONENTS, D::IDC_NETS, D::IDC_PINS};
constexpr int32_t kSchematicBoxes[] = {D::IDC_PARTS, D::IDC_SCH_NETS, D::IDC_SCH_PINS};

// Zero means the id is not a kind box, which OnKindCheck uses to ignore it.
uint32_t KindOfBox(int32_t id) {
  switch (id) {
    case D::IDC_COMPONENTS: return QE_FIND_COMP;
    case D::IDC_NETS: return QE_FIND_NET;
    case D::IDC_PINS: return QE_FIND_PIN;
    case D::IDC_PARTS: return QE_FIND_SCH_INST;
    case D::IDC_SCH_NETS: return QE_FIND_SCH_NET;
    case D::IDC_SCH_PINS: return QE_FIND_SCH_PIN;
    default: return 0;
  }
}

bool IsBoardBox(int32_t id) { return std::find(std::begin(kBoardBoxes), std::end(kBoardBoxes), id) != std::end(kBoardBoxes); }

std::string Str(const qeString& s) { return std::string(static_cast<const char*>(s)); }

bool IsDescription(const qeString& name) { return name.IsEqual("Description", true); }

}  // namespace

int32_t qeFindHost::TrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y, plat::ui::Widget* owner) {
  return plat::ui::TrackPopupPlain(menu, x, y, owner);
}

void qeFindHost::SynchronizeSelection(qePCBView& view, const std::vector<qeObjCad*>& objects) {
  qeContainerLinear<qeObjCad*> list;
  for (qeObjCad* object : objects) list.AddTail(object);
  qeEventManager().SynchronizeSelection(&view, &list, 0);
}

bool qeFindHost::ChooseSaveFile(plat::ui::Widget* owner, std::string& path) {
  return qeChooseReportFile(owner, path);
}

// The window that hears the worker (dialogs pass no private messages).
class qeQFindDlg::MessageWindow : public plat::ui::Widget {
 public:
  MessageWindow(plat::ui::Widget* parent, qeQFindDlg& page) : Widget("FindMessages", parent), m_page(page) {}
  // The batch arrives as a pointer in lparam and is used just for the length of the call. Nothing
  // here frees it, so the sender has to keep it alive until this returns.
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == QE_MSG_FIND_BATCH) {
      m_page.OnBatch(wparam, *reinterpret_cast<const stFindBatch*>(lparam));
      return 0;
    }
    if (message == QE_MSG_FIND_DONE) {
      m_page.OnDone(wparam, lparam);
      return 0;
    }
    // Visibility is tested again here because the page may have changed between the posting of the
    // message and its arrival.
    if (message == kMsgFocusBox) {
      if (plat::ui::Widget* box = m_page.Item(IDC_SEARCH_BOX); box != nullptr && box->Visible()) box->SetFocus();
      return 0;
    }
    return Widget::OnMessage(message, wparam, lparam);
  }

 private:
  qeQFindDlg& m_page;
};

// The two filters remember the kind choices separately for boards and schematics. ResetPage clears
// the boxes but not these filters, so EnableForDesign can restore the boxes from them.
qeQFindDlg::qeQFindDlg(plat::ui::Widget* owner) : Dialog(PageTemplate(), owner) {
  // Every kind is searched until the user says otherwise.
  for (int32_t id : kBoardBoxes) m_boardKinds.SetAt(KindOfBox(id), kAnyKey, true);
  for (int32_t id : kSchematicBoxes) m_schematicKinds.SetAt(KindOfBox(id), kAnyKey, true);
}

// The runner is stopped while the members still exist, so a running search does not report to a
// page that is being torn down.
qeQFindDlg::~qeQFindDlg() { m_runner.Stop(); }

// The grids and the message window are children of the dialog's window, so it has to be built by
// the base class first. StartSearch needs the message window's handle to give the runner an
// address for its answers.
void qeQFindDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_properties = window.Add<qeCBCGPGridCtrl>(&window, IDC_PROPERTY_GRID);
  m_results = window.Add<qeCBCGPGridCtrl>(&window, IDC_RESULT_GRID);
  m_messages = window.Add<MessageWindow>(&window, *this);
}

bool qeQFindDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_properties->AddColumn("", 100);
  m_properties->ShowHeader(false);
  m_properties->SetReadOnly(true);
  m_properties->m_pOwner = this;
  // Starts a search just for a selection the user made: fills by the page raise m_filling, and a
  // change without focus or without a current row is ignored. The lambda captures nothing and gets
  // the page through m_pOwner.
  m_properties->m_pfnOnChangeSelection = [](void* owner, int32_t, int32_t) {
    auto* page = static_cast<qeQFindDlg*>(owner);
    if (page->m_filling || !page->m_properties->HasFocus() || page->m_properties->CurrentRow() == 0) return;
    page->StartOrHide();
  };
  m_results->AddColumn("Result", 150);
  m_results->AddColumn("SheetNumber", 50);
  m_results->SetReadOnly(true);
  m_results->SetImageStrip("find-results", 16);
  m_results->m_pOwner = this;
  m_results->m_pfnOnChangeSelection = [](void* owner, int32_t, int32_t) {
    static_cast<qeQFindDlg*>(owner)->OnResultSelection();
  };
  m_results->m_pfnOnKeyUp = [](void* owner, uint32_t key, uint32_t, uint32_t flags) {
    static_cast<qeQFindDlg*>(owner)->OnResultKey(key, flags);
  };
  // Of the phases reported for a right click just phase 1 opens the menu, so one click does not
  // open it twice.
  m_results->m_pfnOnRButtonUp = [](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 1) static_cast<qeQFindDlg*>(owner)->OnResultRightClick(x, y);
  };
  if (auto* search = ItemAs<plat::ui::Edit>(IDC_SEARCH_BOX)) search->SetSearchMode(true, "Search");
  OnNotify(IDC_SEARCH_BOX, plat::ui::kNotifyChange, [this] { OnSearchTextChange(); });
  static const struct {
    int32_t id, image;
    const char* tip;
  } kPictures[] = {{IDC_SAVE, 377, "Save"}, {IDC_COPY, 375, "Copy"}, {IDC_PANE, 394, "Preperties"}};
  for (const auto& p : kPictures)
    if (auto* button = ItemAs<plat::ui::Button>(p.id)) {
      button->SetImage(p.image);
      button->SetProp("tip", p.tip);
      button->SetProp("flat", "1");
    }
  for (int32_t id : {IDC_HEADING_LINE, IDC_SEPARATOR})
    if (plat::ui::Widget* line = Item(id)) line->SetProp("etched", "1");
  if (auto* menu = ItemAs<plat::ui::Button>(IDC_MENU)) menu->SetProp("dropdown", "1");
  // The starting size has to be known before ResetPage, which lays the controls out from m_width
  // and m_height.
  const plat::WindowRect r = Window()->Rect();
  m_width = r.right - r.left;
  m_height = r.bottom - r.top;
  ResetPage();
  return true;
}

// Sets the focus twice: at once, and again through a posted message that is handled after the
// current input, in case the key that opened the page moves the focus away.
void qeQFindDlg::FocusSearchBox() {
  if (plat::ui::Widget* box = Item(IDC_SEARCH_BOX); box != nullptr && box->Visible()) box->SetFocus();
  if (m_messages != nullptr) plat::PostWindowMessage(m_messages->Handle(), kMsgFocusBox);
}

void qeQFindDlg::SetPageFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
}

// ------------------------------------------------------------------ state

qePCBView* qeQFindDlg::BindDesign() {
  qePCBView* view = m_host != nullptr ? m_host->GetFindView() : nullptr;
  // A view with neither a board nor a schematic counts as no design. Callers rely on this: once
  // the result is non-null and the board is null, the schematic pointer can be used without
  // another check.
  if (view == nullptr || (view->GetBoardPtr() == nullptr && view->GetSchematic() == nullptr)) return nullptr;
  return view;
}

// A view that has both a board and a schematic is treated as a board.
bool qeQFindDlg::IsSchematic(qePCBView* view) const { return view != nullptr && view->GetBoardPtr() == nullptr; }

// A missing box and any check state other than 1 read as off.
bool qeQFindDlg::Checked(int32_t id) const {
  const auto* box = ItemAs<plat::ui::CheckBox>(id);
  return box != nullptr && box->Check() == 1;
}

void qeQFindDlg::SetChecked(int32_t id, bool on) {
  if (auto* box = ItemAs<plat::ui::CheckBox>(id)) box->SetCheck(on ? 1 : 0);
}

void qeQFindDlg::ShowItem(int32_t id, bool on) {
  if (plat::ui::Widget* w = Item(id); w != nullptr && w->Visible() != on) w->Show(on);
}

void qeQFindDlg::EnableItem(int32_t id, bool on) {
  if (plat::ui::Widget* w = Item(id); w != nullptr && w->Enabled() != on) w->Enable(on);
}

// Needs text, a design and at least one ticked kind for that type of design. It does not ask
// whether a run is busy; StartSearch tests that itself.
bool qeQFindDlg::CanSearch() {
  const auto* box = ItemAs<plat::ui::Edit>(IDC_SEARCH_BOX);
  if (box == nullptr || box->Text().empty()) return false;
  qePCBView* view = BindDesign();
  if (view == nullptr) return false;
  if (IsSchematic(view)) return Checked(IDC_PARTS) || Checked(IDC_SCH_NETS) || Checked(IDC_SCH_PINS);
  return Checked(IDC_NETS) || Checked(IDC_COMPONENTS) || Checked(IDC_PINS);
}

// Objects are stored by the distance of their row handle from the status row: with status row 7,
// row 10 reads slot 3. The status row, group rows and rows beyond the vector give null, so callers
// can pass any selected row.
qeObjCad* qeQFindDlg::RowObject(int32_t row) const {
  if (m_statusRow == 0 || row <= m_statusRow) return nullptr;
  const auto at = static_cast<size_t>(row - m_statusRow);
  return at < m_rowObjects.size() ? m_rowObjects[at] : nullptr;
}

// ------------------------------------------------------------------ reset

void qeQFindDlg::ResetPage() {
  // The run ends before the rows go, since a later batch would add to a status row that is deleted
  // below.
  StopSearch();
  m_optionsShown = false;
  for (int32_t id : {IDC_PROPERTY_GRID, IDC_PROP_ANY, IDC_PROP_NONE, IDC_RESULT_GRID, IDC_COMPONENTS, IDC_NETS,
                     IDC_PINS, IDC_TEXT, IDC_PARTS, IDC_SCH_NETS, IDC_SCH_PINS, IDC_KIND_ANY, IDC_KIND_NONE,
                     IDC_HEADING, IDC_HEADING_LINE, IDC_OBJECT, IDC_SEPARATOR, IDC_SAVE, IDC_COPY, IDC_PANE,
                     IDC_PROPERTIES, IDC_WHOLE_WORD, IDC_FIT})
    ShowItem(id, false);
  for (int32_t id : {IDC_COMPONENTS, IDC_NETS, IDC_PINS, IDC_TEXT, IDC_PARTS, IDC_SCH_NETS, IDC_SCH_PINS,
                     IDC_PROPERTIES, IDC_WHOLE_WORD})
    SetChecked(id, false);
  SetChecked(IDC_FIT, true);
  for (int32_t id : {IDC_COMPONENTS, IDC_NETS, IDC_PINS, IDC_TEXT, IDC_PARTS, IDC_SCH_NETS, IDC_SCH_PINS, IDC_SEARCH,
                     IDC_SEARCH_BOX, IDC_MENU, IDC_PROP_ANY, IDC_PROP_NONE, IDC_PROPERTIES, IDC_WHOLE_WORD,
                     IDC_PROPERTY_GRID, IDC_RESULT_GRID})
    EnableItem(id, false);
  if (auto* box = ItemAs<plat::ui::Edit>(IDC_SEARCH_BOX)) {
    // Keeps the clearing of the box from being taken for typing by OnSearchTextChange.
    m_filling = true;
    box->SetText("");
    m_filling = false;
  }
  FillPropertyList(true);
  if (m_results != nullptr) {
    m_results->DeleteAll();
    // Swapping with an empty temporary gives the memory back, which clear would keep for reuse; a
    // large result list need not stay allocated.
    std::vector<qeObjCad*>().swap(m_rowObjects);
    m_statusRow = m_groupRow = 0;
  }
  if (qePCBView* view = BindDesign(); view != nullptr && m_results != nullptr) {
    // Boards have no sheet numbers to show, so that column shrinks to nothing. The width must be
    // set before LayoutControls, which gives the rest to the first column: at a page width of 300
    // that is 276 for a board and 226 for a schematic.
    m_results->SetColumnWidth(1, IsSchematic(view) ? 50 : 0);
    LayoutControls(m_width, m_height);
  }
}

// The counterpart of ResetPage, for when a design is present. The Search button is not in the list
// because FillPropertyList sets it from CanSearch at the end.
void qeQFindDlg::EnableForDesign() {
  qePCBView* view = BindDesign();
  if (view == nullptr) return;
  for (int32_t id : {IDC_SEARCH_BOX, IDC_PROP_ANY, IDC_PROP_NONE, IDC_FIT, IDC_SAVE, IDC_COPY, IDC_PANE,
                     IDC_PROPERTIES, IDC_PROPERTY_GRID, IDC_WHOLE_WORD, IDC_MENU})
    EnableItem(id, true);
  SetChecked(IDC_PROPERTIES, false);
  SetChecked(IDC_WHOLE_WORD, false);
  const bool schematic = IsSchematic(view);
  // Restores the user's last ticks for this type of design after ResetPage has cleared the boxes.
  const qeObjectFilter& states = schematic ? m_schematicKinds : m_boardKinds;
  for (int32_t id : schematic ? kSchematicBoxes : kBoardBoxes) {
    EnableItem(id, true);
    SetChecked(id, states.Lookup(KindOfBox(id), kAnyKey));
  }
  // Has to follow the loop above, because the names listed depend on which kind boxes are ticked.
  FillPropertyList(true);
}

void qeQFindDlg::StopSearch() {
  if (!m_runner.Busy() && !m_runner.HasThread()) return;
  // Read before Stop, which ends the busy state. The controls were locked just for a run in
  // progress; a finished run may leave a thread to stop but has already unlocked them.
  const bool wasBusy = m_runner.Busy();
  m_runner.Stop();
  if (wasBusy) EndRunControls();
}

// ------------------------------------------------------------------ property list

void qeQFindDlg::FillPropertyList(bool refresh) {
  // Rebuilds the list from the names the design has for the ticked kinds, keeping the user's
  // selection by name. With refresh set it also starts a search, or hides the results if none can
  // run. Without a design the list ends up empty.
  if (m_properties == nullptr) return;
  qePCBView* view = BindDesign();
  const qePropertyNameMap* registry = nullptr;
  if (view != nullptr)
    registry = IsSchematic(view) ? &view->GetSchematic()->GetAttributeIndex()
                                 : &view->GetBoardPtr()->GetUsedAttributes();
  m_filling = true;
  // What was chosen stays chosen when its name is listed again.
  std::vector<std::string> chosen;
  // The selection is kept as text because the row handles are lost when the rows are deleted
  // below. A name that is not listed again drops out of the selection.
  const std::vector<int32_t>& shown = m_properties->DisplayRows();
  for (const plat::ui::GridRange& range : m_properties->SelectionRanges())
    for (int32_t i = range.top; i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i)
      if (const plat::ui::GridCell* cell = m_properties->Cell(shown[static_cast<size_t>(i)], 0))
        chosen.push_back(cell->text);
  m_propertyNames.RemoveAll();
  if (registry != nullptr) {
    const bool schematic = IsSchematic(view);
    // This array and the one below are read with the same index, so each kind must stay at the
    // same place as its box.
    const uint32_t order[] = {schematic ? QE_FIND_SCH_INST : QE_FIND_COMP, schematic ? QE_FIND_SCH_NET : QE_FIND_PIN,
                              schematic ? QE_FIND_SCH_PIN : QE_FIND_NET};
    const int32_t boxes[] = {schematic ? IDC_PARTS : IDC_COMPONENTS, schematic ? IDC_SCH_NETS : IDC_PINS,
                             schematic ? IDC_SCH_PINS : IDC_NETS};
    for (int32_t i = 0; i < 3; ++i) {
      if (!Checked(boxes[i])) continue;
      const qeContainerMap<qeString, bool>* names = registry->Lookup(order[i]);
      if (names == nullptr) continue;
      // Collecting into a map merges the kinds: a name used by both components and nets is listed
      // once.
      for (auto it = names->GetIterator(); it.GetNode() != nullptr; it++)
        m_propertyNames.SetAt(it.GetNode()->key, true);
    }
  }
  m_properties->BeginUpdate();
  m_properties->ClearSelection();
  m_properties->DeleteAll();
  // Plain names first, dotted ones (qualified by a source) after them.
  for (bool dotted : {false, true})
    for (auto it = m_propertyNames.GetIterator(); it.GetNode() != nullptr; it++) {
      const qeString& name = it.GetNode()->key;
      if ((name.FindIndex(".") >= 0) != dotted || IsDescription(name)) continue;
      const int32_t row = m_properties->AddRow();
      plat::ui::GridCell cell = plat::ui::GridCell::Text(Str(name));
      cell.readOnly = true;
      m_properties->SetCell(row, 0, std::move(cell));
    }
  m_properties->EndUpdate();
  const bool any = m_propertyNames.GetCount() > 0;
  EnableItem(IDC_PROP_ANY, any && view != nullptr);
  EnableItem(IDC_PROP_NONE, any && view != nullptr);
  const std::vector<int32_t>& rows = m_properties->DisplayRows();
  // Selection ranges take positions among the shown rows and not row handles, hence the index i in
  // the range while the cell is read through rows[i].
  for (size_t i = 0; i < rows.size(); ++i) {
    const plat::ui::GridCell* cell = m_properties->Cell(rows[i], 0);
    if (cell != nullptr && std::find(chosen.begin(), chosen.end(), cell->text) != chosen.end())
      m_properties->AddSelectionRange({0, static_cast<int32_t>(i), 0, static_cast<int32_t>(i)});
  }
  m_filling = false;
  EnableItem(IDC_SEARCH, CanSearch());
  // Runs after m_filling has been lowered and the names selected again, so the search sees the
  // finished list.
  if (refresh && view != nullptr) StartOrHide();
  ShowItem(IDC_PROPERTY_GRID, m_optionsShown && Checked(IDC_PROPERTIES));
}

std::vector<std::string> qeQFindDlg::PropertyRows() const {
  std::vector<std::string> names;
  if (m_properties == nullptr) return names;
  for (int32_t row : m_properties->DisplayRows())
    if (const plat::ui::GridCell* cell = m_properties->Cell(row, 0)) names.push_back(cell->text);
  return names;
}

// Positions start at 0, so five names give a range from 0 to 4; an empty list adds no range.
// m_filling holds back the selection callback, leaving it to the caller to decide on a search.
void qeQFindDlg::SelectAllProperties() {
  if (m_properties == nullptr) return;
  const int32_t count = static_cast<int32_t>(m_properties->DisplayRows().size());
  m_filling = true;
  m_properties->ClearSelection();
  if (count > 0) m_properties->AddSelectionRange({0, 0, 0, count - 1});
  m_filling = false;
}

// The selection changes silently and one search follows, instead of one for each change.
void qeQFindDlg::OnPropertyButtons(bool all) {
  if (BindDesign() == nullptr) return;
  if (all) {
    SelectAllProperties();
  } else if (m_properties != nullptr) {
    m_filling = true;
    m_properties->ClearSelection();
    m_filling = false;
  }
  StartOrHide();
}

// Adds a pair of kind and name for each registry kind that knows a selected name, so a name known
// for both pins and nets yields two pairs. The kinds come from the registry and not from the
// ticked boxes.
void qeQFindDlg::CollectSearchProperties(qePCBView* view, stFindRequest& request) {
  if (m_properties == nullptr) return;
  // With the options closed the list cannot be seen, so a ticked Properties box means every listed
  // name.
  if (Checked(IDC_PROPERTIES) && !m_optionsShown) SelectAllProperties();
  const std::vector<plat::ui::GridRange>& ranges = m_properties->SelectionRanges();
  // Without a selected name the request carries no properties.
  if (ranges.empty()) return;
  const qePropertyNameMap& registry = IsSchematic(view) ? view->GetSchematic()->GetAttributeIndex()
                                                        : view->GetBoardPtr()->GetUsedAttributes();
  const std::vector<int32_t>& shown = m_properties->DisplayRows();
  for (const plat::ui::GridRange& range : ranges)
    for (int32_t i = range.top; i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i) {
      const plat::ui::GridCell* cell = m_properties->Cell(shown[static_cast<size_t>(i)], 0);
      if (cell == nullptr) continue;
      const qeString name(cell->text.c_str());
      for (auto it = registry.GetIterator(); it.GetNode() != nullptr; it++) {
        const qeContainerMap<qeString, bool>* names = it.GetNode()->value;
        if (names != nullptr && names->Lookup(name)) request.properties.emplace_back(it.GetNode()->key, name);
      }
    }
}

// ------------------------------------------------------------------ search

void qeQFindDlg::OnSearchTextChange() {
  if (m_filling) return;
  EnableItem(IDC_SEARCH, CanSearch());
  const auto* box = ItemAs<plat::ui::Edit>(IDC_SEARCH_BOX);
  if (box == nullptr) return;
  // Emptying the box hides the old results but leaves m_searchText as it was; StartSearch compares
  // the two and so refuses to search for the stale text.
  if (box->Text().empty())
    HideResults();
  else
    m_searchText = qeString(box->Text().c_str());
}

void qeQFindDlg::HideResults() {
  ShowItem(IDC_RESULT_GRID, false);
  ShowItem(IDC_SEPARATOR, false);
}

// Used after each change of a choice, so the results on screen either get renewed or disappear
// instead of showing an earlier choice.
void qeQFindDlg::StartOrHide() {
  if (CanSearch())
    StartSearch();
  else
    HideResults();
}

void qeQFindDlg::StartSearch() {
  if (m_results != nullptr) m_results->ClearSelection();
  plat::ui::Widget* box = Item(IDC_SEARCH_BOX);
  if (box != nullptr && box->Visible()) box->SetFocus();
  // The box must still hold the text that OnSearchTextChange recorded. A difference means the
  // recorded text is out of date, and no run starts.
  if (box == nullptr || qeString(box->Text().c_str()) != m_searchText || m_searchText.IsEmpty()) return;
  // One run at a time: a start while one is busy does nothing.
  if (m_runner.Busy() || m_messages == nullptr) return;
  qePCBView* view = BindDesign();
  if (view == nullptr) return;
  // Everything read from the controls goes into this one object, which is moved to the runner;
  // later clicks on the page do not change a run under way.
  stFindRequest request;
  request.view = view;
  request.schematic = IsSchematic(view);
  request.text = m_searchText;
  request.wholeWord = Checked(IDC_WHOLE_WORD);
  for (int32_t id : request.schematic ? kSchematicBoxes : kBoardBoxes)
    if (Checked(id)) request.kinds.push_back(KindOfBox(id));
  CollectSearchProperties(view, request);
  // The grid shows the run's status row at once.
  m_results->BeginUpdate();
  // The old rows and their objects are dropped together, since the slots in m_rowObjects are
  // counted from the status row about to be added.
  m_results->DeleteAll();
  std::vector<qeObjCad*>().swap(m_rowObjects);
  m_statusRow = m_results->AddRow();
  m_groupRow = 0;
  m_groupRows.clear();
  m_results->SetCell(m_statusRow, 0, plat::ui::GridCell::Text("Searching ..."));
  m_results->EndUpdate();
  m_results->MergeCells(0, 0, 1, 0);
  ShowItem(IDC_RESULT_GRID, true);
  ShowItem(IDC_SEPARATOR, m_optionsShown);
  // The controls are locked after the runner has accepted the request, because EndRunControls,
  // which unlocks them, is reached through a run that is under way.
  if (!m_runner.Start(std::move(request), m_messages->Handle())) return;
  for (int32_t id : {IDC_SEARCH, IDC_SEARCH_BOX, IDC_RESULT_GRID}) EnableItem(id, false);
}

// A message from an earlier run can still arrive after a new one has begun; the run id filters it
// out before it can touch the new rows.
void qeQFindDlg::OnBatch(uintptr_t run, const stFindBatch& batch) {
  if (!m_runner.IsCurrent(run) || m_results == nullptr) return;
  m_results->BeginUpdate();
  // A group may be spread over several batches. The first opens the row and m_groupRow carries it
  // to the following ones, so batches have to arrive in order.
  if (batch.opensGroup) {
    m_groupRow = m_results->AddRow(m_statusRow);
    m_groupRows.push_back(m_groupRow);
    m_results->SetCell(m_groupRow, 0, plat::ui::GridCell::Text(qeFindEngine::GroupText(batch.typeCode, batch.groupCount)));
  }
  const int32_t image = ResultImage(batch.typeCode);
  for (const stFindRow& found : batch.rows) {
    const int32_t row = m_results->AddRow(m_groupRow);
    plat::ui::GridCell cell = plat::ui::GridCell::Text(found.text);
    cell.image = image;
    m_results->SetCell(row, 0, std::move(cell));
    if (!found.sheet.empty()) m_results->SetCell(row, 1, plat::ui::GridCell::Text(found.sheet));
    // With status row 1, a group row 2 and a first hit in row 3, the object goes to slot 2 and
    // slot 1 is filled with null. That null is how RowObject tells a group row from a hit.
    const auto at = static_cast<size_t>(row - m_statusRow);
    if (m_rowObjects.size() <= at) m_rowObjects.resize(at + 1, nullptr);
    m_rowObjects[at] = found.object;
  }
  m_results->EndUpdate();
}

int32_t qeQFindDlg::ResultImage(uint32_t typeCode) {
  switch (typeCode) {
    case QE_FIND_NET:
    case QE_FIND_SCH_NET: return IMAGE_NET;
    case QE_FIND_COMP: return IMAGE_COMPONENT;
    case QE_FIND_PIN:
    case QE_FIND_SCH_PIN: return IMAGE_PIN;
    case QE_FIND_SCH_INST: return IMAGE_PART;
    default: return -1;
  }
}

void qeQFindDlg::OnDone(uintptr_t run, intptr_t total) {
  // Finish refuses a run that is not the current one, so a late end message leaves the status row
  // and the locked controls alone.
  if (!m_runner.Finish(run) || m_results == nullptr) return;
  char text[64];
  // A negative total is shown as 0.
  std::snprintf(text, sizeof text, "%d instance(s) in current design.", static_cast<int32_t>(std::max<intptr_t>(total, 0)));
  m_results->SetCell(m_statusRow, 0, plat::ui::GridCell::Text(text));
  // The status and group rows span both columns. The group rows are
  // found in one walk of the shown rows, in the order they were added:
  // asking the grid for each one's place would index every row first.
  std::vector<int32_t> groupsAt;
  const std::vector<int32_t>& shown = m_results->DisplayRows();
  // Both lists are walked once, g moving on at each match. With group rows 2 and 6 among shown
  // rows 1 to 7, the positions found are 1 and 5. A group row out of order would stop g and leave
  // the rest unmerged.
  for (size_t i = 0, g = 0; i < shown.size() && g < m_groupRows.size(); ++i)
    if (shown[i] == m_groupRows[g]) groupsAt.push_back(static_cast<int32_t>(i)), ++g;
  for (int32_t at : groupsAt) m_results->MergeCells(0, at, 1, at);
  for (int32_t id : {IDC_RESULT_GRID, IDC_FIT, IDC_SAVE, IDC_COPY, IDC_PANE}) ShowItem(id, true);
  ShowItem(IDC_SEPARATOR, m_optionsShown);
  EndRunControls();
}

// Reached from OnDone and from StopSearch, so a completed and a cancelled run unlock the page in
// the same way. If the design has gone meanwhile, the box and the grid stay disabled.
void qeQFindDlg::EndRunControls() {
  for (int32_t id : {IDC_SEARCH_BOX, IDC_RESULT_GRID}) EnableItem(id, BindDesign() != nullptr);
  EnableItem(IDC_SEARCH, CanSearch());
  ShowItem(IDC_PROPERTY_GRID, m_optionsShown && Checked(IDC_PROPERTIES));
}

// ------------------------------------------------------------------ results

void qeQFindDlg::OnResultSelection() {
  // Any change of the current row but the page's own fills selects (a
  // click, the keys, a script), whether or not the grid has the focus yet.
  if (m_results != nullptr && !m_filling) SelectResults();
}

// Carries the grid's selected rows into the view. Status and group rows have no object and are
// passed over, so choosing just those clears the view's selection.
void qeQFindDlg::SelectResults() {
  qePCBView* view = BindDesign();
  if (view == nullptr || m_results == nullptr || m_results->CurrentRow() == 0) return;
  view->ClearSelection();
  // Remembered before SelectObjects, which may switch the sheet; the comparison at the end needs
  // the earlier value to tell whether the browser lists are out of date.
  const int32_t sheetBefore = view->GetDisplay().GetActiveSheet();
  qeContainerLinear<qeObjCad*> list;
  std::vector<qeObjCad*> objects;
  int32_t sheet = 0;
  const std::vector<int32_t>& shown = m_results->DisplayRows();
  for (const plat::ui::GridRange& range : m_results->SelectionRanges())
    for (int32_t i = range.top; i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i)
      if (qeObjCad* object = RowObject(shown[static_cast<size_t>(i)])) {
        list.AddTail(object);
        objects.push_back(object);
        // The first selected object that has a sheet decides; later ones on other sheets do not
        // change the number.
        if (sheet == 0 && IsSchematic(view))
          if (const auto* item = dynamic_cast<const qeCadSch*>(object); item != nullptr && item->GetSheet() != nullptr)
            sheet = item->GetSheet()->GetNumber();
      }
  view->SelectObjects(&list, Checked(IDC_FIT), false);
  if (m_host == nullptr) return;
  m_host->RefreshNetLength();
  // Other listeners are told just when there is an object, so a click on a group row does not send
  // them an empty selection.
  if (!objects.empty()) m_host->SynchronizeSelection(*view, objects);
  if (IsSchematic(view) && sheet != 0 && sheet != sheetBefore) m_host->RefreshBrowserLists();
}

// Works on the release, when the grid has already moved its selection for the key. Plain A and C
// do nothing here; they need Control.
void qeQFindDlg::OnResultKey(uint32_t key, uint32_t flags) {
  const bool control = (flags & plat::ui::kModControl) != 0;
  switch (key) {
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyEnd:
    case kKeyHome:
    case plat::ui::kKeyLeft:
    case plat::ui::kKeyUp:
    case plat::ui::kKeyRight:
    case plat::ui::kKeyDown: SelectResults(); break;
    case 'A':
      if (control) SelectResults();
      break;
    case 'C':
      if (control) CopyResults();
      break;
    default: break;
  }
}

plat::ui::Menu qeQFindDlg::BuildResultMenu() const {
  plat::ui::Menu menu;
  menu.Append(ID_RESULT_COPY, "Copy");
  menu.Append(ID_RESULT_PROPERTIES, "Properties...");
  menu.AppendSeparator();
  menu.Append(ID_RESULT_FIT, "Fit Selected");
  menu.Append(ID_RESULT_GRAYSCALE, "Grayscale");
  if (plat::ui::MenuItem* fit = menu.Find(ID_RESULT_FIT)) fit->checked = Checked(IDC_FIT) ? 1 : 0;
  if (plat::ui::MenuItem* grey = menu.Find(ID_RESULT_GRAYSCALE)) {
    // The entry shows the view's current setting but cannot be chosen; RunResultCommand has no
    // case for it either.
    grey->enabled = false;
    qePCBView* view = m_host != nullptr ? m_host->GetFindView() : nullptr;
    grey->checked = view != nullptr && view->GetDisplay().GetOption(QE_OPT_GRAYSCALE) == 1 ? 1 : 0;
  }
  return menu;
}

void qeQFindDlg::RunResultCommand(int32_t id) {
  qePCBView* view = BindDesign();
  switch (id) {
    case ID_RESULT_COPY: CopyResults(); break;
    case ID_RESULT_PROPERTIES:
      if (m_host != nullptr) m_host->ToggleProperties();
      break;
    case ID_RESULT_FIT:
      // The box is changed by code and not by a click, so OnFitSelected is called here to pass the
      // new state on.
      SetChecked(IDC_FIT, !Checked(IDC_FIT));
      OnFitSelected();
      break;
    // Zero cannot be one of the menu's ids, as the cases above would clash with it. It clears the
    // grid selection and the view's current review, then redraws.
    case 0:
      if (m_results != nullptr) m_results->ClearSelection();
      if (view != nullptr) {
        view->m_currentReview = nullptr;
        view->Redraw();
      }
      break;
    default: break;
  }
}

void qeQFindDlg::OnResultRightClick(int32_t x, int32_t y) {
  if (m_results == nullptr) return;
  // With at most one range the view is brought in line with the grid before the menu opens. A
  // selection of several ranges is left as it is.
  if (m_results->SelectionRanges().size() <= 1 && m_results->CurrentRow() != 0) SelectResults();
  plat::ui::Menu menu = BuildResultMenu();
  // The click is relative to the grid, the menu wants screen coordinates: a grid at 200, 300 and a
  // click at 15, 40 put the menu at 215, 340.
  const plat::WindowRect at = m_results->ScreenRect();
  RunResultCommand(XTrackMenu(menu, at.left + x, at.top + y));
}

int32_t qeQFindDlg::XTrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y) {
  if (m_host != nullptr) return m_host->TrackMenu(menu, x, y, Window());
  return plat::ui::TrackPopupPlain(menu, x, y, Window());
}

void qeQFindDlg::OnFitSelected() {
  const bool on = Checked(IDC_FIT);
  // The host has to learn the new state here, because OnIdle copies the host's flag back into the
  // box and would otherwise undo the click.
  if (m_host != nullptr) m_host->SetFitSelected(on);
  if (qePCBView* view = BindDesign(); view != nullptr && on) view->ShowSelection(true);
}

// ------------------------------------------------------------------ save and copy

std::string qeQFindDlg::ResultText() const {
  // Exports the full width of the grid with tabs between the columns; without rows the text is
  // empty.
  std::string text;
  if (m_results == nullptr || m_results->DisplayRows().empty()) return text;
  m_results->SetClipboardSeparator("\t");
  m_results->GetColumnsText(text, kGridExportText | kGridExportReport, 0, m_results->ColumnCount() - 1);
  return text;
}

bool qeQFindDlg::WriteResults(const std::string& path) { return qeWriteReportFile(path, ResultText()); }

void qeQFindDlg::OnSave() {
  // The rows are still being added during a run, so a file saved then would hold part of the
  // result.
  if (IsSearching() || m_host == nullptr) return;
  std::string path;
  if (!m_host->ChooseSaveFile(Window(), path)) return;
  // A file that cannot be written is reported by the writer.
  if (WriteResults(path)) m_host->ShowSavedFile("Complete save file.\n", path);
}

void qeQFindDlg::CopyResults() {
  // Does nothing when the selection is made up of several separate ranges.
  if (m_results == nullptr || m_results->SelectionRanges().size() > 1) return;
  m_results->SetClipboardSeparator("\t");
  m_results->CopyColumnsToClipboard(0, m_results->ColumnCount() - 1, true);
}

void qeQFindDlg::OnCopy() {
  // The button stays usable during a run and needs this test; the key and the menu come from the
  // grid, which is disabled meanwhile.
  if (!IsSearching()) CopyResults();
}

// ------------------------------------------------------------------ options

void qeQFindDlg::OnKindCheck(int32_t id) {
  const uint32_t kind = KindOfBox(id);
  if (kind == 0) return;
  (IsBoardBox(id) ? m_boardKinds : m_schematicKinds).SetAt(kind, kAnyKey, Checked(id));
  // This also renews the search, since FillPropertyList ends in StartOrHide when called with true.
  FillPropertyList(true);
}

// Brings visibility in line with m_optionsShown, the Properties box and the type of design. Layout
// comes last because the place of the results depends on the same states; without a design the
// options stay hidden.
void qeQFindDlg::UpdateOptionControls() {
  qePCBView* view = BindDesign();
  const bool open = m_optionsShown && view != nullptr;
  const bool schematic = IsSchematic(view);
  for (int32_t id : kBoardBoxes) ShowItem(id, open && !schematic);
  for (int32_t id : kSchematicBoxes) ShowItem(id, open && schematic);
  for (int32_t id : {IDC_HEADING, IDC_HEADING_LINE, IDC_PROPERTIES, IDC_WHOLE_WORD}) ShowItem(id, open);
  for (int32_t id : {IDC_PROPERTY_GRID, IDC_PROP_ANY, IDC_PROP_NONE}) ShowItem(id, open && Checked(IDC_PROPERTIES));
  const plat::ui::Widget* grid = Item(IDC_RESULT_GRID);
  ShowItem(IDC_SEPARATOR, m_optionsShown && grid != nullptr && grid->Visible());
  LayoutControls(m_width, m_height);
}

void qeQFindDlg::OnMenuCommand(int32_t id) {
  if (BindDesign() == nullptr) return;
  if (id == ID_MENU_OPTIONS) {
    m_optionsShown = !m_optionsShown;
    // Opening the options selects every name again, replacing a selection made before they were
    // closed.
    if (m_optionsShown && Checked(IDC_PROPERTIES)) SelectAllProperties();
  } else if (id == ID_MENU_SEARCH) {
    StartOrHide();
  } else {
    // An id that is neither entry leaves the layout and the focus untouched.
    return;
  }
  UpdateOptionControls();
  if (plat::ui::Widget* box = Item(IDC_SEARCH_BOX); box != nullptr && box->Visible()) box->SetFocus();
}

void qeQFindDlg::OnPropertiesCheck() {
  const bool on = Checked(IDC_PROPERTIES);
  // With the options closed a tick shows nothing yet; CollectSearchProperties then selects the
  // names when the search starts.
  if (!on) {
    for (int32_t id : {IDC_PROPERTY_GRID, IDC_PROP_ANY, IDC_PROP_NONE}) ShowItem(id, false);
  } else if (m_optionsShown) {
    for (int32_t id : {IDC_PROPERTY_GRID, IDC_PROP_ANY, IDC_PROP_NONE}) ShowItem(id, true);
    SelectAllProperties();
  }
  LayoutControls(m_width, m_height);
  StartOrHide();
}

// ------------------------------------------------------------------ layout

int32_t qeQFindDlg::ResultTop() const {
  // The values must move together with buttonsY in LayoutControls: 70, 158 and 258 are each 27
  // below 43, 131 and 231, which leaves 3 pixels under the 24-pixel buttons. The property list
  // accounts for the extra 100.
  if (!m_optionsShown) return 70;
  return Checked(IDC_PROPERTIES) ? 258 : 158;
}

void qeQFindDlg::LayoutControls(int32_t width, int32_t height) {
  if (Window() == nullptr) return;
  // A zero size keeps the last one.
  if (width > 0) m_width = width;
  if (height > 0) m_height = height;
  const int32_t cx = m_width, cy = m_height;
  // Sizes are held at zero or above, so a very narrow page gives empty rectangles instead of
  // inverted ones.
  const auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + std::max(0, w), y + std::max(0, h)});
  };
  // The box stops where the menu button begins, so the two never overlap.
  place(IDC_SEARCH_BOX, 10, 10, cx - 42, 24);
  place(IDC_MENU, cx - 32, 10, 22, 24);
  place(IDC_SEARCH, cx - 115, 36, 75, 24);
  // The heading as wide and tall as "Options" is in the desktop's font;
  // its line follows it.
  place(IDC_HEADING, 14, 43, 54, 18);
  place(IDC_HEADING_LINE, 72, 52, cx - 10 - 72, 1);
  // Each box wide enough for its caption in the desktop's font.
  const int32_t boardX[] = {14, 124, 186}, schematicX[] = {14, 84, 154};
  const int32_t boardW[] = {108, 60, 60};
  for (int32_t i = 0; i < 3; ++i) {
    // Both sets share one line of the page. They do not collide because UpdateOptionControls shows
    // one set and hides the other.
    place(kBoardBoxes[i], boardX[i], 66, boardW[i], 20);
    place(kSchematicBoxes[i], schematicX[i], 66, 68, 20);
  }
  place(IDC_PROPERTIES, 14, 94, 88, 20);
  place(IDC_WHOLE_WORD, 105, 94, cx - 142, 20);
  place(IDC_PROPERTY_GRID, 14, 126, cx - 132, 87);
  place(IDC_PROP_ANY, cx - 80, 126, 70, 24);
  place(IDC_PROP_NONE, cx - 80, 158, 70, 24);
  const int32_t top = ResultTop();
  const int32_t buttonsY = !m_optionsShown ? 43 : (Checked(IDC_PROPERTIES) ? 231 : 131);
  place(IDC_SEPARATOR, 10, buttonsY - 5, cx - 20, 1);
  const int32_t pictureX[] = {5, 39, 73};
  const int32_t pictures[] = {IDC_SAVE, IDC_COPY, IDC_PANE};
  for (int32_t i = 0; i < 3; ++i) place(pictures[i], pictureX[i], buttonsY, 24, 24);
  // "Fit Selected" as wide as the screen draws it: 100 pixels cut it.
  const plat::ui::Widget* fit = Item(IDC_FIT);
  place(IDC_FIT, 113, buttonsY + 2, std::max(100, fit != nullptr ? plat::ui::FitWidth(*fit, fit->Text()) : 0), 20);
  // The height leaves 10 pixels at the bottom: with a page height of 500 and a top of 70 the grid
  // is 420 high and ends at 490.
  place(IDC_RESULT_GRID, 10, top, cx - 20, cy - (top + 10));
  // "Result" takes the width the sheet column leaves, so the merged status
  // and group texts show whole.
  if (m_results != nullptr && m_results->ColumnCount() == 2)
    m_results->SetColumnWidth(0, std::max(150, cx - 24 - m_results->ColumnWidth(1)));
}

void qeQFindDlg::OnSize(int32_t width, int32_t height) { LayoutControls(width, height); }

// ------------------------------------------------------------------ commands and keys

bool qeQFindDlg::HandleControl(int32_t id, uint16_t code) {
  // Just clicks are handled below. Typing in the search box reaches OnSearchTextChange through the
  // handler set in OnInitDialog.
  if (code != plat::ui::kNotifyClicked) return Dialog::HandleControl(id, code);
  switch (id) {
    case IDC_SEARCH: StartSearch(); return true;
    case IDC_MENU: {
      if (BindDesign() == nullptr) return true;
      plat::ui::Menu menu;
      menu.Append(ID_MENU_SEARCH, "Search");
      menu.Append(ID_MENU_OPTIONS, "Options");
      if (plat::ui::MenuItem* options = menu.Find(ID_MENU_OPTIONS)) options->checked = m_optionsShown ? 1 : 0;
      const plat::ui::Widget* button = Item(IDC_MENU);
      const plat::WindowRect at = button != nullptr ? button->ScreenRect() : plat::WindowRect{};
      // The menu opens at the lower left corner of its button.
      OnMenuCommand(XTrackMenu(menu, at.left, at.bottom));
      return true;
    }
    case IDC_COMPONENTS:
    case IDC_NETS:
    case IDC_PINS:
    case IDC_PARTS:
    case IDC_SCH_NETS:
    case IDC_SCH_PINS: OnKindCheck(id); return true;
    case IDC_PROP_ANY: OnPropertyButtons(true); return true;
    case IDC_PROP_NONE: OnPropertyButtons(false); return true;
    case IDC_PROPERTIES: OnPropertiesCheck(); return true;
    case IDC_SAVE: OnSave(); return true;
    case IDC_COPY: OnCopy(); return true;
    case IDC_PANE:
      if (m_host != nullptr) m_host->ToggleProperties();
      return true;
    case IDC_FIT: OnFitSelected(); return true;
    // The whole-word box starts no search; StartSearch reads it for the next run. Returning true
    // for OK and Cancel keeps the base class from handling them.
    case IDC_WHOLE_WORD:
    case plat::ui::kIdOk:
    case plat::ui::kIdCancel: return true;  // the page never closes
    default: return Dialog::HandleControl(id, code);
  }
}

bool qeQFindDlg::PreTranslate(const plat::ui::InputEvent& event) {
  const plat::ui::Widget* box = Item(IDC_SEARCH_BOX);
  const bool inBox = box != nullptr && box->HasFocus();
  // Enter in the search box searches (the desktop's text fields report
  // only the press); the release does nothing more.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && event.key == plat::ui::kKeyReturn && inBox) {
    // The button is disabled during a run, so Enter is ignored then. The key is consumed in either
    // case and does not reach the dialog's own handling of Enter.
    const plat::ui::Widget* search = Item(IDC_SEARCH);
    if (CanSearch() && search != nullptr && search->Enabled()) StartSearch();
    return true;
  }
  if (event.kind == plat::ui::InputEvent::Kind::KeyUp && event.key == plat::ui::kKeyReturn && inBox) return true;
  // A letter typed over anything but a text field opens the key-in box.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && (event.modifiers & plat::ui::kModControl) == 0 &&
      event.key >= 'A' && event.key <= 'Z' && !qeIsTextField(plat::ui::Widget::Focused()) &&
      m_host != nullptr) {
    // Without a design the letter goes on to the base class. Letters with Control held do not get
    // here, which leaves the grid its own shortcuts.
    if (qePCBView* view = BindDesign()) {
      m_host->ShowKeyIn(*view, event.key);
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

// The host's flag wins over the box. The box is written just when the two differ, so idle time
// does not set it over and over.
bool qeQFindDlg::OnIdle(int32_t count) {
  // The shared Fit Selected flag shows on every page that has the box.
  if (m_host != nullptr && Checked(IDC_FIT) != m_host->GetFitSelected()) SetChecked(IDC_FIT, m_host->GetFitSelected());
  return Dialog::OnIdle(count);
}

}  // namespace qeLibrary
