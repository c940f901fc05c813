// The frame's window management: pane buttons, the window list, the options
// sheet, ribbon category events, the package link right of the ribbon tabs,
// cross-probe requests and the synchronisation of two design views.
#include <algorithm>

#include "app/CMainFrame.h"
#include "platform/files.h"
#include "platform/ui/customize.h"
#include "platform/ui/shell.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

// Each call passes the picture number for a hidden pane, and a visible pane takes the next one:
// the properties button shows 13 while its pane is hidden and 14 while it is visible. A pane that
// is null leaves its button's picture as it was.
void CMainFrame::UpdatePaneButtons() {
  if (!m_ribbon) return;
  auto image = [this](int32_t id, plat::ui::Widget* pane, int hidden) {
    if (pane) m_ribbon->SetElementImage(id, pane->Visible() ? hidden + 1 : hidden);
  };
  image(ID_WIN_PROPERTIES, m_propertiesPane, 13);
  image(ID_WIN_OUTPUT, m_outputBar, 15);
  image(ID_WIN_QUICKMENU, m_quickPane, 17);
}

void CMainFrame::OnWindowManager() {
  plat::ui::WindowListDialog dialog(*this);
  dialog.DoModal();
}

// Both pages go to the sheet by address, so they have to stay alive until DoModal returns.
void CMainFrame::ShowOptions(int page) {
  if (!m_ribbon) return;
  plat::ui::PropertySheet sheet("Options", this, false, 150);
  plat::ui::CustomizePage ribbonPage(*m_ribbon, false);
  plat::ui::CustomizePage quickPage(*m_ribbon, true);
  const std::vector<int32_t> popular = {57600, 57601, 57603, 57609, 57608, 57643};
  std::vector<int32_t> all;
  // Ids are gathered in ribbon order and a repeated id keeps its first place. Only the panels'
  // direct elements are visited; entries nested in a menu are not collected here.
  for (int32_t c = 0; c < m_ribbon->CategoryCount(); ++c)
    for (const plat::ui::RibbonPanel& p : m_ribbon->Category(c).panels)
      for (const plat::ui::RibbonElement& e : p.elements)
        if (std::find(all.begin(), all.end(), e.id) == all.end()) all.push_back(e.id);
  for (plat::ui::CustomizePage* p : {&ribbonPage, &quickPage}) {
    p->AddCommandGroup("Popular Commands", popular);
    p->AddCommandGroup("Commands not in the Ribbon", plat::ui::CustomizePage::NotInRibbon(*m_ribbon, popular));
    p->AddCommandGroup("All Commands", all);
  }
  sheet.AddPage(&ribbonPage, "Customize");
  sheet.AddPage(&quickPage, "Quick Access Toolbar");
  sheet.SetStartPage(page);
  sheet.DoModal();
}

// Acts only for a board view whose ribbon has just moved to "Review". The index is tested for
// being negative before it is used to fetch the category.
void CMainFrame::OnChangeRibbonCategory() {
  if (!m_activeView || !m_activeView->ShowsBoard() || !m_ribbon) return;
  int32_t active = m_ribbon->ActiveCategory();
  if (active < 0 || m_ribbon->Category(active).name != "Review") return;
  if (m_quickPane && !m_quickPane->Visible()) OnBtnWinQuickmenu();
  ShowQuickMenuPage(6);
}

// The net list is refilled on every call, but the window is placed only when it is about to be
// shown, so one that is already open keeps its position.
void CMainFrame::RefreshConnectedNets() {
  if (!m_activeView || !m_activeView->ShowsSchematic()) return;
  plat::ui::Widget* window = Parts().ConnectedNetWindow();
  if (!window) return;
  Parts().FillConnectedNets(Parts().SelectedNetNames(*m_activeView));
  if (window->Visible()) return;
  const plat::WindowRect frame = Rect();
  const int32_t left = (frame.left + frame.right) / 2 - kConnectedNetOffset;
  const int32_t top = (frame.top + frame.bottom) / 2 - kConnectedNetOffset;
  window->SetRect({left, top, left + kConnectedNetWidth, top + kConnectedNetHeight});
  window->Show(true);
}

// Tests a point against the free strip right of the tabs. With a frame 1200 wide and 700 free, the
// width is capped at 600, so x must lie between 597 and 1089, both excluded, and also beyond the
// summed tab widths. Frames lower than 250 have no link area.
bool CMainFrame::HitLinkArea(int32_t x, int32_t y) const {
  if (m_packageLink.empty() || !m_ribbon) return false;
  auto [w, h] = m_ribbon->FreeTabArea();
  if (w == 0) return false;
  plat::WindowRect frame = Rect();
  int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (height < 250) return false;
  int32_t tabs = 0;
  for (const plat::WindowRect& r : m_ribbon->TabRects()) tabs += r.right - r.left;
  return x > tabs && x > width - std::min(w, 600) - 3 && x < width - 111 && y > 0 && y <= std::min(h, 47);
}

bool CMainFrame::PreTranslate(const plat::ui::InputEvent& event) {
  if (event.kind == plat::ui::InputEvent::Kind::ButtonDown && event.button == plat::ui::InputEvent::Button::Left &&
      HitLinkArea(event.x, event.y)) {
    // The link comes from the package: the shell opens web addresses only.
    plat::ui::OpenAddress(m_packageLink);
    return true;
  }
  return MainFrame::PreTranslate(event);
}

void CMainFrame::ToggleActiveLayerOnly(int bits) {
  if (!m_activeView) return;
  m_activeView->ToggleActiveLayerOnly();
  UpdateDisplayPanes(bits);
  UpdateLayerPalettes();
  m_activeView->RedrawFully();
}

// The queue keeps the bare object pointer, so a request must not outlive its object;
// DropCrossProbeRequests removes those of a given view.
void CMainFrame::PostCrossProbeRequest(qeObjCad* object, uint8_t fit, uint8_t move, uint8_t flag) {
  if (!m_crossProbeWindow || !(m_settings.m_crossProbeFlags & 2u)) return;
  stCrossProbeRequest request;
  request.object = object;
  request.record[0] = fit;
  request.record[1] = move;
  request.record[2] = flag;
  m_crossProbeQueue.push_back(request);
  // One delivery serves every request queued before it runs.
  if (m_crossProbeQueue.size() == 1) plat::PostWindowMessage(Handle(), QE_MSG_DELIVER_CROSS_PROBE, 0, 0);
}

// Requests without an object stay queued. If this empties the queue while a delivery message is
// pending, that delivery simply finds nothing to do.
void CMainFrame::DropCrossProbeRequests(const qePCBView& view) {
  std::erase_if(m_crossProbeQueue,
                [&view](const stCrossProbeRequest& r) { return r.object != nullptr && view.ShowsObject(r.object); });
}

void CMainFrame::XDeliverCrossProbeRequests() {
  // One at a time from the queue itself: a view that the window's handling
  // closes drops its later requests before they are reached.
  while (!m_crossProbeQueue.empty()) {
    // The request is copied before the pop because the front element ends with it; the message
    // then carries the address of the copy's record.
    stCrossProbeRequest request = m_crossProbeQueue.front();
    m_crossProbeQueue.pop_front();
    // Skipping instead of leaving the loop still empties the queue when the window is gone.
    // Leftover requests would keep the size from being 1 at the next post, and no delivery would
    // be posted again.
    if (!m_crossProbeWindow || !plat::IsWindow(m_crossProbeWindow)) continue;
    plat::SendWindowMessage(m_crossProbeWindow, 100, reinterpret_cast<uintptr_t>(request.object),
                            reinterpret_cast<intptr_t>(request.record));
  }
}

void CMainFrame::CrossProbeView(qeFrameView* view) {
  SyncOtherView(view);
  // PADS Layout follows after the viewer's own views.
  FollowPadsLink(dynamic_cast<qePCBView*>(view), false);
}

// Bit 1 or bit 4 of the flags turns this on. Bit 4 limits it to a partner that is one side of the
// comparison, and takes precedence when both are set.
void CMainFrame::SyncOtherView(qeFrameView* view) {
  uint32_t flags = m_settings.m_crossProbeFlags;
  if (!(flags & 5u) || !view) return;
  qeFrameView* other = GetOtherPCBView(view);
  if (!other) return;
  bool compare = (flags & 4u) != 0;
  if (compare && other != m_compareReference && other != m_compareTarget) return;
  if (!view->ShowsBoard() || !other->ShowsBoard()) return;
  qeRect shown = view->GetVisibleWorldRect();
  if (!m_pairTargetFile.IsEmpty() && plat::PathExists(static_cast<const char*>(m_pairTargetFile))) {
    // Pair designs line up by their boards' centres, not by coordinates.
    qeRect a = view->GetOutlineRect(), b = other->GetOutlineRect();
    // The shown area moves by the distance between the outline centres and keeps its size. With
    // centres at x 100 and 300, dx is 200, so a range of 90 to 110 becomes 290 to 310.
    double dx = (b.GetMinX() + b.GetMaxX()) / 2 - (a.GetMinX() + a.GetMaxX()) / 2;
    double dy = (b.GetMinY() + b.GetMaxY()) / 2 - (a.GetMinY() + a.GetMaxY()) / 2;
    shown = qeRect(shown.x1 + dx, shown.y1 + dy, shown.x2 + dx, shown.y2 + dy);
  }
  other->ShowWorldRect(shown);
  // While comparing, each view keeps its own display settings and only the position is shared.
  if (!compare) other->CopyDisplayFrom(*view);
  other->RedrawFully();
  // The other view's repaint, which the move asks for, must not sync back.
  if (auto* design = dynamic_cast<qePCBView*>(other)) design->SkipNextCrossProbe();
}

// The flag stops a nested call made while the other view is being moved, which would otherwise
// bounce between the two views. A repaint arriving after the flag is cleared is covered by
// SkipNextCrossProbe instead.
void CMainFrame::CrossProbeDesignView(qePCBView& view) {
  if (m_syncingViews) return;
  m_syncingViews = true;
  CrossProbeView(&view);
  m_syncingViews = false;
}

}  // namespace qeLibrary
