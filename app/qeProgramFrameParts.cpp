#include "app/qeProgramFrameParts.h"

#include <cstdio>

#include "app/CEditorApp.h"
#include "app/qeMainFramePackageHost.h"
#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

bool qeProgramFrameParts::BuildPackage(qeFrameView& view, const std::string& documentPath,
                                       const std::string& destination) {
  (void)view;
  (void)documentPath;
  if (destination.empty()) return false;
  qeMainFramePackageHost& host = m_frame.PackageHost();
  host.general = qeSharePackageGeneral();
  host.general.packageName = destination;
  qeSharePackageSetupDlg& builder = m_frame.PackageBuilder();
  builder.SetPackageSettings(m_frame.GetPackageSettings());
  builder.SetKeepSettings(true);
  auto* app = dynamic_cast<CEditorApp*>(plat::ui::Application::Current());
  builder.SetVisible(app == nullptr || app->m_args.m_visible ? 1 : 0);
  builder.RunCreate(0);
  builder.SetKeepSettings(false);
  if (builder.GetLastResult() != QE_PKG_DONE) return false;
  // The builder names a package with "exe"; the program's file on this
  // system has no extension, so the finished package takes its name.
  const std::string& written = builder.GetPackagePath();
  return written == destination || std::rename(written.c_str(), destination.c_str()) == 0;
}

}  // namespace qeLibrary
