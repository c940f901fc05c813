/*
 * Runs the setup page of a graphical board comparison: it lists the open board views, pairs the
 * layers of the two chosen boards in a grid, and checks the choice before it is handed on.
 * Controls come from a template, are wired in the constructor, filled in OnInitDialog and placed
 * by OnSize. A change of design goes through FillLayerPairs to PairLayers and then
 * UpdateCompareChecks. The grid is the working store: pairing, counting and GetSetup read the rows
 * back from its cells, and m_labelMap turns a comparison label into a layer id. Execute validates
 * the choice, and GetSetup copies it into a plain record.
 */
#include "ui/qeDesignCompareSetupDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <utility>

#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "render/qeDisplayDB.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;

// One width per entry of the Column enum, in the same order. The zero-width columns still hold
// data: PairLayers and GetSetup read the layer name, number and id back from them.
constexpr int32_t kColumnWidths[] = {72, 250, 0, 0, 250, 0};
constexpr const char* kColumnTitles[] = {"Compare", "Reference", "name", "Reference num", "Comparison",
                                         "Reference num"};
// Offered as the first choice in each Comparison cell. It is never kept as a cell's text after an
// edit: OnComparisonCellEdited turns it into an empty string, which is how an unpaired row is
// marked.
constexpr const char* kNone = "None";
constexpr const char* kCaption = "Compare Design";
constexpr uint32_t kLineColour = 0xA0A0A0;
// The smallest ignore area the comparison accepts (a 0.05 mm square).
constexpr double kMinIgnoreArea = 0.0025;

// A number at the start of `text`, read without the locale; false when the
// text does not begin with one.
bool ReadNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Only a leading number is needed, so "0.05x" reads as 0.05. On failure from_chars leaves
  // `value` as it was, and GetSetup relies on that to keep its defaults.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr != begin;
}

// True once a view has a board and has finished loading. Code that goes on to use the layer map or
// the board's unit tests this first, since a view can be open before its board is ready.
bool IsBoardView(const qePCBView* view) {
  return view != nullptr && view->GetBoardPtr() != nullptr && view->m_loadState.load() == qePCBView::LOAD_DONE;
}

// The layer count handed to qeCollectCompareLayers along with the layer map; a null view counts as
// having none.
int32_t ConductorCount(qePCBView* view) { return view != nullptr ? view->GetDisplay().GetLayerCount() : 0; }

}  // namespace

// ------------------------------------------------------------------ template

plat::ui::DialogTemplate qeDesignCompareSetupDlg::MakeTemplate() {
  using plat::ui::kItemDisabled;
  using plat::ui::kItemHidden;
  plat::ui::DialogTemplate t;
  // The item rectangles below are left empty because OnSize gives each control its place. A new
  // item therefore needs an entry in the OnSize table as well as one here.
  t.id = kTemplateId;
  t.caption = "Graphical Compare";
  t.rect = {0, 0, 676, 580};
  t.items = {
      DialogItem{kDesignTitleId, ItemKind::Static, "Desgin", {}, 0},
      DialogItem{kDesignLineId, ItemKind::Static, "", {}, 0},
      DialogItem{kReferenceLabelId, ItemKind::Static, "Reference:", {}, 0},
      DialogItem{kReferenceListId, ItemKind::Combo, "", {}, 0},
      DialogItem{kComparisonLabelId, ItemKind::Static, "Comparison:", {}, 0},
      DialogItem{kComparisonListId, ItemKind::Combo, "", {}, 0},
      DialogItem{kLayersTitleId, ItemKind::Static, "Layers", {}, 0},
      DialogItem{kLayersLineId, ItemKind::Static, "", {}, 0},
      DialogItem{kAnythingId, ItemKind::Button, "Anything", {}, 0},
      DialogItem{kNothingId, ItemKind::Button, "Nothing", {}, 0},
      DialogItem{kSortLabelId, ItemKind::Static, "Sort by layer:", {}, 0},
      DialogItem{kByNumberId, ItemKind::Button, "Number", {}, 0},
      DialogItem{kByNameId, ItemKind::Button, "Name", {}, 0},
      DialogItem{kOptionsTitleId, ItemKind::Static, "Options", {}, 0},
      DialogItem{kOptionsLineId, ItemKind::Static, "", {}, 0},
      DialogItem{kIgnoreLabelId, ItemKind::Static, "Ignore difference area(mm):", {}, 0},
      DialogItem{kSideId, ItemKind::Edit, "0.05", {}, 0},
      DialogItem{kTimesId, ItemKind::Static, "x", {}, 0},
      DialogItem{kSideCopyId, ItemKind::Edit, "0.05", {}, kItemDisabled},
      DialogItem{kEqualsId, ItemKind::Static, "=", {}, 0},
      DialogItem{kAreaId, ItemKind::Edit, "0.0025", {}, kItemDisabled},
      DialogItem{kUnitId, ItemKind::Static, "mm", {}, 0},
      DialogItem{kSquareId, ItemKind::Static, "2", {}, 0},
      DialogItem{kMaxErrorsLabelId, ItemKind::Static, "Maximum error count:", {}, 0},
      DialogItem{kMaxErrorsId, ItemKind::Edit, "1000", {}, 0},
      DialogItem{kStyleLabelId, ItemKind::Static, "Error view style:", {}, kItemHidden | kItemDisabled},
      DialogItem{kStyleListId, ItemKind::Combo, "", {}, kItemHidden | kItemDisabled},
      DialogItem{kVisibleOnlyId, ItemKind::Check, "Compare only visible objects", {}, 0},
      DialogItem{kDisplayPrefsId, ItemKind::Button, "", {}, kItemHidden},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, kItemHidden | kItemDisabled},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, kItemHidden | kItemDisabled},
  };
  return t;
}

// Each handler captures `this` and forwards to a member. Both design lists share OnDesignChanged,
// with true standing for the reference list and false for the comparison list.
qeDesignCompareSetupDlg::qeDesignCompareSetupDlg(qeViewFrame* frame) : Dialog(MakeTemplate()), m_frame(frame) {
  OnCommand(kAnythingId, [this] { OnCheckPaired(); });
  OnCommand(kNothingId, [this] { OnUncheckAll(); });
  OnCommand(kByNumberId, [this] { OnPairByNumber(); });
  OnCommand(kByNameId, [this] { OnPairByName(); });
  OnCommand(kVisibleOnlyId, [this] { OnVisibleOnlyChanged(); });
  OnCommand(kDisplayPrefsId, [this] { OnDisplayPreferences(); });
  OnNotify(kSideId, plat::ui::kNotifyChange, [this] { OnIgnoreSizeChanged(); });
  OnNotify(kMaxErrorsId, plat::ui::kNotifyChange, [this] { OnMaxErrorsChanged(); });
  OnNotify(kReferenceListId, plat::ui::kNotifySelChange, [this] { OnDesignChanged(true); });
  OnNotify(kComparisonListId, plat::ui::kNotifySelChange, [this] { OnDesignChanged(false); });
  OnNotify(kStyleListId, plat::ui::kNotifySelChange, [this] { OnErrorStyleChanged(); });
}

qeDesignCompareSetupDlg::~qeDesignCompareSetupDlg() = default;

// Builds each template item in the usual way except the maximum error count, which is made by hand
// because its edit needs a length limit. The font is set on both kinds alike.
void qeDesignCompareSetupDlg::BuildItems(plat::ui::Widget& window) {
  for (const DialogItem& item : Template().items) {
    plat::ui::Widget* built = nullptr;
    if (item.id == kMaxErrorsId) {
      // The count takes at most six characters.
      plat::ui::Edit::Style style;
      // Six characters hold at most 999999, so the count GetSetup parses fits an int32_t.
      style.limit = kMaxErrorsChars;
      built = window.Add<plat::ui::Edit>(&window, item.id, item.text, style);
    } else {
      built = plat::ui::BuildItem(window, item);
    }
    built->SetFont(Template().font);
  }
}

bool qeDesignCompareSetupDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int32_t id : {kDesignLineId, kLayersLineId, kOptionsLineId})
    if (auto* line = ItemAs<plat::ui::Static>(id)) line->SetSwatch(kLineColour);
  if (auto* prefs = ItemAs<plat::ui::Button>(kDisplayPrefsId)) {
    prefs->SetImage(kDisplayPrefsIcon);
    prefs->SetProp("tooltip", "Display Preferences");
  }
  // The order matters: InitControls fills the design lists, InitLayerGrid reads the chosen views
  // from them to build its rows, and OnSize comes last because the grid must exist before it can
  // be placed.
  InitControls();
  InitLayerGrid();
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeDesignCompareSetupDlg::InitControls() {
  RefillDesigns();
  // These texts agree with each other and with the template: a side of 0.05 gives an area of
  // 0.0025, which is exactly the least that Execute accepts.
  SetEditText(kMaxErrorsId, "1000", false);
  SetEditText(kSideId, "0.05", false);
  SetEditText(kSideCopyId, "0.05", false);
  SetEditText(kAreaId, "0.0025", false);
  // Only the side can be typed. Its copy and the area are derived from it by OnIgnoreSizeChanged,
  // so they stay disabled.
  if (plat::ui::Widget* side = Item(kSideId)) side->Enable(true);
  for (int32_t id : {kSideCopyId, kAreaId})
    if (plat::ui::Widget* copy = Item(id)) copy->Enable(false);
  if (auto* style = ItemAs<plat::ui::ComboBox>(kStyleListId)) {
    style->ResetContent();
    style->AddString("Rectangle");
    style->AddString("Mesh");
    style->SetCurSel(1);
  }
  // Matches the "Mesh" entry selected above, and is set even when the style list is absent, so
  // GetSetup has a defined style.
  m_viewStyle = 1;
  for (int32_t id : {kStyleListId, kStyleLabelId})
    if (plat::ui::Widget* w = Item(id)) {
      w->Enable(false);
      w->Show(false);
    }
  if (auto* visible = ItemAs<plat::ui::CheckBox>(kVisibleOnlyId)) visible->SetCheck(0);
  // Hidden to match the unticked check box; OnVisibleOnlyChanged shows the button again when the
  // box is ticked.
  if (plat::ui::Widget* prefs = Item(kDisplayPrefsId)) prefs->Show(false);
}

// Creates the grid as a child of the page's window, connects its mouse and edit callbacks, adds
// the columns and fills the first rows. The grid is not a template item, so OnSize reaches it
// through m_grid instead of Item().
void qeDesignCompareSetupDlg::InitLayerGrid() {
  plat::ui::Widget* window = Window();
  m_grid = window->Add<qeCBCGPGridCtrl>(window, kGridId);
  m_grid->Show(true);
  // The callbacks receive this pointer as their untyped `owner` argument, and the small `self`
  // lambda casts it back to the dialog.
  m_grid->m_pOwner = this;
  auto self = [](void* owner) { return static_cast<qeDesignCompareSetupDlg*>(owner); };
  m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    // Presses of another phase are ignored, so they neither move the focus nor change
    // m_headerPress. The focus set below matters later: OnGridMouseUp does nothing when the grid
    // lacks it.
    if (phase != 0) return;
    // A press focuses the grid, as a click on any control does.
    self(owner)->m_grid->SetFocus();
    self(owner)->OnGridMouseDown(x, y);
  };
  m_grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    self(owner)->OnGridMouseUp(x, y);
  };
  m_grid->m_pfnOnEndInplaceEdit = [self](void* owner, int32_t row, int32_t col) {
    self(owner)->OnComparisonCellEdited(row, col);
  };
  // The loop index is used as the Column value, so both arrays need an entry for each column up to
  // kColId, in enum order.
  for (int32_t c = 0; c <= kColId; ++c) m_grid->AddColumn(kColumnTitles[c], kColumnWidths[c]);
  FillLayerPairs();
}

void qeDesignCompareSetupDlg::SetFonts(const plat::ui::Font& font) {
  // There are no controls to change until the window has been created. Afterwards the grid gets
  // the font too, being one of the window's children.
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* control : Window()->Children()) control->SetFont(font);
}

void qeDesignCompareSetupDlg::OnSize(int32_t w, int32_t h) {
  (void)h;
  // The captions of the options row are measured in the frame's font,
  // which runs wider than the dialog font the row was first drawn for:
  // its labels are wider and the edits after them start further right.
  struct Place {
    int32_t id, x, y, cx, cy;
  };
  // Rows are fixed in height, and the width `w` only stretches the lines and the grid and moves
  // the sort buttons. At w = 676 the grid is 620 wide and the "Sort by layer:" label starts at x =
  // 384. The error style row and the "visible objects" row overlap on purpose of space: the style
  // controls are kept hidden, so both must not be shown together.
  const Place places[] = {
      {kDesignTitleId, 10, 12, 48, 20},
      {kDesignLineId, 60, 21, w - 70, 1},
      {kReferenceLabelId, 28, 35, 220, 18},
      {kReferenceListId, 28, 54, 220, 30},
      {kComparisonLabelId, 288, 35, 220, 18},
      {kComparisonListId, 288, 54, 220, 30},
      {kLayersTitleId, 10, 102, 48, 20},
      {kLayersLineId, 60, 108, w - 70, 1},
      {kGridId, 28, 128, w - 56, 246},
      {kAnythingId, 28, 384, 80, 20},
      {kNothingId, 118, 384, 80, 20},
      {kSortLabelId, w - 292, 387, 90, 20},
      {kByNumberId, w - 198, 384, 80, 20},
      {kByNameId, w - 108, 384, 80, 20},
      {kOptionsTitleId, 10, 434, 50, 20},
      {kOptionsLineId, 60, 440, w - 70, 1},
      {kIgnoreLabelId, 28, 462, 186, 20},
      {kSideId, 216, 460, 50, 20},
      {kTimesId, 271, 463, 10, 20},
      {kSideCopyId, 282, 460, 50, 20},
      {kEqualsId, 336, 463, 12, 20},
      {kAreaId, 350, 460, 72, 20},
      {kUnitId, 426, 464, 28, 20},
      {kSquareId, 455, 460, 10, 20},
      {kMaxErrorsLabelId, 28, 490, 160, 20},
      {kMaxErrorsId, 216, 487, 116, 20},
      {kStyleLabelId, 28, 517, 160, 20},
      {kStyleListId, 216, 514, 116, 20},
      {kVisibleOnlyId, 27, 516, 240, 20},
      {kDisplayPrefsId, 272, 515, 24, 24},
  };
  for (const Place& p : places) {
    plat::ui::Widget* item = p.id == kGridId ? m_grid : Item(p.id);
    // A narrow window can make a width negative, for example w = 40 gives the grid 40 - 56 = -16,
    // so it is raised to 0 to keep the right edge from falling left of the left one.
    if (item != nullptr) item->SetRect({p.x, p.y, p.x + std::max(p.cx, 0), p.y + p.cy});
  }
}

// ------------------------------------------------------------------ designs

void qeDesignCompareSetupDlg::RefillDesigns(const qePCBView* leaving) {
  // The current choices must be read before m_designs is cleared, because ChosenView finds a view
  // by using the list's index in that vector. From here on the two pointers are only compared,
  // never dereferenced, so a view that has since closed does no harm.
  qePCBView* keptReference = ReferenceView();
  qePCBView* keptComparison = ComparisonView();
  m_designs.clear();
  if (m_frame != nullptr) {
    qeContainerLinear<qePCBView*> views;
    m_frame->GetOpenDesignViews(views);
    for (auto it = views.GetIterator(); it.GetNode() != nullptr;) {
      qePCBView* view = it.GetNext();
      // The class name test admits plain board views only; a view that reports another runtime
      // class is left out even if it has a loaded board.
      if (view != leaving && IsBoardView(view) && qeCompareText(view->RuntimeClassName(), "qePCBView") == 0)
        m_designs.push_back(view);
    }
  }
  // Position of a view in the rebuilt list, or -1 when it is null or no longer there. The -1 makes
  // the defaults below apply.
  auto indexOf = [this](const qePCBView* view) -> int32_t {
    auto it = std::find(m_designs.begin(), m_designs.end(), view);
    return view != nullptr && it != m_designs.end() ? static_cast<int32_t>(it - m_designs.begin()) : -1;
  };
  int32_t reference = indexOf(keptReference), comparison = indexOf(keptComparison);
  const int32_t count = static_cast<int32_t>(m_designs.size());
  // With three designs and no earlier choice the reference becomes 0 and the comparison 2. A
  // single design is chosen in both lists, and with none both stay at -1, meaning no selection.
  if (reference < 0 && count > 0) reference = 0;
  if (comparison < 0 && count > 0) comparison = count - 1;
  for (int32_t id : {kReferenceListId, kComparisonListId}) {
    auto* list = ItemAs<plat::ui::ComboBox>(id);
    if (list == nullptr) continue;
    list->ResetContent();
    // Names go in exactly in the order of m_designs, since a list index is later used directly as
    // an index into that vector.
    for (qePCBView* view : m_designs) list->AddString(static_cast<const char*>(view->GetDesignName()));
    list->SetCurSel(id == kReferenceListId ? reference : comparison);
  }
  // Remembering the indexes lets OnDesignChanged recognise a notification that brings no new
  // choice and skip refilling the grid.
  m_lastReference = reference;
  m_lastComparison = comparison;
}

// The lists come first because the rows are built from the views chosen in them.
void qeDesignCompareSetupDlg::RefreshForShow() {
  RefillDesigns();
  FillLayerPairs();
}

qePCBView* qeDesignCompareSetupDlg::ChosenView(int32_t listId) const {
  auto* list = ItemAs<plat::ui::ComboBox>(listId);
  const int32_t index = list != nullptr ? list->CurSel() : -1;
  // A missing list, no selection or an index past the end all give null, so callers have one case
  // to test.
  return index >= 0 && index < static_cast<int32_t>(m_designs.size()) ? m_designs[static_cast<size_t>(index)]
                                                                      : nullptr;
}

qePCBView* qeDesignCompareSetupDlg::ReferenceView() const { return ChosenView(kReferenceListId); }

qePCBView* qeDesignCompareSetupDlg::ComparisonView() const { return ChosenView(kComparisonListId); }

// Works in two independent steps: the view is taken out of the lists, and then the state of the
// results is decided. Views without a board are ignored.
bool qeDesignCompareSetupDlg::OnViewClosing(qePCBView* view) {
  if (view == nullptr || view->GetBoardPtr() == nullptr) return false;
  // This has to be worked out before RefillDesigns, which removes the view and may select another
  // in its place; afterwards the view could no longer be found among the chosen two.
  const bool chosen = view == ReferenceView() || view == ComparisonView();
  // The lists never keep a view that is going, whatever the results say.
  const bool inLists = std::find(m_designs.begin(), m_designs.end(), view) != m_designs.end();
  if (inLists) RefillDesigns(view);
  if (m_resultsStale) return true;
  if (chosen) {
    m_resultsStale = true;
    return true;
  }
  return false;
}

void qeDesignCompareSetupDlg::OnDesignChanged(bool reference) {
  auto* list = ItemAs<plat::ui::ComboBox>(reference ? kReferenceListId : kComparisonListId);
  if (list == nullptr) return;
  // A reference to the member for the list that changed, so that the assignment below updates the
  // right one. Picking the same entry again returns early and keeps pairings the user made by
  // hand.
  int32_t& last = reference ? m_lastReference : m_lastComparison;
  if (list->CurSel() == last) return;
  last = list->CurSel();
  FillLayerPairs();
}

// ------------------------------------------------------------------ layer grid

std::string qeDesignCompareSetupDlg::CellText(int32_t row, int32_t col) const {
  const GridCell* cell = m_grid != nullptr ? m_grid->Cell(row, col) : nullptr;
  return cell != nullptr ? cell->text : std::string();
}

// A missing cell reads as 0. Ids and numbers are stored in the grid as integers and are turned
// back into the unsigned type used by stCompareLayer here.
uint32_t qeDesignCompareSetupDlg::CellNumber(int32_t row, int32_t col) const {
  const GridCell* cell = m_grid != nullptr ? m_grid->Cell(row, col) : nullptr;
  return cell != nullptr ? static_cast<uint32_t>(cell->integer) : 0;
}

bool qeDesignCompareSetupDlg::IsChecked(int32_t row) const {
  const qeBCGPGridCheckItem* check = m_grid != nullptr ? m_grid->CheckItemAt(row, kColCompare) : nullptr;
  return check != nullptr && check->GetValue();
}

// Changes a box only if the cell exists, is a check cell and differs from `on`. The cell is
// read-only through Cell(), so a copy is altered and written back. m_grid must not be null; the
// callers test it first.
void qeDesignCompareSetupDlg::SetCheck(int32_t row, bool on) {
  const GridCell* cell = m_grid->Cell(row, kColCompare);
  if (cell == nullptr || cell->type != plat::ui::CellType::Check || cell->check == on) return;
  GridCell changed = *cell;
  changed.check = on;
  m_grid->SetCell(row, kColCompare, changed);
}

std::vector<stCompareLayer> qeDesignCompareSetupDlg::ComparisonLayers() const {
  qePCBView* view = ComparisonView();
  // An empty result makes each reference row unpaired instead of failing.
  if (!IsBoardView(view)) return {};
  return qeCollectCompareLayers(view->GetLayerMap(), ConductorCount(view));
}

void qeDesignCompareSetupDlg::FillLayerPairs() {
  // Emptied before any early return, so GetSetup cannot turn an old label into a layer id of a
  // board that is no longer chosen.
  m_labelMap.RemoveAll();
  if (m_grid == nullptr) return;
  qePCBView* reference = ReferenceView();
  qePCBView* comparison = ComparisonView();
  if (m_frame == nullptr || m_frame->GetActiveDesignView() == nullptr || !IsBoardView(reference) ||
      !IsBoardView(comparison)) {
    // Nothing to pair: no row may name layers of a board that is gone.
    m_grid->ClearSelection();
    m_grid->DeleteAll();
    m_grid->Invalidate();
    return;
  }
  m_grid->ClearSelection();
  // The update bracket covers PairLayers as well, so the rows are complete, with their pairings
  // and ticks, when it ends.
  m_grid->BeginUpdate();
  m_grid->DeleteAll();
  const std::vector<stCompareLayer> rows = qeCollectCompareLayers(reference->GetLayerMap(), ConductorCount(reference));
  const std::vector<stCompareLayer> targets = ComparisonLayers();
  std::vector<std::string> options{kNone};
  options.reserve(targets.size() + 1);
  for (const stCompareLayer& t : targets) {
    options.push_back(t.label);
    // The grid cell keeps just the label the user sees; this entry is what lets GetSetup get from
    // that label to the comparison layer's id.
    m_labelMap.SetAt(qeString(t.label.c_str()), t.id);
  }
  for (const stCompareLayer& layer : rows) {
    const int32_t row = m_grid->AddRow();
    // Boxes start unticked and the Comparison text starts empty. PairLayers fills both in once all
    // the rows exist.
    m_grid->ReplaceItem(row, kColCompare, std::make_unique<qeBCGPGridCheckItem>(false));
    GridCell label = GridCell::Text(layer.label), name = GridCell::Text(layer.name);
    GridCell number = GridCell::Integer(layer.number), id = GridCell::Integer(layer.id);
    // The reference side describes the board and must not be edited. The Comparison cell is left
    // writable so that another layer can be chosen from its list.
    for (GridCell* fixed : {&label, &name, &number, &id}) fixed->readOnly = true;
    m_grid->SetCell(row, kColReference, label);
    m_grid->SetCell(row, kColName, name);
    m_grid->SetCell(row, kColNumber, number);
    m_grid->SetCell(row, kColComparison, GridCell::Options(options, ""));
    m_grid->SetCell(row, kColId, id);
  }
  PairLayers();
  m_grid->EndUpdate();
  m_grid->Invalidate();
}

// Rebuilds the reference layers from the grid's own cells, asks qePairCompareLayers for a partner
// for each in the current mode, and writes the partners' labels back. Each Comparison cell is
// overwritten and the ticks are reset, so choices made by hand are lost.
void qeDesignCompareSetupDlg::PairLayers() {
  if (m_grid == nullptr) return;
  const std::vector<int32_t>& rows = m_grid->DisplayRows();
  std::vector<stCompareLayer> reference;
  reference.reserve(rows.size());
  // Layers are collected in display order, so entry i of `reference`, and of the result `paired`,
  // belongs to rows[i]. The label is not copied here.
  for (int32_t row : rows) {
    stCompareLayer layer;
    layer.id = CellNumber(row, kColId);
    layer.number = CellNumber(row, kColNumber);
    layer.name = CellText(row, kColName);
    reference.push_back(std::move(layer));
  }
  const std::vector<stCompareLayer> targets = ComparisonLayers();
  const std::vector<int32_t> paired = qePairCompareLayers(reference, targets, m_byNumber);
  for (size_t i = 0; i < rows.size(); ++i) {
    const GridCell* cell = m_grid->Cell(rows[i], kColComparison);
    if (cell == nullptr) continue;
    GridCell changed = *cell;
    // Each result is an index into `targets`, or negative for no partner. With paired = {2, -1}
    // the first row gets the label of targets[2] and the second becomes blank.
    changed.text = paired[i] >= 0 ? targets[static_cast<size_t>(paired[i])].label : std::string();
    m_grid->SetCell(rows[i], kColComparison, changed);
  }
  UpdateCompareChecks();
  m_grid->Invalidate();
}

void qeDesignCompareSetupDlg::UpdateCompareChecks() {
  if (m_grid == nullptr) return;
  for (int32_t row : m_grid->DisplayRows()) {
    if (m_grid->Cell(row, kColComparison) == nullptr) continue;
    // A row starts ticked when it has a partner and its layer number is one that
    // qeCompareChecksByDefault accepts; all other rows are unticked, whatever they were before.
    SetCheck(row, !CellText(row, kColComparison).empty() && qeCompareChecksByDefault(CellNumber(row, kColNumber)));
  }
}

int32_t qeDesignCompareSetupDlg::GetCheckedCount() const {
  if (m_grid == nullptr) return 0;
  int32_t count = 0;
  for (int32_t row : m_grid->DisplayRows())
    if (IsChecked(row)) ++count;
  return count;
}

void qeDesignCompareSetupDlg::OnCheckPaired() {
  if (m_grid == nullptr) return;
  // Ticks each row that has a partner, including those left unticked by default, and clears the
  // rows without one.
  for (int32_t row : m_grid->DisplayRows()) SetCheck(row, !CellText(row, kColComparison).empty());
  m_grid->Invalidate();
}

void qeDesignCompareSetupDlg::OnUncheckAll() {
  if (m_grid == nullptr) return;
  for (int32_t row : m_grid->DisplayRows()) SetCheck(row, false);
  m_grid->Invalidate();
}

void qeDesignCompareSetupDlg::OnPairByNumber() {
  // The mode is kept, so a later change of design pairs the new rows the same way.
  m_byNumber = true;
  PairLayers();
}

void qeDesignCompareSetupDlg::OnPairByName() {
  m_byNumber = false;
  PairLayers();
}

void qeDesignCompareSetupDlg::OnComparisonCellEdited(int32_t row, int32_t col) {
  if (m_grid == nullptr || col != kColComparison) return;
  const std::vector<plat::ui::GridRange>& ranges = m_grid->SelectionRanges();
  // Acts only when the edited cell is the current one and the whole selection, so an edit that
  // ends with several cells selected changes no ticks.
  const bool oneCell = ranges.size() == 1 && ranges[0].left == ranges[0].right && ranges[0].top == ranges[0].bottom;
  if (!oneCell || m_grid->CurrentRow() != row || m_grid->CurrentColumn() != kColComparison) return;
  if (CellText(row, col) == kNone) {
    // The empty string, not "None", is what the other methods take to mean unpaired, so the text
    // is cleared before the box is.
    GridCell cleared = *m_grid->Cell(row, col);
    cleared.text.clear();
    m_grid->SetCell(row, col, cleared);
    SetCheck(row, false);
  } else {
    // Choosing a layer by hand ticks the row at once, without asking qeCompareChecksByDefault.
    SetCheck(row, true);
  }
  m_grid->Invalidate();
}

void qeDesignCompareSetupDlg::OnGridMouseDown(int32_t x, int32_t y) {
  (void)x;
  // Remembers that the press began in the header, so that the matching release is not taken for a
  // click on a row.
  m_headerPress = m_grid != nullptr && y >= 0 && y < m_grid->HeaderHeight();
}

// Sets the Compare boxes of the selected rows together when the button is released. Any column
// will do: clicking a layer's name switches its box too.
void qeDesignCompareSetupDlg::OnGridMouseUp(int32_t x, int32_t y) {
  if (m_grid == nullptr) return;
  if (m_headerPress) {
    // The flag serves one release only; leaving it set would swallow the next click on a row.
    m_headerPress = false;
    return;
  }
  if (!m_grid->HasFocus() || m_grid->CurrentRow() == 0) return;
  const std::vector<plat::ui::GridRange>& ranges = m_grid->SelectionRanges();
  const bool oneCell = ranges.size() == 1 && ranges[0].left == ranges[0].right && ranges[0].top == ranges[0].bottom;
  if (oneCell) {
    const int32_t col = m_grid->HitTestColumn(x), index = m_grid->HitTestRow(y);
    // For a single cell the release must fall on that same cell, so pressing on it and letting go
    // elsewhere changes nothing.
    if (!ranges[0].Contains(index, col)) return;
  }
  // The current row decides for all selected rows, so they end up alike instead of each being
  // inverted. If rows at display positions 2 to 4 are selected and the current one is ticked, all
  // three become unticked.
  const bool current = IsChecked(m_grid->CurrentRow());
  // A click on the box itself has switched it already: the others follow.
  const bool state = oneCell && m_grid->CurrentColumn() == kColCompare ? current : !current;
  // Selection ranges count display positions, while SetCheck needs row numbers, so each position
  // is translated through this list. The loop bounds keep a range that reaches past either end
  // within the list.
  const std::vector<int32_t>& rows = m_grid->DisplayRows();
  for (const plat::ui::GridRange& range : ranges)
    for (int32_t index = std::max(range.top, 0); index <= range.bottom && index < static_cast<int32_t>(rows.size());
         ++index)
      SetCheck(rows[static_cast<size_t>(index)], state);
  m_grid->Invalidate();
}

// ------------------------------------------------------------------ options

std::string qeDesignCompareSetupDlg::ItemText(int32_t id) const {
  const plat::ui::Widget* item = Item(id);
  return item != nullptr ? item->Text() : std::string();
}

void qeDesignCompareSetupDlg::SetEditText(int32_t id, const std::string& text, bool caretToEnd) {
  plat::ui::Widget* item = Item(id);
  if (item == nullptr) return;
  item->SetText(text);
  if (auto* edit = dynamic_cast<plat::ui::Edit*>(item); edit != nullptr && caretToEnd) {
    // The caret goes behind the last character so that typing carries on there after the text has
    // been corrected.
    const int32_t end = static_cast<int32_t>(text.size());
    edit->SetSelection(end, end);
  }
}

// Keeps the longest start of the text made of digits and at most one point: "1.2.3" becomes "1.2"
// and "-5" becomes empty. Filtering the result again changes nothing.
std::string qeDesignCompareSetupDlg::FilterNumberText(const std::string& text) {
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return text.substr(0, i);
  }
  return text;
}

std::string qeDesignCompareSetupDlg::SquareText(const std::string& side) {
  double value = 0;
  if (!ReadNumber(side, value)) return {};
  char text[64];
  // For "0.05" this prints "0.002500", which is trimmed to "0.0025". A side of "0.0005" prints
  // "0.000000", is trimmed to "0" and so returns empty.
  std::snprintf(text, sizeof text, "%.6f", value * value);
  std::string out(text);
  // "%.6f" prints the C locale's point: the program never sets another.
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    // Zeros are removed only as far as the point, so "100.000000" ends as "100" and keeps its own
    // zeros.
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out == "0" ? std::string() : out;
}

void qeDesignCompareSetupDlg::OnIgnoreSizeChanged() {
  const std::string typed = ItemText(kSideId);
  const std::string kept = FilterNumberText(typed);
  // Written back only when something was cut, so that ordinary typing does not move the caret.
  // Typing "0.1a" leaves "0.1" in both side edits and "0.01" as the area.
  if (kept != typed) SetEditText(kSideId, kept, true);
  SetEditText(kSideCopyId, kept, false);
  SetEditText(kAreaId, SquareText(kept), false);
}

void qeDesignCompareSetupDlg::SetErrorStyle(int32_t index) {
  // Any index but 0, including -1 for no selection, counts as 1.
  m_viewStyle = index == 0 ? 0 : 1;
  if (auto* style = ItemAs<plat::ui::ComboBox>(kStyleListId); style != nullptr && style->CurSel() != m_viewStyle)
    style->SetCurSel(m_viewStyle);
}

void qeDesignCompareSetupDlg::OnMaxErrorsChanged() {
  std::string text = ItemText(kMaxErrorsId);
  // Only the last character is examined: "12a" becomes "12", while empty text or text ending in a
  // digit is left alone.
  if (text.empty() || (text.back() >= '0' && text.back() <= '9')) return;
  text.pop_back();
  SetEditText(kMaxErrorsId, text, true);
}

void qeDesignCompareSetupDlg::OnErrorStyleChanged() {
  auto* style = ItemAs<plat::ui::ComboBox>(kStyleListId);
  if (style == nullptr) return;
  m_viewStyle = style->CurSel() == 0 ? 0 : 1;
  // The listener hears of the new style before the views are redrawn. The redraw then covers all
  // open design views, not just the two chosen ones.
  if (onErrorStyleChanged) onErrorStyleChanged(m_viewStyle);
  if (m_frame == nullptr) return;
  qeContainerLinear<qePCBView*> views;
  m_frame->GetOpenDesignViews(views);
  for (auto it = views.GetIterator(); it.GetNode() != nullptr;)
    if (qePCBView* view = it.GetNext(); view != nullptr) view->RedrawFully();
}

void qeDesignCompareSetupDlg::OnVisibleOnlyChanged() {
  auto* visible = ItemAs<plat::ui::CheckBox>(kVisibleOnlyId);
  // The button is of use only while the comparison is limited to visible objects, so it appears
  // and disappears with the tick.
  if (plat::ui::Widget* prefs = Item(kDisplayPrefsId)) prefs->Show(visible != nullptr && visible->Check() == 1);
}

void qeDesignCompareSetupDlg::OnDisplayPreferences() {
  qePCBView* reference = ReferenceView();
  if (m_frame == nullptr || !IsBoardView(reference)) return;
  // The reference view is made the active one before the display control is opened.
  m_frame->ActivateView(*reference);
  m_frame->ShowDisplayControl(0);
}

// ------------------------------------------------------------------ accepting

void qeDesignCompareSetupDlg::ShowMessage(const char* key, plat::ui::BoxIcon icon) {
  plat::ui::MessageBox(Window(), static_cast<const char*>(qeMsgLookup(key)), kCaption, plat::ui::BoxButtons::Ok, icon);
}

// Checks run from the choice of layers to the boards themselves, and the first that fails ends the
// call with the page still showing. With nothing ticked it returns false without a message. It
// hands over no data; the caller reads that with GetSetup.
bool qeDesignCompareSetupDlg::Execute() {
  if (GetCheckedCount() <= 0) return false;
  qePCBView* reference = ReferenceView();
  qePCBView* comparison = ComparisonView();
  if (reference == nullptr) {
    ShowMessage("QEMSG_COMPARE_NOREFERENCE", plat::ui::BoxIcon::None);
    return false;
  }
  if (comparison == nullptr) {
    ShowMessage("QEMSG_COMPARE_NOCOMPARISON", plat::ui::BoxIcon::None);
    return false;
  }
  if (ItemText(kMaxErrorsId).empty()) {
    ShowMessage("QEMSG_COMPARE_NOMAXERRORS", plat::ui::BoxIcon::None);
    return false;
  }
  double area = 0;
  // Tests the derived area, not the side. A side of 0.05 gives 0.0025 and passes, 0.04 gives
  // 0.0016 and is refused, and an empty or zero side leaves the area empty, which is refused as
  // well.
  if (!ReadNumber(ItemText(kAreaId), area) || area < kMinIgnoreArea) {
    ShowMessage("QEMSG_COMPARE_SMALLAREA", plat::ui::BoxIcon::None);
    return false;
  }
  // Must come before the unit test, which dereferences both board pointers.
  if (!IsBoardView(reference) || !IsBoardView(comparison)) return false;
  if (reference->GetBoardPtr()->GetUnit() != comparison->GetBoardPtr()->GetUnit()) {
    ShowMessage("QEMSG_COMPARE_UNITSDIFFER", plat::ui::BoxIcon::Warning);
    return false;
  }
  if (m_hideHost) m_hideHost();
  // From now on the results count as current, so OnViewClosing reports true only once one of the
  // two chosen views closes.
  if (m_frame != nullptr) m_resultsStale = false;
  return true;
}

// Reads the controls as they stand and does no validation, so the views can be null and the pair
// list empty unless Execute has just succeeded.
stDesignCompareSetup qeDesignCompareSetupDlg::GetSetup() const {
  stDesignCompareSetup setup;
  setup.reference = ReferenceView();
  setup.comparison = ComparisonView();
  if (m_grid != nullptr)
    for (int32_t row : m_grid->DisplayRows()) {
      if (!IsChecked(row)) continue;
      const std::string label = CellText(row, kColComparison);
      // A box can be ticked on a row without a partner; such a row gives no pair, nor does one
      // whose label is not in the map of the last fill.
      if (label.empty()) continue;
      qeString key(label.c_str());
      if (!m_labelMap.Contains(key)) continue;
      setup.pairs.push_back({CellNumber(row, kColId), m_labelMap.Lookup(key)});
    }
  // Text that cannot be read leaves the record's default of 0 in place, here and for the maximum
  // count below.
  ReadNumber(ItemText(kSideId), setup.side);
  ReadNumber(ItemText(kAreaId), setup.ignoreArea);
  const std::string count = ItemText(kMaxErrorsId);
  std::from_chars(count.data(), count.data() + count.size(), setup.maxErrors);
  setup.viewStyle = m_viewStyle;
  if (auto* visible = ItemAs<plat::ui::CheckBox>(kVisibleOnlyId)) setup.visibleOnly = visible->Check() == 1;
  return setup;
}

}  // namespace qeLibrary
