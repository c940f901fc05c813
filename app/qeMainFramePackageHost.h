// The share-package builder's host in the program: the main frame, its
// active design view and the view's package save. The package pages' state
// is held here for the builder to read (their window lives elsewhere).
#pragma once

#include <cstdint>
#include <string>

#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

class CMainFrame;
class qePCBView;

class qeMainFramePackageHost : public qeSharePackageHost {
 public:
  explicit qeMainFramePackageHost(CMainFrame& frame) : m_frame(frame) {}

  bool HasMainFrame() override { return true; }
  qeSharePackageGeneral GetGeneralPage() override { return general; }
  qeSharePackageSignature GetSignaturePage() override { return signature; }
  void SaveSignaturePage() override {}
  void CloseBackstage() override {}
  qeEnvironmentINI* GetUserSettings() override;
  std::string GetShareFolder() override;
  std::string GetMovedProgramPath() override;
  bool HasDesignView() override { return ActiveDesignView() != nullptr; }
  std::string GetDesignName() override;
  // The active view's package save into `path`: the hiding bytes apply to
  // the written copy only, and the view keeps its own path and kind.
  void SaveDesignForPackage(const std::string& path, const uint8_t* hiding) override;
  void SetLoadBusy(int value) override;
  void SetWaitCursor(bool) override {}
  void EnableButtons(bool) override {}
  void FocusPropertyGrid() override {}
  void ShowProgress(bool show) override { m_progressShown = show; }
  bool IsProgressShown() override { return m_progressShown; }
  void SetProgress(int32_t percent) override { m_progress = percent; }
  void UpdateControls() override {}
  void PumpMessages() override;
  void WaitPumping(int32_t ms) override;
  void Close() override {}

  int32_t GetProgress() const { return m_progress; }
  // The last package save's result (1 when the document was written).
  int32_t GetLastSaveResult() const { return m_lastSave; }

  qeSharePackageGeneral general;
  qeSharePackageSignature signature;

 private:
  qePCBView* ActiveDesignView() const;

  CMainFrame& m_frame;
  bool m_progressShown = false;
  int32_t m_progress = 0;
  int32_t m_lastSave = 0;
};

}  // namespace qeLibrary
