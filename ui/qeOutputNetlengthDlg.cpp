#include "ui/qeOutputNetlengthDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "ui/qeOutputReportFile.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "render/qeDisplayDB.h"
#include "ui/qeNetLength.h"
#include "view/qePCBView.h"

namespace qeLibrary {

using plat::ui::GridCell;

namespace {

constexpr int32_t kBottomLayer = 4094;
constexpr int32_t kModeSegment = qeNetLength::MODE_SEGMENT;

plat::ui::DialogTemplate PageTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeOutputNetlengthDlg::IDD;
  t.rect = {0, 0, 600, 200};
  using D = qeOutputNetlengthDlg;
  t.items.push_back({D::IDC_SAVE, ItemKind::Button, "", {}, 0});
  t.items.push_back({D::IDC_COPY, ItemKind::Button, "", {}, 0});
  t.items.push_back({D::IDC_PREFERENCE, ItemKind::Button, "", {}, 0});
  t.items.push_back({D::IDC_REFRESH, ItemKind::Button, "", {}, 0});
  t.items.push_back({D::IDC_MODE, ItemKind::Combo, "", {}, 0});
  t.items.push_back({D::IDC_REALTIME, ItemKind::Check, "Real Time", {}, 0});
  t.items.push_back({D::IDC_FIT, ItemKind::Check, "Fit Selected", {}, 0});
  // The page never closes on Enter or Esc: its OK and Cancel exist only
  // hidden and disabled.
  t.items.push_back({plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  t.items.push_back(
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  return t;
}

// A length as "%g" prints it, without the locale: a German desktop still
// writes 12.5, and a saved report reads back the same everywhere.
std::string FormatLength(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

// Layer 4094 is the bottom layer: texts name it by the board's number of
// conductor layers.
int32_t LayerNumber(int32_t layer, int32_t conductors) { return layer == kBottomLayer ? conductors : layer; }

// The stack-up layers a report may give a column: conductor ids of the
// layer manager, in id order.
template <typename F>
void ForEachConductorLayer(const qeLibBoard& board, F&& visit) {
  const qeMgrLayer* layers = board.GetLayerManager();
  if (layers == nullptr) return;
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr;) {
    const uint32_t id = it.GetKey();
    it.GetNext();
    if (id != 0 && id < 0x10000000u) visit(static_cast<int32_t>(id));
  }
}

std::string PinText(const qeInstPin* pin) {
  return pin != nullptr ? std::string(static_cast<const char*>(pin->GetQualifiedName())) : std::string();
}

}  // namespace

double stNetLengthItemLengths::Total() const {
  double total = unrouted;
  for (const auto& [layer, length] : routed) total += length;
  return total;
}

qeOutputNetlengthDlg::qeOutputNetlengthDlg() : Dialog(PageTemplate()) {}

qeOutputNetlengthDlg::~qeOutputNetlengthDlg() = default;

void qeOutputNetlengthDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_grid = window.Add<qeCBCGPGridCtrl>(&window, IDC_GRID);
}

bool qeOutputNetlengthDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  static const struct {
    int32_t id, icon;
    const char* tip;
  } kButtons[] = {{IDC_SAVE, 377, "Save"}, {IDC_COPY, 375, "Copy"}, {IDC_PREFERENCE, 376, "Preference"},
                  {IDC_REFRESH, 382, "Refresh"}};
  auto* tips = Window()->Add<plat::ui::ToolTip>(Window());
  for (const auto& b : kButtons) {
    if (auto* button = ItemAs<plat::ui::Button>(b.id)) {
      button->SetProp("tip", b.tip);
      button->SetImage(b.icon);
      button->SetProp("flat", "1");
    }
    tips->AddTool(b.id, b.tip);
  }
  if (auto* mode = ItemAs<plat::ui::ComboBox>(IDC_MODE)) {
    mode->AddString("Connection");
    mode->AddString("Segment");
    mode->SetCurSel(m_engine != nullptr && m_engine->mode == kModeSegment ? 1 : 0);
  }
  if (auto* realTime = ItemAs<plat::ui::CheckBox>(IDC_REALTIME)) realTime->SetCheck(1);
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) fit->SetCheck(m_host == nullptr || m_host->GetReportFitSelected() ? 1 : 0);
  m_grid->SetProp("border", "1");
  m_grid->SetProp("hscroll", "1");
  m_grid->Show(true);
  m_grid->m_pOwner = this;
  m_grid->SetClipboardSeparator("\t");
  m_grid->SetClipboardFlags(kGridExportReport);
  // The release of a press on the grid (the screen may keep the keyboard
  // focus on its own inner window, so the click itself is the sign).
  m_grid->m_pfnOnLButtonUp = [](void* self, uint32_t, int32_t x, int32_t y, int32_t) {
    static_cast<qeOutputNetlengthDlg*>(self)->OnGridClick(x, y);
  };
  m_grid->m_pfnOnRButtonDown = [](void* self, uint32_t, int32_t x, int32_t y, int32_t phase) {
    auto* page = static_cast<qeOutputNetlengthDlg*>(self);
    if (phase == 0) {
      page->XPickCellUnder(x, y);
      return;
    }
    if (!page->m_grid->HasMultiSelection()) page->OnGridClick(x, y);
    page->ShowContextMenu(x, y);
  };
  m_grid->m_pfnOnKeyUp = [](void* self, uint32_t key, uint32_t, uint32_t) {
    auto* page = static_cast<qeOutputNetlengthDlg*>(self);
    page->OnGridKeyUp(key, page->m_ctrlHeld);
  };
  const plat::WindowRect r = Window()->Rect();
  LayoutControls(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeOutputNetlengthDlg::LayoutControls(int32_t width, int32_t height) {
  if (Window() == nullptr) return;
  const int32_t buttons[] = {IDC_SAVE, IDC_COPY, IDC_PREFERENCE, IDC_REFRESH};
  for (int32_t i = 0; i < 4; ++i)
    if (plat::ui::Widget* b = Item(buttons[i])) b->SetRect({8 + 24 * i, 2, 32 + 24 * i, 26});
  // The list and the two boxes are wide enough for their texts in the
  // desktop's font (90, 70 and 80 pixels clip them under GTK), the boxes
  // as wide as the screen draws their texts.
  if (plat::ui::Widget* c = Item(IDC_MODE)) c->SetRect({108, 2, 228, 27});
  int32_t x = 236;
  for (int32_t id : {IDC_REALTIME, IDC_FIT})
    if (plat::ui::Widget* c = Item(id)) {
      const int32_t w = std::max(id == IDC_FIT ? 120 : 100, plat::ui::FitWidth(*c, c->Text()));
      c->SetRect({x, 2, x + w, 26});
      x += w + 4;
    }
  if (m_grid != nullptr) m_grid->SetRect({0, 29, std::max(0, width), std::max(29, height)});
}

// ------------------------------------------------------------------ filling

bool qeOutputNetlengthDlg::ShowsItem(const qeNetLengthResultItem& item) const {
  if (m_engine == nullptr) return false;
  // Segment mode lists every net; the filters only concern connections.
  if (m_engine->mode != qeNetLength::MODE_CONNECTION) return true;
  const qeInstPin* end = item.GetEndPin();
  if (end == nullptr) return false;
  if (m_engine->disablePullComponents != 0 && m_engine->IsPullComponentPin(end)) return false;
  if (m_engine->disableSinglePinComponents != 0) {
    const qeInstComp* owner = qeInstVia::GetOwnerComponent(end);
    if (owner != nullptr && owner->IsPlaced() && owner->GetPins().GetCount() == 1) return false;
  }
  if (m_engine->includeSeriesComponents == 0 && item.CrossesNets()) return false;
  return true;
}

std::string qeOutputNetlengthDlg::ConnectionText(const qeNetLengthResultItem& item) const {
  const qeInstPin* start = item.GetStartPin();
  const qeInstPin* end = item.GetEndPin();
  std::string text = PinText(start) + " >";
  const auto& pins = item.GetPins();
  // Each pin with the one after it: a series part passed from pin to its
  // partner shows as the part's designator, any other pin by its name.
  for (int32_t i = 0; i + 1 < pins.GetCount(); ++i) {
    const qeInstPin* pin = pins.GetAt(i);
    if (pin == start || pin == end) continue;
    const qeInstPin* next = pins.GetAt(i + 1);
    const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
    if (m_engine != nullptr && owner != nullptr && m_engine->FindSeriesPartner(pin) == next) {
      text += std::string(static_cast<const char*>(owner->GetRefDes())) + " >";
      ++i;
      continue;
    }
    text += PinText(pin) + " >";
  }
  return text + PinText(end);
}

namespace {

// The lengths of one item as MeasureItem gives them, with the routed
// lengths in a short list in layer order instead of a map: the page
// measures every item of a run at each refill, and an item spans only a
// few layers. Sums run in the same order as over the map, so the printed
// numbers are the same.
struct stFlatLengths {
  std::vector<std::pair<int32_t, double>> routed;
  double unrouted = 0;
  double& At(int32_t layer) {
    auto it = std::lower_bound(routed.begin(), routed.end(), layer,
                               [](const std::pair<int32_t, double>& e, int32_t l) { return e.first < l; });
    if (it == routed.end() || it->first != layer) it = routed.insert(it, {layer, 0.0});
    return it->second;
  }
  double Total() const {
    double total = unrouted;
    for (const auto& [layer, length] : routed) total += length;
    return total;
  }
};

void MeasureInto(const qeNetLengthResultItem& item, stFlatLengths& lengths) {
  lengths.routed.clear();
  lengths.unrouted = 0;
  const auto& traces = item.GetTraces();
  for (int32_t t = 0; t < traces.GetCount(); ++t) {
    const qeNetTrace* trace = traces.GetAt(t);
    if (trace == nullptr) continue;
    const auto& segments = trace->GetSegments();
    const int32_t count = segments.GetCount();
    // The segments lie apart in memory: each is asked for a few ahead.
    for (int32_t s = 0; s < count && s < 4; ++s) __builtin_prefetch(segments.GetAt(s));
    for (int32_t s = 0; s < count; ++s) {
      if (s + 4 < count) __builtin_prefetch(segments.GetAt(s + 4));
      const qeNetSeg* segment = segments.GetAt(s);
      if (segment == nullptr) continue;
      // Guides are the unrouted part: their straight length; arcs count
      // along the arc.
      if (segment->GetTypeCode() == QE_TYPE_NETSEGGUIDE)
        lengths.unrouted += segment->start.GetDistance(segment->end);
      else
        lengths.At(segment->GetLayer()) += segment->GetLength();
    }
  }
}

// One measure at a time on the UI thread: its list keeps its room.
stFlatLengths& Scratch() {
  static thread_local stFlatLengths lengths;
  return lengths;
}

}  // namespace

stNetLengthItemLengths qeOutputNetlengthDlg::MeasureItem(const qeNetLengthResultItem& item) {
  stFlatLengths flat;
  MeasureInto(item, flat);
  stNetLengthItemLengths lengths;
  lengths.unrouted = flat.unrouted;
  for (const auto& [layer, length] : flat.routed) lengths.routed[layer] = length;
  return lengths;
}

void qeOutputNetlengthDlg::Refresh(qeLibBoard* board) {
  m_layerColumns.clear();
  if (m_grid == nullptr) return;
  m_refilling = true;
  m_grid->BeginUpdate();
  if (!m_grid->DisplayRows().empty()) m_grid->ClearSelection();
  m_grid->DeleteAll();
  m_grid->RemoveColumns();
  XFillRows(board);
  m_grid->EnableFilterBar(true);
  m_grid->SetFilterPrompt("<all>");
  m_grid->EndUpdate();
  m_refilling = false;
  if (Window() != nullptr) {
    const plat::WindowRect r = Window()->Rect();
    LayoutControls(r.right - r.left, r.bottom - r.top);
  }
}

void qeOutputNetlengthDlg::XFillRows(qeLibBoard* board) {
  if (m_engine == nullptr) return;
  if (m_layersInUse == nullptr) m_layersInUse = &m_engine->layersWithoutLength;
  const int32_t conductors = board != nullptr ? board->GetConductorLayerCount() : 0;
  if (board != nullptr)
    ForEachConductorLayer(*board, [&](int32_t id) { m_layersInUse->SetAt(LayerNumber(id, conductors), true); });
  for (auto it = m_engine->GetResultGroups(); it.GetNode() != nullptr;) {
    const qeNetLength::ItemVector* group = it.GetNext();
    for (int32_t i = 0; group != nullptr && i < group->GetCount(); ++i)
      if (const qeNetLengthResultItem* item = group->GetAt(i)) XScanItemLayers(*item, conductors);
  }
  XBuildColumns(board);
  uint32_t colour = kFirstGroupColour;
  for (auto it = m_engine->GetResultGroups(); it.GetNode() != nullptr;) {
    const qeNetLength::ItemVector* group = it.GetNext();
    for (int32_t i = 0; group != nullptr && i < group->GetCount(); ++i)
      if (const qeNetLengthResultItem* item = group->GetAt(i)) XAddItemRow(*item, i, conductors, colour);
    colour = colour == kFirstGroupColour ? kSecondGroupColour : kFirstGroupColour;
  }
}

void qeOutputNetlengthDlg::XScanItemLayers(const qeNetLengthResultItem& item, int32_t conductors) {
  // Only the items that get a row count: a layer used only by hidden items
  // would otherwise get a column with no value in any row.
  if (m_engine->lengthOrder != 1 || !ShowsItem(item)) return;
  stFlatLengths& lengths = Scratch();
  MeasureInto(item, lengths);
  for (const auto& [layer, length] : lengths.routed) {
    if (length <= 0) continue;
    const int32_t number = LayerNumber(layer, conductors);
    if (m_layersInUse->Contains(number) && m_layersInUse->Lookup(number)) m_layersInUse->SetAt(number, false);
  }
}

void qeOutputNetlengthDlg::XBuildColumns(qeLibBoard* board) {
  m_grid->AddColumn("index", 0);
  m_grid->AddColumn("Net Name", 140);
  if (m_engine->mode != kModeSegment) m_grid->AddColumn("Connection", 200);
  m_grid->AddColumn("Vias", 50);
  m_grid->AddColumn("Total Length", 90);
  m_grid->AddColumn("Unrouted", 90);
  if (m_engine->lengthOrder == 0) {
    m_grid->AddColumn("Outer Layer", 90);
    m_grid->AddColumn("Inner Layer", 90);
  } else if (m_engine->lengthOrder == 1 && board != nullptr) {
    const int32_t conductors = board->GetConductorLayerCount();
    ForEachConductorLayer(*board, [&](int32_t id) {
      const int32_t number = LayerNumber(id, conductors);
      if (!m_layersInUse->Contains(number) || m_layersInUse->Lookup(number) || m_layerColumns.count(number)) return;
      m_layerColumns[number] = m_grid->AddColumn("Layer" + std::to_string(number), 90);
    });
  }
}

void qeOutputNetlengthDlg::XAddItemRow(const qeNetLengthResultItem& item, int32_t index, int32_t conductors,
                                       uint32_t colour) {
  if (!ShowsItem(item)) return;
  stFlatLengths& lengths = Scratch();
  MeasureInto(item, lengths);
  // Every cell of the row in the group's colour; layer columns of layers
  // the item does not use stay empty. The cells are made in the row's own
  // storage.
  const int32_t row = m_grid->AddRow();
  const int32_t columns = m_grid->ColumnCount();
  static thread_local std::vector<std::string> texts;
  texts.clear();
  texts.resize(static_cast<size_t>(columns));
  size_t col = 0;
  auto put = [&](size_t at, std::string text) {
    if (at < texts.size()) texts[at] = std::move(text);
  };
  put(col++, std::to_string(index));
  put(col++, static_cast<const char*>(item.GetNameRef()));
  if (m_engine->mode != kModeSegment) {
    if (m_engine->mode == qeNetLength::MODE_CONNECTION) put(col, ConnectionText(item));
    ++col;
  }
  put(col++, std::to_string(item.GetViaCount()));
  put(col++, FormatLength(lengths.Total()));
  put(col++, FormatLength(lengths.unrouted));
  if (m_engine->lengthOrder == 0) {
    double outer = 0, inner = 0;
    for (const auto& [layer, length] : lengths.routed) (layer == 1 || layer == kBottomLayer ? outer : inner) += length;
    put(col++, FormatLength(outer));
    put(col++, FormatLength(inner));
  } else if (m_engine->lengthOrder == 1) {
    for (const auto& [layer, length] : lengths.routed) {
      auto found = m_layerColumns.find(LayerNumber(layer, conductors));
      if (found != m_layerColumns.end()) put(static_cast<size_t>(found->second), FormatLength(length));
    }
  }
  for (int32_t c = 0; c < columns; ++c) {
    GridCell cell;
    cell.text = std::move(texts[static_cast<size_t>(c)]);
    cell.readOnly = true;
    cell.backColour = colour;
    m_grid->SetCell(row, c, std::move(cell));
  }
}

// ---------------------------------------------------------------- selection

void qeOutputNetlengthDlg::XPickCellUnder(int32_t x, int32_t y) {
  // A right press outside the selection picks the cell under it, as a
  // left press would; inside, the selection stays for the menu.
  const int32_t index = m_grid->HitTestRow(y);
  const int32_t col = m_grid->HitTestColumn(x);
  if (index < 0 || col < 0) return;
  for (const plat::ui::GridRange& range : m_grid->SelectionRanges())
    if (range.Contains(index, col)) return;
  plat::ui::InputEvent press;
  press.kind = plat::ui::InputEvent::Kind::ButtonDown;
  press.button = plat::ui::InputEvent::Button::Left;
  press.x = x;
  press.y = y;
  // The kit's own press (not the control's): no callbacks, no check flips.
  m_grid->plat::ui::Grid::OnInput(press);
}

bool qeOutputNetlengthDlg::XFitSelected() const {
  const auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT);
  return fit != nullptr && fit->Check() != 0;
}

void qeOutputNetlengthDlg::SelectRowObjects() {
  if (m_engine == nullptr || m_grid == nullptr || m_host == nullptr) return;
  if (m_grid->CurrentRow() == 0 && m_grid->SelectionRanges().empty()) return;
  qePCBView* view = m_host->GetNetLengthView();
  qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  if (board == nullptr) return;
  board->GetSelectionManager().ClearSelection();
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  for (const plat::ui::GridRange& range : m_grid->SelectionRanges()) {
    for (int32_t r = std::max(0, range.top); r <= range.bottom && r < static_cast<int32_t>(shown.size()); ++r) {
      const GridCell* indexCell = m_grid->Cell(shown[r], 0);
      const GridCell* keyCell = m_grid->Cell(shown[r], 1);
      if (indexCell == nullptr || keyCell == nullptr) continue;
      const int32_t index = static_cast<int32_t>(std::strtol(indexCell->text.c_str(), nullptr, 10));
      m_engine->SelectResultItem(keyCell->text.c_str(), index);
    }
  }
  view->ShowSelection(XFitSelected() || view->GetDisplay().IsGrayscaleView());
}

void qeOutputNetlengthDlg::OnGridClick(int32_t x, int32_t y) {
  if (m_grid == nullptr || m_grid->Editing() || (x == -1 && y == -1)) return;
  // A single current cell: the click counts only on it (not on the header
  // or below the last row).
  if (!m_grid->HasMultiSelection()) {
    const int32_t row = m_grid->HitTestRow(y);
    const int32_t col = m_grid->HitTestColumn(x);
    if (row < 0 || col < 0 || m_grid->DisplayRows()[row] != m_grid->CurrentRow() || col != m_grid->CurrentColumn())
      return;
  }
  SelectRowObjects();
}

void qeOutputNetlengthDlg::OnGridKeyUp(uint32_t key, bool ctrl) {
  if (key >= 33 && key <= 40) {
    SelectRowObjects();
  } else if (ctrl && key == 'A') {
    SelectRowObjects();
  } else if (ctrl && key == 'C') {
    CopyToClipboard();
  }
}

int32_t qeOutputNetlengthDlg::ShowContextMenu(int32_t x, int32_t y) {
  qePCBView* view = m_host != nullptr ? m_host->GetNetLengthView() : nullptr;
  if (view == nullptr || m_grid == nullptr) return 0;
  plat::ui::Menu selectView;
  selectView.Append(ID_FIT, "Fit Selected");
  selectView.Append(ID_GRAYSCALE, "Grayscale");
  selectView.Find(ID_FIT)->checked = XFitSelected() ? 1 : 0;
  selectView.Find(ID_GRAYSCALE)->checked = view->GetDisplay().IsGrayscaleView() ? 1 : 0;
  selectView.Find(ID_GRAYSCALE)->enabled = false;
  plat::ui::Menu menu;
  menu.Append(ID_COPY, "Copy");
  menu.AppendPopup("Select View", selectView);
  menu.Append(ID_PROPERTIES, "Properties...");
  const plat::WindowRect screen = m_grid->ScreenRect();
  const int32_t chosen = plat::ui::TrackPopupPlain(menu, screen.left + x, screen.top + y, Window());
  switch (chosen) {
    case ID_COPY:
      CopyToClipboard();
      break;
    case ID_FIT:
      if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT)) fit->SetCheck(fit->Check() != 0 ? 0 : 1);
      OnFitSelected();
      break;
    case ID_PROPERTIES:
      m_host->ShowProperties();
      break;
    default:
      // Dismissed: the rows and the view's current review let go.
      m_grid->ClearSelection();
      view->m_currentReview = nullptr;
      view->Invalidate();
      break;
  }
  return chosen;
}

// ------------------------------------------------------------ Save and Copy

void qeOutputNetlengthDlg::CopyToClipboard() {
  if (m_grid == nullptr || !m_grid->Alive() || m_grid->SelectionRanges().size() > 1 || m_grid->ColumnCount() < 2)
    return;
  m_grid->SetClipboardSeparator("\t");
  m_grid->CopyColumnsToClipboard(1, m_grid->ColumnCount() - 1, true);
}

std::string qeOutputNetlengthDlg::ReportText() const { return qeGridReportText(m_grid); }

bool qeOutputNetlengthDlg::WriteReport(const std::string& path) const { return qeWriteReportFile(path, ReportText()); }

void qeOutputNetlengthDlg::OnBtnSave() {
  plat::ui::Widget* owner = m_host != nullptr && m_host->DialogOwner() ? m_host->DialogOwner() : Window();
  std::string path;
  if (m_grid == nullptr || !qeChooseReportFile(owner, path)) return;
  if (WriteReport(path) && m_host != nullptr) m_host->ShowSavedFile("Complete save file.\n", path);
}

// ----------------------------------------------------------------- switches

void qeOutputNetlengthDlg::OnRealTime() {
  if (m_engine == nullptr) return;
  const auto* box = ItemAs<plat::ui::CheckBox>(IDC_REALTIME);
  m_engine->realTime = box != nullptr && box->Check() != 0 ? 1 : 0;
  if (m_engine->realTime != 0 && m_host != nullptr) m_host->RunNetLength();
}

void qeOutputNetlengthDlg::OnFitSelected() {
  qePCBView* view = m_host != nullptr ? m_host->GetNetLengthView() : nullptr;
  if (view == nullptr) return;
  const bool on = XFitSelected();
  if (on) view->ShowSelection(true);
  m_host->SetReportFitSelected(on ? 1 : 0);
}

void qeOutputNetlengthDlg::OnModeChanged() {
  if (m_engine == nullptr) return;
  const auto* mode = ItemAs<plat::ui::ComboBox>(IDC_MODE);
  m_engine->mode = mode != nullptr && mode->CurSel() == 1 ? kModeSegment : qeNetLength::MODE_CONNECTION;
  if (m_engine->realTime != 0 && m_host != nullptr) m_host->RunNetLength();
}

bool qeOutputNetlengthDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == IDC_MODE && code == plat::ui::kNotifySelChange) {
    OnModeChanged();
    return true;
  }
  if (code != plat::ui::kNotifyClicked) return Dialog::HandleControl(id, code);
  switch (id) {
    case IDC_SAVE: OnBtnSave(); return true;
    case IDC_COPY: CopyToClipboard(); return true;
    case IDC_PREFERENCE:
      if (m_host != nullptr) m_host->ShowNetLengthPreferences();
      return true;
    case IDC_REFRESH:
      if (m_host != nullptr) m_host->RunNetLength();
      return true;
    case IDC_REALTIME: OnRealTime(); return true;
    case IDC_FIT: OnFitSelected(); return true;
    case plat::ui::kIdOk:
    case plat::ui::kIdCancel: return true;  // the page never closes
    default: return Dialog::HandleControl(id, code);
  }
}

bool qeOutputNetlengthDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The grid's key callbacks carry no modifiers: Ctrl is read on the way.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown || event.kind == plat::ui::InputEvent::Kind::KeyUp)
    m_ctrlHeld = (event.modifiers & plat::ui::kModControl) != 0;
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && (event.key == plat::ui::kKeyEscape || event.key == plat::ui::kKeyReturn))
    return true;
  return Dialog::PreTranslate(event);
}

bool qeOutputNetlengthDlg::OnIdle(int32_t count) {
  // The shared Fit Selected switch may have been changed by another page.
  if (auto* fit = ItemAs<plat::ui::CheckBox>(IDC_FIT); fit != nullptr && m_host != nullptr) {
    const int32_t want = m_host->GetReportFitSelected() != 0 ? 1 : 0;
    if (fit->Check() != want) fit->SetCheck(want);
  }
  if (auto* mode = ItemAs<plat::ui::ComboBox>(IDC_MODE); mode != nullptr && m_engine != nullptr) {
    const int32_t want = m_engine->mode == kModeSegment ? 1 : 0;
    if (mode->CurSel() != want) mode->SetCurSel(want);
  }
  return Dialog::OnIdle(count);
}

}  // namespace qeLibrary
