// The document tabs: "Vertical View" puts the two documents side by side
// and back into one tab row, the four tab-group commands, and the tabs'
// context menus.
#include "app/CMainFrame.h"
#include "app/qeRibbonLayout.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary {

namespace {

using plat::ui::kTabMoveNext;
using plat::ui::kTabMovePrev;
using plat::ui::kTabNewHorizontal;
using plat::ui::kTabNewVertical;

constexpr int32_t kCmdSave = 57603, kCmdClose = 57602, kCmdNewVertical = 32851, kCmdNewHorizontal = 32852,
                  kCmdMovePrev = 32853, kCmdCancel = 32854, kCmdMoveNext = 32855;

std::string Label(int32_t id) {
  const stRibbonCommand* c = qeFindRibbonCommand(id);
  return c != nullptr ? c->label : std::string();
}

}  // namespace

plat::ui::Menu CMainFrame::MakeTabMenu(uint32_t rights, bool dropped) {
  // Menu 132 (a tab's right click) or 133 (a dropped tab): the whole menu,
  // then the entries the rights do not allow go.
  plat::ui::Menu entries;
  if (!dropped) {
    entries.Append(kCmdSave, "&Save");
    entries.Append(kCmdClose, "&Close");
  }
  for (int32_t id : {kCmdNewHorizontal, kCmdNewVertical, kCmdMoveNext, kCmdMovePrev}) entries.Append(id, Label(id));
  if (dropped) entries.Append(kCmdCancel, "&Cancel");
  const std::pair<int32_t, uint32_t> needs[] = {{kCmdNewHorizontal, kTabNewHorizontal},
                                                {kCmdNewVertical, kTabNewVertical},
                                                {kCmdMoveNext, kTabMoveNext},
                                                {kCmdMovePrev, kTabMovePrev}};
  for (auto [id, right] : needs)
    if ((rights & right) == 0) entries.Remove(id);
  plat::ui::Menu menu;
  menu.AppendPopup("", entries);
  return menu;
}

bool CMainFrame::OnShowMDITabContextMenu(int32_t x, int32_t y, uint32_t rights, bool dropped) {
  plat::ui::Menu popup = MakeTabMenu(rights, dropped).SubMenu(0);
  plat::ui::TrackPopup(popup, x, y, this, true);
  return true;
}

void CMainFrame::OnNewVertTabGroup() {
  if (Client() != nullptr) Client()->NewTabGroup(true);
}

void CMainFrame::OnNewHorzTabGroup() {
  if (Client() != nullptr) Client()->NewTabGroup(false);
}

void CMainFrame::OnMoveToNextTabGroup() {
  if (Client() != nullptr) Client()->MoveToGroup(true);
}

void CMainFrame::OnMoveToPrevTabGroup() {
  if (Client() != nullptr) Client()->MoveToGroup(false);
}

void CMainFrame::OnBtnWinTabview() {
  ++m_tabViewRuns;
  plat::ui::MDIClient* client = Client();
  if (client == nullptr) return;
  const uint32_t rights = client->TabRights();
  auto look = [this](bool sideBySide) {
    if (m_ribbon != nullptr) m_ribbon->SetElementImage(ID_WIN_TABVIEW, sideBySide ? kImageSideBySide : kImageTabbed);
    m_tabViewIcon = sideBySide ? kIconSideBySide : kIconTabbed;
    Parts().SetTabViewIcon(m_tabViewIcon);
  };
  if ((rights & (kTabNewVertical | kTabNewHorizontal)) != 0) {
    // One tab row: the active document gets a group of its own, side by
    // side when the kit allows both arrangements.
    m_rearranging = true;
    client->NewTabGroup((rights & kTabNewVertical) != 0);
    m_rearranging = false;
    look(true);
  } else if ((rights & (kTabMovePrev | kTabMoveNext)) != 0) {
    look(false);
    if (client->GroupCount() == 2) {
      m_rearranging = true;
      if ((rights & kTabMovePrev) != 0) {
        client->MoveToGroup(false);
      } else {
        // The active tab is in the first group: the second group's tabs
        // come back to it and the active document stays active.
        plat::ui::ChildFrame* keep = client->Active();
        for (plat::ui::ChildFrame* frame : client->Group(1)) {
          client->Activate(frame);
          client->MoveToGroup(false);
        }
        client->Activate(keep);
      }
      m_rearranging = false;
    }
  }
  client->Invalidate();
}

}  // namespace qeLibrary
