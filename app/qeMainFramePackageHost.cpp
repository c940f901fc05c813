/*
 * Connects the share-package builder to the main frame. Calls about pages, buttons and progress go
 * on to the frame's package builder, while calls about the design look up the active view each
 * time and so follow whichever view is active at that moment. Without an active design view they
 * return empty values or do nothing. The frame is held by reference and must outlive this host.
 */
#include "app/qeMainFramePackageHost.h"

#include <algorithm>
#include <iterator>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeBackgroundImage.h"
#include "foundation/qeArchive.h"
#include "ui/CBackStageFileSharePackage.h"
#include "ui/qeSharePackageGeneralDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"
#include "platform/ui/frame.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

// Null when no view is active and also when the active view is of another type, so callers need
// only one test.
qePCBView* qeMainFramePackageHost::ActiveDesignView() const {
  return dynamic_cast<qePCBView*>(m_frame.GetActiveView());
}

qeEnvironmentINI* qeMainFramePackageHost::GetUserSettings() { return &m_frame.Settings(); }

// The result ends in a slash so that a file name can be appended directly: "/tmp/x" becomes
// "/tmp/x/". An empty path stays empty, as a lone slash would mean the root folder.
std::string qeMainFramePackageHost::GetShareFolder() {
  auto* app = dynamic_cast<CEditorApp*>(plat::ui::Application::Current());
  if (app == nullptr) return {};
  qeString folder;
  app->CreateWorkFolder(folder);
  std::string path = static_cast<const char*>(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The page knows only its own window, so the close goes to that window's parent. Each link may be
// absent, and then nothing is sent.
void qeMainFramePackageHost::CloseBackstage() {
  CBackStageFileSharePackage* page = m_frame.m_backstageSharePage;
  plat::ui::Widget* window = page != nullptr ? page->Window() : nullptr;
  plat::ui::Widget* backstage = window != nullptr ? window->Parent() : nullptr;
  if (backstage != nullptr && backstage->Alive()) plat::SendWindowMessage(backstage->Handle(), plat::kMsgClose);
}

bool qeMainFramePackageHost::HasSharePackagePage() { return m_frame.m_backstageSharePage != nullptr; }

std::string qeMainFramePackageHost::GetMovedProgramPath() { return CMainFrame::GetMovedProgramPath(); }

std::string qeMainFramePackageHost::GetDesignName() {
  const qePCBView* view = ActiveDesignView();
  return view != nullptr ? std::string(static_cast<const char*>(view->GetDesignName())) : std::string();
}

void qeMainFramePackageHost::SaveDesignForPackage(const std::string& path, const uint8_t* hiding) {
  // Cleared first, so a call without a design view leaves 0 and not the result of an earlier save.
  m_lastSave = 0;
  qePCBView* view = ActiveDesignView();
  if (view == nullptr) return;
  // Path and kind have to be read before SetInput points the view at the package file; they are
  // put back at the end. A view without an input file gets an empty path back.
  const qeString ownPath = view->GetInputFile() != nullptr ? view->GetInputFile()->GetPath() : qeString("");
  const int32_t ownKind = view->GetDesignKind();
  view->SetInput(path.c_str(), QE_VIEW_KIND_QED);
  // Zeroing first removes the options of an earlier save and covers slots the copy doesn't reach.
  // A null `hiding` leaves every option at 0; otherwise the smaller of the two counts limits the
  // copy.
  std::fill(std::begin(view->m_hidingOptions), std::end(view->m_hidingOptions), 0);
  if (hiding != nullptr)
    std::copy(hiding, hiding + std::min<size_t>(qeSharePackageGeneral::HIDE_COUNT, std::size(view->m_hidingOptions)),
              view->m_hidingOptions);
  // The flag is raised only around the save itself, so SaveForPackage can tell this save from
  // others.
  view->m_savingForPackage = true;
  m_lastSave = view->SaveForPackage();
  view->m_savingForPackage = false;
  // The view goes on showing the document it showed, under its own name.
  view->SetInput(ownPath, ownKind);
}

void qeMainFramePackageHost::SetLoadBusy(int value) {
  if (qePCBView* view = ActiveDesignView()) view->m_loading.store(value, std::memory_order_release);
}

qeSharePackageGeneral qeMainFramePackageHost::GetGeneralPage() { return m_frame.PackageBuilder().GeneralState(); }

qeSharePackageSignature qeMainFramePackageHost::GetSignaturePage() {
  return m_frame.PackageBuilder().SignatureState();
}

void qeMainFramePackageHost::SaveSignaturePage() {
  // Saving comes before the callback, so a listener that reloads the signature reads the new one.
  // The callback is optional.
  m_frame.PackageBuilder().SignaturePage().SaveSignature();
  if (onSignatureSaved) onSignatureSaved();
}

// Each true needs its own false, because the end is passed on without checking whether a wait is
// under way.
void qeMainFramePackageHost::SetWaitCursor(bool wait) {
  plat::ui::Application* app = plat::ui::Application::Current();
  if (app == nullptr) return;
  if (wait)
    app->BeginWaitCursor();
  else
    app->EndWaitCursor();
}

void qeMainFramePackageHost::EnableButtons(bool enable) { m_frame.PackageBuilder().EnableButtons(enable); }

void qeMainFramePackageHost::FocusPropertyGrid() {
  if (plat::ui::Grid* grid = m_frame.PackageBuilder().GeneralPage().PropertyGrid()) grid->SetFocus();
}

void qeMainFramePackageHost::ShowProgress(bool show) { m_frame.PackageBuilder().ShowProgress(show); }

bool qeMainFramePackageHost::IsProgressShown() { return m_frame.PackageBuilder().IsProgressShown(); }

void qeMainFramePackageHost::SetProgress(int32_t percent) {
  // Kept here as well so that GetProgress can answer without asking the builder.
  m_progress = percent;
  m_frame.PackageBuilder().SetProgress(percent);
}

void qeMainFramePackageHost::UpdateControls() { m_frame.PackageBuilder().UpdateControls(); }

void qeMainFramePackageHost::Close() { m_frame.PackageBuilder().OnBtnClose(); }

// Collects one bit per kind, so several views of the same kind count once. A schematic and a
// Gerber view together give OPEN_SCHEMATIC | OPEN_GERBER; a view that shows neither schematic nor
// board adds nothing.
uint32_t qeMainFramePackageHost::GetOpenDesignKinds() {
  uint32_t kinds = 0;
  for (const qePCBView* view : m_frame.GetDesignViews()) {
    if (view->ShowsSchematic())
      kinds |= OPEN_SCHEMATIC;
    else if (view->ShowsBoard())
      kinds |= (static_cast<uint32_t>(view->GetDesignKind()) & QE_VIEW_KIND_GERBER) != 0 ? OPEN_GERBER : OPEN_BOARD;
  }
  return kinds;
}

std::string qeMainFramePackageHost::GetPackageLogoPath() { return m_frame.CurrentPackageLogoPath(); }

void qeMainFramePackageHost::SetBackgroundImage(const std::string& path) { qeSetBackgroundImage(path.c_str(), 2); }

void qeMainFramePackageHost::PumpMessages() { plat::PumpMessages(); }

void qeMainFramePackageHost::WaitPumping(int32_t ms) { plat::WaitPumpingMessages(ms); }

}  // namespace qeLibrary
