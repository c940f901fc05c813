/*
 * Fills two lists, the parts and the nets of the view's board or schematic, and keeps the rows
 * chosen there in step with what the view selects, colours and highlights. Refresh runs
 * FillPartList or FillNetList, which set up the columns and add rows through XAddRow; m_rowObjects
 * runs beside the grid's row ids, so a chosen row leads back to its object. Grid events end in
 * SelectRowsInView, the colour and highlight methods or the menus. The host and its view may be
 * absent, so methods ask XView afresh. The tab window at the end owns one page of each kind and
 * shows one at a time.
 */
#include "ui/qeBrowserRightTabDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "foundation/qeMsg.h"
#include "geometry/qeColor.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "platform/ui/menu.h"
#include "ui/qeBrowserNetCounts.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

using plat::ui::GridCell;
using plat::ui::GridRange;

namespace {

// Equal bytes in all three channels, so the value reads the same in either byte order.
constexpr uint32_t kWhite = 0xFFFFFF;
// Tested against a net's flags when its row is built: a set bit gives the name the contrast colour
// of the highlight.
constexpr uint32_t kHighlightBit = 0x02;

// Windows colour value (red in the low byte) to the grid's 0x00RRGGBB.
int64_t ToRgb(uint32_t value) {
  // Swaps the first and third bytes and drops the fourth: 0x112233 becomes 0x332211, and pure red
  // 0x0000FF becomes 0xFF0000.
  return static_cast<int64_t>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

// Makes a copy, so the result stays valid when the source text later changes or goes.
std::string Text(const qeString& s) { return static_cast<const char*>(s); }

// The sort key of a name: names holding "$" go after the others.
std::string SortKey(const std::string& name) {
  // A "$" at any place in the name counts: "CLK$2" gets the key "zzzCLK$2" and so sorts after
  // "VCC". The key serves ordering alone; cells show the name itself.
  return name.find('$') != std::string::npos ? "zzz" + name : name;
}

// Always six decimals, so 90 reads "90.000000". snprintf cuts a number too long for the buffer
// instead of writing past it.
std::string Fixed(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

// The number of the sheet that holds the object (its owner chain), -1 when
// none does.
int32_t SheetNumberOf(const qeObjCad* object) {
  // The walk starts at the object's owner, not at the object, and stops at the nearest sheet.
  for (const qeObject* o = object ? object->GetOwner() : nullptr; o != nullptr; o = o->GetOwner()) {
    const auto* sheet = dynamic_cast<const qeSchSheet*>(o);
    if (sheet) return sheet->GetNumber();
  }
  return -1;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is defined for values of unsigned char (and EOF), so a plain char that is
    // negative must be converted before the call.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// The design display colour of highlighted nets: class 4 on layer 1.
uint32_t HighlightColor(qePCBView& view) {
  // The top byte is masked off, so callers get the three colour channels alone.
  qeColor color;
  view.GetDisplay().GetColor(1, 4, color);
  return color.GetValue() & 0xFFFFFF;
}

}  // namespace

// The page's window keeps its controls laid out when it is resized.
class qeBrowserRightTabDlg::Page : public plat::ui::Widget {
 public:
  using Widget::Widget;
};

// Picks black text for a light background and white for a dark one, the border lying at a
// luminance of 127: 128 gives black, 127 gives white. Takes and returns the red-in-low-byte form,
// so callers pass the result through ToRgb before giving it to a cell.
uint32_t qeBrowserRightTabDlg::ContrastColor(uint32_t value) {
  qeColor color;
  color.SetValue(value & 0xFFFFFF);
  return color.GetLuminance() > 127 ? 0u : kWhite;
}

namespace {

// The items carry empty rectangles because LayoutControls gives them their places. The grid is not
// listed here; BuildItems adds it.
plat::ui::DialogTemplate PageTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeBrowserRightTabDlg::IDD;
  t.rect = {0, 0, 300, 400};
  t.items.push_back({qeBrowserRightTabDlg::IDC_SAVE, ItemKind::Button, "", {}, 0});
  t.items.push_back({qeBrowserRightTabDlg::IDC_COPY, ItemKind::Button, "", {}, 0});
  t.items.push_back({qeBrowserRightTabDlg::IDC_PROPERTIES, ItemKind::Button, "", {}, 0});
  t.items.push_back({qeBrowserRightTabDlg::IDC_DISPLAY, ItemKind::Button, "", {}, 0});
  t.items.push_back({qeBrowserRightTabDlg::IDC_TABVIEW, ItemKind::Button, "", {}, 0});
  t.items.push_back({qeBrowserRightTabDlg::IDC_FIT, ItemKind::Check, "Fit Selected", {}, 0});
  return t;
}

}  // namespace

qeBrowserRightTabDlg::qeBrowserRightTabDlg() : Dialog(PageTemplate()) {}

qeBrowserRightTabDlg::~qeBrowserRightTabDlg() = default;

// The grid has to exist before OnInitDialog runs, since that method uses m_grid without testing
// it.
void qeBrowserRightTabDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_grid = window.Add<qeCBCGPGridCtrl>(&window, IDC_GRID);
}

// Null when there is no host or the host has no view. Callers test the result each time and do not
// keep it between events.
qePCBView* qeBrowserRightTabDlg::XView() const { return m_host ? m_host->GetBrowserView() : nullptr; }

// Takes a grid row id, not a position on the screen; positions go through DisplayRows first. With
// m_firstRowId 40, row 42 reads entry 2. Ids below the first or past the last kept row give null,
// and the subtraction is done in 64 bits so it cannot overflow.
qeObjCad* qeBrowserRightTabDlg::RowObject(int32_t row) const {
  const int64_t at = static_cast<int64_t>(row) - m_firstRowId;
  return at >= 0 && at < static_cast<int64_t>(m_rowObjects.size()) ? m_rowObjects[static_cast<size_t>(at)] : nullptr;
}

bool qeBrowserRightTabDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  static const struct {
    int32_t id, icon;
    const char* tip;
  } kButtons[] = {{IDC_SAVE, 377, "Save"},
                  {IDC_COPY, 375, "Copy"},
                  {IDC_PROPERTIES, 394, "Preperties"},
                  {IDC_DISPLAY, 409, "Display Preferences"},
                  {IDC_TABVIEW, 424, "Vertical View"}};
  auto* tips = Window()->Add<plat::ui::ToolTip>(Window());
  for (const auto& b : kButtons) {
    if (auto* button = ItemAs<plat::ui::Button>(b.id)) {
      button->SetProp("tip", b.tip);
      button->SetImage(b.icon);
      button->SetProp("flat", "1");
    }
    tips->AddTool(b.id, b.tip);
  }
  // A starting state only: OnIdle later sets the box to what the host holds.
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) fit->SetCheck(1);
  m_grid->SetProp("border", "1");
  m_grid->SetProp("hscroll", "1");
  m_grid->Show(true);
  // The callbacks below are lambdas without captures, usable as plain function pointers, so they
  // reach the page through their first argument and cast it back to this type. The owner set here
  // must therefore be this very page.
  m_grid->m_pOwner = this;
  m_grid->SetClipboardSeparator("\t");
  m_grid->SetClipboardFlags(kGridExportReport);
  // The key callback's own arguments are not used for Ctrl; the state PreTranslate noted last is
  // passed on instead.
  m_grid->m_pfnOnKeyUp = [](void* self, uint32_t key, uint32_t, uint32_t) {
    auto* page = static_cast<qeBrowserRightTabDlg*>(self);
    page->OnGridKeyUp(key, page->m_ctrlHeld);
  };
  // The three mouse callbacks act in phase 1 alone, so a call for another phase of the same event
  // does not repeat the action.
  m_grid->m_pfnOnLButtonUp = [](void* self, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 1) static_cast<qeBrowserRightTabDlg*>(self)->OnGridClick(x, y);
  };
  m_grid->m_pfnOnLButtonDown = [](void* self, uint32_t, int32_t, int32_t, int32_t phase) {
    if (phase == 1) static_cast<qeBrowserRightTabDlg*>(self)->OnGridLeftDown();
  };
  m_grid->m_pfnOnRButtonDown = [](void* self, uint32_t, int32_t x, int32_t y, int32_t phase) {
    if (phase == 1) static_cast<qeBrowserRightTabDlg*>(self)->OnGridRightDown(x, y);
  };
  // Scrolling moves the keyboard focus to the grid unless it is there already. The horizontal bar
  // shares this handler.
  m_grid->m_pfnOnVScroll = [](void* self, int32_t, int32_t, plat::ui::Widget*) {
    auto* page = static_cast<qeBrowserRightTabDlg*>(self);
    if (plat::ui::Widget::Focused() != page->m_grid) page->m_grid->SetFocus();
  };
  m_grid->m_pfnOnHScroll = m_grid->m_pfnOnVScroll;
  // Must come before Refresh, which picks the list by the page kind. A kind set earlier through
  // SetPageKind is kept.
  if (m_pageKind < 0) m_pageKind = PAGE_PARTS;
  Refresh();
  return true;
}

// Keeps the pointer, not a copy, because the colour and property dialogs take the font later on;
// the font must live as long as the page may open them. A null font is stored but leaves the
// controls as they are.
void qeBrowserRightTabDlg::SetPageFont(const plat::ui::Font* font) {
  m_font = font;
  if (!font || !Window()) return;
  Window()->SetFont(*font);
  for (int32_t id : {IDC_SAVE, IDC_COPY, IDC_PROPERTIES, IDC_DISPLAY, IDC_TABVIEW, IDC_FIT})
    if (plat::ui::Widget* c = Item(id)) c->SetFont(*font);
  if (m_grid) m_grid->SetFont(*font);
}

// The five buttons are 23 wide at a step of 24, so the first spans 5 to 28 and the next starts at
// 29. The grid takes the rest below y 33. The std::max calls keep its rectangle from turning
// inside out: a height of 10 gives a bottom of 33, an empty grid.
void qeBrowserRightTabDlg::LayoutControls(int32_t width, int32_t height) {
  if (!Window()) return;
  const int32_t xs[] = {5, 29, 53, 77, 101};
  const int32_t ids[] = {IDC_SAVE, IDC_COPY, IDC_PROPERTIES, IDC_DISPLAY, IDC_TABVIEW};
  for (int i = 0; i < 5; ++i)
    if (plat::ui::Widget* c = Item(ids[i])) c->SetRect({xs[i], 5, xs[i] + 23, 28});
  if (plat::ui::Widget* c = Item(IDC_FIT)) c->SetRect({129, 6, 249, 28});
  if (m_grid) m_grid->SetRect({0, 33, std::max(0, width), std::max(33, height)});
  Window()->Invalidate();
}

// Grid rows and m_rowObjects go together; if one were cleared without the other, RowObject could
// answer with an object of the former list. The zero is a placeholder until the next row sets the
// base.
void qeBrowserRightTabDlg::XClearRows() {
  m_grid->DeleteAll();
  m_rowObjects.clear();
  m_firstRowId = 0;
}

// Fills the row cell by cell from column 0. Cells beyond the last column are dropped, so the
// columns must be set up before rows are added.
void qeBrowserRightTabDlg::XAddRow(qeObjCad* object, std::initializer_list<GridCell> cells) {
  const int32_t row = m_grid->AddRow();
  int32_t c = 0;
  for (const GridCell& cell : cells)
    if (c < m_grid->ColumnCount()) m_grid->SetCell(row, c++, cell);
  XKeepRowObject(row, object);
}

// Hands the row's cells to the grid in one call; used for board nets, where the rows may be very
// many.
void qeBrowserRightTabDlg::XAddRow(qeObjCad* object, GridCell* cells, size_t count) {
  XKeepRowObject(m_grid->AddRow(0, cells, count), object);
}

// Files the object under its row id less the id of the first row since the last clear: if the
// first row is 7, row 8 goes to entry 1. Skipped ids leave null entries. The pointers are not
// owned, so the list has to be refilled when the objects they name go away.
void qeBrowserRightTabDlg::XKeepRowObject(int32_t row, qeObjCad* object) {
  if (m_rowObjects.empty()) m_firstRowId = row;
  const int64_t at = static_cast<int64_t>(row) - m_firstRowId;
  if (at < 0) return;  // never: ids only grow
  if (at >= static_cast<int64_t>(m_rowObjects.size())) m_rowObjects.resize(static_cast<size_t>(at) + 1, nullptr);
  m_rowObjects[static_cast<size_t>(at)] = object;
}

// Rebuilds the whole page from the view. The order matters: the old selection is cleared before
// the rows it refers to are replaced, and the names are published after the fill, so the view is
// not left with names from the former list.
void qeBrowserRightTabDlg::Refresh() {
  if (!m_grid) return;
  // With refreshing turned off the rows stay as they are; only the selection is dropped, in the
  // grid and, for nets, in the view.
  if (m_refresh == 0) {
    m_grid->ClearSelection();
    XPublishNetSelection();
    return;
  }
  const bool shown = XView() != nullptr;
  for (int32_t id : {IDC_SAVE, IDC_COPY, IDC_PROPERTIES, IDC_DISPLAY, IDC_TABVIEW, IDC_FIT}) {
    if (plat::ui::Widget* c = Item(id)) {
      c->Show(shown);
      // The tab view button is left out because OnIdle decides its state by the number of open
      // views.
      if (id != IDC_TABVIEW) c->Enable(shown);
    }
  }
  m_grid->Show(shown);
  m_grid->Enable(shown);
  m_grid->ClearSelection();
  m_grid->BeginUpdate();
  if (m_pageKind == PAGE_NETS) {
    // A false answer means there was nothing to list from, such as no view or no active sheet. The
    // columns of the board layout are then set up with no rows, so the page keeps its headings.
    if (!FillNetList()) SetupNetColumns(true);
  } else {
    if (!FillPartList()) SetupPartColumns(true);
  }
  m_grid->EnableFilterBar(true);
  m_grid->SetFilterPrompt("<all>");
  m_grid->EndUpdate();
  XPublishNetSelection();
  if (!m_grid->DisplayRows().empty()) m_grid->SetProp("ensurevisible", "0");
  const plat::WindowRect r = Window()->Rect();
  LayoutControls(r.right - r.left, r.bottom - r.top);
}

// ------------------------------------------------------------------ Parts

int32_t qeBrowserRightTabDlg::HasAttributeNamed(const qeString& name) const {
  // Answers 1 when found, 0 when not, and 255 when there is no view to ask. A board is searched
  // first; the schematic is looked at when the view has no board.
  qePCBView* view = XView();
  if (!view) return 255;
  const std::string wanted = Text(name);
  if (qeLibBoard* board = view->GetBoardPtr()) {
    const auto& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      // The type code is tested before the static_cast below, which has no check of its own.
      if (!child || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      const auto* comp = static_cast<const qeInstComp*>(child);
      // Any component with a value answers yes, whatever the name asked.
      if (!comp->GetValue().IsEmpty()) return 1;
      for (auto it = comp->GetAttributeIterator(); it.GetNode() != nullptr; it++) {
        const std::string key = Text(it.GetKey());
        // Letter case is ignored here, while the cell texts later look attributes up by the exact
        // name given.
        if (!key.empty() && EqualNoCase(key, wanted)) return 1;
      }
    }
    return 0;
  }
  if (qeSchematic* schematic = view->GetSchematic()) {
    const auto& sheets = schematic->GetSheets();
    for (int32_t s = 0; s < sheets.GetCount(); ++s) {
      const auto& instances = sheets.GetAt(s)->GetInstances();
      for (int32_t i = 0; i < instances.GetCount(); ++i)
        for (auto it = instances.GetAt(i)->GetAttributeIterator(); it.GetNode() != nullptr; it++)
          if (EqualNoCase(Text(it.GetKey()), wanted)) return 1;
    }
  }
  return 0;
}

// Also settles which property the second column shows. A choice made here is written into the
// view's property dialog, from which FillPartList reads it, so this call has to come before that
// read.
void qeBrowserRightTabDlg::SetupPartColumns(bool boardLayout) {
  XClearRows();
  m_grid->RemoveColumns();
  m_boardLayout = boardLayout;
  std::string header;
  if (qePCBView* view = XView()) {
    qeChangePropertyDisplayDlg& dlg = view->m_propertyDisplayDlg;
    if (!dlg.m_firstProperty.IsEmpty()) {
      header = Text(dlg.m_firstProperty);
      // With "Value" and "Height" chosen the title reads "Value(Height)", the same shape
      // PropertyCell gives the cells.
      if (!dlg.m_secondProperty.IsEmpty()) header += "(" + Text(dlg.m_secondProperty) + ")";
    } else {
      // COMP is tried ahead of Value for this one design kind, and only while the user has chosen
      // no first property.
      if (view->GetSchematic() && view->GetSchematic()->GetDesignKind() == 0x60006 &&
          HasAttributeNamed("COMP") == 1) {
        header = "COMP";
        dlg.m_firstProperty = "COMP";
      }
      // Tested again because the step above may just have chosen COMP.
      if (dlg.m_firstProperty.IsEmpty()) {
        const int32_t value = HasAttributeNamed("Value");
        // Value wins when HasAttributeNamed finds it, else Part. Storing the choice means later
        // refreshes take the branch above and do not search again.
        header = value == 0 ? "Part" : "Value";
        if (value == 1) dlg.m_firstProperty = "Value";
        if (value == 0) dlg.m_firstProperty = "Part";
      }
    }
  } else {
    header = "Part";
  }
  // Widths hold the titles in the screen's font.
  m_grid->AddColumn("Ref.Des", 64);
  m_grid->AddColumn(header, 100);
  m_grid->AddColumn("Pins", 44);
  // The last column holds a layer for board components and a sheet number for schematic instances.
  m_grid->AddColumn(boardLayout ? "Layer" : "Sheet", 50);
}

namespace {

// Five names are answered from the component's own fields, the rest by an attribute lookup. The
// comparison is exact, and the fields come first, so an attribute that is itself named "Part" is
// not reached.
std::string ComponentText(const qeInstComp& comp, const std::string& name) {
  if (name == "Value") return Text(comp.GetValue());
  if (name == "Part") return Text(comp.GetPartName());
  if (name == "Geometry") return Text(comp.GetGeometryName());
  if (name == "Height") return Fixed(comp.GetHeight());
  if (name == "Rotation") return Fixed(comp.GetAngle());
  return Text(comp.GetAttributeValue(name.c_str()));
}

// The schematic counterpart of ComponentText, with its own set of names: "Partition" and "Symbol
// Name" are fields here, while "Geometry" and "Height" fall through to the attributes.
std::string InstanceText(const qeSchInst& inst, const std::string& name) {
  if (name == "Value") return Text(inst.GetValue());
  if (name == "Part") return Text(inst.GetPartName());
  if (name == "Partition") return Text(inst.GetExtraText1());
  if (name == "Symbol Name") return Text(inst.GetSymbolName());
  if (name == "Rotation") return Fixed(inst.angle);
  return Text(inst.GetAttributeValue(name.c_str()));
}

// hasSecond tells whether a second property is chosen, not whether it has a value: "10k" with an
// empty second value gives "10k()", and without a second property just "10k".
std::string PropertyCell(const std::string& first, const std::string& second, bool hasSecond) {
  return hasSecond ? first + "(" + second + ")" : first;
}

}  // namespace

// Returns false before touching the columns when there is nothing to list from, which leaves the
// set-up to Refresh. Once it has set up the columns it returns true, even for a list with no rows.
bool qeBrowserRightTabDlg::FillPartList() {
  qePCBView* view = XView();
  if (!view) return false;
  if (qeLibBoard* board = view->GetBoardPtr()) {
    SetupPartColumns(true);
    // Read after SetupPartColumns, which may have filled in the first property; read earlier, it
    // could still be empty.
    const std::string first = Text(view->m_propertyDisplayDlg.m_firstProperty);
    const std::string second = Text(view->m_propertyDisplayDlg.m_secondProperty);
    // Every component is listed: components of one key keep board order
    // (a repeated designator must not hide a part).
    // A "???" component is keyed by the number of keys met so far.
    std::vector<std::pair<std::string, qeInstComp*>> byKey;
    std::unordered_set<std::string> keys;
    const auto& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (!child || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      auto* comp = static_cast<qeInstComp*>(child);
      const std::string refDes = Text(comp->GetRefDes());
      if (refDes.empty()) continue;
      std::string key = refDes == "???" ? Decimal(static_cast<int64_t>(keys.size())) : SortKey(refDes);
      keys.insert(key);
      byKey.emplace_back(std::move(key), comp);
    }
    // The sort must be stable: equal keys are allowed here, and their board order is to survive.
    std::stable_sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const qeLayerStackup& stackup = view->GetStackup();
    const int32_t layers = stackup.GetMappedLayerCount();
    for (const auto& [key, comp] : byKey) {
      {
        const int32_t mapped = stackup.GetMappedLayer(comp->IsMirrored() ? 4094u : 1u);
        if (mapped == 0) continue;  // its side is not in the enabled stack-up
        // An unplaced component shows layer 0, though it is listed only if its side mapped above.
        // A mapping that gives 4094 is shown as the number of mapped layers: with six of them, the
        // cell reads 6.
        const int32_t layer = !comp->IsPlaced() ? 0 : mapped == 4094 ? layers : mapped;
        XAddRow(comp, {GridCell::Text(Text(comp->GetRefDes())),
                       GridCell::Text(PropertyCell(ComponentText(*comp, first),
                                                   second.empty() ? "" : ComponentText(*comp, second),
                                                   !second.empty())),
                       GridCell::Text(Decimal(comp->GetPins().GetCount())), GridCell::Integer(layer)});
      }
    }
    return true;
  }
  qeSchematic* schematic = view->GetSchematic();
  if (!schematic) return false;
  qeSchSheet* current = schematic->FindSheet(view->GetDisplay().GetActiveSheet());
  // Decided before the columns are touched, so Refresh sees a plain failure and shows an empty
  // list.
  if (m_activeSheetOnly && !current) return false;
  SetupPartColumns(false);
  const std::string first = Text(view->m_propertyDisplayDlg.m_firstProperty);
  const std::string second = Text(view->m_propertyDisplayDlg.m_secondProperty);
  // The map puts the keys in byte order, and each vector keeps sheet order and then instance
  // order, so a designator used by several instances yields one row for each.
  std::map<std::string, std::vector<qeSchInst*>> byKey;
  const auto& sheets = schematic->GetSheets();
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    qeSchSheet* sheet = sheets.GetAt(s);
    if (m_activeSheetOnly && sheet != current) continue;
    const auto& instances = sheet->GetInstances();
    for (int32_t i = 0; i < instances.GetCount(); ++i) {
      qeSchInst* inst = instances.GetAt(i);
      const std::string refDes = Text(inst->GetRefDes());
      if (!refDes.empty()) byKey[SortKey(refDes)].push_back(inst);
    }
  }
  for (const auto& [key, list] : byKey) {
    for (qeSchInst* inst : list) {
      // Found through the owner chain. An instance with no sheet above it gets an empty cell
      // instead of -1.
      const int32_t sheet = SheetNumberOf(inst);
      XAddRow(inst, {GridCell::Text(Text(inst->GetRefDes())),
                     GridCell::Text(PropertyCell(InstanceText(*inst, first),
                                                 second.empty() ? "" : InstanceText(*inst, second),
                                                 !second.empty())),
                     GridCell::Text(Decimal(inst->GetPins().GetCount())),
                     sheet >= 0 ? GridCell::Integer(sheet) : GridCell::Text("")});
    }
  }
  return true;
}

// ------------------------------------------------------------------- Nets

int32_t qeBrowserRightTabDlg::NetColumn(int32_t column) const {
  // Turns a NET_ column into the grid's column. In the board layout the two agree; in the
  // schematic layout the sheet moves up to column 2, and columns not shown give -1, which callers
  // must test before they touch a cell.
  if (m_boardLayout) return column;
  switch (column) {
    case NET_NAME: return 0;
    case NET_PINS: return 1;
    case NET_SHEET: return 2;
    default: return -1;
  }
}

// m_boardLayout is set here along with the columns because NetColumn reads it; the two have to
// change together.
void qeBrowserRightTabDlg::SetupNetColumns(bool boardLayout) {
  XClearRows();
  m_grid->RemoveColumns();
  m_boardLayout = boardLayout;
  // A schematic's nets have no vias, guides or colours: those columns are
  // not shown (nor exported).
  m_grid->AddColumn("Net Name", 90);
  m_grid->AddColumn("Pins", 44);
  if (boardLayout) {
    m_grid->AddColumn("Vias", 44);
    m_grid->AddColumn("Guides", 58);
    m_grid->AddColumn("Color", 50);
    // Column 4, counted from 0, is the Color column just added.
    m_grid->SetProp("column.4.align", "centre");
  }
  m_grid->AddColumn("Sheet", 50);
}

// Lists the nets with their counts. For a board, names are gathered into one block, the counting
// runs on other threads while this one sorts, and then the rows are added in sorted order. For a
// schematic, the groups are collected per sheet and sorted by a map.
bool qeBrowserRightTabDlg::FillNetList() {
  qePCBView* view = XView();
  if (!view) return false;
  if (qeLibBoard* board = view->GetBoardPtr()) {
    qeMgrNet* nets = board->GetNetManager();
    if (!nets) return false;
    SetupNetColumns(true);
    // One pass over the net list in its own order (the records are asked
    // for well ahead of the read), copying the names into one block: every
    // later step (sort keys, counts, cells) reads them there, close
    // together, instead of in their own places all over memory.
    struct Listed {
      // Offsets, not pointers: `text` may move to a new place as it grows during the gathering
      // loop. Being 32 bits wide, they need the names together to stay under 4 GB.
      uint32_t at, size;  // the name in `text`
      qeCadNet* net;
      uint32_t flags;
      int32_t otherKey;  // -1: the sort key is the name
    };
    std::vector<Listed> listed;
    std::string text;
    // The sort keys that differ from their names ("$" names).
    std::vector<std::string> otherKeys;
    const auto& list = nets->GetNets();
    const int32_t count = list.GetCount();
    listed.reserve(static_cast<size_t>(count));
    // Eight bytes a name is an estimate; longer names make the string grow, which the stored
    // offsets allow for.
    text.reserve(static_cast<size_t>(count) * 8);
    constexpr int32_t kNetAhead = 48, kNameAhead = 24;
    for (int32_t i = 0; i < count; ++i) {
      // The record is asked for 48 steps ahead and its name text 24 steps ahead. The order is
      // needed because finding the text's address already reads the record, which should have
      // arrived by then.
      if (i + kNetAhead < count) __builtin_prefetch(list.GetAt(i + kNetAhead));
      if (i + kNameAhead < count)
        if (const qeCadNet* ahead = list.GetAt(i + kNameAhead); ahead && ahead->GetNetName().GetText())
          __builtin_prefetch(ahead->GetNetName().GetText());
      qeCadNet* net = list.GetAt(i);
      if (!net) continue;
      const char* chars = net->GetNetName().GetText();
      // A net without text must not reach the string_view constructor, which would read through
      // the null pointer. Both null and empty names are left out of the list.
      const std::string_view name = chars != nullptr ? std::string_view(chars) : std::string_view();
      if (name.empty()) continue;
      int32_t otherKey = -1;
      if (name.find('$') != std::string_view::npos) {
        // The position the key is about to take. The vector may move its strings as it grows, so
        // the number is kept and not a reference.
        otherKey = static_cast<int32_t>(otherKeys.size());
        otherKeys.push_back(SortKey(std::string(name)));
      }
      listed.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(name.size()), net,
                        net->GetFlags(), otherKey});
      text.append(name);
    }
    // From here on views into `text` and `otherKeys` are handed about, so neither may be changed
    // again in this function.
    auto nameOf = [&](const Listed& l) { return std::string_view(text).substr(l.at, l.size); };
    auto keyOf = [&](const Listed& l) {
      return l.otherKey < 0 ? nameOf(l) : std::string_view(otherKeys[static_cast<size_t>(l.otherKey)]);
    };
    // Pins, vias and guides counted by the listed names on other threads,
    // while this one puts the rows in order: byte order of the keys, nets
    // of one key in the manager's order.
    std::vector<std::string_view> names;
    names.reserve(listed.size());
    for (const Listed& l : listed) names.push_back(nameOf(l));
    qeBrowserNetCounts counts(names);
    struct Ordered {
      uint64_t head;  // the key's first eight bytes as one big-endian number
      int32_t at;
    };
    // Sized in full beforehand, so the callback below only assigns entries. Each entry carries the
    // start of its key, which lets most comparisons stay within this array.
    std::vector<Ordered> order(listed.size());
    // The callback runs on this thread and writes nothing but `order`; the counting threads do not
    // read that. When CountBoard returns, both the order and the counts are complete. No grid call
    // is made inside, so the grid is used by this thread alone.
    counts.CountBoard(*board, 1 << 16, [&] {
      for (size_t i = 0; i < listed.size(); ++i) {
        const std::string_view key = keyOf(listed[i]);
        uint64_t head = 0;
        // "GND" gives 0x474E440000000000: the first byte lands highest and missing bytes count as
        // zero. Comparing two such numbers therefore orders the keys like comparing their first
        // eight bytes, shorter ones first. The bytes are taken as unsigned so that those above 127
        // sort last.
        for (size_t b = 0; b < 8; ++b)
          head = head << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        order[i] = {head, static_cast<int32_t>(i)};
      }
      std::sort(order.begin(), order.end(), [&](const Ordered& a, const Ordered& b) {
        if (a.head != b.head) return a.head < b.head;
        const std::string_view x = keyOf(listed[a.at]), y = keyOf(listed[b.at]);
        // With equal heads, two keys of at most eight bytes are the same key, since names hold no
        // NUL that padding could be taken for. Only longer keys need the full comparison.
        if (x.size() > 8 || y.size() > 8) {
          const int c = x.compare(y);
          if (c != 0) return c < 0;
        }
        // The place in the list breaks ties, which gives a fixed order for nets of one key
        // although std::sort is not stable.
        return a.at < b.at;
      });
    });
    const uint32_t highlight = HighlightColor(*view);
    qeDisplayDB& display = view->GetDisplay();
    // The rows were cleared by SetupNetColumns, so this asks for the whole list's room once.
    m_rowObjects.reserve(listed.size());
    for (size_t k = 0; k < order.size(); ++k) {
      // Sorted order jumps about in `listed`, so the record needed 16 rows later is asked for now.
      if (k + 16 < order.size()) __builtin_prefetch(&listed[order[k + 16].at]);
      const Ordered& o = order[k];
      const Listed& l = listed[o.at];
      // The counts are numbered as the names were given, so the index is the place in `listed` and
      // not the row number k.
      const qeBrowserNetCounts::Counts& c = counts.At(static_cast<size_t>(o.at));
      const qeString& netName = l.net->GetNetName();
      const qeColor* color = display.GetNetColor(netName);
      // A net with no colour of its own shows white, the same value ClearNetColors stores.
      const uint32_t value = color ? (color->GetValue() & 0xFFFFFF) : kWhite;
      const uint32_t mode = display.GetNetState(netName);
      // The cells must follow the column order of SetupNetColumns(true): name, pins, vias, guides,
      // colour, sheet. The colour cell shows "C" for state 1, "H" for state 2 and is empty
      // otherwise.
      GridCell cells[6] = {GridCell::Text(std::string(nameOf(l))), GridCell::Text(Decimal(c.pins)),
                           GridCell::Text(Decimal(c.vias)), GridCell::Text(Decimal(c.guides)),
                           GridCell::Text(mode == 1 ? "C" : mode == 2 ? "H" : ""), GridCell::Text(std::string())};
      // Other rows keep the grid's default text colour.
      if (l.flags & kHighlightBit) cells[0].textColour = ToRgb(ContrastColor(highlight));
      cells[4].backColour = ToRgb(value);
      cells[4].textColour = ToRgb(ContrastColor(value));
      XAddRow(l.net, cells, 6);
    }
    return true;
  }
  qeSchematic* schematic = view->GetSchematic();
  if (!schematic) return false;
  qeSchSheet* current = schematic->FindSheet(view->GetDisplay().GetActiveSheet());
  // Fails before the columns change, as FillPartList does, and Refresh then shows the empty list.
  if (m_activeSheetOnly && !current) return false;
  std::map<std::string, std::vector<qeSchSameNet*>> byKey;
  const auto& sheets = schematic->GetSheets();
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    qeSchSheet* sheet = sheets.GetAt(s);
    if (m_activeSheetOnly && sheet != current) continue;
    const auto& groups = sheet->GetSameNets();
    for (int32_t i = 0; i < groups.GetCount(); ++i) {
      qeSchSameNet* group = groups.GetAt(i);
      // A missing group is treated like one without a name: neither gets a row.
      const std::string name = group ? Text(group->GetName()) : std::string();
      if (!name.empty()) byKey[SortKey(name)].push_back(group);
    }
  }
  SetupNetColumns(false);
  // One row for each group, so a net drawn on three sheets appears three times, each with the pins
  // of its own group and its own sheet number.
  for (const auto& [key, list] : byKey) {
    for (qeSchSameNet* group : list) {
      const int32_t sheet = SheetNumberOf(group);
      XAddRow(group, {GridCell::Text(Text(group->GetName())), GridCell::Text(Decimal(group->CountPins())),
                      GridCell::Text(sheet >= 0 ? Decimal(sheet) : "")});
    }
  }
  return true;
}

// -------------------------------------------------------------- Selection

std::vector<int32_t> qeBrowserRightTabDlg::XSelectedRows() const {
  // Selection ranges hold positions in the rows as shown, after sorting and filtering; the result
  // holds row ids, which Cell and RowObject take. Rows come in the order of the ranges.
  std::vector<int32_t> rows;
  if (!m_grid) return rows;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  std::vector<bool> taken(shown.size(), false);
  for (const GridRange& r : m_grid->SelectionRanges()) {
    // A range may run upwards and may reach past the shown rows, so its ends are put in order and
    // clamped. When no rows are shown, bottom is -1 and the loop does not run.
    const int32_t top = std::max(0, std::min(r.top, r.bottom));
    const int32_t bottom = std::min(static_cast<int32_t>(shown.size()) - 1, std::max(r.top, r.bottom));
    for (int32_t i = top; i <= bottom; ++i) {
      // Ranges may overlap: 2 to 4 and 3 to 6 give the positions 2, 3, 4, 5 and 6 once each.
      if (taken[static_cast<size_t>(i)]) continue;
      taken[static_cast<size_t>(i)] = true;
      rows.push_back(shown[static_cast<size_t>(i)]);
    }
  }
  return rows;
}

// One entry for each chosen row, in the order of XSelectedRows; a row without a first cell gives
// an empty name.
std::vector<std::string> qeBrowserRightTabDlg::SelectedNames() const {
  std::vector<std::string> names;
  for (int32_t row : XSelectedRows()) {
    const GridCell* cell = m_grid->Cell(row, 0);
    names.push_back(cell ? cell->text : std::string());
  }
  return names;
}

bool qeBrowserRightTabDlg::IsSameNetSelection(const qeContainerLinear<qeObjCad*>& objects) const {
  return qePCBView::IsSameNetSelection(SelectedNames(), objects);
}

void qeBrowserRightTabDlg::XPublishNetSelection() {
  // The drawing threads ask the view, which answers from these names; only
  // the Nets list names nets.
  if (m_pageKind != PAGE_NETS) return;
  // On a Parts page this is not reached, so names published earlier by the Nets page stay with the
  // view.
  if (qePCBView* view = XView()) view->SetBrowserNetSelection(SelectedNames());
}

void qeBrowserRightTabDlg::XRefreshView(qePCBView& view) {
  view.Redraw();
}

// Replaces the view's selection with the objects of the chosen rows. The net names are published
// right after the old selection is cleared, before the new objects are selected, so the view has
// the matching names when it shows them.
void qeBrowserRightTabDlg::SelectRowsInView() {
  qePCBView* view = XView();
  if (!view || !m_grid) return;
  view->ClearSelection();
  XPublishNetSelection();
  const std::vector<int32_t> rows = XSelectedRows();
  if (rows.empty()) {
    // With no rows chosen the view still has to be redrawn, or the selection just cleared would
    // stay on the screen.
    XRefreshView(*view);
    return;
  }
  qeContainerLinear<qeObjCad*> list;
  if (qeLibBoard* board = view->GetBoardPtr()) {
    if (!board->GetNetManager()) return;
    for (int32_t row : rows) {
      qeObjCad* object = RowObject(row);
      if (!object) continue;
      // Component rows also exist for parts not placed yet; those are left out of the view's
      // selection. The type code is tested first, so the cast after it is valid.
      if (m_pageKind == PAGE_PARTS &&
          (object->GetTypeCode() != QE_TYPE_INSTCOMP || !static_cast<qeInstComp*>(object)->IsPlaced()))
        continue;
      list.AddTail(object);
    }
  } else if (qeSchematic* schematic = view->GetSchematic()) {
    if (!schematic->FindSheet(view->GetDisplay().GetActiveSheet())) return;
    for (int32_t row : rows)
      if (qeObjCad* object = RowObject(row)) list.AddTail(object);
  } else {
    return;
  }
  // The host's setting decides whether the view zooms to the selection; without a host it does.
  const bool zoom = m_host ? m_host->GetReportFitSelected() != 0 : true;
  view->SelectObjects(&list, zoom, false);
  // The net length shown by the frame depends on the selection, so it is brought up to date after
  // SelectObjects and not before.
  if (m_pageKind == PAGE_NETS && view->GetBoardPtr() && view->GetFrame()) view->GetFrame()->RefreshNetLength();
  qeEventManager().SynchronizeSelection(view, &list, 0);
}

// ------------------------------------------------------------ Net colours

void qeBrowserRightTabDlg::ClearNetColors() {
  // Works for board nets only. The nets are found again by the name in the first column, not
  // through the row's kept object.
  qePCBView* view = XView();
  if (m_pageKind != PAGE_NETS || !view || !view->GetBoardPtr() || !view->GetBoardPtr()->GetNetManager()) return;
  qeLibBoard* board = view->GetBoardPtr();
  qeMgrObjCad& lists = board->GetSelectionManager();
  qeDisplayDB& display = view->GetDisplay();
  const int32_t colorColumn = NetColumn(NET_COLOR);
  for (int32_t row : XSelectedRows()) {
    const GridCell* cell = m_grid->Cell(row, 0);
    if (!cell) continue;
    qeCadNet* net = board->GetNetManager()->FindNet(cell->text.c_str());
    if (!net) continue;
    // Mode 2 is the one HighlightRows sets and UnhighlightAll clears, so this also ends the net's
    // highlight.
    lists.SetObjectMode(net, false, 2);
    lists.SetObjectMode(net, true, 1);
    const qeString name = net->GetNetName();
    // State 0 is the one for which FillNetList shows no letter, so a later refresh builds the same
    // cell as the one set below.
    display.SetNetState(name, 0);
    qeColor white;
    white.SetValue(kWhite);
    display.SetNetColor(name, white);
    GridCell colorCell = GridCell::Text("");
    colorCell.backColour = ToRgb(kWhite);
    colorCell.textColour = ToRgb(ContrastColor(kWhite));
    if (colorColumn >= 0) m_grid->SetCell(row, colorColumn, colorCell);
  }
  view->Redraw();
  if (m_host) m_host->UpdateDisplayPanes(0x01);
}

// Sets or clears the highlight of the chosen nets. The name's text colour follows at once, so the
// list need not be refilled; switching off takes white as the background.
void qeBrowserRightTabDlg::HighlightRows(bool on) {
  qePCBView* view = XView();
  if (m_pageKind != PAGE_NETS || !view || !view->GetBoardPtr() || !view->GetBoardPtr()->GetNetManager()) return;
  qeLibBoard* board = view->GetBoardPtr();
  qeMgrObjCad& lists = board->GetSelectionManager();
  const uint32_t color = on ? HighlightColor(*view) : kWhite;
  for (int32_t row : XSelectedRows()) {
    const GridCell* cell = m_grid->Cell(row, 0);
    if (!cell) continue;
    qeCadNet* net = board->GetNetManager()->FindNet(cell->text.c_str());
    if (!net) continue;
    // A changed copy goes back in place of the old cell, so the name and the cell's other
    // properties are kept.
    GridCell changed = *cell;
    changed.textColour = ToRgb(ContrastColor(color));
    m_grid->SetCell(row, 0, changed);
    lists.SetObjectMode(net, on, 2);
  }
  view->Redraw();
}

// Empties the whole highlight mode, including nets that are not among the chosen rows, and works
// on either page kind.
void qeBrowserRightTabDlg::UnhighlightAll() {
  qePCBView* view = XView();
  if (!view) return;
  if (qeMgrObjCad* lists = view->XSelectionManager()) lists->ClearMode(2);
  view->Redraw();
}

void qeBrowserRightTabDlg::ShowColorDialog() {
  qePCBView* view = XView();
  if (m_pageKind != PAGE_NETS || !view) return;
  m_colorDlg.SetDialogFont(m_font);
  m_colorDlg.SetStrokeSettings(m_host != nullptr ? m_host->GetStrokeSettings() : nullptr);
  // Closing the dialog in another way changes nothing, neither the view's selection nor the cells.
  if (m_colorDlg.DoModal() != plat::ui::kIdOk) return;
  const uint32_t value = m_colorDlg.GetColor() & 0xFFFFFF;
  const bool none = m_colorDlg.IsNoColor();
  // Clears the view's selection, not the grid's, so the rows read below are still the ones the
  // user chose.
  view->ClearSelection();
  qeLibBoard* board = view->GetBoardPtr();
  qeDisplayDB& display = view->GetDisplay();
  const int32_t colorColumn = NetColumn(NET_COLOR);
  for (int32_t row : XSelectedRows()) {
    const GridCell* cell = m_grid->Cell(row, 0);
    if (!cell || cell->text.empty()) continue;
    const std::string name = cell->text;
    // Starts from the present cell to keep what is not changed here, or from an empty one when the
    // cell or the column is missing.
    GridCell colorCell = colorColumn >= 0 && m_grid->Cell(row, colorColumn) ? *m_grid->Cell(row, colorColumn)
                                                                           : GridCell::Text("");
    colorCell.backColour = ToRgb(value);
    if (board && (!board->GetNetManager() || !board->GetNetManager()->FindNet(name.c_str()))) {
      if (colorColumn >= 0) m_grid->SetCell(row, colorColumn, colorCell);
      continue;
    }
    qeColor color;
    color.SetValue(value);
    display.SetNetColor(name.c_str(), color);
    // "No colour" stores state 0 and an empty letter, a real colour state 1 and "C", matching what
    // FillNetList shows for these states.
    display.SetNetState(name.c_str(), none ? 0 : 1);
    colorCell.text = none ? "" : "C";
    colorCell.textColour = ToRgb(ContrastColor(value));
    if (colorColumn >= 0) m_grid->SetCell(row, colorColumn, colorCell);
  }
  view->Redraw();
  if (m_host) m_host->UpdateDisplayPanes(0x01);
}

// ------------------------------------------------------------ Fit Selected

void qeBrowserRightTabDlg::ToggleFitSelected(bool fromMenuChecked) {
  // The argument is the state before the toggle: true switches fitting off, false switches it on.
  // Box and host are set together, since OnIdle would otherwise turn the box back to the host's
  // value.
  auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  if (fromMenuChecked) {
    if (fit) fit->SetCheck(0);
    if (m_host) m_host->SetReportFitSelected(0);
    return;
  }
  if (fit) fit->SetCheck(1);
  if (m_host) m_host->SetReportFitSelected(1);
  // Switching on takes effect at once on the present selection instead of waiting for the next
  // one.
  if (qePCBView* view = XView()) view->ShowSelection(true);
}

void qeBrowserRightTabDlg::OnFitCheck() {
  auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  // The click has already changed the box, so its state is read and not inverted.
  const bool on = fit && fit->Check() != 0;
  if (m_host) m_host->SetReportFitSelected(on ? 1 : 0);
  if (on)
    if (qePCBView* view = XView()) view->ShowSelection(true);
}

// ---------------------------------------------------------- Save and Copy

std::string qeBrowserRightTabDlg::ListText() {
  // The column range includes both ends: four columns are asked for as 0 to 3. Without columns the
  // last would be -1, hence the early return with an empty text.
  std::string text;
  if (!m_grid || m_grid->ColumnCount() == 0) return text;
  m_grid->SetClipboardSeparator("\t");
  m_grid->GetColumnsText(text, kGridExportText | kGridExportTitles | kGridExportReport, 0,
                         m_grid->ColumnCount() - 1);
  return text;
}

bool qeBrowserRightTabDlg::WriteList(const std::string& path) {
  // Written beside the target and renamed over it only when complete, so a
  // failed write leaves an existing list intact.
  if (path.empty() || !plat::ReplaceFileAtomically(path, ListText(), 0644)) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_ARCHIVE_WRITEFAILED_S", path.c_str());
    return false;
  }
  return true;
}

void qeBrowserRightTabDlg::SaveList() {
  if (!m_grid) return;
  plat::ui::FileDialogOptions options;
  options.save = true;
  options.title = "Save";
  std::string folder = plat::DocumentsFolder();
  // The dialog must start in a folder that exists, so a missing documents folder falls back to the
  // root.
  if (folder.empty() || !plat::IsFolder(folder)) folder = "/";
  options.folder = folder;
  options.filters = {{"Text (Tab delimited) (*.txt)", "*.txt"}};
  std::string path;
  if (!plat::ui::ChooseFile(m_host ? m_host->DialogOwner() : Window(), options, path)) return;
  // Looks for a dot in the file's own name only: "/a.b/nets" becomes "/a.b/nets.txt", while
  // "/a/nets.csv" stays. For a path with no slash, npos + 1 wraps to 0 and the whole text is
  // searched.
  if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".txt";
  if (WriteList(path) && m_host) m_host->ShowSavedFile("Complete save file.\n", path);
}

void qeBrowserRightTabDlg::CopyRows() {
  // Several separate ranges are not copied; the clipboard then keeps what it held.
  if (!m_grid || !m_grid->Alive() || m_grid->SelectionRanges().size() > 1) return;
  m_grid->SetClipboardSeparator("\t");
  m_grid->SetClipboardFlags(kGridExportReport);
  m_grid->CopyColumnsToClipboard(0, m_grid->ColumnCount() - 1, true);
}

// ------------------------------------------------------------ Grid events

void qeBrowserRightTabDlg::OnGridClick(int32_t x, int32_t y) {
  // The position -1, -1 is treated as no position at all, here and in the right-button handler.
  if (x == -1 && y == -1) return;
  SelectRowsInView();
}

void qeBrowserRightTabDlg::OnGridKeyUp(uint32_t key, bool ctrl) {
  // The first group of keys and Ctrl+A pass the grid's new selection on to the view. Key 46 clears
  // net colours, which ClearNetColors itself refuses on a Parts page.
  if (key >= 33 && key <= 40) {
    SelectRowsInView();
  } else if (key == 46) {
    ClearNetColors();
  } else if (ctrl && key == 'A') {
    SelectRowsInView();
  } else if (ctrl && key == 'C') {
    CopyRows();
  }
}

void qeBrowserRightTabDlg::OnGridLeftDown() {
  // A schematic's net list has no Color column; NetColumn then gives -1, and the press is left
  // alone.
  if (m_pageKind != PAGE_NETS || !m_grid || NetColumn(NET_COLOR) < 0) return;
  if (m_grid->CurrentColumn() != NetColumn(NET_COLOR)) return;
  // The row id is noted before the dialog runs, because a position in the shown rows is not a
  // lasting name for a row.
  const int32_t row = m_grid->CurrentRow();
  ShowColorDialog();
  // Must follow the dialog, which colours all the rows chosen at that time. Afterwards the pressed
  // row alone is chosen, provided it is still among those shown.
  m_grid->ClearSelection();
  const int32_t index = m_grid->DisplayIndex(row);
  if (index >= 0) {
    m_grid->SetCurrent(row, 0);
    m_grid->AddSelectionRange({0, index, m_grid->ColumnCount() - 1, index});
  }
}

void qeBrowserRightTabDlg::OnGridRightDown(int32_t x, int32_t y) {
  if (!m_grid || (x == -1 && y == -1)) return;
  // The header is handled first, so a press there never changes which rows are chosen.
  if (y >= 0 && y < m_grid->HeaderHeight()) {
    ShowColumnMenu(x, y);
    return;
  }
  // The menu acts on the row pressed: a press outside the chosen rows
  // chooses that row alone, a press inside keeps them all.
  const int32_t index = y < m_grid->HeaderHeight() ? -1 : m_grid->HitTestRow(y);
  if (index >= 0 && index < static_cast<int32_t>(m_grid->DisplayRows().size())) {
    const int32_t row = m_grid->DisplayRows()[static_cast<size_t>(index)];
    const std::vector<int32_t> chosen = XSelectedRows();
    if (std::find(chosen.begin(), chosen.end(), row) == chosen.end()) {
      m_grid->ClearSelection();
      m_grid->SetCurrent(row, 0);
      m_grid->AddSelectionRange({0, index, m_grid->ColumnCount() - 1, index});
    }
  }
  // With several ranges chosen the view keeps its selection; the menu still acts on all the chosen
  // rows.
  if (m_grid->SelectionRanges().size() <= 1) SelectRowsInView();
  ShowRowMenu(x, y);
}

int32_t qeBrowserRightTabDlg::ShowRowMenu(int32_t x, int32_t y) {
  // The result is the command chosen, and 0 both when the menu was dismissed and when it could not
  // open, as for a press below the last row.
  if (!m_grid || !m_grid->Alive() || y < m_grid->HeaderHeight() || m_grid->HitTestRow(y) < 0) return 0;
  qePCBView* view = XView();
  const bool nets = m_pageKind == PAGE_NETS;
  auto* fitBox = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  const bool fit = fitBox && fitBox->Check() != 0;
  const bool grey = view && view->GetDisplay().IsGrayscaleView();

  plat::ui::Menu select;
  select.Append(nets ? ID_NET_FIT : ID_PART_FIT, "Fit Selected");
  select.Append(nets ? ID_NET_GRAYSCALE : ID_PART_GRAYSCALE, "Grayscale");
  // The indexes follow the order of the two Append calls above: 0 is Fit Selected, 1 is Grayscale.
  select.Items()[0].checked = fit ? 1 : 0;
  select.Items()[1].checked = grey ? 1 : 0;
  // A part list has no colours to grey.
  select.Items()[1].enabled = nets;
  plat::ui::Menu menu;
  menu.Append(nets ? ID_NET_COPY : ID_PART_COPY, "Copy");
  menu.AppendPopup("Select View", select);
  if (nets) {
    qeMgrObjCad* lists = view ? view->XSelectionManager() : nullptr;
    // The mode 2 list holds the highlighted objects; Unhighlight All is offered only while it has
    // some.
    const qeMgrObjCad::ObjectList* lit = lists ? lists->GetList(2) : nullptr;
    menu.Append(ID_NET_LENGTH, "Report Length");
    menu.Append(ID_NET_COLOR, "Display Color");
    menu.Append(ID_NET_HIGHLIGHT, "Highlight");
    menu.Append(ID_NET_UNHIGHLIGHT, "Unhighlight");
    menu.Append(ID_NET_UNHIGHLIGHT_ALL, "Unhighlight All");
    menu.Append(ID_NET_PROPERTIES, "Properties");
    // Find is used without a null test, which holds because these ids were appended just above in
    // this same branch.
    menu.Find(ID_NET_UNHIGHLIGHT)->enabled = m_host && m_host->IsSelectionHighlighted();
    menu.Find(ID_NET_UNHIGHLIGHT_ALL)->enabled = lit && lit->GetCount() > 0;
  } else {
    menu.Append(ID_PART_PROPERTIES, "Properties...");
  }
  const plat::WindowRect screen = m_grid->ScreenRect();
  // The press is given relative to the grid, the menu wants screen coordinates: a grid at 500, 200
  // pressed at 20, 60 opens it at 520, 260.
  const int32_t chosen = plat::ui::TrackPopupPlain(menu, screen.left + x, screen.top + y, Window());
  switch (chosen) {
    case 0:
      // Dismissed: nothing stays chosen, in the list or in the view.
      m_grid->ClearSelection();
      if (view) view->Redraw();
      break;
    case ID_PART_COPY:
    case ID_NET_COPY: CopyRows(); break;
    case ID_PART_FIT:
    // Passes the state read before the menu opened, which ToggleFitSelected turns the other way.
    case ID_NET_FIT: ToggleFitSelected(fit); break;
    // The Parts page's own grayscale id has no case because its item is disabled there.
    case ID_NET_GRAYSCALE:
      if (view) {
        view->GetDisplay().ToggleGrayscaleView();
        view->Redraw();
      }
      break;
    case ID_NET_LENGTH:
      if (m_host) m_host->ReportNetLength();
      break;
    case ID_NET_COLOR: ShowColorDialog(); break;
    case ID_NET_HIGHLIGHT: HighlightRows(true); break;
    case ID_NET_UNHIGHLIGHT: HighlightRows(false); break;
    case ID_NET_UNHIGHLIGHT_ALL: UnhighlightAll(); break;
    case ID_PART_PROPERTIES:
    case ID_NET_PROPERTIES:
      if (m_host) m_host->ToggleProperties();
      break;
    default: break;
  }
  return chosen;
}

int32_t qeBrowserRightTabDlg::ShowColumnMenu(int32_t x, int32_t y) {
  // The menu belongs to the Parts page alone, and the press must lie in the header and over a
  // column.
  if (!m_grid || !m_grid->Alive() || m_pageKind != PAGE_PARTS || y < 0 || y >= m_grid->HeaderHeight() ||
      m_grid->HitTestColumn(x) < 0)
    return 0;
  plat::ui::Menu menu;
  menu.Append(ID_PART_DISPLAY_PROPERTY, "Display Property...");
  const plat::WindowRect screen = m_grid->ScreenRect();
  const int32_t chosen = plat::ui::TrackPopupPlain(menu, screen.left + x, screen.top + y, Window());
  if (chosen == ID_PART_DISPLAY_PROPERTY) ChooseDisplayProperties();
  return chosen;
}

void qeBrowserRightTabDlg::ChooseDisplayProperties() {
  qePCBView* view = XView();
  if (!view || m_pageKind != PAGE_PARTS) return;
  // Names with a "." (attributes of a tool's own groups) go to the second
  // list, the others to the first; each name once.
  qeChangePropertyDisplayDlg::NameMap plain, dotted;
  // Setting the same name twice leaves one entry, so attributes shared by many components are
  // offered once.
  auto offer = [&](const qeString& name) {
    if (name.IsEmpty()) return;
    (std::strchr(static_cast<const char*>(name), '.') != nullptr ? dotted : plain).SetAt(name, true);
  };
  if (qeLibBoard* board = view->GetBoardPtr()) {
    for (const char* name : {"Geometry", "Part", "Height", "Rotation"}) offer(name);
    const auto& children = board->GetChildren();
    // Value is offered only when at least one component has one, so the flag gathers over the
    // whole loop first.
    bool anyValue = false;
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (!child || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
      const auto* comp = static_cast<const qeInstComp*>(child);
      anyValue = anyValue || !comp->GetValue().IsEmpty();
      for (auto it = comp->GetAttributeIterator(); it.GetNode() != nullptr; it++) offer(it.GetKey());
    }
    if (anyValue) offer("Value");
  } else if (qeSchematic* schematic = view->GetSchematic()) {
    for (const char* name : {"Partition", "Part", "Symbol Name", "Rotation"}) offer(name);
    const auto& sheets = schematic->GetSheets();
    for (int32_t s = 0; s < sheets.GetCount(); ++s) {
      const auto& instances = sheets.GetAt(s)->GetInstances();
      for (int32_t i = 0; i < instances.GetCount(); ++i)
        for (auto it = instances.GetAt(i)->GetAttributeIterator(); it.GetNode() != nullptr; it++) offer(it.GetKey());
    }
  } else {
    return;
  }
  qeChangePropertyDisplayDlg& dlg = view->m_propertyDisplayDlg;
  // Copied before the dialog runs, since it changes these members in place and the comparison
  // below needs the old texts.
  const std::string first = Text(dlg.m_firstProperty), second = Text(dlg.m_secondProperty);
  // These point at local maps, so they must be reset before this method returns.
  dlg.m_pPropertyNames = &plain;
  dlg.m_pAttributeNames = &dotted;
  if (m_font != nullptr) dlg.m_pFont = m_font;
  const intptr_t result = dlg.DoModal();
  // The maps go with this call.
  dlg.m_pPropertyNames = nullptr;
  dlg.m_pAttributeNames = nullptr;
  // Refilling the list also drops its selection, so it is done only after OK and only when a
  // property really changed.
  if (result == plat::ui::kIdOk && (Text(dlg.m_firstProperty) != first || Text(dlg.m_secondProperty) != second))
    Refresh();
}

bool qeBrowserRightTabDlg::HandleControl(int32_t id, uint16_t code) {
  // Notifications other than clicks belong to the base class; the ids below are handled here and
  // reported as done.
  if (code != plat::ui::kNotifyClicked) return Dialog::HandleControl(id, code);
  switch (id) {
    case IDC_SAVE: SaveList(); return true;
    case IDC_COPY: CopyRows(); return true;
    case IDC_PROPERTIES:
      if (m_host) m_host->ToggleProperties();
      return true;
    case IDC_DISPLAY:
      if (m_host) m_host->ShowDisplayControl(0);
      return true;
    case IDC_TABVIEW:
      if (m_host) m_host->ToggleTabView();
      return true;
    case IDC_FIT: OnFitCheck(); return true;
    case plat::ui::kIdOk:
    case plat::ui::kIdCancel: return true;  // the page never closes
    default: return Dialog::HandleControl(id, code);
  }
}

bool qeBrowserRightTabDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The grid's key callbacks carry no modifiers: Ctrl is read here, on the
  // way to the grid.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown || event.kind == plat::ui::InputEvent::Kind::KeyUp)
    m_ctrlHeld = (event.modifiers & plat::ui::kModControl) != 0;
  // These two keys are taken here on the press, so they reach neither the grid nor the dialog's
  // own handling.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && (event.key == 27 || event.key == 13)) return true;
  return Dialog::PreTranslate(event);
}

// Brings the button and the box in line with the host, which other parts may change. Each is
// touched only when its state differs, so idle time causes no needless redrawing.
bool qeBrowserRightTabDlg::OnIdle(int32_t count) {
  if (auto* tab = Item(IDC_TABVIEW)) {
    const bool enable = m_host != nullptr && m_host->CountOpenViews() > 1;
    if (tab->Enabled() != enable) {
      // With fewer than two open views the button is disabled and its image goes back to 424, the
      // one OnInitDialog gave it.
      tab->Enable(enable);
      if (!enable)
        if (auto* b = ItemAs<plat::ui::Button>(IDC_TABVIEW)) b->SetImage(424);
    }
  }
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) {
    const int32_t want = m_host && m_host->GetReportFitSelected() != 0 ? 1 : 0;
    if (fit->Check() != want) fit->SetCheck(want);
  }
  return Dialog::OnIdle(count);
}

// ------------------------------------------------------- The tab window

namespace {

// Holds no items: the tab control and the two pages are added in OnInitDialog.
plat::ui::DialogTemplate RightTemplate() {
  plat::ui::DialogTemplate t;
  t.id = qeBrowserRightDlg::IDD;
  t.rect = {0, 0, 300, 400};
  return t;
}

}  // namespace

qeBrowserRightDlg::qeBrowserRightDlg() : Dialog(RightTemplate()) {}

qeBrowserRightDlg::~qeBrowserRightDlg() = default;

bool qeBrowserRightDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_tabs = Window()->Add<plat::ui::TabControl>(Window(), IDC_TABS);
  // The kinds come before the pages are created, because a page picks its list by kind in its own
  // OnInitDialog and would otherwise take Parts.
  m_parts.SetPageKind(qeBrowserRightTabDlg::PAGE_PARTS);
  m_nets.SetPageKind(qeBrowserRightTabDlg::PAGE_NETS);
  // The pages are the tab window's siblings, laid over its page area; only
  // the chosen one shows.
  if (!m_parts.CreateAsChild(Window()) || !m_nets.CreateAsChild(Window())) return false;
  m_tabs->AddTab("     Parts     ");
  m_tabs->AddTab("     Nets     ");
  m_tabs->SetCurSel(0);
  m_parts.Window()->Show(true);
  m_nets.Window()->Show(false);
  const plat::WindowRect r = Window()->Rect();
  // Laid out by hand here, as OnSize does nothing until the tab control exists.
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// Both pages share the one host, and through it the same view.
void qeBrowserRightDlg::SetHost(qeBrowserHost* host) {
  m_parts.SetHost(host);
  m_nets.SetHost(host);
}

void qeBrowserRightDlg::SetPageFont(const plat::ui::Font* font) {
  if (font && Window()) Window()->SetFont(*font);
  m_parts.SetPageFont(font);
  m_nets.SetPageFont(font);
  if (font && m_tabs) m_tabs->SetFont(*font);
}

// Insets the pages by 2 at the sides and the bottom: a window of 400 by 300 gives a page from 2,
// 36 to 398, 298 and lays its controls out in 396 by 262. The std::max calls keep small windows
// from giving negative sizes.
void qeBrowserRightDlg::OnSize(int32_t width, int32_t height) {
  if (!m_tabs) return;
  m_tabs->SetRect({0, 0, width, height});
  // The pages lie over the tab window's page area, below the tab row.
  const int32_t top = 36;
  for (qeBrowserRightTabDlg* page : {&m_parts, &m_nets}) {
    if (!page->Window()) continue;
    page->Window()->SetRect({2, top, std::max(2, width - 2), std::max(top, height - 2)});
    page->LayoutControls(std::max(0, width - 4), std::max(0, height - top - 2));
  }
}

bool qeBrowserRightDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == IDC_TABS && code == plat::ui::kNotifySelChange && m_tabs) {
    ShowTab(m_tabs->CurSel());
    return true;
  }
  return Dialog::HandleControl(id, code);
}

// Serves both a click on a tab and a call from code. The tab control is set only when it shows
// another tab, and both pages are switched so that exactly one is visible.
void qeBrowserRightDlg::ShowTab(int32_t index) {
  if (index != 0 && index != 1) return;
  OnChangingTab(index);
  if (m_tabs && m_tabs->CurSel() != index) m_tabs->SetCurSel(index);
  if (m_parts.Window()) m_parts.Window()->Show(index == 0);
  if (m_nets.Window()) m_nets.Window()->Show(index == 1);
}

// Prepares the page about to be shown: it starts with no rows chosen and with its filter bar on.
// The page being left is not touched.
void qeBrowserRightDlg::OnChangingTab(int32_t index) {
  if (index != 0 && index != 1) return;
  qeBrowserRightTabDlg& page = GetPage(index);
  if (qeCBCGPGridCtrl* grid = page.GetGrid()) {
    grid->ClearSelection();
    grid->EnableFilterBar(true);
    grid->SetFilterPrompt("<all>");
  }
}

}  // namespace qeLibrary
