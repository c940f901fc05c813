/*
 * Builds a page of check boxes and drop-down lists and writes each change straight into a settings
 * object it does not own. The constructor ties every control id to OnCheck or OnList, and
 * OnInitDialog later fills the lists, loads the stored values and lays the page out.
 * LoadFromSettings carries values from the settings to the controls; the two handlers carry them
 * back. The settings have to be bound before the dialog is initialised for that first load to show
 * anything; after a later Bind, LoadFromSettings must be called again.
 */
#include "ui/qeOptionsGeneral.h"

#include <utility>

#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;
using D = qeSetupGeneralDlg;

// The position of a text is the value kept in the settings: a stored cursor style of 1 selects
// "Full Screen". Reordering or inserting entries in these three arrays changes what settings
// already saved mean.
const char* const kCursorStyles[] = {"Normal", "Full Screen"};
const char* const kUnits[] = {"Metric", "Inches", "Mils"};
const char* const kSnapDirections[] = {"Orthogonal / Diagonal", "Orthogonal", "Diagonal", "Any"};

// The items carry no position here; OnSize places them by id, so a control added to this list also
// needs a Place call there.
plat::ui::DialogTemplate MakeTemplate() {
  return qeOptionsPage::PageTemplate(
      D::kTemplateId,
      {
          DialogItem{D::kNoStartPageId, ItemKind::Check, "Do not show page on startup", {}, 0},
          DialogItem{D::kCrossProbeId, ItemKind::Check, "Cross Probing", {}, 0},
          DialogItem{D::kAutoSelectId, ItemKind::Check, "Auto Select", {}, 0},
          DialogItem{D::kCursorLabelId, ItemKind::Static, "Cursor Style :", {}, 0},
          DialogItem{D::kCursorId, ItemKind::Combo, "", {}, 0},
          DialogItem{D::kUnitLabelId, ItemKind::Static, "Design Unit :", {}, 0},
          // The unit follows each design; the page only shows the stored one.
          DialogItem{D::kUnitId, ItemKind::Combo, "", {}, plat::ui::kItemDisabled},
          DialogItem{D::kSnapLabelId, ItemKind::Static, "Snap Direction :", {}, 0},
          DialogItem{D::kSnapId, ItemKind::Combo, "", {}, 0},
          DialogItem{D::kTipId, ItemKind::Check, "Do not show again Tip of the day", {}, 0},
          DialogItem{D::kSnapshotId, ItemKind::Check, "Do not show Snapshot message", {}, 0},
      });
}

// The list's entry for a stored index; none for an index outside it.
int32_t Entry(int32_t stored, int32_t count) { return stored >= 0 && stored < count ? stored : -1; }

}  // namespace

qeSetupGeneralDlg::qeSetupGeneralDlg(qeViewFrame* frame)
    : qeOptionsPage(MakeTemplate(), frame, Icon::General, kHeaderId, "General options for the document.",
                    {{kGeneralTitleId, "General Options"}, {kDesignTitleId, "Design Options"},
                     {kPopupTitleId, "Popup Message"}}) {
  // The id is captured by value because the handler runs long after the loop variable is gone.
  for (int32_t id : {kNoStartPageId, kCrossProbeId, kAutoSelectId, kTipId, kSnapshotId})
    OnCommand(id, [this, id] { OnCheck(id); });
  for (int32_t id : {kCursorId, kUnitId, kSnapId})
    OnNotify(id, plat::ui::kNotifySelChange, [this, id] { OnList(id); });
}

bool qeSetupGeneralDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  auto fill = [this](int32_t id, const auto& entries) {
    if (auto* box = ItemAs<plat::ui::ComboBox>(id))
      for (const char* text : entries) box->AddString(text);
  };
  // The lists must be filled before LoadFromSettings, which checks each stored index against the
  // box's count. With an empty box the count is 0 and every index would end up as no selection.
  fill(kCursorId, kCursorStyles);
  fill(kUnitId, kUnits);
  fill(kSnapId, kSnapDirections);
  LoadFromSettings();
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeSetupGeneralDlg::LoadFromSettings() {
  if (m_settings == nullptr || Window() == nullptr) return;
  const qeEnvironmentINI& s = *m_settings;
  // Only the one bit decides the cross-probe box: flags of 0x3 show it checked, flags of 0x1 show
  // it clear.
  const std::pair<int32_t, bool> checks[] = {
      {kNoStartPageId, s.m_doNotShowStartPage}, {kCrossProbeId, (s.m_crossProbeFlags & kCrossProbeOn) != 0},
      {kAutoSelectId, s.m_autoSelect},          {kTipId, s.m_tipAtStartup},
      {kSnapshotId, s.m_doNotAgainSnapshot},
  };
  for (const auto& [id, on] : checks)
    if (auto* box = ItemAs<plat::ui::CheckBox>(id)) box->SetCheck(on ? 1 : 0);
  const std::pair<int32_t, int32_t> lists[] = {
      {kCursorId, s.m_cursorStyle}, {kUnitId, s.m_designUnit}, {kSnapId, s.m_snapDirection}};
  for (const auto& [id, stored] : lists)
    if (auto* box = ItemAs<plat::ui::ComboBox>(id)) box->SetCurSel(Entry(stored, box->Count()));
}

void qeSetupGeneralDlg::OnCheck(int32_t id) {
  if (m_settings == nullptr) return;
  auto* box = ItemAs<plat::ui::CheckBox>(id);
  if (box == nullptr) return;
  const bool on = box->Check() == 1;
  qeEnvironmentINI& s = *m_settings;
  switch (id) {
    case kNoStartPageId: s.m_doNotShowStartPage = on; break;
    case kCrossProbeId:
      // Sets or clears the single bit and keeps the others: from 0x5, checking gives 0x7 and
      // clearing gives 0x5 again.
      if (m_frame != nullptr) s.m_crossProbeFlags = on ? (s.m_crossProbeFlags | kCrossProbeOn)
                                                       : (s.m_crossProbeFlags & ~kCrossProbeOn);
      break;
    case kAutoSelectId:
      if (m_frame != nullptr) s.m_autoSelect = on;
      break;
    case kTipId: s.m_tipAtStartup = on; break;
    case kSnapshotId: s.m_doNotAgainSnapshot = on; break;
    default: break;
  }
}

void qeSetupGeneralDlg::OnList(int32_t id) {
  auto* box = ItemAs<plat::ui::ComboBox>(id);
  // A list without a selection returns -1, which is not stored, so an out-of-range index in the
  // settings stays as it was until the user picks an entry.
  if (m_settings == nullptr || box == nullptr || box->CurSel() < 0) return;
  switch (id) {
    case kCursorId: m_settings->m_cursorStyle = box->CurSel(); break;
    case kUnitId: m_settings->m_designUnit = box->CurSel(); break;
    case kSnapId: m_settings->m_snapDirection = box->CurSel(); break;
    default: break;
  }
}

// The width reaches only the ground, the header and the section titles; the controls keep fixed
// places. The first row of a section starts 34 below its title, as in 50 to 84 and 205 to 239.
void qeSetupGeneralDlg::OnSize(int32_t width, int32_t height) {
  PlaceTop(width, height);
  // Three sections; under each, rows of a label and its list or a check box.
  PlaceSection(kGeneralTitleId, 50, width);
  Place(kNoStartPageId, 24, 84, 300, 18);
  Place(kCrossProbeId, 24, 110, 300, 18);
  Place(kAutoSelectId, 24, 136, 300, 18);
  Place(kCursorLabelId, 24, 164, 110, 18);
  Place(kCursorId, 139, 162, 145, 26);
  PlaceSection(kDesignTitleId, 205, width);
  Place(kUnitLabelId, 24, 241, 110, 18);
  Place(kUnitId, 139, 239, 145, 26);
  Place(kSnapLabelId, 24, 273, 110, 18);
  Place(kSnapId, 139, 271, 145, 26);
  PlaceSection(kPopupTitleId, 310, width);
  Place(kTipId, 24, 344, 300, 18);
  Place(kSnapshotId, 24, 370, 300, 18);
}

}  // namespace qeLibrary
