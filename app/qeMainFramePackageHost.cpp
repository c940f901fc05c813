#include "app/qeMainFramePackageHost.h"

#include <algorithm>
#include <iterator>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "foundation/qeArchive.h"
#include "platform/ui/frame.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

qePCBView* qeMainFramePackageHost::ActiveDesignView() const {
  return dynamic_cast<qePCBView*>(m_frame.GetActiveView());
}

qeEnvironmentINI* qeMainFramePackageHost::GetUserSettings() { return &m_frame.Settings(); }

std::string qeMainFramePackageHost::GetShareFolder() {
  auto* app = dynamic_cast<CEditorApp*>(plat::ui::Application::Current());
  if (app == nullptr) return {};
  qeString folder;
  app->CreateWorkFolder(folder);
  std::string path = static_cast<const char*>(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string qeMainFramePackageHost::GetMovedProgramPath() { return CMainFrame::GetMovedProgramPath(); }

std::string qeMainFramePackageHost::GetDesignName() {
  const qePCBView* view = ActiveDesignView();
  return view != nullptr ? std::string(static_cast<const char*>(view->GetDesignName())) : std::string();
}

void qeMainFramePackageHost::SaveDesignForPackage(const std::string& path, const uint8_t* hiding) {
  m_lastSave = 0;
  qePCBView* view = ActiveDesignView();
  if (view == nullptr) return;
  const qeString ownPath = view->GetInputFile() != nullptr ? view->GetInputFile()->GetPath() : qeString("");
  const int32_t ownKind = view->GetDesignKind();
  view->SetInput(path.c_str(), QE_VIEW_KIND_QED);
  std::fill(std::begin(view->m_hidingOptions), std::end(view->m_hidingOptions), 0);
  if (hiding != nullptr)
    std::copy(hiding, hiding + std::min<size_t>(qeSharePackageGeneral::HIDE_COUNT, std::size(view->m_hidingOptions)),
              view->m_hidingOptions);
  view->m_savingForPackage = true;
  m_lastSave = view->SaveForPackage();
  view->m_savingForPackage = false;
  // The view goes on showing the document it showed, under its own name.
  view->SetInput(ownPath, ownKind);
}

void qeMainFramePackageHost::SetLoadBusy(int value) {
  if (qePCBView* view = ActiveDesignView()) view->m_loading.store(value, std::memory_order_release);
}

void qeMainFramePackageHost::PumpMessages() { plat::PumpMessages(); }

void qeMainFramePackageHost::WaitPumping(int32_t ms) { plat::WaitPumpingMessages(ms); }

}  // namespace qeLibrary
