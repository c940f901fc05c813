/*
 * Builds a page with two lists side by side: places on the left, export targets on the right.
 * Picking a place only shows or hides the target list, while picking a target calls the host at
 * once, with no confirming button. The constructor ties both selection handlers to control ids,
 * BuildItems creates the lists, and OnInitDialog fills them. The handlers tell rows apart by index
 * alone, so the order of filling must match the kPlace and kTarget constants.
 */
#include "ui/CBackStageFileSaveAs.h"

#include "platform/ui/controls.h"
#include "ui/qeBCGPControls.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

}  // namespace

CBackStageFileSaveAs::CBackStageFileSaveAs(qeSaveAsPageHost* host, plat::ui::Widget* owner)
    : qeBackStagePage(MakeTemplate(), "Save As", owner), m_host(host) {
  OnNotify(kPlacesId, plat::ui::kNotifySelChange, [this] { OnPlaceChange(); });
  OnNotify(kTargetsId, plat::ui::kNotifySelChange, [this] { OnTargetChange(); });
}

plat::ui::DialogTemplate CBackStageFileSaveAs::MakeTemplate() {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Save As";
  tmpl.rect = {0, 0, 940, 680};
  tmpl.font = plat::ui::Font{"Segoe UI", 11, false};
  tmpl.items = {
      DialogItem{kTitleId, ItemKind::Static, "Save As", At(42, 20, 200, 40), plat::ui::kItemHidden},
      DialogItem{kSeparatorId, ItemKind::Static, "", At(311, 80, 1, 590), 0},
  };
  return tmpl;
}

// The template holds only the title and the separator; both lists are added here, after the base
// class has built its items. Relayout runs last, when the lists exist to be placed.
void CBackStageFileSaveAs::BuildItems(plat::ui::Widget& window) {
  qeBackStagePage::BuildItems(window);
  if (auto* separator = ItemAs<plat::ui::Static>(kSeparatorId)) separator->SetProp("etched", "1");
  m_places = window.Add<qeBCGPListBox>(&window, kPlacesId);
  m_targets = window.Add<qeBCGPListBox>(&window, kTargetsId);
  Relayout();
}

bool CBackStageFileSaveAs::OnInitDialog() {
  qeBackStagePage::OnInitDialog();
  m_font = {"Segoe UI", 13, false};
  m_fontTitle = {"Segoe UI", kTitleFontHeight, false};
  m_fontMedium = {"Segoe UI", 13, false};  // weight 500: the kit's faces are regular or bold
  SetTitleFont(m_fontTitle);
  m_places->SetFont(m_fontMedium);
  m_targets->SetFont(m_fontMedium);
  if (plat::ui::Widget* title = Item(kTitleId)) title->SetFont(m_fontMedium);

  m_places->SetProp("imagelist", "313,32");
  m_places->ResetContent();
  const int32_t exportPlace = m_places->AddString("Export");
  m_places->SetItemImage(exportPlace, 1);
  // The separator takes up an index of its own: Export is 0, the separator 1 and Browse 2, which
  // is kPlaceBrowse.
  m_places->AddSeparator();
  const int32_t browse = m_places->AddString("Browse");
  m_places->SetItemImage(browse, 2);
  for (int32_t i : {exportPlace, browse}) m_places->SetItemHeight(i, 63);
  m_places->SetCurSel(kPlaceBrowse);

  m_targets->SetProp("imagelist", "321,16");
  m_targets->ResetContent();
  const int32_t running = m_targets->AddString("To Running Applications");
  m_targets->SetItemImage(running, 0);
  m_targets->SetItemHeight(running, 26);
  m_targets->AddSeparator();
  // These rows follow the separator at index 1, so they land on 2, 3 and 4, the values of
  // kTargetAllegro, kTargetBoardStation and kTargetPads. A new or reordered row needs the
  // constants changed too.
  for (const char* text : {"To Allegro PCB Designer", "To Board Station Layout", "To PADS Layout"}) {
    const int32_t row = m_targets->AddString(text);
    m_targets->SetItemImage(row, 1);
    m_targets->SetItemHeight(row, 26);
  }
  // Matches the initial choice of Browse, under which the targets stay hidden.
  m_targets->Show(false);
  return true;
}

void CBackStageFileSaveAs::OnWindowDestroyed() {
  qeBackStagePage::OnWindowDestroyed();
  // The handlers test these pointers, so a notification after the window is gone does nothing.
  m_places = m_targets = nullptr;
}

void CBackStageFileSaveAs::DropFonts() {
  m_font = m_fontTitle = m_fontMedium = plat::ui::Font{"", 0, false};
  SetTitleFont(std::nullopt);
}

void CBackStageFileSaveAs::LayoutPage(int32_t cx, int32_t cy) {
  (void)cx;
  Place(kTitleId, 42, 20, 200, 40);
  Place(kPlacesId, 30, 80, 281, 500);
  // Starts at 80 and ends 10 above the bottom edge: a page 680 high gives a line of 590, as in the
  // template.
  Place(kSeparatorId, 311, 80, 1, cy - 90);
  Place(kTargetsId, 343, 80, 584, 500);
}

void CBackStageFileSaveAs::OnPlaceChange() {
  if (m_places == nullptr) return;
  const int32_t sel = m_places->CurSel();
  // Any other selection, such as the separator row, leaves the target list as it is.
  if (sel == kPlaceExport)
    m_targets->Show(true);
  else if (sel == kPlaceBrowse)
    m_targets->Show(false);
}

void CBackStageFileSaveAs::OnTargetChange() {
  if (m_targets == nullptr || m_host == nullptr) return;
  switch (m_targets->CurSel()) {
    case kTargetRunning:
      m_host->ExportToRunningApplication();
      // Returns before the close below, so this target alone does not ask for the backstage to
      // close here.
      return;
    case kTargetAllegro:
      m_host->ExportToTarget(kKindAllegro);
      break;
    case kTargetBoardStation:
      m_host->ExportToTarget(kKindBoardStation);
      break;
    case kTargetPads:
      // A schematic has no PADS translation: nothing is exported, and the
      // backstage still closes.
      if (m_host->ActiveViewHasBoard()) m_host->ExportToTarget(kKindPads);
      break;
    default:
      return;
  }
  m_targets->SetFocus();
  CloseBackstage();
}

}  // namespace qeLibrary
