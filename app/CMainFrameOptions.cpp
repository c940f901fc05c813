// The frame's options window: made once, hidden, with the frame's font;
// its OK shows the saved signature again on the share-package page, and
// its signature page reaches the main window's background picture and
// shows again what the share-package page saves.
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeBackgroundImage.h"
#include "app/qeMainFramePackageHost.h"
#include "ui/qeOptionsFrame.h"
#include "ui/qeSharePackageSignatureDlg.h"

namespace qeLibrary {

std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeSetupFrame() {
  auto setup = std::make_unique<qeSetupFrameDlg>(this, this);
  setup->GetSignaturePage().SetBackgroundAccess(
      [this] { return CurrentPackageLogoPath(); },
      [](const std::string& path) { qeSetBackgroundImage(path.c_str(), 1); });
  setup->SetSignatureSaved([this] {
    if (m_packageBuilder) m_packageBuilder->SignaturePage().LoadSignature();
  });
  if (setup->Create()) setup->SetFonts(m_font);
  // A signature saved from the share-package page shows here too.
  qeSetupSignatureDlg* page = &setup->GetSignaturePage();
  PackageHost().onSignatureSaved = [page] { page->LoadSignature(); };
  return setup;
}

}  // namespace qeLibrary
