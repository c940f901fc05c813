// A host of the package dialog for tests: the pages are the dialog's own,
// the design view's save writes a small document, the frame's parts are
// plain fields.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"

namespace qeTest {

// Lets a test run the package dialog without a main frame. Calls about pages, buttons and progress
// go back to the dialog itself, questions about the environment are answered from public fields
// the test can change, and the calls that would close, pump or wait do nothing. Construction
// creates the share folder, but `dialog` has to be set afterwards, before the first call that is
// forwarded to it.
class DialogHost : public qeLibrary::qeSharePackageHost {
 public:
  explicit DialogHost(const std::string& share) : share(share) { std::filesystem::create_directories(share); }
  bool HasMainFrame() override { return true; }
  qeLibrary::qeSharePackageGeneral GetGeneralPage() override { return dialog->GeneralState(); }
  qeLibrary::qeSharePackageSignature GetSignaturePage() override { return dialog->SignatureState(); }
  void SaveSignaturePage() override { dialog->SignaturePage().SaveSignature(); }
  void CloseBackstage() override {}
  qeLibrary::qeEnvironmentINI* GetUserSettings() override { return &user; }
  std::string GetShareFolder() override { return share; }
  std::string GetMovedProgramPath() override { return {}; }
  bool HasDesignView() override { return true; }
  std::string GetDesignName() override { return designName; }
  // Writes a fixed 12-byte text in place of a design and leaves the second argument unused.
  void SaveDesignForPackage(const std::string& path, const uint8_t*) override { Save(path, "QED document"); }
  void SetLoadBusy(int) override {}
  void SetWaitCursor(bool) override {}
  void EnableButtons(bool enable) override { dialog->EnableButtons(enable); }
  void FocusPropertyGrid() override {}
  void ShowProgress(bool show) override { dialog->ShowProgress(show); }
  bool IsProgressShown() override { return dialog->IsProgressShown(); }
  void SetProgress(int32_t percent) override { dialog->SetProgress(percent); }
  void UpdateControls() override {}
  void PumpMessages() override {}
  void WaitPumping(int32_t) override {}
  void Close() override { dialog->OnBtnClose(); }
  uint32_t GetOpenDesignKinds() override { return kinds; }
  std::string GetPackageLogoPath() override { return packageLogo; }
  void SetBackgroundImage(const std::string& path) override { backgrounds.push_back(path); }

  // Not owned, and null until the test sets it. The forwarding methods use it without a check.
  qeLibrary::qeSharePackageSetupDlg* dialog = nullptr;
  std::string share, designName, packageLogo;
  uint32_t kinds = OPEN_BOARD;
  qeLibrary::qeEnvironmentINI user;
  // Each path the dialog asks for, in call order, repeats included.
  std::vector<std::string> backgrounds;
};

}  // namespace qeTest
