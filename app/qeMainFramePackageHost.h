// The share-package builder's host in the program: the main frame, its
// active design view and the view's package save; the pages and controls
// the builder reads and drives are the frame's package dialog's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

class CMainFrame;
class qePCBView;

class qeMainFramePackageHost : public qeSharePackageHost {
 public:
  explicit qeMainFramePackageHost(CMainFrame& frame) : m_frame(frame) {}

  bool HasMainFrame() override { return true; }
  qeSharePackageGeneral GetGeneralPage() override;
  qeSharePackageSignature GetSignaturePage() override;
  // Saves the signature; the options dialog's signature page reloads
  // through onSignatureSaved once it exists.
  void SaveSignaturePage() override;
  // The Share Package page's backstage closes (a close to the page's parent).
  void CloseBackstage() override;
  bool HasSharePackagePage() override;
  qeEnvironmentINI* GetUserSettings() override;
  std::string GetShareFolder() override;
  std::string GetMovedProgramPath() override;
  bool HasDesignView() override { return ActiveDesignView() != nullptr; }
  std::string GetDesignName() override;
  // The active view's package save into `path`: the hiding bytes apply to
  // the written copy only, and the view keeps its own path and kind.
  void SaveDesignForPackage(const std::string& path, const uint8_t* hiding) override;
  void SetLoadBusy(int value) override;
  void SetWaitCursor(bool wait) override;
  void EnableButtons(bool enable) override;
  void FocusPropertyGrid() override;
  void ShowProgress(bool show) override;
  bool IsProgressShown() override;
  void SetProgress(int32_t percent) override;
  void UpdateControls() override;
  void PumpMessages() override;
  void WaitPumping(int32_t ms) override;
  void Close() override;
  uint32_t GetOpenDesignKinds() override;
  std::string GetPackageLogoPath() override;
  void SetBackgroundImage(const std::string& path) override;

  int32_t GetProgress() const { return m_progress; }
  // The last package save's result (1 when the document was written).
  int32_t GetLastSaveResult() const { return m_lastSave; }

  std::function<void()> onSignatureSaved;

 private:
  qePCBView* ActiveDesignView() const;

  CMainFrame& m_frame;
  int32_t m_progress = 0;
  int32_t m_lastSave = 0;
};

}  // namespace qeLibrary
