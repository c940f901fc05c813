// The frame's side of the small tool dialogs of this file's name: the
// reference optimiser dialog behind Auto Ref.Des. (The screen capture the
// views use is the frame's own, see qeViewFrame::GetCapture; the tip of the
// day is one of the modeless dialogs built in CreateModelessDialogs.)
#include "app/CMainFrame.h"
#include "ui/qeReferenceOptimizerDlg.h"

namespace qeLibrary {

bool CMainFrame::RunReferenceOptimizerDialog(stReferenceOptimizerChoice& choice) {
  qeReferenceOptimizerDlg dlg(this);
  dlg.m_pFont = &m_font;
  dlg.m_dHeight = choice.textSize;
  dlg.m_dStrokeWidth = choice.strokeWidth;
  dlg.m_nViewOperation = choice.option;
  if (dlg.DoModal() != plat::ui::kIdOk) return false;
  choice.textSize = dlg.m_dHeight;
  choice.strokeWidth = dlg.m_dStrokeWidth;
  choice.option = dlg.m_nViewOperation;
  return true;
}

}  // namespace qeLibrary
