/*
 * Edits the input bindings of one document kind through one combo box per slot, where the selected
 * index is itself the stored value. The slot number ties everything together: it picks the entry
 * list, the box id and the key in the settings, and the row tables refer to it for the layout.
 * OnActionChange and OnPreset write bindings and switch the automatic flag off, while OnAutoSet
 * stores only that flag. Refresh goes the other way, from settings to controls, so the settings
 * and the document kind have to be set before it runs.
 */
#include "ui/qeOptionsHotkey.h"

#include <vector>

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;
using H = qeDisplayControlHotkeyDlg;
using Env = qeEnvironmentINI;

// The action lists; an index into a slot's list is what the settings keep.
const std::vector<const char*> kListA = {"None", "Floating Pan", "Center View", "Zoom in/out", "Zoom area"};
// An index has a meaning only together with its slot's list: 2 is "Center View" in kListA but
// "Grab Pan" here, and 3 is "Scroll Up" in kListE but "Scroll Down" in kListF. Moving a slot to
// another list therefore changes what its stored value does.
const std::vector<const char*> kListB = {"None", "Stroke", "Grab Pan", "Allegro Pan", "Zoom area"};
const std::vector<const char*> kListC = {"None", "Popup", "Center View"};
const std::vector<const char*> kListD = {"None", "Stroke", "Grab Pan"};
const std::vector<const char*> kListE = {"None", "Zoom in", "Zoom out", "Scroll Up"};
const std::vector<const char*> kListF = {"None", "Zoom in", "Zoom out", "Scroll Down"};
const std::vector<const char*> kListG = {"None", "Zoom in", "Zoom out"};
const std::vector<const char*> kListH = {"None", "Pre Page", "Next Page", "Scroll Left"};
const std::vector<const char*> kListI = {"None", "Pre Page", "Next Page", "Scroll Right"};
// The paging keys' list: "Next Page" comes before "Pre Page" here.
const std::vector<const char*> kListK = {"None",      "Fit Board", "Next Page",   "Pre Page",    "Start Page",  "End Page",
                                         "Zoom in",   "Zoom out",  "Scroll Up",   "Scroll Down", "Scroll Left", "Scroll Right"};

// One entry per slot, in the order of the settings' keys. If the slot count grew without a new
// entry here, the missing pointer would be null and FillActionLists would dereference it.
const std::vector<const char*>* const kSlotLists[H::kSlotCount] = {
    &kListA, &kListB, &kListC, &kListD, &kListE, &kListF, &kListG, &kListG, &kListH, &kListI, &kListK,
    &kListK, &kListK, &kListK, &kListK, &kListK, &kListK, &kListK, &kListK, &kListK, &kListK, &kListK};

// Captions of the preset buttons for a PCB, schematic and Gerber page.
const char* const kCaptions[H::kPresetCount][Env::KIND_COUNT] = {
    {"Default", "Default", "Default"},
    {"Allegro", "Concept HDL", "Allegro"},
    {"Board Station", "Design Architect", "Board Station"},
    {"Xpedition", "DxDesigner", "Xpedition"},
    {"PADS", "PADS Logic", "PADS"},
    {"Zuken", "Zuken Schematic", "Zuken"},
    {"OrCAD", "OrCAD Capture", "CAM 350"},
};

// Row labels: one per row, with Ctrl and Shift labels where the row has
// three boxes. Ids from 1900.
struct Row {
  const char* label;
  int32_t labelId;
  // Ctrl and Shift come as a pair: the code tests only ctrlSlot before it uses both, so a row with
  // one must have the other.
  int32_t slot, ctrlSlot, shiftSlot;  // -1: none
  int32_t ctrlLabelId, shiftLabelId;
};
const Row kMiddleRows[] = {
    {"Middle Click :", 1900, Env::MCLICK, -1, -1, 0, 0},
    {"Middle Drag :", 1901, Env::MDRAG, -1, -1, 0, 0},
    {"Scroll Up :", 1902, Env::SCROLLUP, Env::SCROLLUPCTRL, Env::SCROLLUPSHIFT, 1910, 1911},
    {"Scroll Down :", 1903, Env::SCROLLDOWN, Env::SCROLLDOWNCTRL, Env::SCROLLDOWNSHIFT, 1912, 1913},
};
const Row kRightRows[] = {
    {"Right Click :", 1904, Env::RCLICK, -1, -1, 0, 0},
    {"Right Drag :", 1905, Env::RDRAG, -1, -1, 0, 0},
};
// Every row here has all three slots, and MakeTemplate relies on it by adding the Ctrl and Shift
// labels without a test.
const Row kKeyRows[] = {
    {"Page Up :", 1906, Env::PAGEUPNORMAL, Env::PAGEUPCTRL, Env::PAGEUPSHIFT, 1914, 1915},
    {"Page Down :", 1907, Env::PAGEDOWNNORMAL, Env::PAGEDOWNCTRL, Env::PAGEDOWNSHIFT, 1916, 1917},
    {"Home :", 1908, Env::HOMENORMAL, Env::HOMECTRL, Env::HOMESHIFT, 1918, 1919},
    {"End :", 1909, Env::ENDNORMAL, Env::ENDCTRL, Env::ENDSHIFT, 1920, 1921},
};

plat::ui::DialogTemplate MakeTemplate() {
  std::vector<DialogItem> items;
  items.push_back({H::kAutoSetId, ItemKind::Check, "Set the mouse automatically based on the data format.", {}, 0});
  items.push_back({H::kSetAsId, ItemKind::Static, "Set As :", {}, 0});
  // The PCB captions are only a start; Refresh replaces them with those of the page's own document
  // kind.
  for (int32_t i = 0; i < H::kPresetCount; ++i)
    items.push_back({H::kPresetIds[i], ItemKind::Button, kCaptions[i][Env::KIND_PCB], {}, 0});
  for (const Row& row : kMiddleRows) items.push_back({row.labelId, ItemKind::Static, row.label, {}, 0});
  for (const Row& row : kRightRows) items.push_back({row.labelId, ItemKind::Static, row.label, {}, 0});
  for (const Row& row : kMiddleRows)
    if (row.ctrlSlot >= 0) {
      items.push_back({row.ctrlLabelId, ItemKind::Static, "Ctrl", {}, 0});
      items.push_back({row.shiftLabelId, ItemKind::Static, "Shift", {}, 0});
    }
  for (const Row& row : kKeyRows) {
    items.push_back({row.labelId, ItemKind::Static, row.label, {}, 0});
    items.push_back({row.ctrlLabelId, ItemKind::Static, "Ctrl", {}, 0});
    items.push_back({row.shiftLabelId, ItemKind::Static, "Shift", {}, 0});
  }
  for (int32_t slot = 0; slot < H::kSlotCount; ++slot) items.push_back({H::kBoxIds[slot], ItemKind::Combo, "", {}, 0});
  return qeOptionsPage::PageTemplate(H::kTemplateId, std::move(items));
}

}  // namespace

// The ids do not rise with the slot: slot 11 has box 1014 and slot 13 has box 1011. A box must be
// looked up through this table, not computed from the first id.
const int32_t qeDisplayControlHotkeyDlg::kBoxIds[kSlotCount] = {1004, 1005, 1006, 1007, 1008, 1009, 1022, 1023,
                                                                 1024, 1025, 1010, 1014, 1018, 1011, 1015, 1019,
                                                                 1012, 1016, 1020, 1013, 1017, 1021};
// Button position, caption row and style share one index. Position 3, for example, is button 1210,
// captioned "Xpedition" on a PCB page, and passes style 2 to ApplyPreset.
const int32_t qeDisplayControlHotkeyDlg::kPresetIds[kPresetCount] = {1212, 1208, 1209, 1210, 1211, 1215, 1214};
const int32_t qeDisplayControlHotkeyDlg::kPresetStyles[kPresetCount] = {5, 0, 1, 2, 3, 7, 6};

qeDisplayControlHotkeyDlg::qeDisplayControlHotkeyDlg(qeViewFrame* frame)
    : qeOptionsPage(MakeTemplate(), frame, Icon::Hotkeys, kHeaderId, "Hotkey options for PCB document.",
                    {{kSettingsTitleId, "Settings"}, {kMiddleTitleId, "Middle Button"}, {kRightTitleId, "Right Button"},
                     {kKeyboardTitleId, "Keyboard Scroll"}}) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    OnNotify(kBoxIds[slot], plat::ui::kNotifySelChange, [this, slot] { OnActionChange(slot); });
  for (int32_t i = 0; i < kPresetCount; ++i) OnCommand(kPresetIds[i], [this, i] { OnPreset(i); });
  OnCommand(kAutoSetId, [this] { OnAutoSet(); });
}

bool qeDisplayControlHotkeyDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The boxes need their entries first, since Refresh accepts a stored index only when it is below
  // the box's count.
  FillActionLists();
  Refresh();
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeDisplayControlHotkeyDlg::FillActionLists() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (auto* box = ItemAs<plat::ui::ComboBox>(kBoxIds[slot])) {
      // Emptying the box first keeps a repeated call from adding the entries twice.
      box->ResetContent();
      for (const char* entry : *kSlotLists[slot]) box->AddString(entry);
    }
}

void qeDisplayControlHotkeyDlg::Refresh() {
  if (m_settings == nullptr || Window() == nullptr) return;
  // A kind outside the known range is shown as PCB, which also keeps the index into kCaptions
  // valid.
  const int32_t kind = m_kind >= 0 && m_kind < Env::KIND_COUNT ? m_kind : Env::KIND_PCB;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (auto* box = ItemAs<plat::ui::ComboBox>(kBoxIds[slot])) {
      const int32_t stored = m_settings->GetKeyValue(slot, kind);
      // A stored value beyond the slot's list leaves the box without a selection: 4 in a box
      // filled from the three entries of kListC gives -1.
      box->SetCurSel(stored >= 0 && stored < box->Count() ? stored : -1);
    }
  if (auto* check = ItemAs<plat::ui::CheckBox>(kAutoSetId)) check->SetCheck(m_settings->m_autoSetHotkey ? 1 : 0);
  for (int32_t i = 0; i < kPresetCount; ++i)
    if (plat::ui::Widget* button = Item(kPresetIds[i])) {
      button->SetText(kCaptions[i][kind]);
      // Both states are set on every call, so the button comes back when the same page is
      // refreshed for another kind.
      if (kPresetIds[i] == kSeventhPresetId) button->Show(kind != Env::KIND_PCB);
    }
}

void qeDisplayControlHotkeyDlg::OnActionChange(int32_t slot) {
  if (m_settings == nullptr || slot < 0 || slot >= kSlotCount) return;
  auto* box = ItemAs<plat::ui::ComboBox>(kBoxIds[slot]);
  // No selection means nothing to store, so the old binding and the automatic flag both stay.
  if (box == nullptr || box->CurSel() < 0) return;
  m_settings->SetKeyValue(slot, m_kind, box->CurSel());
  // A choice made by hand ends automatic setting; the check box is cleared as well so that it
  // agrees with the stored flag.
  m_settings->m_autoSetHotkey = false;
  if (auto* check = ItemAs<plat::ui::CheckBox>(kAutoSetId)) check->SetCheck(0);
}

void qeDisplayControlHotkeyDlg::OnPreset(int32_t index) {
  if (m_settings == nullptr || index < 0 || index >= kPresetCount) return;
  m_settings->ApplyPreset(kPresetStyles[index], m_kind);
  // Cleared before Refresh, which then shows the preset's bindings and the unchecked box in one
  // pass.
  m_settings->m_autoSetHotkey = false;
  Refresh();
  if (Window() != nullptr) Window()->SetFocus();
}

void qeDisplayControlHotkeyDlg::OnAutoSet() {
  auto* check = ItemAs<plat::ui::CheckBox>(kAutoSetId);
  if (m_settings == nullptr || check == nullptr) return;
  // Only the flag changes here; the bindings and the boxes on the page keep their values.
  m_settings->m_autoSetHotkey = check->Check() == 1;
}

void qeDisplayControlHotkeyDlg::OnSize(int32_t width, int32_t height) {
  PlaceTop(width, height);
  constexpr int32_t kLabelX = 24, kBoxX = kLabelX + 100, kBoxW = 120, kRowStep = 30;
  PlaceSection(kSettingsTitleId, 50, width);
  Place(kAutoSetId, kLabelX, 84, 480, 18);
  Place(kSetAsId, kLabelX, 108, 220, 18);
  for (int32_t i = 0; i < kPresetCount; ++i) Place(kPresetIds[i], kLabelX + 104 * i, 130, 100, 25);
  // Places each row from left to right with fixed gaps. The first box spans 124 to 244, the Ctrl
  // label starts at 264 and its box at 299, the Shift label starts at 439 and its box spans 479 to
  // 599. A row without a Ctrl slot gets only the first box.
  auto placeRows = [&](const auto& rows, int32_t top) {
    int32_t y = top;
    for (const Row& row : rows) {
      Place(row.labelId, kLabelX, y + 4, 100, 18);
      Place(kBoxIds[row.slot], kBoxX, y, kBoxW, 26);
      if (row.ctrlSlot >= 0) {
        const int32_t ctrlX = kBoxX + kBoxW + 20;
        Place(row.ctrlLabelId, ctrlX, y + 4, 35, 18);
        Place(kBoxIds[row.ctrlSlot], ctrlX + 35, y, kBoxW, 26);
        const int32_t shiftX = ctrlX + 35 + kBoxW + 20;
        Place(row.shiftLabelId, shiftX, y + 4, 40, 18);
        Place(kBoxIds[row.shiftSlot], shiftX + 40, y, kBoxW, 26);
      }
      y += kRowStep;
    }
  };
  PlaceSection(kMiddleTitleId, 190, width);
  // Four rows 30 apart put the last box at 314 to 340, just above the next title at 350. A fifth
  // row would run into that title, so the sections below would have to move down.
  placeRows(kMiddleRows, 224);
  PlaceSection(kRightTitleId, 350, width);
  placeRows(kRightRows, 384);
  PlaceSection(kKeyboardTitleId, 460, width);
  placeRows(kKeyRows, 494);
}

}  // namespace qeLibrary
