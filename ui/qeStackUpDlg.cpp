/*
 * Shows a board's layer stack as a grid and writes the user's changes back to its layers. Open
 * binds the dialog to the active view's stack-up, FillGrid rebuilds the rows from the layer list,
 * and grid callbacks lead clicks, keys and finished edits to the handlers. Changes reach the
 * layers at once; rebuilding the layer map and refreshing the frame's panes wait for OK, and
 * Cancel closes without taking changes back. Rows and layers are matched by position, so the rows
 * must stay in stack order. When the bound view is destroyed, both pointers are cleared before
 * anything else runs.
 */
#include "ui/qeStackUpDlg.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "model/qePcbLayer.h"
#include "render/qeDisplayDB.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::GridCell;

// The columns' widths before a title asks for more.
constexpr int32_t kColumnWidths[] = {50, 40, 200, 80, 80, 140, 110};
// Screens draw column titles bold: a fifth wider than the measure, plus the
// cell's margins.
constexpr int32_t kTitlePadding = 16;
// The grid's frame and its vertical scroll bar beside the columns.
constexpr int32_t kGridFrame = 24;

// The values of a layer number's top four bits, as ClassOf extracts them.
constexpr uint32_t kClassConductor = 0x0, kClassDielectric = 0x2, kClassSurface = 0x3;

// The cast to unsigned comes before the shift, so a number with its top bit set does not drag sign
// bits down. Layer 0x20000001 gives 0x2, a dielectric.
uint32_t ClassOf(const qePcbLayer& layer) { return static_cast<uint32_t>(layer.GetLayer()) >> 28; }

const char* TypeText(uint32_t layerClass) {
  switch (layerClass) {
    case kClassConductor: return "Conductor";
    case kClassSurface: return "Surface";
    case kClassDielectric: return "Dielectric";
    default: return "";
  }
}

// These are suggestions, not limits: FillGrid marks the cell as free text, so other names can be
// typed. A class not listed here gets no suggestions and, from TypeText, an empty type.
std::vector<std::string> MaterialChoices(uint32_t layerClass) {
  switch (layerClass) {
    case kClassConductor: return {"None", "Copper"};
    case kClassSurface: return {"None", "Solder Resist"};
    case kClassDielectric: return {"None", "Prepreg", "Core"};
    default: return {};
  }
}

// %g without the locale: six significant digits, no trailing zeros.
std::string ShortNumber(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  // to_chars writes no terminating null, so the string is cut at `end`. 0.035 gives "0.035" and
  // 1.60 gives "1.6".
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// An edited cell may hold text instead of a number, so all forms are accepted here.
double CellNumber(const GridCell& cell) {
  switch (cell.type) {
    case plat::ui::CellType::Number: return cell.number;
    case plat::ui::CellType::Integer: return static_cast<double>(cell.integer);
    default: {
      // from_chars leaves the value alone when the text does not begin with a number, so "abc" and
      // an empty cell give 0, while "1.5mm" gives 1.5. Leading blanks are not skipped: " 2" also
      // gives 0.
      double value = 0;
      std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), value);
      return value;
    }
  }
}

}  // namespace

plat::ui::DialogTemplate qeStackUpDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Stackup";
  t.rect = {0, 0, 389, 176};
  // The grid is not among these items; InitGrid adds it to the finished window. Layout supplies
  // the buttons' rectangles.
  t.items = {
      DialogItem{kAddLayerId, ItemKind::Button, "Add Layer", {}, plat::ui::kItemMenu},
      DialogItem{kDeleteLayerId, ItemKind::Button, "Delete Layer", {}, 0},
      DialogItem{kMoveUpId, ItemKind::Button, "Move Up", {}, 0},
      DialogItem{kMoveDownId, ItemKind::Button, "Move Down", {}, 0},
      DialogItem{kMaterialId, ItemKind::Button, "Material", {}, plat::ui::kItemMenu},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}

qeStackUpDlg::qeStackUpDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame) {
  // Adding, deleting and moving layers is not offered: the buttons stay
  // (the menu closes without effect) and Move Up and Down stay disabled.
  OnCommand(kAddLayerId, [] {});
  OnCommand(kDeleteLayerId, [] {});
  OnCommand(kMaterialId, [this] { OnMaterial(); });
}

qeStackUpDlg::~qeStackUpDlg() = default;

bool qeStackUpDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The grid has to exist before the steps below: EnableButtons reads its current row, and Layout
  // returns at once without it.
  InitGrid();
  if (auto* add = ItemAs<plat::ui::Button>(kAddLayerId))
    add->SetMenuItems({{kAddBeforeId, "Before"}, {kAddAfterId, "After"}, {kAddLastId, "Last"}});
  if (auto* material = ItemAs<plat::ui::Button>(kMaterialId))
    material->SetMenuItems({{kMaterialDefaultId, "Default"}, {kMaterialResetId, "Reset"}});
  EnableButtons(false);
  const plat::WindowRect r = Window()->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeStackUpDlg::InitGrid() {
  plat::ui::Widget* window = Window();
  m_grid = window->Add<qeCBCGPGridCtrl>(window, kGridId);
  m_grid->SetProp("hscroll", "1");
  m_grid->Show(true);
  // The callbacks below are handed an untyped owner and cast it back to qeStackUpDlg, so this
  // pointer must be the dialog itself.
  m_grid->m_pOwner = this;
  auto self = [](void* owner) { return static_cast<qeStackUpDlg*>(owner); };
  m_grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t, int32_t, int32_t) {
    self(owner)->OnEnableClicked();
  };
  m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    // A press focuses the grid, as a click on any control does.
    if (phase == 0) self(owner)->m_grid->SetFocus();
    if (phase == 1) self(owner)->OnGridButtonDown(true);
  };
  // A right press does not focus the grid, and OnGridButtonDown(false) accordingly skips its focus
  // test.
  m_grid->m_pfnOnRButtonDown = [self](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
    if (phase == 1) self(owner)->OnGridButtonDown(false);
  };
  m_grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t) { self(owner)->OnGridKeyUp(key); };
  m_grid->m_pfnOnBeginInplaceEdit = [self](void* owner, int32_t row, int32_t col) {
    qeStackUpDlg& dlg = *self(owner);
    if (col != kColThickness && col != kColDielectric) return;
    dlg.m_nEditColumn = col;
    dlg.m_nEditRow = row;
    const GridCell* cell = dlg.m_grid->Cell(row, col);
    dlg.m_strEditText = cell != nullptr ? cell->Display() : std::string();
  };
  m_grid->m_pfnOnEndInplaceEdit = [self](void* owner, int32_t row, int32_t col) { self(owner)->OnEndEdit(row, col); };
  const char* titles[] = {"Enable", "Order", "Layer", "Type", "Material", "Thickness", "Dielectric Constant"};
  // The dielectric column is the last one, so its index plus one is the column count. The titles
  // and kColumnWidths need one entry for each column, in the same order.
  for (int32_t c = 0; c < kColDielectric + 1; ++c) m_grid->AddColumn(titles[c], kColumnWidths[c]);
  m_grid->SetColumnTitle(kColThickness, ThicknessHeader(0));
  FillGrid();
}

// A total of 1.6 gives "Thickness: 1.6mm". The title's length varies with the total, which is why
// XUpdateThicknessHeader refits the columns.
std::string qeStackUpDlg::ThicknessHeader(double total) { return "Thickness: " + ShortNumber(total) + "mm"; }

// The grid takes all but the bottom 40 pixels, where the buttons stand 22 high. Material ends at
// 480 and OK begins at width - 195, so the row needs a width of 675 to fit without overlap.
void qeStackUpDlg::Layout(int32_t width, int32_t height) {
  if (m_grid == nullptr) return;
  m_grid->SetRect({0, 0, width, height - 40});
  m_grid->Invalidate();
  const std::pair<int32_t, int32_t> buttons[] = {{kAddLayerId, 10},          {kDeleteLayerId, 105},
                                                 {kMoveUpId, 200},           {kMoveDownId, 295},
                                                 {kMaterialId, 390},         {plat::ui::kIdOk, width - 195},
                                                 {plat::ui::kIdCancel, width - 100}};
  for (const auto& [id, x] : buttons)
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, height - 32, x + 90, height - 10});
}

void qeStackUpDlg::SetControlsFont(const plat::ui::Font& font) {
  if (Window() != nullptr) Window()->SetFont(font);
  if (m_grid != nullptr) {
    m_grid->SetFont(font);
    // Column widths come from measured titles, so a new font makes the old widths stale.
    XFitColumns();
  }
  for (int32_t id : {kAddLayerId, kDeleteLayerId, kMoveUpId, kMoveDownId, kMaterialId, int32_t{plat::ui::kIdOk},
                     int32_t{plat::ui::kIdCancel}})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
}

// The view is kept only along with a stack-up, so m_pView is null whenever m_pStackup is. Neither
// object is owned here; OnViewDestroyed must drop them in time.
void qeStackUpDlg::SetStackup(qeLayerStackupDB* stackup, qePCBView* view) {
  m_pStackup = stackup;
  m_pView = stackup != nullptr ? view : nullptr;
}

bool qeStackUpDlg::Open(const plat::WindowRect& mainWindow) {
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (view == nullptr) return false;
  if (Window() == nullptr && !Create()) return false;
  // The stack-up is bound anew at each opening, since another view may have become active.
  // FillGrid also has to run before the width is chosen below, because it updates m_columnsWidth.
  SetStackup(qeStackupOf(*view), view);
  FillGrid();
  // A dialog already on screen keeps its place and size and just takes the focus.
  if (Window()->Visible()) {
    Window()->SetFocus();
    return true;
  }
  const int32_t cx = (mainWindow.left + mainWindow.right) / 2, cy = (mainWindow.top + mainWindow.bottom) / 2;
  // m_columnsWidth is 0 when the titles could not be measured on a screen, and kShowWidth then
  // decides.
  const int32_t width = std::max(kShowWidth, m_columnsWidth);
  // The right edge is the left edge plus the width, so an odd width is not cut by the halving:
  // with cx 960 and a width of 801, the dialog spans 560 to 1361.
  Window()->SetRect({cx - width / 2, cy - kShowHeight / 2, cx - width / 2 + width, cy + kShowHeight / 2});
  Layout(width, kShowHeight);
  Window()->Show(true);
  // Opened, it takes the keyboard as every dialog the frame opens does: a
  // focus left in the view brings the frame forward over the dialog.
  Window()->SetFocus();
  return true;
}

void qeStackUpDlg::OnViewDestroyed(const qePCBView& view) {
  // The dialog may be bound to a different view than the one going away, and then it stays as it
  // is.
  if (&view != m_pView) return;
  // The stack-up and its layers go with the view: nothing may reach them.
  SetStackup(nullptr, nullptr);
  // With the stack-up gone, this just empties the grid, so no row of the old board can be clicked.
  FillGrid();
  XHide();
}

// Turns a grid row number into its place from the top, which is what GetStackLayer expects. The
// two are not interchangeable; without a grid the result is -1.
int32_t qeStackUpDlg::PositionOf(int32_t row) const { return m_grid != nullptr ? m_grid->DisplayIndex(row) : -1; }

void qeStackUpDlg::FillGrid() {
  if (m_grid == nullptr) return;
  // The selection is remembered as a place from the top, because DeleteAll removes the rows
  // themselves.
  const int32_t keptIndex = m_grid->DisplayIndex(m_grid->CurrentRow());
  const int32_t keptColumn = m_grid->CurrentColumn();
  m_grid->BeginUpdate();
  m_grid->DeleteAll();
  if (m_pStackup != nullptr) {
    for (qePcbLayer* layer : m_pStackup->GetStackList()) {
      const uint32_t layerClass = ClassOf(*layer);
      const int32_t row = m_grid->AddRow();
      // The check mark means "in use", the reverse of the layer's excluded flag; OnEnableClicked
      // turns it back the same way.
      m_grid->ReplaceItem(row, kColEnable, std::make_unique<qeBCGPGridCheckItem>(!layer->IsExcluded()));
      // Order 0 is shown as an empty cell. OnGridButtonDown and OnGridKeyUp rely on this: a row
      // without order text leaves Add and Delete disabled.
      GridCell order = GridCell::Text(layer->GetOrder() != 0 ? std::to_string(static_cast<uint32_t>(layer->GetOrder()))
                                                               : std::string());
      GridCell name = GridCell::Text(static_cast<const char*>(layer->GetName()));
      GridCell type = GridCell::Text(TypeText(layerClass));
      for (GridCell* fixed : {&order, &name, &type}) fixed->readOnly = true;
      m_grid->SetCell(row, kColOrder, order);
      m_grid->SetCell(row, kColLayer, name);
      m_grid->SetCell(row, kColType, type);
      GridCell material = GridCell::Options(MaterialChoices(layerClass), static_cast<const char*>(layer->GetMaterial()));
      material.freeText = true;
      m_grid->SetCell(row, kColMaterial, material);
      m_grid->SetCell(row, kColThickness, GridCell::Number(layer->GetThickness()));
      m_grid->SetCell(row, kColDielectric, GridCell::Number(layer->GetSecondLength()));
    }
  }
  m_grid->EndUpdate();
  XUpdateThicknessHeader();
  m_grid->Invalidate();
  const std::vector<int32_t>& rows = m_grid->DisplayRows();
  // The list may have become shorter: a kept place of 5 with 4 rows now clears the selection
  // instead.
  if (keptIndex >= 0 && keptIndex < static_cast<int32_t>(rows.size()))
    m_grid->SetCurrent(rows[static_cast<size_t>(keptIndex)], keptColumn);
  else
    m_grid->ClearSelection();
}

// Sums the cells, not the layers, so a changed thickness must be in its cell before this is
// called. Rows of all classes count.
void qeStackUpDlg::XUpdateThicknessHeader() {
  double total = 0;
  for (int32_t row : m_grid->DisplayRows())
    if (const GridCell* cell = m_grid->Cell(row, kColThickness)) total += CellNumber(*cell);
  m_grid->SetColumnTitle(kColThickness, ThicknessHeader(total));
  XFitColumns();
}

void qeStackUpDlg::XFitColumns() {
  const plat::ui::Font font = m_grid->GetFont();
  // A title's width as the screen draws it where the screen tells (the
  // kit's own measure, in its font, otherwise). On a screen the dialog is
  // then at least as wide as its columns, so the last title shows whole
  // ("Dielectric Constant" was cut at the grid's edge).
  bool onScreen = false;
  for (int32_t c = 0; c < m_grid->ColumnCount(); ++c) {
    const std::string& title = m_grid->ColumnTitle(c);
    // A result of 0 or less means that no screen gave a measure, and the estimate below is used.
    const int32_t shown = plat::ui::FitWidth(*m_grid, title);
    onScreen = onScreen || shown > 0;
    // Titles may widen a column but never shrink it below kColumnWidths. An estimated title of 100
    // pixels asks for 100 * 6 / 5 + 16 = 136.
    const int32_t wanted = std::max(
        kColumnWidths[c], shown > 0 ? shown : plat::ui::MeasureTextWidth(font.face, font.height, title) * 6 / 5 + kTitlePadding);
    if (m_grid->ColumnWidth(c) != wanted) m_grid->SetColumnWidth(c, wanted);
  }
  // Cleared first, so that without a screen Open falls back to kShowWidth instead of using an
  // outdated sum.
  m_columnsWidth = 0;
  if (!onScreen) return;
  m_columnsWidth = m_grid->RowHeaderWidth() + kGridFrame;
  for (int32_t c = 0; c < m_grid->ColumnCount(); ++c) m_columnsWidth += m_grid->ColumnWidth(c);
  // A shown dialog widens about its middle when a title grows.
  if (Window() == nullptr || !Window()->Visible()) return;
  plat::WindowRect r = Window()->Rect();
  // The dialog grows but does not shrink here, so a width the user has enlarged is kept.
  if (r.right - r.left >= m_columnsWidth) return;
  // Half of the missing width goes to each side: a dialog from 100 to 800 that needs 760 moves to
  // 70 to 830, and its middle stays at 450.
  r.left -= (m_columnsWidth - (r.right - r.left)) / 2;
  r.right = r.left + m_columnsWidth;
  Window()->SetRect(r);
}

void qeStackUpDlg::OnEnableClicked() {
  // This runs on any button release over the grid, so it must first make sure that a row is
  // current and that the column is Enable. Row number 0 stands for no current row.
  if (m_grid == nullptr || m_pStackup == nullptr || !m_grid->HasFocus() || m_grid->CurrentRow() == 0 ||
      m_grid->CurrentColumn() != kColEnable)
    return;
  const int32_t row = m_grid->CurrentRow();
  qeBCGPGridCheckItem* check = m_grid->CheckItemAt(row, kColEnable);
  qePcbLayer* layer = m_pStackup->GetStackLayer(PositionOf(row));
  if (check == nullptr || layer == nullptr) return;
  const bool on = check->GetValue();
  // The layer is changed even when there is no view to redraw, and at once, not on OK.
  layer->SetExcluded(!on);
  // The layer belongs to the stack-up's board: its own view shows or hides
  // it, whichever view is active now. The numbers wait for OK.
  if (m_pView != nullptr) {
    m_pView->GetDisplay().SetLayerVisible(static_cast<uint32_t>(layer->GetLayer()), on);
    m_pView->Redraw();
    m_pView->Invalidate();
  }
}

// Stores a finished edit in the layer at the same place as the row. A row without a layer or a
// cell is ignored.
void qeStackUpDlg::OnEndEdit(int32_t row, int32_t col) {
  if (m_grid == nullptr || m_pStackup == nullptr) return;
  qePcbLayer* layer = m_pStackup->GetStackLayer(PositionOf(row));
  const GridCell* cell = m_grid->Cell(row, col);
  if (layer == nullptr || cell == nullptr) return;
  switch (col) {
    case kColThickness: {
      // The number is taken out before SetCell replaces the cell that `cell` points to. Writing it
      // back makes the cell show what was stored: typed "abc" becomes 0.
      const double value = CellNumber(*cell);
      layer->SetThickness(value);
      m_grid->SetCell(row, col, GridCell::Number(value));
      // Thickness is the one column that enters the total, so the other cases leave the title
      // alone.
      XUpdateThicknessHeader();
      break;
    }
    case kColDielectric: {
      const double value = CellNumber(*cell);
      layer->SetSecondLength(value);
      m_grid->SetCell(row, col, GridCell::Number(value));
      break;
    }
    case kColMaterial: layer->SetMaterial(cell->text.c_str()); break;
    default: break;
  }
}

void qeStackUpDlg::OnMaterial() {
  auto* button = ItemAs<plat::ui::Button>(kMaterialId);
  if (m_pStackup == nullptr || button == nullptr) return;
  // The kit's menu button notifies only after a choice, so a menu closed
  // without one never gets here: the typed materials stay.
  const int32_t choice = button->MenuChoice();
  if (choice != kMaterialDefaultId && choice != kMaterialResetId) return;
  const bool defaults = choice == kMaterialDefaultId;
  m_pStackup->SetDefaultMaterial(defaults);
  // FillGrid adds one row per layer, so this is also the number of layers, and i below runs over
  // the same places.
  const int32_t rows = static_cast<int32_t>(m_grid->DisplayRows().size());
  int32_t i = 0;
  for (qePcbLayer* layer : m_pStackup->GetStackList()) {
    switch (ClassOf(*layer)) {
      case kClassConductor: layer->SetMaterial(defaults ? "Copper" : "None"); break;
      case kClassSurface: layer->SetMaterial(defaults ? "Solder Resist" : "None"); break;
      case kClassDielectric:
        // The dielectrics third from the top and third from the bottom become Prepreg, those
        // between them Core. In a stack of 9 with surfaces at both ends and dielectrics at 2, 4
        // and 6, places 2 and 6 (6 + 3 = 9) get Prepreg and 4 gets Core.
        layer->SetMaterial(!defaults ? "None" : (i == 2 || rows == i + 3) ? "Prepreg" : "Core");
        break;
      default: break;
    }
    // Counts layers of all classes, as the places tested above are places in the whole stack.
    ++i;
  }
  // The loop changed the layers alone; the grid shows the new materials after this refill.
  FillGrid();
}

// Sets Add and Delete as asked and then takes back what the current row does not allow, so the
// order of the steps matters.
void qeStackUpDlg::EnableButtons(bool enable) {
  auto enableItem = [this](int32_t id, bool on) {
    if (plat::ui::Widget* item = Item(id)) item->Enable(on);
  };
  enableItem(kAddLayerId, enable);
  enableItem(kDeleteLayerId, enable);
  // A layer goes before or after the chosen row; "Last" stays greyed.
  if (auto* add = ItemAs<plat::ui::Button>(kAddLayerId)) {
    add->EnableMenuItem(kAddBeforeId, true);
    add->EnableMenuItem(kAddAfterId, true);
    add->EnableMenuItem(kAddLastId, false);
  }
  const int32_t current = m_grid != nullptr ? m_grid->DisplayIndex(m_grid->CurrentRow()) : -1;
  const int32_t count = m_grid != nullptr ? static_cast<int32_t>(m_grid->DisplayRows().size()) : 0;
  // The second row from either end cannot be deleted. With 9 rows these are places 1 and 7, the
  // outermost conductors when a surface layer lies at each end.
  if (current == 1 || current == count - 2) enableItem(kDeleteLayerId, false);
  enableItem(kMoveUpId, false);
  enableItem(kMoveDownId, false);
}

// Chooses the button states after a press. A left press that leaves the grid without focus
// disables them, whatever row is current.
void qeStackUpDlg::OnGridButtonDown(bool left) {
  if (m_grid == nullptr) return;
  if (left && !m_grid->HasFocus()) {
    EnableButtons(false);
    return;
  }
  const int32_t row = m_grid->CurrentRow();
  // With no current row, a right press changes nothing. A left press disables the buttons, except
  // that Add is allowed again for a bound stack-up with no rows, where there is no row to choose
  // first.
  if (row == 0) {
    if (!left) return;
    EnableButtons(false);
    if (m_grid->DisplayRows().empty() && m_pStackup != nullptr)
      if (plat::ui::Widget* add = Item(kAddLayerId)) add->Enable(true);
    return;
  }
  const GridCell* order = m_grid->Cell(row, kColOrder);
  EnableButtons(order != nullptr && !order->text.empty());
  if (left) m_grid->Invalidate();
}

void qeStackUpDlg::OnGridKeyUp(uint32_t key) {
  // Page Up, Page Down, End, Home and the arrows move the current row.
  if (m_grid == nullptr || key < 33 || key > 40 || !m_grid->HasFocus() || m_grid->CurrentRow() == 0) return;
  const GridCell* order = m_grid->Cell(m_grid->CurrentRow(), kColOrder);
  EnableButtons(order != nullptr && !order->text.empty());
}

// May be called before the window was ever created, as OnViewDestroyed can do; then there is
// nothing to close.
void qeStackUpDlg::XHide() {
  if (Window() != nullptr) EndDialog(plat::ui::kIdCancel);
}

void qeStackUpDlg::OnOK() {
  // The layer map is rebuilt before the panes are updated, so that they read the new state. After
  // the view has gone there is no map to rebuild, but the dialog still closes.
  if (m_pStackup != nullptr) m_pStackup->RebuildLayerMap();
  // The layer pane, the ribbon's layer galleries and the active-layer or
  // active-sheet picker show the new numbers.
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(0x1C);
  EndDialog(plat::ui::kIdOk);
}

void qeStackUpDlg::OnCancel() { XHide(); }

bool qeStackUpDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The dialog's keys are tried first, with a flag that is false while a grid cell is being
  // edited. An event not used there goes on to the base class.
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr,
                             !(m_grid != nullptr && m_grid->Editing()), [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
