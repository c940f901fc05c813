// The hotkey and grid presets of the settings, snap to grid, and the
// ribbon's labels and images that follow the active view.
#include <algorithm>
#include <unordered_set>

#include "app/CMainFrame.h"
#include "foundation/qeEnvironmentINI.h"
#include "model/qeLibBoard.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::CmdUI;
using plat::ui::RibbonElement;

// Ribbon categories by index: the second "Home" (the one without Share
// Package), "Edit", "Review", "View" and "Setup".
constexpr int32_t kCatHome = 1, kCatEdit = 2, kCatReview = 5, kCatView = 6, kCatSetup = 7;
constexpr int32_t kCmdCrossProbe = 1759, kCmdLayerVisible = 1501, kCmdActiveLayerOnly = 1467, kCmdStackup = 1139,
                  kCmdFit = 1178, kCmdGuide = 1120, kCmdMirror = 1845, kCmdGrid = 1121, kCmdSnap = 1308;

template <typename F>
void Walk(const RibbonElement& e, F&& f) {
  f(e);
  for (const RibbonElement& sub : e.entries) Walk(sub, f);
}

// Every element of command `id` in category `category`, menu entries
// included. The ribbon finds elements by id alone; the category's own
// elements tell which of them stand in it.
std::vector<RibbonElement*> ElementsIn(plat::ui::Ribbon& ribbon, int32_t category, int32_t id) {
  std::vector<RibbonElement*> out;
  if (category < 0 || category >= ribbon.CategoryCount()) return out;
  std::unordered_set<const RibbonElement*> own;
  for (const plat::ui::RibbonPanel& panel : ribbon.Category(category).panels)
    for (const RibbonElement& e : panel.elements)
      Walk(e, [&](const RibbonElement& x) {
        if (x.id == id) own.insert(&x);
      });
  for (RibbonElement* e : ribbon.Elements(id))
    if (own.count(e) != 0) out.push_back(e);
  return out;
}

}  // namespace

const std::vector<CMainFrame::stHotkeyPreset>& CMainFrame::HotkeyPresets() {
  using E = qeEnvironmentINI;
  static const std::vector<stHotkeyPreset> presets = {
      {1700, E::KIND_PCB, 5}, {1701, E::KIND_PCB, 0}, {1704, E::KIND_PCB, 1}, {1703, E::KIND_PCB, 2},
      {1705, E::KIND_PCB, 3}, {1859, E::KIND_PCB, 7}, {1713, E::KIND_SCH, 5}, {1714, E::KIND_SCH, 0},
      {1715, E::KIND_SCH, 1}, {1716, E::KIND_SCH, 2}, {1717, E::KIND_SCH, 3}, {1718, E::KIND_SCH, 6},
      {1856, E::KIND_SCH, 7}, {1725, E::KIND_GRB, 5}, {1726, E::KIND_GRB, 0}, {1727, E::KIND_GRB, 1},
      {1728, E::KIND_GRB, 2}, {1729, E::KIND_GRB, 3}, {1858, E::KIND_GRB, 7}, {1730, E::KIND_GRB, 6},
  };
  return presets;
}

void CMainFrame::OnHotkeyPreset(int32_t id) {
  const auto& presets = HotkeyPresets();
  auto it = std::find_if(presets.begin(), presets.end(), [id](const stHotkeyPreset& p) { return p.id == id; });
  if (it == presets.end()) return;
  m_settings.ApplyPreset(it->style, it->kind);
  // A preset the user chose stays: a later load no longer picks one by the
  // design's origin.
  m_settings.m_autoSetHotkey = false;
  Parts().RefreshDisplayControl();
}

void CMainFrame::OnGridPreset(int n) {
  if (m_activeView == nullptr || n < 1 || n > kGridPresetEntries) return;
  const int kind = GetDesignKind();
  double x = 0, y = 0;
  // A text that does not read as intervals leaves the grid as it is.
  if (qeParseGridText(m_settings.GetGridText(kind, n - 1), x, y)) m_settings.AddGrid(kind, x, y);
  UpdateGridIndicators();
  Parts().RefreshDisplayControl();
  m_activeView->RedrawFully();
}

void CMainFrame::OnBtnSnaptogrid() {
  if (m_activeView == nullptr) return;
  const int kind = GetDesignKind();
  m_settings.SetSnapToGrid(!m_settings.GetSnapToGrid(kind), kind);
  m_activeView->RedrawFully();
}

void CMainFrame::UpdateRibbonState() {
  qePCBView* view = GetActiveDesignView();
  if (m_ribbon != nullptr && view != nullptr) {
    plat::ui::Ribbon& ribbon = *m_ribbon;
    const bool schematic = view->GetSchematic() != nullptr && view->GetBoardPtr() == nullptr;
    qeDisplayDB& display = view->GetDisplay();

    // Cross Probe: menu entries take the small pictures, the tab row's
    // button the large ones.
    const bool probing = (m_settings.m_crossProbeFlags & 2u) != 0;
    const std::vector<RibbonElement>& row = ribbon.TabRowElements();
    for (RibbonElement* e : ribbon.Elements(kCmdCrossProbe)) {
      const bool top = !row.empty() && e >= &row.front() && e <= &row.back();
      e->image = top ? (probing ? 21 : 22) : (probing ? 13 : 14);
    }

    // The layer-visibility button of the categories that carry it.
    for (int32_t category : {kCatHome, kCatReview, kCatView}) {
      for (RibbonElement* button : ElementsIn(ribbon, category, kCmdLayerVisible)) {
        button->text = schematic ? "Sheet" : (display.IsActiveLayerOnly() ? "Active" : "All");
        std::vector<RibbonElement>& entries = button->entries;
        for (RibbonElement& entry : entries)
          if (entry.id == kCmdActiveLayerOnly) entry.text = schematic ? "Display Specific Sheet" : "Active Layer Only";
        auto stackup = std::find_if(entries.begin(), entries.end(),
                                    [](const RibbonElement& entry) { return entry.id == kCmdStackup; });
        if (schematic && stackup != entries.end()) {
          // The stack-up entry goes with the line before it.
          const auto first = stackup == entries.begin() ? stackup : stackup - 1;
          entries.erase(first, stackup + 1);
        } else if (!schematic && stackup == entries.end()) {
          entries.push_back(RibbonElement::MakeSeparator());
          RibbonElement entry = RibbonElement::Make(kCmdStackup, plat::ui::ElementKind::Button, "Stackup Preferences...");
          entry.fixedText = true;
          entries.push_back(entry);
        }
      }
    }

    const bool grid = display.GetOption(QE_OPT_GRID) == 1;
    for (int32_t category = kCatHome; category <= kCatSetup; ++category) {
      for (RibbonElement* fit : ElementsIn(ribbon, category, kCmdFit))
        if (!fit->fixedText) fit->text = schematic ? "Fit Sheet" : "Fit Board";
      for (RibbonElement* e : ElementsIn(ribbon, category, kCmdGuide)) e->text = schematic ? "Black Scheme" : "Show Guides";
      for (RibbonElement* e : ElementsIn(ribbon, category, kCmdMirror)) e->text = schematic ? "White Scheme" : "Mirror View";
      // The Grid button shows whether the grid is drawn; the first two
      // categories number their pictures one further.
      const bool shifted = category == kCatHome || category == kCatEdit;
      for (RibbonElement* e : ElementsIn(ribbon, category, kCmdGrid))
        e->image = shifted ? (grid ? 6 : 7) : (grid ? 5 : 6);
    }
    ribbon.Invalidate();
  }
  Parts().UpdateRibbonState();
}

void CMainFrame::BindLayerCommands() {
  // ---- hotkey presets, ticked by the preset in use of their kind
  for (const stHotkeyPreset& p : HotkeyPresets()) {
    OnCommand(p.id, [this, id = p.id] { OnHotkeyPreset(id); });
    OnUpdate(p.id, [this, p](CmdUI& ui) { ui.SetCheck(m_settings.GetCadStyle(p.kind) == p.style ? 1 : 0); });
  }

  // ---- grids
  for (int n = 1; n <= kGridPresetEntries; ++n) OnCommand(1482 + n, [this, n] { OnGridPreset(n); });
  OnCommand(kCmdSnap, [this] { OnBtnSnaptogrid(); });
  OnUpdate(kCmdSnap, [this](CmdUI& ui) {
    ui.SetCheck(m_activeView != nullptr && CountOpenViews() > 0 && m_settings.GetSnapToGrid(GetDesignKind()) ? 1 : 0);
  });

  // ---- layer palettes, layers and sheets
  for (int n = 1; n <= kLayerSetEntries; ++n)
    OnCommand(ID_LAYER_SET_FIRST + n - 1, [this, n] { OnLayerPaletteEntry(n); });
  OnCommand(1181, [this] { OnBtnNextLayer(); });
  OnCommand(1180, [this] { OnBtnPrevLayer(); });
  OnCommand(1472, [this] { OnTopLayer(); });
  OnCommand(1473, [this] { OnBottomLayer(); });
  OnCommand(1470, [this] { OnShowAllLayers(); });
  OnCommand(1471, [this] { OnHideAllLayers(); });
  for (int32_t id : {kCmdActiveLayerOnly, kCmdLayerVisible}) OnCommand(id, [this] { OnBtnActiveLayerOnly(); });
  OnCommand(1497, [this] { OnGoTo(); });
  if (m_ribbon != nullptr)
    m_ribbon->OnHighlight([this](int32_t id, int32_t index) { OnHighlightRibbonListItem(index, id); });

  // ---- status-bar elements
  OnCommand(ID_STATUS_LAYER, [this] { OnStatusLayer(); });
  OnCommand(ID_STATUS_GRID, [this] { OnStatusGrid(); });
  OnCommand(ID_STATUS_GRID_SETUP, [this] { OnStatusDisplayOptions(); });
  OnCommand(ID_STATUS_UNIT, [this] { OnStatusSetup(); });
  OnCommand(ID_STATUS_DROPDOWN, [this] { OnStatusDropDown(); });
  OnCommand(ID_STATUS_LAYER_SETUP, [this] {
    if (m_activeView != nullptr) OnGoTo();
  });

  // ---- tab groups
  OnCommand(32851, [this] { OnNewVertTabGroup(); });
  OnCommand(32852, [this] { OnNewHorzTabGroup(); });
  OnCommand(32855, [this] { OnMoveToNextTabGroup(); });
  OnCommand(32853, [this] { OnMoveToPrevTabGroup(); });
  OnCommand(32854, [] {});
  // The tab menu's "&Close" closes the document of the tab it was opened on
  // (that tab became the active one).
  OnCommand(57602, [this] { CloseActiveDocument(); });
  OnUpdate(ID_WIN_TABVIEW, [this](CmdUI& ui) {
    if (CountOpenViews() < 2) {
      ui.Enable(false);
      return;
    }
    ui.Enable(true);
    const uint32_t rights = Client() != nullptr ? Client()->TabRights() : 0;
    const bool sideBySide = rights == plat::ui::kTabMovePrev || rights == plat::ui::kTabMoveNext;
    ui.SetImage(sideBySide ? kImageSideBySide : kImageTabbed);
    const int32_t icon = sideBySide ? kIconSideBySide : kIconTabbed;
    if (icon != m_tabViewIcon) {
      m_tabViewIcon = icon;
      Parts().SetTabViewIcon(icon);
    }
  });
}

}  // namespace qeLibrary
