// CBackStageFileOpen: the backstage's Open page.
//
// Three places on the left: the recently opened documents, the import
// sources and Browse. A recent document opens through the main frame (which
// closes the backstage first); an import source starts its import where the
// frame has one. The page keeps no document state of its own.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/qeBCGPControls.h"
#include "ui/qeBackStagePage.h"

namespace qeLibrary {

class CBackStageFileOpen;

// What the page asks of the main frame, besides the recent files.
class qeOpenPageHost : public qeRecentFilesHost {
 public:
  // The open Open page (null when it goes away).
  virtual void SetOpenPage(CBackStageFileOpen* page) = 0;
  // The imports; true when a document was opened.
  virtual bool ImportGerberPath(const std::string& path) = 0;
  virtual bool ImportDesignArchitect() = 0;
  // "From Running Applications": the running-application list in import
  // mode; after its OK `closeAfterOk` gets WM_CLOSE, after its Cancel
  // `refocusAfterCancel` gets the focus back.
  virtual void ImportFromRunningApplications(plat::WindowHandle closeAfterOk, plat::ui::Widget* refocusAfterCancel) {
    (void)closeAfterOk;
    (void)refocusAfterCancel;
  }
};

class CBackStageFileOpen : public qeBackStagePage {
 public:
  static constexpr int32_t kTemplateId = 304;
  static constexpr int32_t kPlacesId = 1017, kTitleId = 1542, kImportId = 1545, kSeparatorId = 108,
                           kEmptyTextId = 1548, kRecentId = 1549;
  // Places and the import sources that act.
  static constexpr int32_t kPlaceRecent = 0, kPlaceImport = 1, kPlaceBrowse = 3;
  static constexpr int32_t kImportRunningApps = 0, kImportGerber = 6, kImportXpedition = 10,
                           kImportDesignArchitect = 16;
  static constexpr int32_t kPlaceHeight = 63, kImportHeight = 26, kRecentHeight = 63;
  static constexpr int32_t kPlacesImages = 313, kImportImages = 321;
  static constexpr const char* kEmptyText =
      "You haven't opened any documents recently. Pick a place to browse for a document.";

  explicit CBackStageFileOpen(qeOpenPageHost* host, plat::ui::Widget* owner = nullptr);
  ~CBackStageFileOpen() override;

  bool OnInitDialog() override;
  void OnWindowDestroyed() override;

  // The recent list again from the recent-file manager (the first entry
  // whose file is gone is dropped first); shown when the Recent place is
  // chosen and it has entries, else the empty text.
  void FillRecentList();

  // Notifications (public so that the backstage and tests can drive them).
  void OnPlaceChange();
  void OnImportChange();
  void OnRecentChange();

  plat::ui::ListBox* Places() const { return m_places; }
  plat::ui::ListBox* Imports() const { return m_imports; }
  qeBCGPRecentFilesListBox* Recents() const { return m_recents; }
  const plat::ui::Font& SmallFont() const { return m_font; }
  const plat::ui::Font& SmallHeavyFont() const { return m_fontMedium; }

 protected:
  void BuildItems(plat::ui::Widget& window) override;
  void LayoutPage(int32_t cx, int32_t cy) override;
  void DropFonts() override;

 private:
  static plat::ui::DialogTemplate MakeTemplate();
  void FillPlaces();
  void FillImports();
  void ShowRecentOrEmpty();

  qeOpenPageHost* m_host;
  plat::ui::ListBox* m_places = nullptr;
  plat::ui::ListBox* m_imports = nullptr;
  qeBCGPRecentFilesListBox* m_recents = nullptr;
  plat::ui::Font m_font, m_fontMedium, m_fontTitle;
};

}  // namespace qeLibrary
