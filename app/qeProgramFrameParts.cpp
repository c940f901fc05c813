#include "app/qeProgramFrameParts.h"

#include <cstdio>

#include "app/CEditorApp.h"
#include "app/qeMainFramePackageHost.h"
#include "ui/qePropertiesBar.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

bool qeProgramFrameParts::BuildPackage(qeFrameView& view, const std::string& documentPath,
                                       const std::string& destination) {
  (void)view;
  (void)documentPath;
  if (destination.empty()) return false;
  qeSharePackageGeneral general;
  general.packageName = destination;
  auto* app = dynamic_cast<CEditorApp*>(plat::ui::Application::Current());
  if (!m_frame.RunPackageBuilder(general, true, app == nullptr || app->m_args.m_visible ? 1 : 0)) return false;
  // The builder names a package with "exe"; the program's file on this
  // system has no extension, so the finished package takes its name.
  const std::string& written = m_frame.PackageBuilder().GetPackagePath();
  return written == destination || std::rename(written.c_str(), destination.c_str()) == 0;
}

void qeProgramFrameParts::ShowPropertiesOf(const void* object) {
  qePropertiesBar* pane = m_frame.GetPropertiesBar();
  if (!pane) return;
  // A refresh passes the active design: it has no sheet, the pane empties.
  // (The design of any kind of view, not only a board view's: it is no
  // design object.)
  if (const qeFrameView* view = m_frame.GetActiveView(); view && object == view->GetDesign()) object = nullptr;
  if (const qePCBView* view = m_frame.GetActiveDesignView(); view && object == view->GetDesign()) object = nullptr;
  pane->ShowObject(static_cast<const qeObjCad*>(object));
}

void qeProgramFrameParts::ShowPropertiesOfList(const std::vector<const qeObjCad*>& list) {
  if (qePropertiesBar* pane = m_frame.GetPropertiesBar()) pane->ShowSelection(&list);
}

}  // namespace qeLibrary
