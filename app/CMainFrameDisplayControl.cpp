// The frame's side of the display-control dialog: attaching it again when
// the display settings changed elsewhere, the linked views' error markers,
// and the compared view whose object classes follow the active one.
#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"
#include "ui/qeDisplayControlVisibilityDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Tool dialog of the design compare.
constexpr int32_t kCompareDlg = 456;

}  // namespace

void CMainFrame::ReattachDisplayControl() {
  auto* dialog = dynamic_cast<qeDisplayControlDlg*>(GetToolDialog(qeDisplayControlDlg::kTemplateId));
  if (dialog == nullptr || dialog->Window() == nullptr || !dialog->Window()->Visible()) return;
  qePCBView* view = GetActiveDesignView();
  dialog->Attach(view != nullptr ? &view->GetDisplay() : nullptr);
}

void CMainFrame::RedrawLinkedViews(bool visible) {
  std::vector<qeFrameView*> linked;
  if (m_compareReference != nullptr || m_compareTarget != nullptr) {
    linked = {m_compareReference, m_compareTarget};
  } else if (m_settings.m_crossProbeFlags & 5u) {
    // Cross-probing links the two open views.
    linked = {GetOtherPCBView(m_activeView)};
  }
  for (qeFrameView* view : linked) {
    auto* design = dynamic_cast<qePCBView*>(view);
    if (design == nullptr || view == m_activeView || design->GetBoardPtr() == nullptr) continue;
    design->GetDisplay().SetAt(QE_OBJ_ERROR, static_cast<uint32_t>(-1), visible);
    design->GetDisplay().UpdateVisibleObjects();
    design->Redraw();
  }
}

qePCBView* CMainFrame::GetComparedDesignView(const qePCBView& view) const {
  const plat::ui::Dialog* compare = GetToolDialog(kCompareDlg);
  if (compare == nullptr || compare->Window() == nullptr || !compare->Window()->Visible()) return nullptr;
  for (qeFrameView* other : DesignViews())
    if (auto* design = dynamic_cast<qePCBView*>(other); design != nullptr && design != &view) return design;
  return nullptr;
}

void qeProgramFrameParts::RefreshDisplayControl() { m_frame.ReattachDisplayControl(); }

void qeProgramFrameParts::SetSchematicColourScheme(qeFrameView& view, bool black) {
  if (&view != m_frame.GetActiveDesignView()) return;
  m_frame.EnsureModelessDialogs();
  if (auto* dialog = dynamic_cast<qeDisplayControlDlg*>(m_frame.GetToolDialog(qeDisplayControlDlg::kTemplateId)))
    dialog->RunColorButton(black);
}

}  // namespace qeLibrary
