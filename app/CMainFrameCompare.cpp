// The main frame's part of the design compare: the Compare command, which
// shows the Compare Design dialog over the open boards, and what a closing
// view does to the dialog and to the compare results.
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "ui/qeDesignCompareDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr int32_t kCompareCommand = 1135;

}  // namespace

std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeCompareDialog() {
  auto dialog = std::make_unique<qeDesignCompareDlg>(this, this);
  if (dialog->Create()) dialog->SetFonts(m_font);
  dialog->onAccepted = [this](const stDesignCompareSetup& setup) { Parts().StartDesignCompare(setup); };
  return dialog;
}

qeDesignCompareDlg* CMainFrame::GetCompareDialog() const {
  return dynamic_cast<qeDesignCompareDlg*>(GetToolDialog(qeDesignCompareDlg::kTemplateId));
}

bool CMainFrame::HasOpenBoardView() const {
  for (qePCBView* view : GetDesignViews())
    if (view->GetBoardPtr() != nullptr && view->m_loadState.load() == qePCBView::LOAD_DONE) return true;
  return false;
}

void CMainFrame::OnBtnCompare() {
  if (!HasOpenBoardView()) return;
  if (GetCompareDialog() == nullptr) CreateToolDialogs();
  if (qeDesignCompareDlg* dialog = GetCompareDialog()) dialog->Open(Rect());
}

void CMainFrame::BindCompareCommands() {
  OnCommand(kCompareCommand, [this] { OnBtnCompare(); });
  OnUpdate(kCompareCommand, [this](plat::ui::CmdUI& ui) { ui.Enable(HasOpenBoardView()); });
}

void CMainFrame::CloseViewDialogs(qePCBView& view) {
  if (qeDesignCompareDlg* dialog = GetCompareDialog()) {
    dialog->Hide();
    if (dialog->Page().OnViewClosing(&view)) Parts().ClearCompareResults();
  }
  // The last comparison's views are read when its result arrives: a view
  // that goes takes the shown result with it.
  if (m_compareReference == &view || m_compareTarget == &view) {
    // A comparison of the view stops before the view's board goes; its
    // result, and the results shown, go with the view.
    StopCompareRun();
    SetCompareViews(nullptr, nullptr);
    m_settings.m_crossProbeFlags &= ~4u;
  }
}

void qeProgramFrameParts::FillLayerPairs() {
  if (qeDesignCompareDlg* dialog = m_frame.GetCompareDialog()) dialog->Page().FillLayerPairs();
}

}  // namespace qeLibrary
