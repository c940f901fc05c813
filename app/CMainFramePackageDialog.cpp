// The frame's "Share Package" command: the package dialog placed over the
// main window for the active design, and the running package's logo the
// dialog's Signature page shows.
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeMainFramePackageHost.h"
#include "platform/files.h"
#include "platform/ui/dialog.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

void CMainFrame::OnBtnSharePack() {
  qeFrameView* view = m_activeView;
  if (view == nullptr || view->m_loading.load() != qeFrameView::LOAD_IDLE) {
    plat::ui::MessageBox(this, "The document doesn't exist.", "Norvane Editor");
    return;
  }
  if (!view->ShowsBoard() && !view->ShowsSchematic()) return;
  qeSharePackageSetupDlg& dialog = PackageBuilder();
  if (dialog.Window() != nullptr && dialog.Window()->Alive() && dialog.Window()->Visible()) {
    dialog.Window()->SetFocus();
    return;
  }
  EnsureShareWorkFolder();
  dialog.Create();
  dialog.SetPackageSettings(m_packageSettings.get());
  dialog.SetDesignPath(static_cast<const char*>(view->GetInputPath()));
  const plat::WindowRect r = Rect();
  const int32_t left = r.left + (r.right - r.left - qeSharePackageSetupDlg::kShowWidth) / 2;
  const int32_t top = r.top + (r.bottom - r.top - qeSharePackageSetupDlg::kShowHeight) / 2;
  dialog.Window()->SetRect(
      {left, top, left + qeSharePackageSetupDlg::kShowWidth, top + qeSharePackageSetupDlg::kShowHeight});
  dialog.ResetForShow();
  CEditorApp* app = App();
  if (app == nullptr || app->m_args.m_visible) dialog.Window()->Show(true);
}

std::string CMainFrame::CurrentPackageLogoPath() {
  std::string name;
  const int index = m_extractor.FindLogoEntry(name);
  if (index < 0 || !CSelfExtractor::IsSafeEntryName(name) || !EnsureShareWorkFolder()) return std::string();
  // The start read the logo and deleted its file; the package still holds it.
  const std::string path = m_shareWorkFolder + name;
  if (!plat::IsRegularFile(path) && m_extractor.ExtractEntry(index, m_shareWorkFolder) != QE_PKG_DONE)
    return std::string();
  return plat::IsRegularFile(path) ? path : std::string();
}

}  // namespace qeLibrary
