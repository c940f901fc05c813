// The ribbon's layer palettes with their "Views" entry, the layer and sheet
// navigation, layer visibility, the Go To pickers, the status-bar elements
// and the renaming of layers and sheets.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/CMainFrame.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/menu.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::ElementKind;
using plat::ui::RibbonElement;

// The categories that carry a layer palette and the small picture of each
// palette's "Views" entry.
struct stPalettePlace {
  int32_t category;
  int32_t image;
};
constexpr stPalettePlace kPalettePlaces[] = {{2, 12}, {7, 10}, {6, 10}};

constexpr int32_t kTopLayer = 1, kBottomLayer = 4094;

// A schematic view: a schematic and no board.
bool ShowsSchematicOnly(const qePCBView& view) {
  return view.GetSchematic() != nullptr && view.GetBoardPtr() == nullptr;
}

// The leading digits of an entry's text as a number (0 without any).
int32_t LeadingNumber(const std::string& text) {
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Why a new name is refused, for the messages of sheets and layers alike
// (`what` is "sheet" or "layer"); empty when the text may be a name.
qeString CharacterProblem(const qeString& name, const char* what) {
  const std::string text = static_cast<const char*>(name);
  for (unsigned char c : text)
    if (c < 32 || c == 127)
      return qeMsgFormat("Can not change %s name contains invalid character.\nplease select another name.\n\n%s",
                         what, text.c_str());
  if (text.find_first_of("'\"\\") != std::string::npos)
    return qeMsgFormat(
        "Can not change %s name contains ' or \" or \\ character.\nplease select another name.\n\n%s", what,
        text.c_str());
  return qeString("");
}

}  // namespace

// ---------------------------------------------------------------- palettes

std::vector<RibbonElement*> CMainFrame::LayerPalettes() {
  std::vector<RibbonElement*> out;
  if (m_ribbon == nullptr) return out;
  for (const stPalettePlace& place : kPalettePlaces)
    if (place.category < m_ribbon->CategoryCount())
      if (RibbonElement* palette = m_ribbon->ElementIn(place.category, ID_LAYER_PALETTE)) out.push_back(palette);
  return out;
}

void CMainFrame::UpdateLayerPalettes() {
  // The galleries' own pictures are their owner's; the frame keeps the
  // "Views" entries in step with the view they were bound to.
  Parts().UpdateLayerPalettes();
  FillLayerPalettes();
}

void CMainFrame::FillLayerPalettes() {
  if (m_ribbon == nullptr) return;
  for (const stPalettePlace& place : kPalettePlaces)
    if (place.category < m_ribbon->CategoryCount())
      if (RibbonElement* palette = m_ribbon->ElementIn(place.category, ID_LAYER_PALETTE))
        FillLayerPalette(*palette, place.image);
  m_ribbon->Invalidate();
}

void CMainFrame::FillLayerPalette(RibbonElement& palette, int32_t image) {
  std::vector<RibbonElement>& entries = palette.entries;
  std::erase_if(entries, [](const RibbonElement& e) { return e.id == ID_PALETTE_VIEWS; });
  qePCBView* view = GetActiveDesignView();
  // Layer sets and the whole-board commands mean nothing for a schematic or
  // while one layer alone shows.
  if (view == nullptr || view->GetBoardPtr() == nullptr || view->GetDisplay().IsActiveLayerOnly()) return;
  RibbonElement views = RibbonElement::Make(ID_PALETTE_VIEWS, ElementKind::MenuButton, "Views", image);
  views.fixedText = true;
  auto entry = [](int32_t id, const char* text) {
    RibbonElement e = RibbonElement::Make(id, ElementKind::Button, text);
    e.fixedText = true;
    return e;
  };
  views.entries = {entry(1470, "Show All"), entry(1471, "Hide All"), RibbonElement::MakeSeparator(),
                   entry(1472, "Top"),      entry(1473, "Bottom"),   RibbonElement::MakeSeparator()};
  int n = 0;
  for (auto it = view->m_savedViews.GetIterator(); it.GetNode() != nullptr && n < kLayerSetEntries; ++n) {
    const qeString name = it.GetKey();
    it.GetNext();
    views.entries.push_back(entry(ID_LAYER_SET_FIRST + n, static_cast<const char*>(name)));
  }
  entries.insert(entries.begin(), std::move(views));
}

void CMainFrame::OnLayerPaletteEntry(int n) {
  std::vector<RibbonElement*> palettes = LayerPalettes();
  if (palettes.empty() || n < 1 || n > kLayerSetEntries) return;
  const int32_t id = ID_LAYER_SET_FIRST + n - 1;
  for (const RibbonElement& views : palettes.front()->entries) {
    if (views.id != ID_PALETTE_VIEWS) continue;
    for (const RibbonElement& e : views.entries) {
      if (e.id != id || e.text.empty()) continue;
      Parts().ApplyLayerSet(e.text.c_str());
      UpdateDisplayPanes(-1);
      return;
    }
  }
}

intptr_t CMainFrame::OnHighlightRibbonListItem(int32_t index, int32_t list) {
  qePCBView* view = GetActiveDesignView();
  if (list != ID_LAYER_PALETTE || view == nullptr || m_ribbon == nullptr) return 0;
  // The gallery under the pointer is the active category's.
  RibbonElement* gallery = m_ribbon->ActiveCategory() >= 0
                               ? m_ribbon->ElementIn(m_ribbon->ActiveCategory(), ID_LAYER_PALETTE)
                               : nullptr;
  if (gallery == nullptr) {
    std::vector<RibbonElement*> palettes = LayerPalettes();
    gallery = palettes.empty() ? nullptr : palettes.front();
  }
  int32_t layer = -1;
  if (gallery != nullptr && index >= 0 && index < static_cast<int32_t>(gallery->items.size())) {
    layer = LeadingNumber(gallery->items[static_cast<size_t>(index)]);
    // The icons show the stack-up's numbers: the layer stored under that
    // number is the one to preview.
    if (const qeLayerStackupDB* stackup = qeStackupOf(*view))
      if (const uint32_t id = stackup->GetLayerOfNumber(static_cast<uint32_t>(layer)); id != 0)
        layer = static_cast<int32_t>(id);
  }
  qeDisplayDB& display = view->GetDisplay();
  display.SetPreviewLayer(layer);
  display.UpdateVisibleObjects();
  view->RedrawFully();
  return 0;
}

// ---------------------------------------------------------- layers, sheets

void CMainFrame::OnBtnNextLayer() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (ShowsSchematicOnly(*view)) SetBrowserRefresh(true);
  NextLayer();
}

void CMainFrame::OnBtnPrevLayer() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (ShowsSchematicOnly(*view)) SetBrowserRefresh(true);
  PrevLayer();
}

namespace {

enum class End { Top, Bottom };

// Top and Bottom: a board's first or last conductor layer, a schematic's
// first or last sheet.
void GoToEnd(CMainFrame& frame, qePCBView& view, End end) {
  qeDisplayDB& display = view.GetDisplay();
  if (view.GetBoardPtr() != nullptr) {
    display.SetActiveLayer(end == End::Top ? kTopLayer : kBottomLayer);
    display.UpdateVisibleObjects();
    view.RedrawFully();
    frame.UpdateDisplayPanes(-1);
    return;
  }
  if (view.GetSchematic() == nullptr) return;
  display.SetActiveSheet(end == End::Top ? 1 : std::max(1, display.GetSheetCount()));
  view.ZoomAll(false);
  frame.RefreshAllPanes(true, true);
  view.UpdateTitle();
  view.RedrawFully();
}

}  // namespace

void CMainFrame::OnTopLayer() {
  if (qePCBView* view = GetActiveDesignView()) GoToEnd(*this, *view, End::Top);
}

void CMainFrame::OnBottomLayer() {
  if (qePCBView* view = GetActiveDesignView()) GoToEnd(*this, *view, End::Bottom);
}

void CMainFrame::OnShowAllLayers() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  view->GetDisplay().SetAllLayersVisible(true);
  view->GetDisplay().UpdateVisibleObjects();
  UpdateDisplayPanes(-1);
  view->RedrawFully();
}

void CMainFrame::OnHideAllLayers() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  view->GetDisplay().SetAllLayersVisible(false);
  view->GetDisplay().UpdateVisibleObjects();
  UpdateDisplayPanes(-1);
  view->RedrawFully();
}

void CMainFrame::OnBtnActiveLayerOnly() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  // A schematic shows one sheet at a time: its "Display Specific Sheet"
  // picks the sheet.
  if (ShowsSchematicOnly(*view)) {
    OnGoTo();
    return;
  }
  ToggleActiveLayerOnly(-1);
}

void CMainFrame::OnGoTo() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  const bool schematic = ShowsSchematicOnly(*view);
  if (!schematic && view->GetBoardPtr() == nullptr) return;
  if (Dialogs().IsGoToPickerVisible(schematic)) {
    Dialogs().FocusGoToPicker(schematic);
    return;
  }
  // Top-left corner 200 pixels left of and above the main window's centre.
  const plat::WindowRect r = Rect();
  const int32_t left = r.left + (r.right - r.left) / 2 - kPickerOffset;
  const int32_t top = r.top + (r.bottom - r.top) / 2 - kPickerOffset;
  const int32_t width = schematic ? kSheetPickerWidth : kLayerPickerSize;
  Dialogs().ShowGoToPicker(*view, schematic, {left, top, left + width, top + kLayerPickerSize});
}

void CMainFrame::UpdateActiveLayerPicker() {
  if (m_activeView == nullptr) {
    ShowMessageBox("The document doesn't exist.");
    return;
  }
  Parts().UpdateActiveLayerPicker();
  RefillGoToPickers();
}

// ------------------------------------------------------------- status bar

void CMainFrame::OnStatusLayer() {
  if (m_activeView == nullptr) return;
  const uint32_t keys = m_statusBar != nullptr ? m_statusBar->ClickModifiers() : 0;
  if ((keys & (plat::ui::kModControl | plat::ui::kModShift)) != 0)
    OnBtnPrevLayer();
  else
    OnBtnNextLayer();
}

void CMainFrame::OnStatusGrid() {
  if (m_activeView == nullptr) return;
  const int kind = GetDesignKind();
  const int count = m_settings.GetGridCount(kind);
  if (count == 0) {
    ShowDisplayControl(2);
    return;
  }
  if (count == 1) return;
  // The first grid moves to the end: the second is the grid in use.
  m_settings.CycleGrid(kind);
  m_activeView->RedrawFully();
  UpdateGridIndicators();
  Parts().RefreshDisplayControl();
}

void CMainFrame::OnStatusDisplayOptions() {
  if (m_activeView != nullptr) ShowDisplayControl(2);
}

void CMainFrame::OnStatusSetup() {
  if (m_activeView != nullptr) ShowSetupDialog(0);
}

plat::ui::Menu CMainFrame::MakeStatusDropDown() {
  // The grid presets of the active kind, as the ribbon's "Grids" entry
  // lists them: the grid in use, then the presets.
  plat::ui::Menu menu;
  RibbonElement list;
  FillGridPresetList(list, XActiveGridKind());
  if (list.entries.empty()) return menu;
  for (const RibbonElement& entry : list.entries.front().entries)
    if (entry.kind == ElementKind::Separator)
      menu.AppendSeparator();
    else
      menu.Append(entry.id, entry.text);
  return menu;
}

void CMainFrame::OnStatusDropDown() {
  if (m_statusBar == nullptr || m_activeView == nullptr) return;
  const int32_t index = m_statusBar->IndexOf(ID_STATUS_DROPDOWN);
  if (index < 0) return;
  plat::ui::Menu menu = MakeStatusDropDown();
  if (menu.Items().empty()) return;
  // The menu opens at the element, the elements before it being laid out
  // side by side from the bar's left edge.
  plat::CursorPoint at = ScreenOrigin(*m_statusBar);
  for (int32_t i = 0; i < index; ++i)  // an element's record starts with its id
    at.x += m_statusBar->ElementWidth(std::atoi(m_statusBar->Prop("element." + std::to_string(i)).c_str()));
  plat::ui::TrackPopup(menu, at.x, at.y, this, true);
}

// --------------------------------------------------------------- renaming

bool CMainFrame::RenameSheet(qeSchSheet* sheet, const qeString& name, bool refresh) {
  if (sheet == nullptr) {
    ShowMessageBox("Can not found sheet information to rename.\nplease select another sheet.");
    return false;
  }
  if (std::string(static_cast<const char*>(sheet->name)) == static_cast<const char*>(name)) return true;
  if (name.IsEmpty()) {
    ShowMessageBox("Can not change empty sheet name.\nplease select another name.");
    return false;
  }
  const qeObject* owner = sheet->GetOwner();
  if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_SCHEMATIC) {
    // Names differ by their bytes: another letter case is another name.
    const qeContainerVector<qeSchSheet*>& sheets = static_cast<const qeSchematic*>(owner)->GetSheets();
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
      const qeSchSheet* other = sheets.GetAt(i);
      if (other == nullptr || other == sheet) continue;
      if (std::string(static_cast<const char*>(other->name)) == static_cast<const char*>(name)) {
        ShowMessageBox("Can not change to the same sheet name.\nplease select another name.");
        return false;
      }
    }
  }
  if (const qeString problem = CharacterProblem(name, "sheet"); !problem.IsEmpty()) {
    ShowMessageBox(problem);
    return false;
  }
  sheet->name = name;
  if (!refresh) return true;
  UpdateDisplayPanes(-1);
  RefreshBrowser();
  Parts().FillLayerPairs();
  Parts().RefreshComparePage();
  Parts().ShowPropertiesOf(nullptr);
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_MAIN)) pane->ShowObjectInfo(nullptr, 0, {}, nullptr);
  if (m_statusBar != nullptr) m_statusBar->Invalidate();
  if (m_activeView != nullptr) m_activeView->UpdateTitle();
  return true;
}

bool CMainFrame::RenameLayer(qePcbLayer* layer, const qeString& name, bool refresh) {
  if (layer == nullptr) {
    ShowMessageBox("Can not found layer information to rename.\nplease select another layer.");
    return false;
  }
  if (std::string(static_cast<const char*>(layer->GetName())) == static_cast<const char*>(name)) return true;
  if (name.IsEmpty()) {
    ShowMessageBox("Can not change empty layer name.\nplease select another name.");
    return false;
  }
  // Conductor layers must stay apart by name; a Gerber board keeps the
  // names of its files, which may repeat.
  const qePCBView* view = GetActiveDesignView();
  const qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  const bool gerber = GetDesignKind() == qeEnvironmentINI::KIND_GRB;
  if (board != nullptr && !gerber) {
    const int count = board->GetConductorLayerCount();
    std::vector<int32_t> ids;
    for (int32_t id = 1; id < count; ++id) ids.push_back(id);
    ids.push_back(kBottomLayer);
    for (int32_t id : ids) {
      const qePcbLayer* other = board->FindLayer(id);
      if (other == nullptr || other == layer) continue;
      if (std::string(static_cast<const char*>(other->GetName())) == static_cast<const char*>(name)) {
        ShowMessageBox("Can not change to the same layer name.\nplease select another name.");
        return false;
      }
    }
  }
  if (const qeString problem = CharacterProblem(name, "layer"); !problem.IsEmpty()) {
    ShowMessageBox(problem);
    return false;
  }
  layer->SetName(name);
  if (!refresh) return true;
  UpdateDisplayPanes(-1);
  RefreshBrowser();
  Parts().FillLayerPairs();
  Parts().RefreshComparePage();
  Parts().ShowPropertiesOf(nullptr);
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_MAIN)) pane->ShowObjectInfo(nullptr, 0, {}, nullptr);
  if (m_statusBar != nullptr) m_statusBar->Invalidate();
  return true;
}

}  // namespace qeLibrary
