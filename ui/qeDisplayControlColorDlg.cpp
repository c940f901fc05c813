/*
 * Lets the user recolour layers, objects and nets, and hide nets, through three grids and a set of
 * colour swatches, writing each choice straight to the display database. Attach caches the view
 * and board, and the fill methods turn database state into rows that carry their own key and
 * colour. Clicks and navigation keys reach SelectInGrid, which leaves rows selected in a single
 * grid. A swatch click runs from HandleControl to SetCurrentColor, which offers the colour to all
 * three grids. The cached pointers decide between board and schematic behaviour, so Attach has to
 * run again before a refill when the active design changes.
 */
#include "ui/qeDisplayControlColorDlg.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "model/qeCadPart.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qePcbLayer.h"
#include "render/qeDisplayDB.h"
#include "ui/qeBCGPControls.h"
#include "ui/qeDisplayControlGrids.h"
#include "ui/qeDisplayControlVisibilityDlg.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;
using C = qeDisplayControlColorDlg;

// Refresh bits of the frame's panes: layer page, ribbon palettes, pickers.
constexpr int kLayerPaneBits = 0x1C;
// A net's flag bit and selection-manager mode of a hidden net.
constexpr uint32_t kNetHiddenBit = 0x08;
constexpr int kHiddenMode = 8;
// Item keys, not row numbers: Pin Top, Pin Bottom and Guide have no row when the board is a Gerber
// one.
constexpr uint32_t kGerberLeftOut[] = {5, 6, 7};
constexpr uint32_t kBottomLayer = 4094;

// The fields choose the write path in ApplyToObjects. An everyLayer item is written through
// QE_LAYER_GENERAL instead of its own layer, a classKey of QE_CLASS_LAYER goes through SetColor,
// and the rest go through SetPcbItemColor with the table index as key. Reordering the table
// therefore changes which colour is stored.
struct BoardItem {
  const char* name;
  uint32_t layer;     // where the colour is read
  uint32_t classKey;  // QE_CLASS_LAYER: the layer's own colour
  bool everyLayer;    // stored on every layer
};
// Indexed by the item key.
const BoardItem kBoardItems[] = {
    {"Background", 1, 0, true},
    {"Error", 1, 1, true},
    {"Protect", 1, 2, true},
    {"Select", 1, 3, true},
    {"Highlight", 1, 4, true},
    {"Pin Top", 1, 5, false},
    {"Pin Bottom", kBottomLayer, 6, false},
    {"Guide", QE_LAYER_GUIDE, QE_CLASS_LAYER, false},
    {"Mouse Hover Highlight", 1, 8, true},
};
// The position is the general colour's key, 0 to 8, so key 4 is "Net". New names cannot be
// inserted in the middle without shifting the keys after them.
const char* const kInstanceItems[] = {"Border", "Border Property", "Component", "Component Property", "Net",
                                      "Net Junction", "Net Property", "Pin", "Pin Property"};
// Keys 9-14 of the schematic's general colours.
const char* const kGeneralItems[] = {"Background", "Shape", "Text", "Property", "Select", "Highlight"};
// Splits the schematic's general colours between two grids: keys 0-8 fill the layer grid and 9-14
// the object grid, while other keys get no row. The name index is key minus 9, so key 12 reads
// entry 3, "Property".
constexpr uint32_t kFirstGeneral = 9, kLastGeneral = 14, kLastInstance = 8;

// Yields an empty string when the cell is missing. It also serves the object grid, where schematic
// items are found again by their caption.
std::string NetName(const qeCBCGPGridCtrl& grid, int32_t row) {
  const GridCell* cell = grid.Cell(row, C::kNameColumn);
  return cell != nullptr ? cell->text : std::string();
}

// The key a row was filled from: the layer id or item key.
uint32_t RowKey(const qeCBCGPGridCtrl& grid, int32_t row) {
  // The two grids store keys differently: the layer grid as text, the object grid as the integer
  // of a cell with empty text. Empty text is what selects the integer here, so a key cell must
  // never show text that is not its number.
  const GridCell* cell = grid.Cell(row, C::kKeyColumn);
  if (cell == nullptr) return 0;
  if (cell->text.empty()) return static_cast<uint32_t>(cell->integer);
  uint32_t value = 0;
  // No conversion error is raised: text that does not start with a digit leaves value at 0.
  std::from_chars(cell->text.data(), cell->text.data() + cell->text.size(), value);
  return value;
}

// The display colour a row's colour cell carries.
uint32_t RowColor(const qeCBCGPGridCtrl& grid, int32_t row) {
  // Reads the integer that SetColorCell stored, not the cell's back colour, because the back
  // colour has its bytes swapped and has lost its alpha.
  const GridCell* cell = grid.Cell(row, C::kColorColumn);
  return cell != nullptr ? static_cast<uint32_t>(cell->integer) : C::kWhite;
}

// A swatch that reports a click to its page, as a button does.
class SwatchButton : public qeBCGPStatic {
 public:
  using qeBCGPStatic::qeBCGPStatic;
  // Acts on the release of the left button, and consumes it. All other input keeps the behaviour
  // of the plain static control.
  bool OnInput(const plat::ui::InputEvent& event) override {
    if (event.kind == plat::ui::InputEvent::Kind::ButtonUp &&
        event.button == plat::ui::InputEvent::Button::Left) {
      Notify(plat::ui::kNotifyClicked);
      return true;
    }
    return qeBCGPStatic::OnInput(event);
  }
};

}  // namespace

// ------------------------------------------------------------ construction

plat::ui::DialogTemplate qeDisplayControlColorDlg::MakeTemplate() {
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Colors";
  t.rect = {0, 0, 780, 700};
  // OK and Cancel stay in the template for their ids but are neither visible nor enabled. The
  // host's own actions are reached through PreTranslate.
  const uint32_t hidden = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  // The empty rectangles are filled in by OnSize. The grids and swatches are not listed, as
  // OnInitDialog adds them to the window afterwards.
  t.items = {
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {0, 0, 1, 1}, hidden},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {0, 0, 1, 1}, hidden},
      DialogItem{kColorLabelId, ItemKind::Static, "Color :", {}, 0},
      DialogItem{kMoreId, ItemKind::Button, "More...", {}, 0},
      DialogItem{kSchemeLabelId, ItemKind::Static, "Scheme:", {}, 0},
      DialogItem{kExportId, ItemKind::Button, "Export Schema", {}, 0},
      DialogItem{kImportId, ItemKind::Button, "Import Schema", {}, 0},
      DialogItem{kLayersLabelId, ItemKind::Static, "Layers :", {}, 0},
      DialogItem{kObjectsLabelId, ItemKind::Static, "Objects && Attributes :", {}, 0},
      DialogItem{kNetsLabelId, ItemKind::Static, "Nets Color && Visibility :", {}, 0},
      DialogItem{kLayersLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kObjectsLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kNetsLineId, ItemKind::Group, "", {}, 0},
  };
  return t;
}

// The frame is kept as a plain pointer and not deleted here. It may be null, which the methods
// using it check for.
qeDisplayControlColorDlg::qeDisplayControlColorDlg(qeViewFrame* frame)
    : Dialog(MakeTemplate(), nullptr), m_frame(frame) {
  m_recent.fill(kWhite);
}

qeDisplayControlColorDlg::~qeDisplayControlColorDlg() = default;

// Stores the actions that PreTranslate hands to the dialog key handling. Either may be left empty,
// since each is tested at the moment it would run.
void qeDisplayControlColorDlg::SetHostActions(std::function<void()> ok, std::function<void()> cancel) {
  m_onOk = std::move(ok);
  m_onCancel = std::move(cancel);
}

const std::array<uint32_t, C::kPaletteCount>& qeDisplayControlColorDlg::Palette() {
  // Built once, on first use, and then shared by all instances. Each entry packs red into the low
  // byte: {34, 145, 255} becomes 0xFF9122.
  static const std::array<uint32_t, kPaletteCount> palette = [] {
    const uint8_t rgb[kPaletteCount][3] = {
        {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
        {128, 128, 0},   {128, 128, 128}, {192, 192, 192}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
        {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}, {192, 192, 0},   {0, 128, 192},
        {0, 192, 64},    {0, 192, 192},   {255, 96, 96},   {128, 128, 192}, {187, 96, 0},    {255, 0, 128},
        {182, 182, 106}, {34, 145, 255},  {128, 192, 128}, {155, 255, 255}, {255, 156, 156}, {170, 170, 212},
        {255, 173, 91},  {255, 128, 192}};
    std::array<uint32_t, kPaletteCount> out{};
    for (int32_t i = 0; i < kPaletteCount; ++i)
      out[static_cast<size_t>(i)] = rgb[i][0] | (rgb[i][1] << 8) | (rgb[i][2] << 16);
    return out;
  }();
  return palette;
}

// Maps a swatch index to its control id; the ids do not run in index order, so both layout and
// click handling go through here. Index 5 gives k = 1 and j = 1, hence 1425 + 3 + 1 = 1429, while
// index 4 gives 1417. The first two recent colours have ids of their own, apart from the rest of
// the recent row.
int32_t qeDisplayControlColorDlg::SwatchId(int32_t index) {
  if (index < kPaletteCount) {
    // Swatch 4k has id 1416 + k; 4k + 1 .. 4k + 3 have 1426 + 3k ...
    const int32_t k = index / 4, j = index % 4;
    return j == 0 ? 1416 + k : 1425 + 3 * k + j;
  }
  if (index == kPreviewIndex) return kPreviewId;
  if (index == kRecentFirst) return 1424;
  if (index == kRecentFirst + 1) return 1425;
  if (index < kRecentFirst + kRecentCount) return 1451 + (index - kRecentFirst - 2);
  return index == kNoColorIndex ? kNoColorId : kHideNetId;
}

// Swaps the red and blue bytes and drops the alpha: the display colour 0x80FF9122 becomes
// 0x2291FF. Widgets take this form and the database takes the other, so every crossing between
// them needs the conversion.
uint32_t qeDisplayControlColorDlg::ToRgb(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The byte swap is its own inverse, so the same function serves both ways. The result has a zero
// alpha, which SetCurrentColor fills in from the current colour.
uint32_t qeDisplayControlColorDlg::FromRgb(uint32_t rgb) { return ToRgb(rgb & 0xFFFFFF); }

// Picks the letter colour that stays readable on the cell: white on a luminance below 128, black
// from 128 up.
uint32_t qeDisplayControlColorDlg::LetterColor(uint32_t colour) {
  return qeColor(colour).GetLuminance() < 128 ? kWhite : 0;
}

// Moves names holding a '$' anywhere behind upper-case names: "$12" sorts as "ZZZ$12", after
// "GND". The comparison is by character code, so names starting with a lower-case letter still
// come later. Two different names cannot share a key, because each name with a '$' gets the prefix
// and no other key contains a '$'.
std::string qeDisplayControlColorDlg::NetSortKey(const std::string& name) {
  return name.find('$') != std::string::npos ? "ZZZ" + name : name;
}

bool qeDisplayControlColorDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Keeps the database already set and fetches view and board anew, which the fills below depend
  // on.
  Attach(m_pDisplayDB);
  InitGrid(m_layerGrid, kLayerGridId, 188, 20);
  InitGrid(m_objectGrid, kObjectGridId, 188, 20);
  InitGrid(m_netGrid, kNetGridId, 168, 40);
  m_netGrid->SetColumnAlign(2, plat::ui::Grid::Align::Centre);
  // Needs the grids from InitGrid, as a fill returns at once while its grid pointer is null.
  RefreshAll();
  // Creates the swatches that the tips, ShowNetButtons and OnSize look up by id, so it has to
  // precede all three.
  InitColorButtons();
  if (plat::ui::Widget* w = Item(kNoColorId)) w->SetProp("tip", "No Color And Show Net");
  if (plat::ui::Widget* w = Item(kHideNetId)) w->SetProp("tip", "Hide Net");
  ShowNetButtons(false);
  const plat::WindowRect r = Window()->Rect();
  // Comes last because it gives the grids, swatches and template items their first real
  // rectangles.
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// Takes the member pointer by reference so that the new grid is stored in the dialog. The columns
// are key, name and colour, and the key column has width 0 to keep it out of sight.
void qeDisplayControlColorDlg::InitGrid(qeCBCGPGridCtrl*& grid, int32_t id, int32_t nameWidth, int32_t colorWidth) {
  plat::ui::Widget* window = Window();
  grid = window->Add<qeCBCGPGridCtrl>(window, id);
  grid->SetProp("hscroll", "1");
  grid->ShowHeader(false);
  grid->SetProp("border", "1");
  grid->SetReadOnly(true);
  grid->AddColumn("", 0);
  grid->AddColumn("", nameWidth);
  grid->AddColumn("", colorWidth);
  grid->Show(true);
  // The callbacks below cast their owner argument back to this class, so the owner has to be the
  // dialog itself and no other type.
  grid->m_pOwner = this;
  // A copy of the pointer for the lambdas: they outlive this call, and capturing the reference
  // parameter would tie them to it.
  qeCBCGPGridCtrl* self = grid;
  qeFocusGridOnPress(*grid);
  grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    static_cast<C*>(owner)->OnGridLeftButtonUp(*self, x, y);
  };
  // Phase 0 only moves the focus to the grid; the colour is picked up in the other phases.
  grid->m_pfnOnRButtonDown = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 0) {
      self->SetFocus();
      return;
    }
    static_cast<C*>(owner)->OnGridRightButtonDown(*self, x, y);
  };
  grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t) {
    static_cast<C*>(owner)->OnGridKeyUp(*self, key);
  };
}

// Creates one swatch per index and records it in m_swatches, which SetPreview and ShowRecentColors
// use later. The no-colour and hide-net buttons are swatches too, told apart by a cross and by the
// letter "H".
void qeDisplayControlColorDlg::InitColorButtons() {
  plat::ui::Widget* window = Window();
  for (int32_t i = 0; i < kSwatchCount; ++i) {
    auto* swatch = window->Add<SwatchButton>(window, SwatchId(i));
    swatch->m_bSwatch = true;
    swatch->SetProp("clientedge", "0");
    if (i < kPaletteCount)
      swatch->m_clrInner = ToRgb(Palette()[static_cast<size_t>(i)]);
    else if (i == kPreviewIndex)
      swatch->m_clrInner = ToRgb(m_currentColor);
    else
      swatch->m_clrInner = ToRgb(kWhite);
    if (i == kNoColorIndex) swatch->m_bCrossed = true;
    if (i == kHideNetIndex) {
      swatch->m_bCustomText = true;
      swatch->m_bTransparentText = true;
      swatch->m_clrText = 0;
      swatch->SetText("H");
    }
    swatch->Show(true);
    swatch->Invalidate();
    m_swatches[static_cast<size_t>(i)] = swatch;
  }
  // Reads the recent list back from what the swatches show, so list and display start out equal.
  // FromRgb leaves these entries without alpha.
  for (int32_t slot = 0; slot < kRecentCount; ++slot)
    m_recent[static_cast<size_t>(slot)] = FromRgb(m_swatches[static_cast<size_t>(kRecentFirst + slot)]->m_clrInner);
}

// Covers the grids and swatches as well as the template's items, since it walks the window's
// children. Called before the window exists, it does nothing.
void qeDisplayControlColorDlg::SetChildFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
}

// ------------------------------------------------------------ attachment

void qeDisplayControlColorDlg::Attach(qeDisplayDB* display) {
  m_pDisplayDB = display;
  // Taken again every time: no pointer into a closed design survives.
  m_pView = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  // May be null with a valid view; that is how a schematic is told from a board.
  m_pBoard = m_pView != nullptr ? m_pView->GetBoardPtr() : nullptr;
}

bool qeDisplayControlColorDlg::IsBoard() const { return m_pView != nullptr && m_pBoard != nullptr; }

bool qeDisplayControlColorDlg::IsGerber() const {
  return IsBoard() && (m_pBoard->GetFlags() & QE_BOARD_FLAG_GERBER) != 0;
}

// A board takes precedence, so this and IsBoard are never both true. Without a view both are
// false, and the apply methods then leave layer and object colours alone.
bool qeDisplayControlColorDlg::IsSchematic() const {
  return m_pView != nullptr && m_pBoard == nullptr && m_pView->GetSchematic() != nullptr;
}

// Relies on the pointers from Attach, so call it after attaching. In a schematic the two scheme
// buttons become "Black" and "White", matching the other branch of OnExportScheme and
// OnImportScheme, and the whole net section is hidden.
void qeDisplayControlColorDlg::SetupForDocKind() {
  if (Window() == nullptr) return;
  const bool schematic = IsSchematic();
  if (plat::ui::Widget* w = Item(kLayersLabelId)) w->SetText(schematic ? "Instance Objects :" : "Layers :");
  if (plat::ui::Widget* w = Item(kExportId)) w->SetText(schematic ? "Black" : "Export");
  if (plat::ui::Widget* w = Item(kImportId)) w->SetText(schematic ? "White" : "Import");
  for (int32_t id : {kNetsLabelId, kNetsLineId})
    if (plat::ui::Widget* w = Item(id)) w->Show(!schematic);
  if (m_netGrid != nullptr) m_netGrid->Show(!schematic);
  if (schematic) ShowNetButtons(false);
}

void qeDisplayControlColorDlg::RefreshAll() {
  FillLayerGrid();
  FillObjectGrid();
  FillNetGrid();
}

// --------------------------------------------------------------- the grids

void qeDisplayControlColorDlg::SetColorCell(qeCBCGPGridCtrl& grid, int32_t row, uint32_t colour,
                                            const std::string& letter) {
  // The integer keeps the colour complete with its alpha for RowColor, while the two drawing
  // colours are converted for the widget.
  GridCell cell = GridCell::Text(letter);
  cell.integer = colour;
  cell.backColour = ToRgb(colour);
  cell.textColour = ToRgb(LetterColor(colour));
  grid.SetCell(row, kColorColumn, std::move(cell));
}

void qeDisplayControlColorDlg::FillLayerGrid() {
  if (m_layerGrid == nullptr || m_pDisplayDB == nullptr) return;
  m_layerGrid->ClearSelection();
  m_layerGrid->BeginUpdate();
  m_layerGrid->DeleteAll();
  // Turns the ApplyTo methods into no-ops while rows are being built, so that filling a grid
  // cannot write colours back to the database.
  m_bFilling = true;
  auto addRow = [this](uint32_t key, const std::string& name, uint32_t colour) {
    const int32_t row = m_layerGrid->AddRow();
    m_layerGrid->SetCell(row, kKeyColumn, GridCell::Text(std::to_string(key)));
    m_layerGrid->SetCell(row, kNameColumn, GridCell::Text(name));
    SetColorCell(*m_layerGrid, row, colour);
  };
  auto layerColour = [this](uint32_t id) {
    qeColor c;
    m_pDisplayDB->GetColor(id, QE_CLASS_LAYER, c);
    return c.GetValue();
  };
  if (IsBoard() && m_pBoard->GetLayerManager() != nullptr) {
    for (qePcbLayer* layer : qeListedLayers(*m_pBoard->GetLayerManager())) {
      const auto id = static_cast<uint32_t>(layer->GetLayer());
      addRow(id, static_cast<const char*>(layer->GetName()), layerColour(id));
    }
  } else if (IsSchematic()) {
    for (auto it = m_pDisplayDB->GetGeneralColors()->GetIterator(); it.GetNode() != nullptr;) {
      // The key has to be read before GetNext, which returns the colour and moves the iterator on.
      // GetNext is also the loop's only step.
      const uint32_t key = it.GetKey();
      const uint32_t colour = it.GetNext().GetValue();
      if (key <= kLastInstance) addRow(key, kInstanceItems[key], colour);
    }
  }
  m_layerGrid->EndUpdate();
  m_bFilling = false;
  m_layerGrid->Invalidate();
}

void qeDisplayControlColorDlg::FillObjectGrid() {
  if (m_objectGrid == nullptr || m_pDisplayDB == nullptr) return;
  m_objectGrid->ClearSelection();
  m_objectGrid->BeginUpdate();
  m_objectGrid->DeleteAll();
  m_bFilling = true;
  // The key is stored because row and key can differ: with keys 5, 6 and 7 left out on a Gerber
  // board, "Mouse Hover Highlight" is the sixth row but still has key 8.
  auto addRow = [this](uint32_t key, const std::string& name, uint32_t colour) {
    const int32_t row = m_objectGrid->AddRow();
    // The key rides along without showing: the column stays empty.
    GridCell keyCell = GridCell::Text("");
    keyCell.integer = key;
    m_objectGrid->SetCell(row, kKeyColumn, std::move(keyCell));
    m_objectGrid->SetCell(row, kNameColumn, GridCell::Text(name));
    SetColorCell(*m_objectGrid, row, colour);
  };
  if (IsBoard()) {
    const bool gerber = IsGerber();
    for (uint32_t key = 0; key < std::size(kBoardItems); ++key) {
      if (gerber && std::find(std::begin(kGerberLeftOut), std::end(kGerberLeftOut), key) != std::end(kGerberLeftOut))
        continue;
      const BoardItem& item = kBoardItems[key];
      qeColor c;
      m_pDisplayDB->GetColor(item.layer, item.classKey, c);
      addRow(key, item.name, c.GetValue());
    }
  } else if (IsSchematic()) {
    for (auto it = m_pDisplayDB->GetGeneralColors()->GetIterator(); it.GetNode() != nullptr;) {
      const uint32_t key = it.GetKey();
      const uint32_t colour = it.GetNext().GetValue();
      if (key >= kFirstGeneral && key <= kLastGeneral) addRow(key, kGeneralItems[key - kFirstGeneral], colour);
    }
  }
  m_objectGrid->EndUpdate();
  m_bFilling = false;
  m_objectGrid->Invalidate();
}

// Empties the grid even when there is no board or database, so nets of an earlier design do not
// stay listed. Null nets are skipped.
void qeDisplayControlColorDlg::FillNetGrid() {
  if (m_netGrid == nullptr) return;
  m_netGrid->ClearSelection();
  m_netGrid->BeginUpdate();
  m_netGrid->DeleteAll();
  qeMgrNet* nets = IsBoard() ? m_pBoard->GetNetManager() : nullptr;
  if (m_pDisplayDB != nullptr && nets != nullptr) {
    m_bFilling = true;
    // Sorts by the key from NetSortKey. If two nets have the same name, emplace keeps the first
    // and the name gets one row, which fits the database calls here, as they go by name.
    std::map<std::string, const qeCadNet*> sorted;
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i) {
      const qeCadNet* net = nets->GetNets().GetAt(i);
      if (net != nullptr) sorted.emplace(NetSortKey(static_cast<const char*>(net->GetNetName())), net);
    }
    for (const auto& [key, net] : sorted) {
      const qeString& name = net->GetNetName();
      const int32_t row = m_netGrid->AddRow();
      m_netGrid->SetCell(row, kKeyColumn, GridCell::Text(""));
      m_netGrid->SetCell(row, kNameColumn, GridCell::Text(static_cast<const char*>(name)));
      // Null when no colour is found for the net; the cell then shows white. The letter is
      // independent of the colour: state 1 gives "C", state 2 gives "H", and other states leave
      // the cell blank.
      const qeColor* colour = m_pDisplayDB->GetNetColor(name);
      const uint32_t state = m_pDisplayDB->GetNetState(name);
      SetColorCell(*m_netGrid, row, colour != nullptr ? colour->GetValue() : kWhite,
                   state == 1 ? "C" : state == 2 ? "H" : "");
    }
    m_bFilling = false;
  }
  m_netGrid->EndUpdate();
  m_netGrid->Invalidate();
}

// ------------------------------------------------------------- selection

void qeDisplayControlColorDlg::OnGridLeftButtonUp(qeCBCGPGridCtrl& grid, int32_t x, int32_t y) {
  if (x == -1 && y == -1) return;
  SelectInGrid(grid, true, x, y);
}

void qeDisplayControlColorDlg::OnGridKeyUp(qeCBCGPGridCtrl& grid, uint32_t key) {
  // Page Up, Page Down, End, Home and the arrows move the selection.
  if (key >= 33 && key <= 40) SelectInGrid(grid, false, -1, -1);
}

// Takes over the colour of a newly selected row and makes this grid the only one with a selection.
// Keyboard calls pass mouse as false, so their coordinates are never read.
void qeDisplayControlColorDlg::SelectInGrid(qeCBCGPGridCtrl& grid, bool mouse, int32_t x, int32_t y) {
  // With a simple selection, a release counts only over the current cell; releasing the button
  // elsewhere changes nothing. HitTestRow gives a position on screen, so the current row is
  // translated with DisplayIndex before comparing. Row 0 stands for no current row.
  if (!grid.HasMultiSelection()) {
    const int32_t current = grid.CurrentRow();
    if (current == 0) return;
    if (mouse && (grid.HitTestRow(y) != grid.DisplayIndex(current) || grid.HitTestColumn(x) != grid.CurrentColumn()))
      return;
  }
  // With several ranges there is no single colour to show, so the current colour stays. One range
  // spanning many rows takes the colour of the current row.
  if (grid.SelectionRanges().size() == 1 && grid.CurrentRow() != 0) {
    const uint32_t colour = RowColor(grid, grid.CurrentRow());
    m_currentColor = colour;
    SetPreview(colour);
    PushRecentColor(colour);
  }
  if (&grid == m_netGrid) {
    ShowNetButtons(true);
  } else {
    // Whole rows, however the ranges were drawn.
    std::vector<plat::ui::GridRange> ranges = grid.SelectionRanges();
    // Ranges and current cell are copied first because clearing the selection would lose them. A
    // range over rows 3 to 5 in the name column alone comes back as rows 3 to 5 across all
    // columns.
    const int32_t row = grid.CurrentRow(), col = grid.CurrentColumn();
    // Naming the base class bypasses any version of this call in qeCBCGPGridCtrl.
    grid.plat::ui::Grid::ClearSelection();
    grid.SetCurrent(row, col);
    for (const plat::ui::GridRange& r : ranges)
      grid.AddSelectionRange(plat::ui::GridRange{0, r.top, grid.ColumnCount() - 1, r.bottom});
    ShowNetButtons(false);
  }
  // Leaves selected rows in this grid alone. SetCurrentColor depends on that: it calls all three
  // apply methods, and those finding no selected rows return without effect.
  for (qeCBCGPGridCtrl* other : {m_layerGrid, m_objectGrid, m_netGrid})
    if (other != nullptr && other != &grid) {
      other->ClearSelection();
      other->Invalidate();
    }
  grid.Invalidate();
}

// Picks up a colour without applying it or adding it to the recent list. Selections in the other
// grids stay, so a click on the preview swatch afterwards gives the picked colour to their rows.
void qeDisplayControlColorDlg::OnGridRightButtonDown(qeCBCGPGridCtrl& grid, int32_t x, int32_t y) {
  if (x == -1 && y == -1) return;
  // The press makes the row under it current, as a left press does.
  const int32_t index = grid.HitTestRow(y);
  // The hit index counts displayed rows, so DisplayRows translates it to the grid's own row. A
  // press outside the rows leaves the current row as it was, and a column miss is raised to 0.
  if (index >= 0 && index < static_cast<int32_t>(grid.DisplayRows().size()))
    grid.SetCurrent(grid.DisplayRows()[static_cast<size_t>(index)], std::max(0, grid.HitTestColumn(x)));
  const int32_t row = grid.CurrentRow();
  if (row == 0) return;
  const uint32_t colour = RowColor(grid, row);
  grid.ClearSelection();
  grid.Invalidate();
  // A pick-up keeps the row's colour whole, its alpha included.
  m_currentColor = colour;
  SetPreview(colour);
  if (&grid == m_netGrid) ShowNetButtons(false);
}

void qeDisplayControlColorDlg::ShowNetButtons(bool show) {
  for (int32_t id : {kNoColorId, kHideNetId})
    if (plat::ui::Widget* w = Item(id)) w->Show(show);
}

// --------------------------------------------------------------- colours

void qeDisplayControlColorDlg::SetPreview(uint32_t colour) {
  if (qeBCGPStatic* preview = m_swatches[kPreviewIndex]) {
    preview->m_clrInner = ToRgb(colour);
    preview->Invalidate();
  }
}

// Moves the colour to the front, shifting the others back until its old place is reached. With A,
// B, C, D stored, pushing C gives C, A, B, D; a colour not yet listed shifts every slot and the
// last one drops out. The comparison covers the whole value, alpha included.
void qeDisplayControlColorDlg::PushRecentColor(uint32_t colour) {
  uint32_t carried = colour;
  for (uint32_t& slot : m_recent) {
    const uint32_t old = slot;
    slot = carried;
    if (old == colour) break;
    carried = old;
  }
  ShowRecentColors();
}

void qeDisplayControlColorDlg::ShowRecentColors() {
  for (int32_t slot = 0; slot < kRecentCount; ++slot)
    if (qeBCGPStatic* swatch = m_swatches[static_cast<size_t>(kRecentFirst + slot)]) {
      swatch->m_clrInner = ToRgb(m_recent[static_cast<size_t>(slot)]);
      swatch->Invalidate();
    }
}

// Updates m_currentColor first, because the apply methods read that member and not the argument.
// With a current alpha of 0x80, choosing 0x0000FF makes it 0x800000FF, while preview and recent
// list get the colour as passed. The browser is refreshed last, once the database holds the new
// values.
void qeDisplayControlColorDlg::SetCurrentColor(uint32_t colour) {
  // A palette colour carries no alpha: it keeps the current one.
  m_currentColor = colour | (m_currentColor & 0xFF000000);
  SetPreview(colour);
  if (Window() != nullptr) Window()->Invalidate();
  PushRecentColor(colour);
  ApplyToObjects();
  ApplyToNets();
  ApplyToLayers();
  RefreshBrowser();
}

// Depends on the index order palette, preview, recent colours, no-colour. A recent colour is
// passed by value, so reordering the list during the call does not alter it.
void qeDisplayControlColorDlg::OnColorButton(int32_t index) {
  if (index < 0 || index >= kNoColorIndex) return;
  if (index < kPaletteCount)
    SetCurrentColor(Palette()[static_cast<size_t>(index)]);
  else if (index == kPreviewIndex)
    SetCurrentColor(m_currentColor);
  else
    SetCurrentColor(m_recent[static_cast<size_t>(index - kRecentFirst)]);
}

void qeDisplayControlColorDlg::OnMore() {
  // The chooser works on a colour without alpha and edits it in place. Cancelling leaves
  // everything as it was, apart from the focus, which goes to the label either way.
  uint32_t rgb = ToRgb(m_currentColor);
  if (plat::ui::ChooseColour(Window(), rgb)) SetCurrentColor(FromRgb(rgb));
  if (plat::ui::Widget* label = Item(kColorLabelId)) label->SetFocus();
}

// Writes the current colour to the selected object rows. Boards find the item by the row's key and
// schematics by its caption; rows matching neither table are skipped.
void qeDisplayControlColorDlg::ApplyToObjects() {
  if (m_pDisplayDB == nullptr || m_bFilling || m_objectGrid == nullptr) return;
  const std::vector<int32_t> rows = qeSelectedGridRows(*m_objectGrid);
  if (rows.empty()) return;
  const qeColor colour(m_currentColor);
  if (IsBoard()) {
    for (int32_t row : rows) {
      const uint32_t key = RowKey(*m_objectGrid, row);
      if (key >= std::size(kBoardItems)) continue;
      const BoardItem& item = kBoardItems[key];
      SetColorCell(*m_objectGrid, row, m_currentColor);
      if (item.everyLayer)
        m_pDisplayDB->SetPcbItemColor(QE_LAYER_GENERAL, key, colour);
      else if (item.classKey == QE_CLASS_LAYER)
        m_pDisplayDB->SetColor(item.layer, QE_CLASS_LAYER, colour);
      else
        m_pDisplayDB->SetPcbItemColor(item.layer, key, colour);
    }
  } else if (IsSchematic()) {
    for (int32_t row : rows) {
      const std::string name = NetName(*m_objectGrid, row);
      // Compares the text, as one side is a std::string. "Select" is found at index 4 and is
      // stored under key 9 + 4 = 13.
      const auto* found = std::find(std::begin(kGeneralItems), std::end(kGeneralItems), name);
      if (found == std::end(kGeneralItems)) continue;
      SetColorCell(*m_objectGrid, row, m_currentColor);
      m_pDisplayDB->SetColor(QE_LAYER_GENERAL, kFirstGeneral + static_cast<uint32_t>(found - kGeneralItems), colour);
    }
    if (m_frame != nullptr) m_frame->UpdateDisplayPanes(kLayerPaneBits);
  } else {
    // Neither kind of design is open, so there is nothing to repaint.
    return;
  }
  m_objectGrid->Invalidate();
  RepaintView();
}

void qeDisplayControlColorDlg::ApplyToLayers() {
  if (m_pDisplayDB == nullptr || m_bFilling || m_layerGrid == nullptr) return;
  // A board without a layer manager is refused too: it fails this test, and IsSchematic is false
  // for any board.
  const bool board = IsBoard() && m_pBoard->GetLayerManager() != nullptr;
  if (!board && !IsSchematic()) return;
  const std::vector<int32_t> rows = qeSelectedGridRows(*m_layerGrid);
  if (rows.empty()) return;
  const qeColor colour(m_currentColor);
  for (int32_t row : rows) {
    // The same cell means two things: a layer id on a board, or a general colour key from 0 to 8
    // in a schematic. That is why the two SetColor calls below place it in different arguments.
    const uint32_t key = RowKey(*m_layerGrid, row);
    SetColorCell(*m_layerGrid, row, m_currentColor);
    if (board)
      m_pDisplayDB->SetColor(key, QE_CLASS_LAYER, colour);
    else
      m_pDisplayDB->SetColor(QE_LAYER_GENERAL, key, colour);
  }
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(kLayerPaneBits);
  m_layerGrid->Invalidate();
  RepaintView();
}

// Gives the selected nets the current colour and state 1, shown as "C". Colouring also brings a
// hidden net back, since its hidden mode is cleared in the selection manager.
void qeDisplayControlColorDlg::ApplyToNets() {
  if (m_pDisplayDB == nullptr || m_bFilling || m_netGrid == nullptr) return;
  const std::vector<int32_t> rows = qeSelectedGridRows(*m_netGrid);
  if (rows.empty()) return;
  qeMgrNet* nets = IsBoard() ? m_pBoard->GetNetManager() : nullptr;
  const qeColor colour(m_currentColor);
  // One repaint for all the rows.
  m_netGrid->BeginUpdate();
  for (int32_t row : rows) {
    const qeString name(NetName(*m_netGrid, row).c_str());
    SetColorCell(*m_netGrid, row, m_currentColor, "C");
    m_pDisplayDB->SetNetColor(name, colour);
    m_pDisplayDB->SetNetState(name, 1);
    // A non-null manager implies that m_pBoard is set, so the board can be used below without
    // another test. A net that is not found still gets its colour and state by name.
    qeCadNet* net = nets != nullptr ? nets->FindNet(name) : nullptr;
    if (net != nullptr && (net->GetFlags() & kNetHiddenBit) != 0)
      m_pBoard->GetSelectionManager().SetObjectMode(net, false, kHiddenMode);
  }
  m_netGrid->EndUpdate();
  m_netGrid->Invalidate();
  RepaintView();
}

// Shared by the two net buttons: state 0 removes the colour and shows the net, state 2 hides it.
// Nothing happens without a current row in the net grid.
void qeDisplayControlColorDlg::SetNetRowsState(uint32_t state) {
  if (m_pDisplayDB == nullptr || m_netGrid == nullptr || m_netGrid->CurrentRow() == 0) return;
  qeMgrNet* nets = IsBoard() ? m_pBoard->GetNetManager() : nullptr;
  const bool hide = state == 2;
  m_netGrid->BeginUpdate();
  for (int32_t row : qeSelectedGridRows(*m_netGrid)) {
    const qeString name(NetName(*m_netGrid, row).c_str());
    SetColorCell(*m_netGrid, row, kWhite, hide ? "H" : "");
    // Hiding keeps the net's colour for when it shows again.
    if (!hide) m_pDisplayDB->SetNetColor(name, qeColor(kWhite));
    m_pDisplayDB->SetNetState(name, state);
    qeCadNet* net = nets != nullptr ? nets->FindNet(name) : nullptr;
    // The database entry is already written at this point; only the selection manager needs the
    // net object itself.
    if (net == nullptr) continue;
    qeMgrObjCad& manager = m_pBoard->GetSelectionManager();
    if (hide)
      manager.SetObjectMode(net, true, kHiddenMode);  // moved to the list's end when already hidden
    else if ((net->GetFlags() & kNetHiddenBit) != 0)
      manager.SetObjectMode(net, false, kHiddenMode);
  }
  m_netGrid->EndUpdate();
  m_netGrid->Invalidate();
  RepaintView();
  RefreshBrowser();
}

void qeDisplayControlColorDlg::OnNoColorShowNet() { SetNetRowsState(0); }

void qeDisplayControlColorDlg::OnHideNet() { SetNetRowsState(2); }

// ---------------------------------------------------------------- schemes

int32_t qeDisplayControlColorDlg::OnExportScheme() {
  if (m_pDisplayDB == nullptr) return 0;
  if (IsSchematic()) {
    m_pDisplayDB->ResetGeneralColors(1);
    RefreshAll();
    RepaintView();
    return 1;
  }
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Export Color";
  options.overwritePrompt = true;
  options.defaultExtension = "qec";
  options.folder = m_schemeFolder;
  options.filters = {{"Norvane Color (*.qec)", "*.qec"}};
  std::string path;
  if (!plat::ui::ChooseFile(Window(), options, path)) return 0;
  m_pDisplayDB->WriteColorFile(qeString(path.c_str()));
  return 1;
}

// The "White" button in a schematic, resetting with argument 0. For a board, a refused file also
// returns 1, so 0 means only a missing database or a cancelled dialog.
int32_t qeDisplayControlColorDlg::OnImportScheme() {
  if (m_pDisplayDB == nullptr) return 0;
  if (IsSchematic()) {
    m_pDisplayDB->ResetGeneralColors(0);
    RefreshAll();
    RepaintView();
    return 1;
  }
  plat::ui::FileDialogOptions options;
  options.title = "Import Color";
  options.folder = m_schemeFolder;
  options.filters = {{"Norvane Color (*.qec)", "*.qec"}};
  std::string path;
  if (!plat::ui::ChooseFile(Window(), options, path)) return 0;
  // A refused file shows its own message and changes nothing.
  if (!m_pDisplayDB->ReadColorFile(qeString(path.c_str()))) return 1;
  RefreshAll();
  // -1 sets every refresh bit, where a single colour edit passes just kLayerPaneBits.
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(-1);
  RepaintView();
  return 1;
}

void qeDisplayControlColorDlg::RepaintView() {
  if (m_pView != nullptr) m_pView->Redraw();
}

void qeDisplayControlColorDlg::RefreshBrowser() {
  if (m_frame != nullptr) m_frame->RefreshBrowser();
}

// ------------------------------------------------------------ the window

bool qeDisplayControlColorDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case kMoreId: OnMore(); return true;
      case kNoColorId: OnNoColorShowNet(); return true;
      case kHideNetId: OnHideNet(); return true;
      case kExportId: OnExportScheme(); return true;
      case kImportId: OnImportScheme(); return true;
      default: break;
    }
    // Searches for the index whose id matches, as the inverse of SwatchId. The loop stops before
    // the no-colour and hide-net buttons, which the switch has already handled.
    for (int32_t i = 0; i < kNoColorIndex; ++i)
      if (SwatchId(i) == id) {
        OnColorButton(i);
        return true;
      }
  }
  return Dialog::HandleControl(id, code);
}

bool qeDisplayControlColorDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The settings pointer is null when there is no frame. An event the key handling does not
  // consume goes on to the base class.
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { if (m_onOk) m_onOk(); }, [this] { if (m_onCancel) m_onCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

void qeDisplayControlColorDlg::OnSize(int32_t width, int32_t height) {
  // Sizes arriving before OnInitDialog has created the grids are ignored; OnInitDialog calls this
  // method itself at the end.
  if (Window() == nullptr || m_layerGrid == nullptr) return;
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  // Divides the width into three columns. At 780 wide, t is 260, the columns start at 10, 267 and
  // 526 and are 247, 249 and 244 wide, which leaves gaps and a right margin of 10.
  const int32_t t = width / 3;
  // The grids start at y 127 and end 10 above the bottom edge: a height of 700 gives 563. The
  // floor of 20 keeps the rectangles valid in a very low window.
  const int32_t gridHeight = std::max(20, height - 137);
  const int32_t xs[] = {10, t + 7, 2 * t + 6}, ws[] = {t - 13, t - 11, t - 16};
  const int32_t labels[] = {kLayersLabelId, kObjectsLabelId, kNetsLabelId};
  const int32_t lines[] = {kLayersLineId, kObjectsLineId, kNetsLineId};
  qeCBCGPGridCtrl* grids[] = {m_layerGrid, m_objectGrid, m_netGrid};
  for (int32_t i = 0; i < 3; ++i) {
    // Captions get the height of the screen font (the lines stay under).
    place(labels[i], xs[i], 102, ws[i], 18);
    place(lines[i], xs[i], 122, ws[i], 1);
    if (grids[i] != nullptr) grids[i]->SetRect({xs[i], 127, xs[i] + ws[i], 127 + gridHeight});
  }
  place(kColorLabelId, 10, 6, 50, 18);
  place(kMoreId, 10, 72, 54, 21);
  place(kPreviewId, 10, 26, 44, 44);
  // Sixteen swatches of 21 per row at a pitch of 23. Palette index 17 lands in column 1 of row 1,
  // at x 91 and y 49. Indices after the preview are lowered by one, so the skipped preview leaves
  // no gap in the grid.
  for (int32_t i = 0; i < kPaletteCount + kRecentCount + 1; ++i) {
    if (i == kPreviewIndex) continue;
    // Palette rows one and two, then the recent colours.
    const int32_t at = i < kPaletteCount ? i : i - 1;
    place(SwatchId(i), 68 + 23 * (at % 16), 26 + 23 * (at / 16), 21, 21);
  }
  // x 436 is 68 + 23 * 16, the column directly right of the sixteen swatches.
  place(kNoColorId, 436, 26, 21, 21);
  place(kHideNetId, 436, 49, 21, 21);
  place(kSchemeLabelId, 480, 6, 80, 18);
  place(kExportId, 480, 26, 80, 21);
  place(kImportId, 480, 49, 80, 21);
}

}  // namespace qeLibrary
