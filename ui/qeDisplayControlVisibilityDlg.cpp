/*
 * Lets the user choose which layers and object classes a view draws, and how it draws them. Attach
 * stores the display database and looks up the active view and board; SetupForDocKind and Refresh
 * work from those pointers, so it has to come first. Refresh loads the options and refills both
 * grids, whose key columns carry the ids and codes that the toggles later read back. Input returns
 * through the grid callbacks to ClickGrid, or through HandleControl to OnOption, SetAllLayers and
 * SetAllObjects, which write the database and repaint.
 */
#include "ui/qeDisplayControlVisibilityDlg.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

#include "foundation/qeEnvironmentINI.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlGrids.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;
using D = qeDisplayControlVisibilityDlg;

// Stroke results that PreTranslate turns into the host's ok and cancel actions; any other result
// goes on to the base dialog.
constexpr int32_t kStrokeOk = 6, kStrokeCancel = 7;
// Refresh bits of the frame's panes: layer page, ribbon palettes, pickers.
constexpr int kLayerPaneBits = 0x1C;
// End of the slider's range and the cap on the brightness option, both when it is read and when it
// is written. The value is shown with a percent sign, so the far end reads "50%".
constexpr int32_t kBrightnessMax = 50;

// Indexed by the schematic's visibility key. Keys 0-8 are rows of the layer grid and 10-12 rows of
// the object grid; 9 has no name, and both fills skip it, so the null is not turned into a string.
const char* const kSchematicItems[] = {"Border",         "Border Property", "Component", "Component Property", "Net",
                                       "Net Junction",   "Net Property",    "Pin",       "Pin Property",       nullptr,
                                       "Shape",          "Text",            "Property"};
// For this list and the pin, net, object style and text style lists below, the position of a text
// is the number kept in the option. Reordering them would change what stored settings mean.
const std::vector<std::string> kCompFields = {"Ref.Des", "Part Number", "Geometry"};
const std::vector<std::string> kPinFields = {"Pin Number", "Pin Name", "Pin Point"};
const std::vector<std::string> kNetFields = {"Net Name"};
const std::vector<std::string> kObjectStyles = {"Outline", "Centerline", "Filled"};
const std::vector<std::string> kTextStyles = {"Outline", "Centerline", "Solid"};
const std::vector<std::string> kLabelSizes = {"Normal", "Large"};
// The list shows "Lines" first, but the stored style numbers "Dot" 0 and
// "Lines" 1, as the view draws them.
const std::vector<std::string> kGridStyles = {"Lines", "Dot"};

// toupper is undefined for negative values other than EOF, so each char goes through unsigned char
// first.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every occurrence of `word` (any case) in `text` replaced by `by`; false
// when there was none.
bool ReplaceWord(std::string& text, const std::string& word, const std::string& by) {
  // The search runs on an upper-case copy that gets the same edits as the text, so offsets fit
  // both. It resumes behind the replacement, which keeps a replacement containing the word from
  // looping. "Top Stop" with TOP replaced by "!" gives "! S!": hits inside longer words count too.
  const std::string upperWord = Upper(word);
  std::string upper = Upper(text);
  bool found = false;
  for (size_t at = upper.find(upperWord); at != std::string::npos; at = upper.find(upperWord, at + by.size())) {
    text.replace(at, word.size(), by);
    upper.replace(at, word.size(), by);
    found = true;
  }
  return found;
}

// Reads a key back whether the fill stored it as decimal text or as an integer. A missing cell, or
// text that is empty, not a number or too large, gives 0, because from_chars leaves the value
// alone on failure.
uint32_t KeyOf(const GridCell* cell) {
  if (cell == nullptr) return 0;
  if (cell->type == plat::ui::CellType::Integer) return static_cast<uint32_t>(cell->integer);
  uint32_t value = 0;
  std::from_chars(cell->text.data(), cell->text.data() + cell->text.size(), value);
  return value;
}

// Compares without regard to case and returns the first match, or -1 when the text is not in the
// list.
int32_t IndexOfText(const std::vector<std::string>& texts, const std::string& text) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (Upper(texts[i]) == Upper(text)) return static_cast<int32_t>(i);
  return -1;
}

// A cell without a check item reads as unchecked, so toggling from such a row switches things on.
bool CheckOf(const qeCBCGPGridCtrl& grid, int32_t row, int32_t col) {
  const qeBCGPGridCheckItem* item = grid.CheckItemAt(row, col);
  return item != nullptr && item->GetValue();
}

// Makes the display rows from..to (any order) the grid's only selection,
// keeping its current cell.
void SelectOnly(qeCBCGPGridCtrl& grid, int32_t from, int32_t to) {
  // The current cell is saved before the clear and set again after it, since the toggles take
  // their new state from the current row. The qualified call runs the base grid's clear, not a
  // version the derived grid may have.
  const int32_t row = grid.CurrentRow(), col = grid.CurrentColumn();
  grid.plat::ui::Grid::ClearSelection();
  grid.SetCurrent(row, col);
  grid.AddSelectionRange(plat::ui::GridRange{0, std::min(from, to), grid.ColumnCount() - 1, std::max(from, to)});
}

}  // namespace

// ------------------------------------------------------------ construction

plat::ui::DialogTemplate qeDisplayControlVisibilityDlg::MakeTemplate() {
  // Nearly all items start with an empty rectangle: OnSize places them, and OnInitDialog fills the
  // combo boxes. The OK and Cancel buttons are hidden and disabled, and their work is done by the
  // host actions that PreTranslate calls.
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Visibility";
  t.rect = {0, 0, 780, 700};
  const uint32_t hidden = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  t.items = {
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {0, 0, 1, 1}, hidden},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {0, 0, 1, 1}, hidden},
      DialogItem{kLayersLabelId, ItemKind::Static, "Layers :", {}, 0},
      DialogItem{kObjectsLabelId, ItemKind::Static, "Objects && Attributes :", {}, 0},
      DialogItem{kLayersAllId, ItemKind::Button, "Anything", {}, 0},
      DialogItem{kLayersNoneId, ItemKind::Button, "Nothing", {}, 0},
      DialogItem{kObjectsAllId, ItemKind::Button, "Anything", {}, 0},
      DialogItem{kObjectsNoneId, ItemKind::Button, "Nothing", {}, 0},
      DialogItem{kGeneralLabelId, ItemKind::Static, "General", {}, 0},
      DialogItem{kGeneralLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kGridId, ItemKind::Check, "Display Grid", {}, 0},
      DialogItem{kGridStyleId, ItemKind::Combo, "", {}, 0},
      DialogItem{kActiveOnlyId, ItemKind::Check, "Active Layer Only", {}, 0},
      DialogItem{kActiveFrontId, ItemKind::Check, "Active Layer Bring to Front", {}, 0},
      DialogItem{kUsedOnlyId, ItemKind::Check, "Used Layer Only", {}, 0},
      DialogItem{kInputShapeId, ItemKind::Check, "View Input Shape / Inactive Island", {}, 0},
      DialogItem{kCompLabelId, ItemKind::Check, "Component Label", {}, 0},
      DialogItem{kCompFieldId, ItemKind::Combo, "", {}, 0},
      DialogItem{kPinLabelId, ItemKind::Check, "Pin Label", {}, 0},
      DialogItem{kPinFieldId, ItemKind::Combo, "", {}, 0},
      DialogItem{kNetLabelId, ItemKind::Check, "Net/Trace Label", {}, 0},
      DialogItem{kNetFieldId, ItemKind::Combo, "", {}, 0},
      DialogItem{kLabelSizeLabelId, ItemKind::Static, "Label Size", {}, plat::ui::kItemHidden},
      DialogItem{kLabelSizeId, ItemKind::Combo, "", {}, plat::ui::kItemHidden},
      DialogItem{kStyleLabelId, ItemKind::Static, "View Style", {}, 0},
      DialogItem{kStyleLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kObjectStyleLabelId, ItemKind::Static, "Design Object Style", {}, 0},
      DialogItem{kObjectStyleId, ItemKind::Combo, "", {}, 0},
      DialogItem{kTextStyleLabelId, ItemKind::Static, "Text/Reference Style", {}, 0},
      DialogItem{kTextStyleId, ItemKind::Combo, "", {}, 0},
      DialogItem{kGrayId, ItemKind::Check, "Grayscale View", {}, 0},
      DialogItem{kMirrorId, ItemKind::Check, "Mirror View", {}, 0},
      DialogItem{kGradientId, ItemKind::Check, "Background with color gradient", {}, 0},
      DialogItem{kBrightnessLabelId, ItemKind::Static, "Board Brightness", {}, 0},
      DialogItem{kBrightnessId, ItemKind::Slider, "", {}, 0},
      DialogItem{kBrightnessValueId, ItemKind::Static, "50%", {}, 0},
  };
  return t;
}

// Only the template and the frame are set up here. The grids are made in OnInitDialog, so methods
// that can run earlier test the grid pointers for null.
qeDisplayControlVisibilityDlg::qeDisplayControlVisibilityDlg(qeViewFrame* frame)
    : Dialog(MakeTemplate(), nullptr), m_frame(frame) {}

qeDisplayControlVisibilityDlg::~qeDisplayControlVisibilityDlg() = default;

// Either action may be left empty; PreTranslate then passes the key or stroke on instead of
// consuming it.
void qeDisplayControlVisibilityDlg::SetHostActions(std::function<void()> ok, std::function<void()> cancel) {
  m_onOk = std::move(ok);
  m_onCancel = std::move(cancel);
}

bool qeDisplayControlVisibilityDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Only the view is looked up here. The board and the display database come from Attach, and
  // without a database the fills below leave the grids empty.
  m_pView = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  InitGrid(m_objectGrid, kObjectGridId, true);
  InitGrid(m_layerGrid, kLayerGridId, false);
  // The grids must exist before they are filled, and OnSize comes last because it places both the
  // grids and the template's items.
  FillObjectGrid();
  FillLayerGrid();
  const std::pair<int32_t, const std::vector<std::string>*> lists[] = {
      {kGridStyleId, &kGridStyles}, {kCompFieldId, &kCompFields},      {kPinFieldId, &kPinFields},
      {kNetFieldId, &kNetFields},   {kLabelSizeId, &kLabelSizes},      {kObjectStyleId, &kObjectStyles},
      {kTextStyleId, &kTextStyles}};
  for (const auto& [id, texts] : lists)
    if (auto* combo = ItemAs<plat::ui::ComboBox>(id)) {
      for (const std::string& text : *texts) combo->AddString(text);
      // The first entry is just a starting choice; Refresh selects the stored value once a
      // database is attached.
      combo->SetCurSel(0);
    }
  if (auto* slider = ItemAs<plat::ui::Slider>(kBrightnessId)) {
    slider->SetRange(0, kBrightnessMax);
    slider->SetPos(m_nSliderPos);
  }
  if (plat::ui::Widget* value = Item(kBrightnessValueId)) value->SetText(std::to_string(m_nSliderPos) + "%");
  // The template gives the items no useful places, so the page is laid out once at the window's
  // present size.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// Creates one grid and hooks it to this page. The object grid has two key columns (type and kind)
// and the layer grid one, all of zero width, followed by the check and name columns. The column
// constants used by the fills and toggles rely on this order.
void qeDisplayControlVisibilityDlg::InitGrid(qeCBCGPGridCtrl*& grid, int32_t id, bool objects) {
  plat::ui::Widget* window = Window();
  grid = window->Add<qeCBCGPGridCtrl>(window, id);
  grid->SetProp("hscroll", "1");
  grid->ShowHeader(false);
  grid->SetReadOnly(true);
  if (objects) {
    grid->AddColumn("", 0);
    grid->AddColumn("", 0);
  } else {
    grid->AddColumn("", 0);
  }
  grid->AddColumn("", 20);
  grid->AddColumn("", 191);
  grid->Show(true);
  // The mouse and key callbacks below cast their owner argument back to this class, so the owner
  // has to be this dialog.
  grid->m_pOwner = this;
  // The callbacks capture a copy of the pointer, because the parameter is a reference that ends
  // with this call.
  qeCBCGPGridCtrl* self = grid;
  // A scrolled grid takes the focus too, so that Space acts on it.
  qeFocusGridOnPress(*grid);
  grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    static_cast<D*>(owner)->OnGridLButtonUp(*self, x, y);
  };
  grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t) {
    static_cast<D*>(owner)->OnGridKeyUp(*self, key);
  };
}

// Does nothing before the window exists. The children are set one by one, the grids included once
// InitGrid has added them. Nothing is laid out again here, while OnSize measures its texts with
// the items' fonts.
void qeDisplayControlVisibilityDlg::SetChildFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
}

// ------------------------------------------------------------ attachment

void qeDisplayControlVisibilityDlg::Attach(qeDisplayDB* display) {
  // Just stores the pointers and refills nothing, so Refresh has to follow for the page to show
  // the new database. A null database is allowed: the fills then leave both grids empty.
  m_pDisplayDB = display;
  m_pView = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  m_pBoard = m_pView != nullptr ? m_pView->GetBoardPtr() : nullptr;
}

// The kind of document follows from two pointers: view and board make a board, a view with a
// schematic but no board makes a schematic, and anything else is neither.
bool qeDisplayControlVisibilityDlg::IsBoard() const { return m_pView != nullptr && m_pBoard != nullptr; }

bool qeDisplayControlVisibilityDlg::IsGerber() const {
  return IsBoard() && (m_pBoard->GetFlags() & QE_BOARD_FLAG_GERBER) != 0;
}

bool qeDisplayControlVisibilityDlg::IsSchematic() const {
  return m_pView != nullptr && m_pBoard == nullptr && m_pView->GetSchematic() != nullptr;
}

// Selects the grid style setting that Refresh reads and OnOption writes: 2 for Gerber, 1 for a
// schematic, 0 for other boards and also when nothing is attached.
int32_t qeDisplayControlVisibilityDlg::DocKind() const { return IsGerber() ? 2 : IsSchematic() ? 1 : 0; }

// --------------------------------------------------------------- the grids

std::string qeDisplayControlVisibilityDlg::SortKey(const std::string& name) {
  // In ASCII "!" sorts before letters and digits and "~" after them. "Silk Top" becomes "Silk !"
  // and "Silk Bottom" becomes "Silk ~", so the top side leads among layers with the same stem.
  // BOTTOM is tried only when the name has no TOP.
  std::string key = name;
  if (!ReplaceWord(key, "TOP", "!")) ReplaceWord(key, "BOTTOM", "~");
  return key;
}

// The rows appear in this order. A kind of -1 stands for the whole class; reference designators,
// text and comments share the label type and differ by kind alone. The list is built on first use
// and shared from then on.
const std::vector<D::ObjectRow>& qeDisplayControlVisibilityDlg::BoardRows() {
  static const std::vector<ObjectRow> rows = {
      {"Reference Designator", QE_OBJ_LABEL, 2}, {"Pins", QE_OBJ_PIN, -1},        {"Drill Holes", QE_OBJ_DRILL, -1},
      {"Guide", QE_OBJ_GUIDE, -1},               {"Segments", QE_OBJ_SEGMENT, -1}, {"Teardrops", QE_OBJ_TEARDROP, -1},
      {"Fills", QE_OBJ_FILL, -1},                {"Vias", QE_OBJ_VIA, -1},         {"Text", QE_OBJ_LABEL, 1},
      {"Dimension", QE_OBJ_DIMENSION, -1},       {"Shapes", QE_OBJ_SHAPE, -1},     {"Comments", QE_OBJ_LABEL, 7},
      {"Errors", QE_OBJ_ERROR, -1},              {"Components", QE_OBJ_COMPONENT, -1},
      {"Review Item", QE_OBJ_REVIEW, -1}};
  return rows;
}

// Splits shapes into single kinds where the board list has one row for the class, so toggling here
// reaches the branch of ApplyObjectRow that also looks after the class.
const std::vector<D::ObjectRow>& qeDisplayControlVisibilityDlg::GerberRows() {
  static const std::vector<ObjectRow> rows = {
      {"Line", QE_OBJ_SHAPE, 5},         {"Circle", QE_OBJ_SHAPE, 1},         {"Rectangle", QE_OBJ_SHAPE, 2},
      {"Oblong", QE_OBJ_SHAPE, 3},       {"Polygon", QE_OBJ_SHAPE, 4},        {"Text", QE_OBJ_LABEL, 1},
      {"Dimension", QE_OBJ_DIMENSION, -1}, {"Errors", QE_OBJ_ERROR, -1},      {"Components", QE_OBJ_COMPONENT, -1},
      {"Review Item", QE_OBJ_REVIEW, -1}};
  return rows;
}

// Closes what both fills open: the grid's update bracket and the m_bFilling flag. The flag drops
// after EndUpdate, so a toggle arriving while the grid catches up is still ignored.
void qeDisplayControlVisibilityDlg::EndFill(qeCBCGPGridCtrl& grid) {
  grid.EndUpdate();
  m_bFilling = false;
  grid.EnableFilterBar(true);
  grid.SetFilterPrompt("<all>");
  grid.Invalidate();
}

void qeDisplayControlVisibilityDlg::FillLayerGrid() {
  // Refresh and SetAllLayers can run before OnInitDialog has made the grid.
  if (m_layerGrid == nullptr) return;
  m_layerGrid->ClearSelection();
  m_layerGrid->BeginUpdate();
  m_layerGrid->DeleteAll();
  // While this is set the toggle methods return at once, so half-built rows cannot write to the
  // database.
  m_bFilling = true;
  auto addRow = [this](uint32_t key, bool visible, const std::string& name) {
    const int32_t row = m_layerGrid->AddRow();
    // The id is stored as decimal text and KeyOf parses it back: 0x10000000 is kept as
    // "268435456".
    m_layerGrid->SetCell(row, kLayerKey, GridCell::Text(std::to_string(key)));
    m_layerGrid->ReplaceItem(row, kLayerCheck, std::make_unique<qeBCGPGridCheckItem>(visible));
    m_layerGrid->SetCell(row, kLayerName, GridCell::Text(name));
  };
  // A board without a layer manager ends with an empty grid, because the schematic branch needs
  // the board pointer to be null.
  if (m_pDisplayDB != nullptr && IsBoard() && m_pBoard->GetLayerManager() != nullptr) {
    for (qePcbLayer* layer : qeListedLayers(*m_pBoard->GetLayerManager())) {
      const auto id = static_cast<uint32_t>(layer->GetLayer());
      addRow(id, m_pDisplayDB->GetLayerVisible(id), static_cast<const char*>(layer->GetName()));
    }
  } else if (m_pDisplayDB != nullptr && IsSchematic()) {
    // Keys above 8 belong to the object grid or have no name, and the range also keeps the index
    // inside the name table.
    for (auto it = m_pDisplayDB->GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
      if (it.GetKey() <= 8) addRow(it.GetKey(), it.GetNode()->value, kSchematicItems[it.GetKey()]);
  }
  EndFill(*m_layerGrid);
}

// Review items and guides are shown by way of a layer, not an object class. The cases have to
// match those of ApplyObjectRow, or a refilled row would show a different state from the one just
// set. A kind of -1 becomes 0xFFFFFFFF, the same value ApplyObjectRow uses for a whole class.
bool qeDisplayControlVisibilityDlg::ObjectRowVisible(const qeDisplayDB& display, uint32_t type, int32_t kind) const {
  if (type == QE_OBJ_REVIEW && kind == -1) return display.IsLayerVisible(QE_LAYER_DRAFTING_2);
  if (type == QE_OBJ_GUIDE) return display.IsLayerVisible(QE_LAYER_GUIDE);
  return display.Lookup(type, static_cast<uint32_t>(kind));
}

void qeDisplayControlVisibilityDlg::FillObjectGrid() {
  if (m_objectGrid == nullptr) return;
  m_objectGrid->ClearSelection();
  m_objectGrid->BeginUpdate();
  m_objectGrid->DeleteAll();
  m_bFilling = true;
  auto addRow = [this](int64_t type, int64_t kind, bool visible, const std::string& name, bool schematic) {
    const int32_t row = m_objectGrid->AddRow();
    // A schematic row is one visibility key, kept as text for KeyOf, with no kind. Board rows hold
    // type and kind as integers, which the board toggles read directly.
    if (schematic) {
      m_objectGrid->SetCell(row, kObjType, GridCell::Text(std::to_string(type)));
      m_objectGrid->SetCell(row, kObjKind, GridCell::Text(""));
    } else {
      m_objectGrid->SetCell(row, kObjType, GridCell::Integer(type));
      m_objectGrid->SetCell(row, kObjKind, GridCell::Integer(kind));
    }
    m_objectGrid->ReplaceItem(row, kObjCheck, std::make_unique<qeBCGPGridCheckItem>(visible));
    m_objectGrid->SetCell(row, kObjName, GridCell::Text(name));
  };
  if (m_pDisplayDB != nullptr && IsBoard()) {
    // Rows come from a fixed table, so every class is listed whether or not the board has such
    // objects.
    for (const ObjectRow& r : IsGerber() ? GerberRows() : BoardRows())
      addRow(r.type, r.kind, ObjectRowVisible(*m_pDisplayDB, r.type, r.kind), r.name, false);
  } else if (m_pDisplayDB != nullptr && IsSchematic()) {
    // Keys 10 to 12 are the graphics items; FillLayerGrid shows 0 to 8 from the same iterator.
    for (auto it = m_pDisplayDB->GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
      if (it.GetKey() >= 10 && it.GetKey() <= 12)
        addRow(it.GetKey(), 0, it.GetNode()->value, kSchematicItems[it.GetKey()], true);
  }
  EndFill(*m_objectGrid);
}

// ------------------------------------------------------------------ toggles

void qeDisplayControlVisibilityDlg::OnGridLButtonUp(qeCBCGPGridCtrl& grid, int32_t x, int32_t y) {
  // A release reported at (-1, -1) is dropped before any hit test. ClickGrid gets the same pair
  // for the Space key, but with mouse false, so it is not tested there.
  if (x == -1 && y == -1) return;
  ClickGrid(grid, true, x, y);
}

// Acts on key release, so holding Space down does not toggle again and again.
void qeDisplayControlVisibilityDlg::OnGridKeyUp(qeCBCGPGridCtrl& grid, uint32_t key) {
  if (key == static_cast<uint32_t>(plat::ui::kKeySpace)) ClickGrid(grid, false, -1, -1);
}

// The common path for click and Space: settle which rows are meant, toggle them, then clear the
// other grid's selection so that just one grid has selected rows.
void qeDisplayControlVisibilityDlg::ClickGrid(qeCBCGPGridCtrl& grid, bool mouse, int32_t x, int32_t y) {
  qeCBCGPGridCtrl* other = &grid == m_layerGrid ? m_objectGrid : m_layerGrid;
  if (!grid.HasMultiSelection()) {
    const int32_t current = grid.CurrentRow();
    // Row 0 is not treated as a data row anywhere in the toggles, so nothing happens while it is
    // current.
    if (current == 0) return;
    // A plain click: the release must be inside the pressed cell (a drag
    // over other cells selected them, and the grid has several then).
    if (mouse && (grid.HitTestRow(y) != grid.DisplayIndex(current) || grid.HitTestColumn(x) != grid.CurrentColumn()))
      return;
  }
  // This also covers having no range, for example after ClearGridSelections: the current row
  // becomes the selection, which gives the toggles a row to work on. A single range over display
  // rows 3 to 5 is left as it is, and its three rows are toggled together.
  if (grid.SelectionRanges().size() != 1 && grid.CurrentRow() != 0) {
    // Several ranges: the clicked cell alone.
    const int32_t at = grid.DisplayIndex(grid.CurrentRow());
    // SelectOnly takes display positions, hence the translation from the current row above.
    SelectOnly(grid, at, at);
  }
  if (&grid == m_layerGrid)
    ToggleLayerRows(grid);
  else
    ToggleObjectRows(grid);
  if (other != nullptr) {
    other->ClearSelection();
    other->Invalidate();
  }
  grid.Invalidate();
}

void qeDisplayControlVisibilityDlg::ToggleLayerRows(qeCBCGPGridCtrl& grid) {
  // The tests for filling, database, view and frame come first, since everything below uses those
  // pointers unchecked.
  if (m_bFilling || m_pDisplayDB == nullptr || m_pView == nullptr || m_frame == nullptr) return;
  if (!IsBoard() && !IsSchematic()) return;
  const int32_t current = grid.CurrentRow();
  if (current == 0) return;
  // The current row decides for the whole selection: if it is checked, every selected row is
  // switched off, including rows that were off already. Rows are not inverted one by one.
  const bool visible = !CheckOf(grid, current, kLayerCheck);
  // One rebuild for all the rows, not one per row: the list is the same.
  m_pDisplayDB->SetAutoUpdate(false);
  for (int32_t row : qeSelectedGridRows(grid)) {
    // The database and the check cell are set side by side, so the grid needs no refill and keeps
    // its selection.
    m_pDisplayDB->SetLayerVisible(KeyOf(grid.Cell(row, kLayerKey)), visible);
    grid.SetCell(row, kLayerCheck, GridCell::Check(visible));
  }
  m_pDisplayDB->SetAutoUpdate(true);
  // Runs after automatic updating is back on, once for the whole selection. A schematic just gets
  // the repaint below.
  if (IsBoard()) m_pDisplayDB->UpdateVisibleObjects();
  grid.Invalidate();
  m_frame->UpdateDisplayPanes(kLayerPaneBits);
  RepaintView();
}

void qeDisplayControlVisibilityDlg::ApplyObjectRow(qeDisplayDB& display, uint32_t type, int32_t kind, bool visible,
                                                   bool linked) {
  // Writes one row's state to the given database, either this view's or the compared view's. The
  // cases go from special to general, so a review or guide row must be caught before the plain
  // class write at the end.
  const uint32_t all = static_cast<uint32_t>(-1);
  if ((type == QE_OBJ_REVIEW && kind == -1) || type == QE_OBJ_GUIDE) {
    display.SetLayerVisible(type == QE_OBJ_GUIDE ? QE_LAYER_GUIDE : QE_LAYER_DRAFTING_2, visible);
  } else if (type == QE_OBJ_SEGMENT && kind == -1) {
    // Line and arc segments go together.
    display.SetAt(QE_OBJ_SEGMENT, all, visible);
    // The object grid has no arc row of its own, so arcs would keep their old state without this
    // line.
    display.SetAt(QE_OBJ_ARC_SEGMENT, all, visible);
  } else if (type == QE_OBJ_SHAPE && kind != -1) {
    // A shape kind cannot show while its whole class is off.
    if (!display.Lookup(QE_OBJ_SHAPE, all)) display.SetAt(QE_OBJ_SHAPE, all, visible);
    // The class comes before the kind. Switching "Circle" (kind 1) on while the class is off turns
    // on the class and then kind 1; with the class already on, just the kind changes.
    display.SetAt(QE_OBJ_SHAPE, static_cast<uint32_t>(kind), visible);
  } else {
    display.SetAt(type, static_cast<uint32_t>(kind), visible);
    // The errors row also redraws the linked views. MirrorObjectsToCompared passes linked as
    // false, because it redraws the compared view itself.
    if (linked && type == QE_OBJ_ERROR && kind == -1 && m_frame != nullptr) m_frame->RedrawLinkedViews(visible);
  }
}

void qeDisplayControlVisibilityDlg::ToggleObjectRows(qeCBCGPGridCtrl& grid) {
  if (m_bFilling || m_pDisplayDB == nullptr || m_pView == nullptr || m_frame == nullptr) return;
  const int32_t current = grid.CurrentRow();
  if (current == 0) return;
  // As with layers, the current row's opposite state is applied to the whole selection.
  const bool visible = !CheckOf(grid, current, kObjCheck);
  if (IsSchematic()) {
    for (int32_t row : qeSelectedGridRows(grid)) {
      // Schematic items live in the layer visibility table, so their key goes to SetLayerVisible
      // and not through ApplyObjectRow.
      m_pDisplayDB->SetLayerVisible(KeyOf(grid.Cell(row, kObjType)), visible);
      grid.SetCell(row, kObjCheck, GridCell::Check(visible));
    }
    grid.Invalidate();
    RepaintView();
    return;
  }
  if (!IsBoard()) return;
  m_pDisplayDB->SetAutoUpdate(false);
  for (int32_t row : qeSelectedGridRows(grid)) {
    const GridCell* type = grid.Cell(row, kObjType);
    const GridCell* kind = grid.Cell(row, kObjKind);
    // A row without both codes is skipped altogether, so its check stays as it was.
    if (type == nullptr || kind == nullptr) continue;
    ApplyObjectRow(*m_pDisplayDB, static_cast<uint32_t>(type->integer), static_cast<int32_t>(kind->integer), visible,
                   true);
    grid.SetCell(row, kObjCheck, GridCell::Check(visible));
  }
  m_pDisplayDB->SetAutoUpdate(true);
  // The list of visible objects is rebuilt after the last row, and the repaint that follows draws
  // from it.
  m_pDisplayDB->UpdateVisibleObjects();
  grid.Invalidate();
  RepaintView();
  m_frame->UpdateDisplayPanes(0);
  // Comes last because it copies the check cells, which the loop above has just set.
  MirrorObjectsToCompared();
}

// Gives the compared view only when it is a different view, has a board and is of the same kind.
// Gerber and board pages list different rows, so their codes are not carried from one kind to the
// other.
qePCBView* qeDisplayControlVisibilityDlg::ComparedView() const {
  if (m_frame == nullptr || m_pView == nullptr || !IsBoard()) return nullptr;
  qePCBView* other = m_frame->GetComparedDesignView(*m_pView);
  if (other == nullptr || other == m_pView || other->GetBoardPtr() == nullptr) return nullptr;
  const bool otherGerber = (other->GetBoardPtr()->GetFlags() & QE_BOARD_FLAG_GERBER) != 0;
  return otherGerber == IsGerber() ? other : nullptr;
}

void qeDisplayControlVisibilityDlg::MirrorObjectsToCompared() {
  qePCBView* other = ComparedView();
  if (other == nullptr || m_objectGrid == nullptr) return;
  // Every row, not only the selected ones: the compared view then shows
  // the same classes as this one.
  qeDisplayDB& display = other->GetDisplay();
  // Updating is held back as in ToggleObjectRows, so the compared view rebuilds its visible
  // objects once, after the last row.
  display.SetAutoUpdate(false);
  for (int32_t row : m_objectGrid->DisplayRows()) {
    const GridCell* type = m_objectGrid->Cell(row, kObjType);
    const GridCell* kind = m_objectGrid->Cell(row, kObjKind);
    if (type == nullptr || kind == nullptr) continue;
    // The state comes from this page's check cells, not from either database, and linked is false,
    // so the linked views are not redrawn for each copy.
    ApplyObjectRow(display, static_cast<uint32_t>(type->integer), static_cast<int32_t>(kind->integer),
                   CheckOf(*m_objectGrid, row, kObjCheck), false);
  }
  display.SetAutoUpdate(true);
  display.UpdateVisibleObjects();
  other->Redraw();
}

// Boards and schematics keep their layer rows under different database calls. With neither
// attached it returns before touching panes or view.
void qeDisplayControlVisibilityDlg::SetAllLayers(bool visible) {
  if (m_pDisplayDB == nullptr || m_pView == nullptr) return;
  if (IsBoard())
    m_pDisplayDB->SetAllLayersVisible(visible);
  else if (IsSchematic())
    m_pDisplayDB->SetSchematicItemsVisible(visible);
  else
    return;
  // The grid is refilled from the database, so the checks show what was really stored; the refill
  // also clears the selection.
  FillLayerGrid();
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(kLayerPaneBits);
  RepaintView();
}

void qeDisplayControlVisibilityDlg::SetAllObjects(bool visible) {
  if (m_pDisplayDB == nullptr || m_pView == nullptr) return;
  if (IsBoard()) {
    m_pDisplayDB->SetAllObjectClassesVisible(visible);
    // Board checks are set in place, as the rows stay the same. The schematic branch below refills
    // its grid instead.
    if (m_objectGrid != nullptr)
      for (int32_t row : m_objectGrid->DisplayRows()) m_objectGrid->SetCell(row, kObjCheck, GridCell::Check(visible));
  } else if (IsSchematic()) {
    m_pDisplayDB->SetSchematicGraphicsVisible(visible);
    FillObjectGrid();
  } else {
    return;
  }
  // The linked views are redrawn for either kind of document, whereas the errors row in
  // ApplyObjectRow does so for that one class.
  if (m_frame != nullptr) m_frame->RedrawLinkedViews(visible);
  RepaintView();
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(kLayerPaneBits);
  // ComparedView returns null for a schematic, so this copy happens between boards alone.
  if (qePCBView* other = ComparedView()) {
    other->GetDisplay().SetAllObjectClassesVisible(visible);
    other->Redraw();
  }
}

void qeDisplayControlVisibilityDlg::RepaintView() {
  if (m_pView != nullptr) m_pView->Redraw();
}

void qeDisplayControlVisibilityDlg::ClearGridSelections() {
  // Either pointer may still be null when this runs before OnInitDialog.
  for (qeCBCGPGridCtrl* grid : {m_layerGrid, m_objectGrid})
    if (grid != nullptr) {
      grid->ClearSelection();
      grid->Invalidate();
    }
}

// ------------------------------------------------------------ option column

void qeDisplayControlVisibilityDlg::ShowItems(std::initializer_list<int32_t> ids, bool show) {
  // Ids without an item are skipped, so a list may name controls the dialog lacks.
  for (int32_t id : ids)
    if (plat::ui::Widget* item = Item(id)) item->Show(show);
}

void qeDisplayControlVisibilityDlg::SetCheck(int32_t id, bool on) {
  if (auto* box = ItemAs<plat::ui::CheckBox>(id)) box->SetCheck(on ? 1 : 0);
}

// Only state 1 counts as checked; a missing box reads as off.
bool qeDisplayControlVisibilityDlg::IsChecked(int32_t id) const {
  auto* box = ItemAs<plat::ui::CheckBox>(id);
  return box != nullptr && box->Check() == 1;
}

void qeDisplayControlVisibilityDlg::SelectText(int32_t id, int32_t index) {
  // Callers cast unsigned options to int32_t, so a huge stored value such as 0xFFFFFFFF arrives as
  // -1 and is refused by the same test as an index past the end.
  auto* combo = ItemAs<plat::ui::ComboBox>(id);
  // A value without a text leaves the list as it was.
  if (combo != nullptr && index >= 0 && index < combo->Count()) combo->SetCurSel(index);
}

void qeDisplayControlVisibilityDlg::ShowBrightness(bool show) {
  ShowItems({kBrightnessLabelId, kBrightnessId, kBrightnessValueId}, show);
}

void qeDisplayControlVisibilityDlg::SetupForDocKind() {
  // Without a view the kind of document is unknown, so the controls stay as they are.
  if (m_pView == nullptr) return;
  const std::initializer_list<int32_t> labels = {kCompLabelId, kCompFieldId, kPinLabelId,
                                                 kPinFieldId,  kNetLabelId,  kNetFieldId};
  const std::initializer_list<int32_t> styles = {kStyleLabelId,     kStyleLineId,   kObjectStyleLabelId,
                                                 kObjectStyleId,    kTextStyleLabelId, kTextStyleId};
  // The label size is kept in the display settings but never offered.
  ShowItems({kLabelSizeLabelId, kLabelSizeId}, false);
  if (IsBoard()) {
    if (plat::ui::Widget* caption = Item(kLayersLabelId)) caption->SetText("Layers :");
    ShowItems({kActiveOnlyId, kActiveFrontId, kGrayId, kMirrorId, kGradientId}, true);
    ShowItems(styles, true);
    // Shown here for every board; Refresh hides the slider again when the gradient is off, so it
    // has to run after this method.
    ShowBrightness(true);
    const bool gerber = IsGerber();
    // Gerber boards keep the layer and style options but lose these two and the component, pin and
    // net labels.
    ShowItems({kUsedOnlyId, kInputShapeId}, !gerber);
    ShowItems(labels, !gerber);
  } else {
    // The first grid lists schematic items in this case, so its caption changes with it. The
    // display grid box and its style are in none of the lists and stay visible for both kinds.
    if (plat::ui::Widget* caption = Item(kLayersLabelId)) caption->SetText("Instance Objects :");
    ShowItems({kActiveOnlyId, kActiveFrontId, kUsedOnlyId, kInputShapeId, kGrayId, kMirrorId, kGradientId}, false);
    ShowItems(labels, false);
    ShowItems(styles, false);
    ShowBrightness(false);
  }
}

void qeDisplayControlVisibilityDlg::Refresh() {
  // Without a database the controls keep their values, but the fills at the end still run and
  // empty the grids.
  if (m_pDisplayDB != nullptr) {
    const qeDisplayDB& d = *m_pDisplayDB;
    const std::pair<int32_t, uint32_t> boxes[] = {
        {kGridId, QE_OPT_GRID},         {kActiveOnlyId, QE_OPT_ACTIVE_LAYER_ONLY}, {kUsedOnlyId, QE_OPT_USED_LAYER_ONLY},
        {kInputShapeId, QE_OPT_INPUT_SHAPES}, {kGrayId, QE_OPT_GRAYSCALE},        {kMirrorId, QE_OPT_MIRROR},
        {kGradientId, QE_OPT_GRADIENT}, {kActiveFrontId, QE_OPT_ACTIVE_TO_FRONT}};
    // These options count as on when they are exactly 1, while the label switches below accept any
    // value but 0.
    for (const auto& [id, option] : boxes) SetCheck(id, d.GetOption(option) == 1);
    const std::tuple<int32_t, int32_t, uint32_t, uint32_t> labels[] = {
        {kCompLabelId, kCompFieldId, QE_OPT_COMP_LABEL_ON, QE_OPT_COMP_LABEL_KIND},
        {kPinLabelId, kPinFieldId, QE_OPT_PIN_LABEL_ON, QE_OPT_PIN_LABEL_KIND},
        {kNetLabelId, kNetFieldId, QE_OPT_NET_LABEL_ON, QE_OPT_NET_LABEL_KIND}};
    for (const auto& [check, field, shown, kind] : labels) {
      SetCheck(check, d.GetOption(shown) != 0);
      // A label's field can be chosen only while the label shows. OnLabelCheck keeps to the same
      // rule when the box is clicked.
      if (plat::ui::Widget* list = Item(field)) list->Enable(d.GetOption(shown) != 0);
      SelectText(field, static_cast<int32_t>(d.GetOption(kind)));
    }
    if (plat::ui::Widget* style = Item(kGridStyleId)) style->Enable(true);
    if (m_frame != nullptr) {
      // Stored "Dot" 0, "Lines" 1; listed "Lines" first.
      const int32_t style = m_frame->Settings().GetGridStyle(DocKind());
      // The style is looked up by its text because list positions and stored numbers run in
      // opposite order: stored 1 is "Lines", at position 0.
      SelectText(kGridStyleId, IndexOfText(kGridStyles, style == 1 ? "Lines" : "Dot"));
    }
    for (int32_t id : {kLabelSizeId, kObjectStyleId, kTextStyleId})
      if (plat::ui::Widget* list = Item(id)) list->Enable(true);
    SelectText(kLabelSizeId, static_cast<int32_t>(d.GetOption(QE_OPT_LABEL_SIZE)));
    SelectText(kObjectStyleId, static_cast<int32_t>(d.GetOption(QE_OPT_OBJECT_STYLE)));
    SelectText(kTextStyleId, static_cast<int32_t>(d.GetOption(QE_OPT_TEXT_STYLE)));
    // The slider matters only with the gradient on, and a schematic has none. This matches what
    // OnOption does when the gradient box is clicked.
    if (d.GetOption(QE_OPT_GRADIENT) == 1 && !IsSchematic()) {
      ShowBrightness(true);
      // The cap is applied while the value is still unsigned, so a very large number cannot turn
      // negative in the cast. A stored 80 shows as 50, and the option itself is not rewritten.
      m_nSliderPos = static_cast<int32_t>(std::min<uint32_t>(d.GetOption(QE_OPT_BRIGHTNESS), kBrightnessMax));
      if (auto* slider = ItemAs<plat::ui::Slider>(kBrightnessId)) slider->SetPos(m_nSliderPos);
      if (plat::ui::Widget* value = Item(kBrightnessValueId)) value->SetText(std::to_string(m_nSliderPos) + "%");
    } else {
      ShowBrightness(false);
    }
  }
  FillObjectGrid();
  FillLayerGrid();
}

void qeDisplayControlVisibilityDlg::OnLabelCheck(int32_t checkId, int32_t fieldId, uint32_t fieldOption,
                                                 uint32_t shownOption) {
  // Uses the database without a null test; OnOption, which calls this, has made it. Switching a
  // label on stores the field shown in the list as well, so the two cannot disagree.
  const bool on = IsChecked(checkId);
  if (plat::ui::Widget* list = Item(fieldId)) list->Enable(on);
  if (on) {
    if (auto* combo = ItemAs<plat::ui::ComboBox>(fieldId)) {
      const std::vector<std::string>& texts =
          fieldId == kCompFieldId ? kCompFields : fieldId == kPinFieldId ? kPinFields : kNetFields;
      // Looks the field up by its text, not its list position. A text outside the list gives -1
      // and leaves the stored field alone.
      const int32_t index = IndexOfText(texts, combo->Value());
      if (index >= 0) m_pDisplayDB->SetOption(fieldOption, static_cast<uint32_t>(index));
    }
    m_pDisplayDB->SetOption(shownOption, 1);
  } else {
    // The field stays for the next time the labels show.
    m_pDisplayDB->SetOption(shownOption, 0);
  }
}

void qeDisplayControlVisibilityDlg::OnLabelField(int32_t fieldId, uint32_t fieldOption) {
  auto* combo = ItemAs<plat::ui::ComboBox>(fieldId);
  // With nothing selected CurSel is negative and the option is kept. The object and text style
  // lists use this method too, since their positions are also the stored numbers.
  if (combo != nullptr && combo->CurSel() >= 0) m_pDisplayDB->SetOption(fieldOption, static_cast<uint32_t>(combo->CurSel()));
}

void qeDisplayControlVisibilityDlg::OnOption(int32_t id) {
  if (m_pDisplayDB == nullptr || m_frame == nullptr) return;
  qeDisplayDB& d = *m_pDisplayDB;
  // Cases that break end with a repaint and, unless they reset this flag, with both selections
  // cleared. Cases that return have done their own work or had nothing to do.
  bool clearSelections = true;
  switch (id) {
    case kGridId:
      // Flips the stored option instead of copying the box, so the two have to agree beforehand;
      // Refresh brings them into line.
      d.ToggleDisplayGrid();
      if (plat::ui::Widget* style = Item(kGridStyleId)) style->Enable(IsChecked(kGridId));
      RepaintView();
      m_frame->UpdateDisplayPanes(-1);
      return;
    case kGridStyleId:
      if (auto* combo = ItemAs<plat::ui::ComboBox>(kGridStyleId))
        // The view draws the display grid with the settings' style of the
        // kind of document, the same value the grid page edits.
        m_frame->Settings().SetGridStyle(DocKind(), combo->Value() == "Dot" ? 0 : 1);
      break;
    case kActiveOnlyId:
      // The frame carries out this switch, so the method returns without clearing selections or
      // repainting here.
      if (IsBoard()) m_frame->ToggleActiveLayerOnly(-1);
      return;
    case kActiveFrontId:
      // Flips the stored value like the display grid does, then rebuilds the visible objects
      // before the repaint at the end.
      d.SetOption(QE_OPT_ACTIVE_TO_FRONT, d.GetOption(QE_OPT_ACTIVE_TO_FRONT) == 0 ? 1 : 0);
      d.UpdateVisibleObjects();
      break;
    case kUsedOnlyId:
      d.SetOption(QE_OPT_USED_LAYER_ONLY, IsChecked(kUsedOnlyId) ? 1 : 0);
      d.UpdateVisibleObjects();
      // The refill clears the layer grid's selection by itself; resetting the flag leaves the
      // object grid's selection in place.
      FillLayerGrid();
      m_frame->UpdateDisplayPanes(kLayerPaneBits);
      clearSelections = false;
      break;
    case kInputShapeId:
      // Copies the box's state, so a repeated notification does no harm, unlike the cases that
      // flip the stored value.
      d.SetOption(QE_OPT_INPUT_SHAPES, IsChecked(kInputShapeId) ? 1 : 0);
      d.UpdateVisibleObjects();
      clearSelections = false;
      break;
    // The kind option goes before the on option, as OnLabelCheck takes them. Swapping them would
    // still compile, because both are plain numbers.
    case kCompLabelId: OnLabelCheck(kCompLabelId, kCompFieldId, QE_OPT_COMP_LABEL_KIND, QE_OPT_COMP_LABEL_ON); break;
    case kPinLabelId: OnLabelCheck(kPinLabelId, kPinFieldId, QE_OPT_PIN_LABEL_KIND, QE_OPT_PIN_LABEL_ON); break;
    case kNetLabelId: OnLabelCheck(kNetLabelId, kNetFieldId, QE_OPT_NET_LABEL_KIND, QE_OPT_NET_LABEL_ON); break;
    case kCompFieldId: OnLabelField(kCompFieldId, QE_OPT_COMP_LABEL_KIND); break;
    case kPinFieldId: OnLabelField(kPinFieldId, QE_OPT_PIN_LABEL_KIND); break;
    case kNetFieldId: OnLabelField(kNetFieldId, QE_OPT_NET_LABEL_KIND); break;
    case kObjectStyleId: OnLabelField(kObjectStyleId, QE_OPT_OBJECT_STYLE); break;
    case kTextStyleId: OnLabelField(kTextStyleId, QE_OPT_TEXT_STYLE); break;
    case kLabelSizeId:
      if (auto* combo = ItemAs<plat::ui::ComboBox>(kLabelSizeId))
        d.SetOption(QE_OPT_LABEL_SIZE, combo->Value() == "Normal" ? 0 : 1);
      break;
    case kGrayId:
      if (!IsBoard()) return;
      d.ToggleGrayscaleView();
      break;
    case kMirrorId:
      d.SetMirrorView(IsChecked(kMirrorId));
      if (m_pView != nullptr) {
        // The view keeps showing the same world area, now mirrored.
        const qeRect shown = m_pView->GetViewRect();
        m_pView->ZoomToRect(shown.x1, shown.y1, shown.x2, shown.y2);
      }
      clearSelections = false;
      break;
    case kGradientId:
      d.SetOption(QE_OPT_GRADIENT, d.GetOption(QE_OPT_GRADIENT) == 0 ? 1 : 0);
      // Shows or hides the slider according to the option just written, the same condition Refresh
      // uses for a board.
      ShowBrightness(d.GetOption(QE_OPT_GRADIENT) == 1);
      break;
    case kBrightnessId:
      if (auto* slider = ItemAs<plat::ui::Slider>(kBrightnessId)) {
        m_nSliderPos = slider->Pos();
        if (plat::ui::Widget* value = Item(kBrightnessValueId)) value->SetText(std::to_string(m_nSliderPos) + "%");
        // The clamp comes before the cast, so a negative position is stored as 0 and not as a huge
        // unsigned number.
        d.SetOption(QE_OPT_BRIGHTNESS, static_cast<uint32_t>(std::clamp(m_nSliderPos, 0, kBrightnessMax)));
      }
      break;
    // An id without a case changes nothing, so nothing is cleared or repainted.
    default: return;
  }
  if (clearSelections) ClearGridSelections();
  RepaintView();
}

// Sorts notifications by control: buttons and boxes act on a click, lists and the slider on a
// changed selection. Any other code for these ids breaks out of the switch and goes to the base
// dialog.
bool qeDisplayControlVisibilityDlg::HandleControl(int32_t id, uint16_t code) {
  switch (id) {
    case kLayersAllId:
    case kLayersNoneId:
      if (code != plat::ui::kNotifyClicked) break;
      // The two buttons share one case; which of them was pressed gives the state to set.
      SetAllLayers(id == kLayersAllId);
      return true;
    case kObjectsAllId:
    case kObjectsNoneId:
      if (code != plat::ui::kNotifyClicked) break;
      SetAllObjects(id == kObjectsAllId);
      return true;
    case kGridStyleId: case kCompFieldId: case kPinFieldId: case kNetFieldId: case kLabelSizeId:
    case kObjectStyleId: case kTextStyleId: case kBrightnessId:
      if (code != plat::ui::kNotifySelChange) break;
      OnOption(id);
      return true;
    case kGridId: case kActiveOnlyId: case kActiveFrontId: case kUsedOnlyId: case kInputShapeId:
    case kCompLabelId: case kPinLabelId: case kNetLabelId: case kGrayId: case kMirrorId: case kGradientId:
      if (code != plat::ui::kNotifyClicked) break;
      OnOption(id);
      return true;
    default: break;
  }
  return Dialog::HandleControl(id, code);
}

bool qeDisplayControlVisibilityDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Esc in the middle of a stroke takes the stroke back, not the page.
  if (m_stroke.EndStrokeOnEscape(event)) return true;
  // Return and Esc are tested before the stroke tracker sees the event. Without a host action for
  // the key, the event carries on to the tracker and then to the base dialog.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown) {
    if (event.key == plat::ui::kKeyReturn && m_onOk) {
      m_onOk();
      return true;
    }
    if (event.key == plat::ui::kKeyEscape && m_onCancel) {
      m_onCancel();
      return true;
    }
  }
  if (m_frame != nullptr) {
    // Stroke tracking needs the frame's settings, so it is skipped without a frame. Results other
    // than the two handled here fall through.
    const int32_t stroke = m_stroke.TrackDialogMessage(*this, event, m_frame->Settings());
    if (stroke == kStrokeOk && m_onOk) {
      m_onOk();
      return true;
    }
    if (stroke == kStrokeCancel && m_onCancel) {
      m_onCancel();
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

// Places both grids and the items from the client size. For 780 by 700 with the widest box text at
// 120: a third is 260, the options need 240 and have 248, so the thirds stay. The lists are 290
// high, the option column starts at 526, its boxes are 128 wide and its lists 116.
void qeDisplayControlVisibilityDlg::OnSize(int32_t cx, int32_t cy) {
  if (Window() == nullptr) return;
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  // The option column's boxes are as wide as their longest text as the
  // screen draws it ("Component Label" was cut to "Component La..."); the
  // column takes that room from the two lists on its left.
  int32_t boxNeed = 0;
  for (int32_t id : {kGridId, kCompLabelId, kPinLabelId, kNetLabelId, kLabelSizeLabelId})
    if (plat::ui::Widget* item = Item(id)) boxNeed = std::max(boxNeed, plat::ui::FitWidth(*item, item->Text()));
  // The widest box, a gap of 4 and a list of 116. With no measured text it is 0, and the plain
  // split in thirds stands.
  const int32_t wantOptions = boxNeed > 0 ? boxNeed + 4 + 116 : 0;
  int32_t third = cx / 3;
  // With a text width of 150 at cx 780 the need is 270 but just 248 remain, so a third shrinks
  // from 260 to (780 - 12 - 270) / 2 = 249. The column then starts at 504 and is exactly 270 wide.
  // The floor of 60 keeps the lists usable in a narrow dialog.
  if (cx - (2 * third + 6) - 6 < wantOptions) third = std::max(60, (cx - 12 - wantOptions) / 2);
  const int32_t gridHeight = std::max(40, cy / 2 - 60);
  const int32_t buttonsY = 32 + gridHeight + 6;
  place(kLayersLabelId, 10, 10, third - 13, 18);
  if (m_layerGrid != nullptr) m_layerGrid->SetRect({10, 32, 10 + third - 13, 32 + gridHeight});
  place(kLayersAllId, 10, buttonsY, 70, 24);
  place(kLayersNoneId, 84, buttonsY, 70, 24);
  // The object grid starts 7 pixels past the first third; at a third of 260 the layer grid ends at
  // 257 and this one begins at 267.
  const int32_t objX = third + 7;
  place(kObjectsLabelId, objX, 10, third - 13, 18);
  if (m_objectGrid != nullptr) m_objectGrid->SetRect({objX, 32, objX + third - 13, 32 + gridHeight});
  place(kObjectsAllId, objX, buttonsY, 70, 24);
  place(kObjectsNoneId, objX + 74, buttonsY, 70, 24);
  // The option column to the dialog's edge, in rows of 28 pixels: a box on
  // the left, its list on the last 116 pixels (wide enough for "Pin
  // Number").
  const int32_t x = 2 * third + 6, w = std::max(160, cx - x - 6), box = std::max(w - 120, boxNeed);
  const int32_t listX = x + box + 4, listW = w - box - 4;
  constexpr int32_t kRow = 28, kHigh = 26;
  int32_t y = 10;
  place(kGeneralLabelId, x, y, w, 18);
  place(kGeneralLineId, x, y + 20, w, 2);
  y += 28;
  place(kGridId, x, y, box, kHigh);
  place(kGridStyleId, listX, y, listW, kHigh);
  y += kRow;
  // Hidden items are placed as well, so the rows below stand at the same height for every kind of
  // document.
  for (int32_t id : {kActiveOnlyId, kActiveFrontId, kUsedOnlyId, kInputShapeId}) {
    place(id, x, y, w, kHigh);
    y += kRow;
  }
  for (auto [check, field] : {std::pair{kCompLabelId, kCompFieldId}, std::pair{kPinLabelId, kPinFieldId},
                              std::pair{kNetLabelId, kNetFieldId}}) {
    place(check, x, y, box, kHigh);
    place(field, listX, y, listW, kHigh);
    y += kRow;
  }
  // The label size row is placed though SetupForDocKind hides it, which leaves an empty row above
  // the style section.
  place(kLabelSizeLabelId, x, y, box, kHigh);
  place(kLabelSizeId, listX, y, listW, kHigh);
  y += kRow + 8;
  place(kStyleLabelId, x, y, w, 18);
  place(kStyleLineId, x, y + 20, w, 2);
  y += 28;
  place(kObjectStyleLabelId, x, y, w, 18);
  place(kObjectStyleId, x, y + 20, w, kHigh);
  // Each style takes two lines, a caption and its list 20 pixels below, hence the larger steps
  // here.
  y += 52;
  place(kTextStyleLabelId, x, y, w, 18);
  place(kTextStyleId, x, y + 20, w, kHigh);
  y += 56;
  for (int32_t id : {kGrayId, kMirrorId, kGradientId}) {
    place(id, x, y, w, kHigh);
    y += kRow;
  }
  // The rows above bring y to 518, so the slider stands at 542 and its caption at 520. The floor
  // of 479 would take effect only if the rows became shorter.
  const int32_t sliderY = std::max(y + 24, 479);
  place(kBrightnessLabelId, x, sliderY - 22, w, 18);
  // Leaves 48 pixels at the right: a gap of 4 and the 44 of the percentage text.
  place(kBrightnessId, x, sliderY, w - 48, 26);
  place(kBrightnessValueId, x + w - 44, sliderY + 4, 44, 18);
}

}  // namespace qeLibrary
