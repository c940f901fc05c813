// CBackStageFileSharePackage: the backstage's Share Package page.
//
// Picks the open document a share package is to be made of; the package
// itself is built through the package dialog, which the main frame opens.
// While the page exists it is registered with the frame: the package
// dialog then takes the program's moved file as its stub source when the
// running file is gone, and a package build closes the backstage.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/qeBackStagePage.h"

namespace qeLibrary {

class CBackStageFileSharePackage;

class qeSharePageHost : public qeDocumentPageHost {
 public:
  // The open Share Package page (null when it goes away).
  virtual void SetSharePage(CBackStageFileSharePackage* page) = 0;
};

class CBackStageFileSharePackage : public qeBackStagePage {
 public:
  static constexpr int32_t kTemplateId = 320;
  static constexpr int32_t kTitleId = 1516, kDocumentId = 1511, kSaveToExeId = 1551, kCaptionId = 1553,
                           kDescriptionId = 1552;
  static constexpr const char* kDescription = "Set up environment for the document.";

  explicit CBackStageFileSharePackage(qeSharePageHost* host, plat::ui::Widget* owner = nullptr);
  ~CBackStageFileSharePackage() override;

  bool OnInitDialog() override;
  void OnWindowDestroyed() override;

  void OnDocumentChange();
  void OnSaveToExe();

  const std::vector<qePCBView*>& ListedViews() const { return m_views; }

 protected:
  void LayoutPage(int32_t cx, int32_t cy) override;

 private:
  static plat::ui::DialogTemplate MakeTemplate();

  qeSharePageHost* m_host;
  std::vector<qePCBView*> m_views;
};

}  // namespace qeLibrary
