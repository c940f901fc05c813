/*
 * Turns a finished compare job into a grid of differences and drives the two compared views from
 * the current row. FillResults builds the rows together with two parallel lists that lead from a
 * grid row back to its pair and difference. Clicks, keys and Prev or Next end in
 * ShowSelectedDifference, which links the views, isolates the pair's layers and zooms. The first
 * such change saves each view's display settings, and OnHidden restores them. The job holds plain
 * view pointers, so ClearResults must run before a compared view goes away.
 */
#include "ui/qeDesignCompareOutputDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "render/qeDisplayDB.h"
#include "ui/qeOutputReportFile.h"
#include "view/qePCBView.h"

namespace qeLibrary {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;

namespace {

// Index of the last grid column; the column table in XInitGrid and the cells built in FillResults
// must agree with it.
constexpr int32_t kLastColumn = 4;

plat::ui::DialogTemplate MakeTemplate() {
  plat::ui::DialogTemplate t;
  t.id = qeDesignCompareOutputDlg::IDD;
  t.caption = "Compare";
  using D = qeDesignCompareOutputDlg;
  t.items = {
      DialogItem{D::IDC_SAVE, ItemKind::Button, "", {8, 2, 32, 26}, 0},
      DialogItem{D::IDC_COPY, ItemKind::Button, "", {33, 2, 57, 26}, 0},
      DialogItem{D::IDC_EXECUTE, ItemKind::Button, "", {55, 2, 79, 26}, 0},
      DialogItem{D::IDC_PREV, ItemKind::Button, "Prev", {82, 3, 142, 24}, 0},
      DialogItem{D::IDC_NEXT, ItemKind::Button, "Next", {153, 3, 213, 24}, 0},
      DialogItem{D::IDC_FIT, ItemKind::Check, "Fit Selected", {223, 2, 303, 26}, 0},
      DialogItem{D::IDC_OVERLAP, ItemKind::Check, "Show Overlap", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
      DialogItem{D::IDC_ERRORS, ItemKind::Check, "Show Errors", {307, 2, 387, 26}, 0},
      DialogItem{D::IDC_STYLE, ItemKind::Combo, "", {490, 3, 578, 24}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled},
  };
  return t;
}

// printf's %g without the locale.
std::string ShortNumber(double value) {
  char text[32];
  // Six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". A failed conversion
  // gives "0".
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// A missing board, layer manager, layer or name gives an empty text, so the difference still gets
// its row, with a blank layer cell.
std::string LayerName(const qeLibBoard* board, uint32_t layer) {
  if (board == nullptr || board->GetLayerManager() == nullptr) return {};
  const qePcbLayer* found = board->GetLayerManager()->FindLayer(layer);
  if (found == nullptr) return {};
  const qeString& name = found->GetName();
  return name.HasBuffer() ? std::string(static_cast<const char*>(name)) : std::string();
}

// Accepts null, so callers can pass the job's views without testing them first.
void MarkForRedraw(qePCBView* view) {
  if (view != nullptr) view->Redraw();
}

}  // namespace

qeDesignCompareOutputDlg::qeDesignCompareOutputDlg() : Dialog(MakeTemplate()) {}

qeDesignCompareOutputDlg::~qeDesignCompareOutputDlg() = default;

void qeDesignCompareOutputDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  // The grid is not among the template's items and is added by hand. m_grid is null until this has
  // run, which is why the methods that may be called earlier test it.
  m_grid = window.Add<qeCBCGPGridCtrl>(&window, IDC_GRID);
}

bool qeDesignCompareOutputDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  static const struct {
    int32_t id, icon;
    const char* tip;
  } kButtons[] = {{IDC_SAVE, 377, "Save"}, {IDC_COPY, 375, "Copy"}, {IDC_EXECUTE, 462, "Execute"}};
  for (const auto& b : kButtons)
    if (auto* button = ItemAs<plat::ui::Button>(b.id)) {
      button->SetImage(b.icon);
      button->SetProp("tooltip", b.tip);
      button->SetProp("flat", "1");
    }
  if (plat::ui::Widget* prev = Item(IDC_PREV)) prev->SetProp("tooltip", "Prev (Shift+Enter)");
  if (plat::ui::Widget* next = Item(IDC_NEXT)) next->SetProp("tooltip", "Next (Enter)");
  // The order of the two entries is a rule: index 0 is the rectangle method and the other is the
  // mesh, as SetStyleIndex and OnStyleChanged read it.
  if (auto* style = ItemAs<plat::ui::ComboBox>(IDC_STYLE)) {
    style->ResetContent();
    style->AddString("Rectangle");
    style->AddString("Mesh");
    style->SetCurSel(1);
  }
  // Before SetHost is called, m_noHost answers 1 and the box starts checked.
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) fit->SetCheck(m_host->GetReportFitSelected() != 0 ? 1 : 0);
  XInitGrid();
  return true;
}

void qeDesignCompareOutputDlg::XInitGrid() {
  if (m_grid == nullptr) return;
  m_grid->SetProp("border", "1");
  m_grid->SetProp("hscroll", "1");
  m_grid->SetFixedRowHeights(20, 40);
  m_grid->SetClipboardSeparator("\t");
  m_grid->SetClipboardFlags(kGridExportReport);
  static const struct {
    const char* title;
    int32_t width;
  } kColumns[] = {{"#", 30}, {"Layer Name", 400}, {"PositionX", 200}, {"PositionY", 200}, {"Difference Area", 200}};
  for (const auto& c : kColumns) m_grid->AddColumn(c.title, c.width);
  m_grid->SetProp("column.0.align", "center");
  // The callbacks below get this pointer back as void* and cast it to this class, so the owner
  // must be the dialog itself.
  m_grid->m_pOwner = this;
  auto self = [](void* owner) { return static_cast<qeDesignCompareOutputDlg*>(owner); };
  // Taking the focus on the press matters for the release: the handler below ignores a grid
  // without focus.
  m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    if (phase == 0) self(owner)->m_grid->SetFocus();
  };
  m_grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    qeDesignCompareOutputDlg& page = *self(owner);
    qeCBCGPGridCtrl& grid = *page.m_grid;
    if (!grid.HasFocus()) return;
    // A click outside the one selected cell leaves the shown difference.
    if (!grid.HasMultiSelection() && grid.CurrentRow() != 0 &&
        (grid.HitTestRow(y) != grid.CurrentRow() || grid.HitTestColumn(x) != grid.CurrentColumn()))
      return;
    page.ShowSelectedDifference();
  };
  m_grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t flags) {
    if (key >= 33 && key <= 40) self(owner)->ShowSelectedDifference();
    if ((flags & kGridMouseControl) != 0 && key == 'C') self(owner)->CopyToClipboard();
  };
  m_grid->Show(true);
  // This clears the job as well as the grid, so a job must be filled after the window has been set
  // up.
  ClearResults();
}

// The table's order counts, because `after` carries the right edge of one item to the next. If
// "Fit Selected" needs 100 pixels it covers 223 to 323, "Show Errors" moves from 307 to 327 and
// ends at 407, and the style list stays at 490.
void qeDesignCompareOutputDlg::OnSize(int32_t width, int32_t height) {
  static const struct {
    int32_t id, x, y, w, h;
  } kPlaces[] = {{IDC_SAVE, 8, 2, 24, 24},    {IDC_COPY, 33, 2, 24, 24},   {IDC_EXECUTE, 55, 2, 24, 24},
                 {IDC_PREV, 82, 3, 60, 21},   {IDC_NEXT, 153, 3, 60, 21},  {IDC_FIT, 223, 2, 80, 24},
                 {IDC_ERRORS, 307, 2, 80, 24}, {IDC_STYLE, 490, 3, 88, 21}};
  // The two boxes are as wide as the screen draws their texts, each after
  // the one before ("Fit Selected" was cut in 80 pixels).
  int32_t after = 0;
  for (const auto& p : kPlaces)
    if (plat::ui::Widget* item = Item(p.id)) {
      const bool box = p.id == IDC_FIT || p.id == IDC_ERRORS;
      const int32_t x = box || p.id == IDC_STYLE ? std::max(p.x, after) : p.x;
      const int32_t w = box ? std::max(p.w, plat::ui::FitWidth(*item, item->Text())) : p.w;
      item->SetRect({x, p.y, x + w, p.y + p.h});
      after = x + w + 4;
    }
  // The lower limit keeps the grid's height at 0 when the pane is shorter than the button row.
  if (m_grid != nullptr) m_grid->SetRect({0, 29, width, std::max(29, height)});
}

void qeDesignCompareOutputDlg::SetFonts(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {IDC_SAVE, IDC_COPY, IDC_EXECUTE, IDC_PREV, IDC_NEXT, IDC_FIT, IDC_ERRORS, IDC_STYLE})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
  if (m_grid != nullptr) m_grid->SetFont(font);
}

std::vector<qePCBView*> qeDesignCompareOutputDlg::XComparedViews() const {
  std::vector<qePCBView*> views;
  if (m_job.referenceView != nullptr) views.push_back(m_job.referenceView);
  // One view can stand on both sides; listing it once keeps callers from handling it twice.
  if (m_job.comparisonView != nullptr && m_job.comparisonView != m_job.referenceView)
    views.push_back(m_job.comparisonView);
  return views;
}

// Unlike hiding the page, this drops the saved display settings without giving them back to the
// views.
void qeDesignCompareOutputDlg::ClearResults() {
  if (m_grid != nullptr) {
    m_grid->ClearSelection();
    m_grid->DeleteAll();
    m_grid->Invalidate();
  }
  // The rows hold plain pointers to the job's pairs and differences, so they are dropped before
  // the job is cleared.
  m_rowData.clear();
  m_rowIds.clear();
  // The views of the job may be going: their kept settings go with them.
  m_saved.clear();
  m_job.Clear();
}

void qeDesignCompareOutputDlg::FillResults() {
  if (m_grid == nullptr) return;
  m_grid->ClearSelection();
  m_grid->BeginUpdate();
  m_grid->DeleteAll();
  m_rowData.clear();
  m_rowIds.clear();
  int32_t count = 0;
  // The limit runs over all pairs together: with maxErrors 5 and pairs of 3 and 4 differences, the
  // first gives 3 rows and the second 2. Null entries are skipped and use up none of the limit.
  for (int32_t i = 0; i < m_job.items.GetCount() && count < m_job.maxErrors; ++i) {
    qeComparePCBItem* item = m_job.items.GetAt(i);
    if (item == nullptr) continue;
    // The layer name comes from the reference side only, even where the comparison layer is a
    // different one.
    const std::string layer = LayerName(m_job.referenceBoard, item->referenceLayer);
    for (int32_t j = 0; j < item->differences.GetCount(); ++j) {
      qeComparePCBResult* result = item->differences.GetAt(j);
      if (result == nullptr) continue;
      if (count >= m_job.maxErrors) break;
      ++count;
      const int32_t row = m_grid->AddRow();
      GridCell cells[] = {GridCell::Integer(item->number), GridCell::Text(layer), GridCell::Number(result->position.x),
                          GridCell::Number(result->position.y), GridCell::Text(ShortNumber(result->area))};
      for (int32_t c = 0; c <= kLastColumn; ++c) {
        cells[c].readOnly = true;
        m_grid->SetCell(row, c, cells[c]);
      }
      // Both lists grow together, so one index serves both. Anything that adds or removes a row
      // must change them as a pair.
      m_rowIds.push_back(row);
      m_rowData.emplace_back(item, result);
    }
  }
  m_grid->EndUpdate();
  m_grid->Invalidate();
  // The box depends on the job's reference view, which may have changed since the last fill.
  XUpdateShowErrors();
}

int32_t qeDesignCompareOutputDlg::CurrentIndex() const {
  // A current row of 0 stands for no current row, here and in the other methods.
  if (m_grid == nullptr || m_grid->CurrentRow() == 0) return -1;
  return m_grid->DisplayIndex(m_grid->CurrentRow());
}

// Without a match the arguments keep their values, so callers must set them to null first, as
// ShowSelectedDifference does.
void qeDesignCompareOutputDlg::GetSelectedDifference(qeComparePCBItem*& item, qeComparePCBResult*& result) const {
  if (m_grid == nullptr || m_grid->CurrentRow() == 0) return;
  // The search goes by row id and not by display position, so it still finds the right difference
  // when the grid shows its rows in another order.
  const auto found = std::find(m_rowIds.begin(), m_rowIds.end(), m_grid->CurrentRow());
  if (found == m_rowIds.end()) return;
  const auto& data = m_rowData[static_cast<size_t>(found - m_rowIds.begin())];
  item = data.first;
  result = data.second;
}

// Takes a display position and translates it to a row id. Callers must have checked m_grid. An
// index out of range changes nothing.
void qeDesignCompareOutputDlg::XMoveTo(int32_t index) {
  const std::vector<int32_t>& rows = m_grid->DisplayRows();
  if (index < 0 || index >= static_cast<int32_t>(rows.size())) return;
  // Keeps the current column while stepping; a negative one, meaning none, becomes column 0.
  const int32_t column = std::max(0, m_grid->CurrentColumn());
  m_grid->SetCurrent(rows[static_cast<size_t>(index)], column);
  m_grid->SetProp("scroll.row", plat::ui::IntText(index));
  ShowSelectedDifference();
}

void qeDesignCompareOutputDlg::SelectPrevious() {
  if (m_grid == nullptr) return;
  const int32_t n = static_cast<int32_t>(m_grid->DisplayRows().size());
  if (n == 0) return;
  const int32_t c = CurrentIndex();
  // Wraps at the top: with 5 rows, position 0 goes to 4 and 3 goes to 2. With no current row it
  // starts at the first one.
  XMoveTo(c < 0 ? 0 : c == 0 ? n - 1 : c - 1);
}

void qeDesignCompareOutputDlg::SelectNext() {
  if (m_grid == nullptr) return;
  const int32_t n = static_cast<int32_t>(m_grid->DisplayRows().size());
  if (n == 0) return;
  const int32_t c = CurrentIndex();
  // Wraps at the end: with 5 rows, position 4 goes to (4 + 1) % 5 = 0.
  XMoveTo(c < 0 ? 0 : (c + 1) % n);
}

// Each side is tested by itself. Bounds of 0 to 10 by 0 to 1 with minSize 5 keep x and get y from
// -2 to 3. A side equal to minSize is not widened.
qeRect qeDesignCompareOutputDlg::ZoomRect(const qeRect& bounds, double minSize) {
  double x1 = bounds.GetMinX(), x2 = bounds.GetMaxX(), y1 = bounds.GetMinY(), y2 = bounds.GetMaxY();
  bool widened = false;
  if (x2 - x1 < minSize) {
    const double c = (x1 + x2) / 2;
    x1 = c - minSize / 2;
    x2 = c + minSize / 2;
    widened = true;
  }
  if (y2 - y1 < minSize) {
    const double c = (y1 + y2) / 2;
    y1 = c - minSize / 2;
    y2 = c + minSize / 2;
    widened = true;
  }
  qeRect r(x1, y1, x2, y2);
  // One widened side is enough to leave out the margin, for the other side too.
  if (!widened) r.Inflate(200, 200, 1);
  return r;
}

void qeDesignCompareOutputDlg::XSaveDisplay(qePCBView* view) {
  if (view == nullptr) return;
  // Only the first copy counts. ShowPairLayers calls this for each difference, and a later copy
  // would hold the isolated layers instead of the user's settings.
  for (const Saved& s : m_saved)
    if (s.view == view) return;
  auto copy = std::make_unique<qeDisplayDB>();
  copy->CopyFrom(&view->GetDisplay());
  m_saved.push_back({view, std::move(copy)});
}

void qeDesignCompareOutputDlg::XRestoreDisplays() {
  // Only views still open get their settings back.
  const std::vector<qePCBView*> open = m_host->GetOpenBoardViews();
  for (Saved& s : m_saved) {
    if (std::find(open.begin(), open.end(), s.view) == open.end()) continue;
    qeDisplayDB& display = s.view->GetDisplay();
    // The owner is read before the copy and set again after it, so the view's display keeps its
    // own owner whatever CopyFrom brings along.
    const qeDisplayOwner* owner = display.GetOwner();
    display.CopyFrom(s.display.get());
    display.SetOwner(owner);
    display.UpdateVisibleObjects();
    s.view->Redraw();
  }
  // The panes are refreshed only when there was something saved. Emptying the list lets the next
  // shown difference take fresh copies.
  if (!m_saved.empty()) m_host->UpdateDisplayPanes(-1);
  m_saved.clear();
}

void qeDesignCompareOutputDlg::ShowPairLayers(const qeComparePCBItem& item) {
  qePCBView* reference = m_job.referenceView;
  qePCBView* comparison = m_job.comparisonView;
  if (reference == nullptr || comparison == nullptr) return;
  const std::pair<qePCBView*, uint32_t> sides[] = {{reference, item.referenceLayer},
                                                   {comparison, item.comparisonLayer}};
  for (const auto& [view, layer] : sides) {
    // The copy must be taken before the first change below, or the user's visible layers would be
    // lost.
    XSaveDisplay(view);
    qeDisplayDB& display = view->GetDisplay();
    display.SetAllLayersVisible(false);
    display.SetActiveLayerOnly(0);
    display.SetLayerVisible(layer, true);
    display.UpdateVisibleObjects();
  }
  m_host->UpdateDisplayPanes(-1);
}

void qeDesignCompareOutputDlg::ShowSelectedDifference() {
  qePCBView* reference = m_job.referenceView;
  qePCBView* comparison = m_job.comparisonView;
  if (reference == nullptr || comparison == nullptr) return;
  // The link goes on even when no row is current; OnHidden switches it off again.
  m_host->SetCompareLink(true);
  qeComparePCBItem* item = nullptr;
  qeComparePCBResult* result = nullptr;
  GetSelectedDifference(item, result);
  // With no current row the layers and the zoom stay as they are, and the views are only redrawn.
  if (item == nullptr) {
    MarkForRedraw(reference);
    if (comparison != reference) MarkForRedraw(comparison);
    return;
  }
  ShowPairLayers(*item);
  if (XIsFitSelected() && result != nullptr) {
    const qeLibBoard* board = reference->GetBoardPtr();
    // Converts the millimetre limit to the board's unit, since the bounds are compared with it in
    // board coordinates. Without a board the unit is taken as millimetres.
    const double minSize = kMinZoomMm * qeGetUnitFactor(QE_UNIT_MM, board != nullptr ? board->GetUnit() : QE_UNIT_MM);
    const qeRect zoom = ZoomRect(result->bounds, minSize);
    // Both views get the same rectangle, so they show the same place side by side.
    reference->ZoomToRect(zoom.x1, zoom.y1, zoom.x2, zoom.y2);
    if (comparison != reference) comparison->ZoomToRect(zoom.x1, zoom.y1, zoom.x2, zoom.y2);
  }
  MarkForRedraw(reference);
  if (comparison != reference) MarkForRedraw(comparison);
}

void qeDesignCompareOutputDlg::CopyToClipboard() {
  // A selection of more than one range copies nothing.
  if (m_grid == nullptr || m_grid->SelectionRanges().size() > 1) return;
  m_grid->SetClipboardSeparator("\t");
  m_grid->CopyColumnsToClipboard(0, kLastColumn, true);
}

std::string qeDesignCompareOutputDlg::ReportText() const {
  std::string text;
  if (m_grid == nullptr) return text;
  m_grid->SetClipboardSeparator("\t");
  m_grid->GetColumnsText(text, kGridExportText | kGridExportTitles | kGridExportReport, 0, kLastColumn);
  return text;
}

bool qeDesignCompareOutputDlg::WriteReport(const std::string& path) const {
  return qeWriteReportFile(path, ReportText());
}

void qeDesignCompareOutputDlg::OnSave() {
  std::string path;
  // When no file is chosen this ends without a message; the saved notice below appears only after
  // a successful write.
  if (m_grid == nullptr || !qeChooseReportFile(Window(), path)) return;
  if (WriteReport(path)) m_host->ShowSavedFile("Complete save file.\n", path);
}

bool qeDesignCompareOutputDlg::XIsFitSelected() const {
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  return box != nullptr && box->Check() != 0;
}

void qeDesignCompareOutputDlg::OnFitSelected() {
  qePCBView* view = m_host->GetActiveView();
  // Without an active view the new state is not stored, and the next OnIdle sets the box back to
  // the host's value.
  if (view == nullptr) return;
  if (XIsFitSelected()) {
    view->ShowSelection(true);
    // Uses the box itself and not the host's switch, so it already zooms although the switch is
    // stored further down.
    ShowSelectedDifference();
  }
  m_host->SetReportFitSelected(XIsFitSelected() ? 1 : 0);
}

void qeDesignCompareOutputDlg::OnShowErrors() {
  qePCBView* active = m_host->GetActiveView();
  if (active == nullptr || active->GetBoardPtr() == nullptr || m_job.referenceView == nullptr) return;
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_ERRORS);
  const bool on = box != nullptr && box->Check() != 0;
  for (qePCBView* view : XComparedViews()) {
    // XUpdateShowErrors looks up the same class and sub-key; the two must stay alike or the box
    // would jump back at the next idle.
    view->GetDisplay().SetAt(kErrorClass, static_cast<uint32_t>(-1), on);
    view->GetDisplay().UpdateVisibleObjects();
    // The filter is set even for an empty job, but a redraw is only worth it when there are pairs
    // to draw.
    if (m_job.items.GetCount() > 0) view->Redraw();
  }
  m_host->UpdateDisplayPanes(0x01);
}

// Reads the state back from the reference view's display, so the box follows changes made
// elsewhere. When it cannot be used it is disabled and unchecked.
void qeDesignCompareOutputDlg::XUpdateShowErrors() {
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_ERRORS);
  if (box == nullptr) return;
  const bool usable = m_host->GetActiveView() != nullptr && m_job.referenceView != nullptr;
  box->Enable(usable);
  const int32_t want =
      usable && m_job.referenceView->GetDisplay().Lookup(kErrorClass, static_cast<uint32_t>(-1)) ? 1 : 0;
  // This runs at each idle, so the box is touched only when its state differs.
  if (box->Check() != want) box->SetCheck(want);
}

int32_t qeDesignCompareOutputDlg::StyleIndex() const {
  auto* style = ItemAs<plat::ui::ComboBox>(IDC_STYLE);
  return style != nullptr ? style->CurSel() : -1;
}

void qeDesignCompareOutputDlg::SetStyleIndex(int32_t index) {
  if (auto* style = ItemAs<plat::ui::ComboBox>(IDC_STYLE); style != nullptr && style->CurSel() != index)
    style->SetCurSel(index);
  // Set even if the list already shows this index or does not exist. An index other than 0, also
  // -1, means the mesh.
  m_job.displayMethod = index == 0 ? kCompareShowRectangle : kCompareShowMesh;
}

void qeDesignCompareOutputDlg::OnStyleChanged() {
  const int32_t index = StyleIndex();
  m_job.displayMethod = index == 0 ? kCompareShowRectangle : kCompareShowMesh;
  // Only a choice made in this page's list is passed on; SetStyleIndex leaves this call out, so
  // the two lists do not keep calling each other.
  m_host->SetSetupStyle(index);
  // Goes to every open board view, not only the two compared ones.
  for (qePCBView* view : m_host->GetOpenBoardViews()) MarkForRedraw(view);
}

// Does not undo what a shown difference changed: the isolated layers and the link stay until the
// page hides.
void qeDesignCompareOutputDlg::ClearGridSelection() {
  if (m_grid != nullptr) m_grid->ClearSelection();
  MarkForRedraw(m_job.referenceView);
  if (m_job.comparisonView != m_job.referenceView) MarkForRedraw(m_job.comparisonView);
}

void qeDesignCompareOutputDlg::OnShowWindow(bool shown) {
  m_shown = shown;
  if (shown) {
    if (m_job.items.GetCount() > 0)
      for (qePCBView* view : XComparedViews()) {
        // Views with the error class switched off are skipped, as showing the page changes nothing
        // in them.
        if (view->GetDisplay().Lookup(kErrorClass, static_cast<uint32_t>(-1))) view->Redraw();
      }
    return;
  }
  OnHidden();
}

void qeDesignCompareOutputDlg::OnHidden() {
  m_host->SetCompareLink(false);
  if (m_grid != nullptr) m_grid->ClearSelection();
  // The job's view must still exist here, because it is used without asking the host whether it is
  // open.
  if (m_job.referenceView != nullptr) m_job.referenceView->RepaintOtherView();
  // A second call finds nothing saved and restores nothing, so the hiding may be reported more
  // than once.
  XRestoreDisplays();
}

void qeDesignCompareOutputDlg::OnCancel() { m_host->HideCompareTab(); }

bool qeDesignCompareOutputDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown) {
    if (event.key == plat::ui::kKeyEscape) {
      ClearGridSelection();
      // Esc and Enter end here, so Dialog's own handling of these keys does not run for this page.
      return true;
    }
    if (event.key == plat::ui::kKeyReturn) {
      // On a page out of sight Enter is still taken but does not step, so the views do not move.
      if (m_shown) {
        if ((event.modifiers & plat::ui::kModShift) != 0)
          SelectPrevious();
        else
          SelectNext();
      }
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

bool qeDesignCompareOutputDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case IDC_SAVE: OnSave(); return true;
      case IDC_COPY: CopyToClipboard(); return true;
      case IDC_EXECUTE: return true;
      case IDC_PREV: SelectPrevious(); return true;
      case IDC_NEXT: SelectNext(); return true;
      case IDC_FIT: OnFitSelected(); return true;
      case IDC_ERRORS: OnShowErrors(); return true;
      default: break;
    }
  }
  if (code == plat::ui::kNotifySelChange && id == IDC_STYLE) {
    OnStyleChanged();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qeDesignCompareOutputDlg::OnIdle(int32_t count) {
  // The shared Fit Selected switch may have been changed by another page.
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) {
    const int32_t want = m_host->GetReportFitSelected() != 0 ? 1 : 0;
    if (fit->Check() != want) fit->SetCheck(want);
  }
  // Also picks up a change of the active view or of the error filter, which do not notify this
  // page.
  XUpdateShowErrors();
  return Dialog::OnIdle(count);
}

}  // namespace qeLibrary
