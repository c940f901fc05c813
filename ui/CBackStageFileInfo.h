// CBackStagePageInfo: the backstage's Info page.
//
// Where the running program lies (its file name under the title, its folder
// with "Copy link to clipboard" and "Open file location"), the document list
// to pick the active design, and the doors to the preferences, the mouse
// settings and the About box.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/qeBackStagePage.h"

namespace qeLibrary {

// The application's texts the page and the About box show.
struct qeAboutTexts {
  std::string title, buildDate, buildNumber, notice;
};

class qeInfoPageHost : public qeDocumentPageHost {
 public:
  // The running program's full path (empty when it cannot be read).
  virtual std::string ProgramPath() = 0;
  virtual qeAboutTexts AboutTexts() = 0;
  // The setup dialog on page `page` (0 preferences, 2 mouse).
  virtual void ShowSetupDialog(int32_t page) = 0;
  virtual void ShowAbout() = 0;
  // Shows the file in its folder through the desktop's file manager.
  virtual void OpenFileLocation(const std::string& path) = 0;
};

class CBackStagePageInfo : public qeBackStagePage {
 public:
  static constexpr int32_t kTemplateId = 106;
  static constexpr int32_t kTitleId = 1516, kFolderId = 1542, kCopyLinkId = 1517, kOpenLocationId = 1518,
                           kDocumentId = 1511, kPreferencesId = 1513, kMouseId = 1514, kAboutId = 1515,
                           kPreferencesHeadingId = 1539, kMouseHeadingId = 1540, kAboutHeadingId = 1541,
                           kPreferencesTextId = 109, kMouseTextId = 111, kAboutTextId = 113, kThumbnailId = 180;
  // Closes the backstage.
  static constexpr int32_t kCloseCommand = 170;
  static constexpr int32_t kSetupPreferences = 0, kSetupMouse = 2;
  // The path's place: the controls below it move down by this much.
  static constexpr int32_t kPathBand = 135;
  static constexpr const char* kNoPath = "Norvane Share";
  static constexpr const char* kPreferencesText = "Set up environment for the document.";
  static constexpr const char* kMouseText =
      "It is possible to use the same mouse operation that was used from EDA tool.";

  explicit CBackStagePageInfo(qeInfoPageHost* host, plat::ui::Widget* owner = nullptr);

  bool OnInitDialog() override;
  void OnWindowDestroyed() override;

  const std::string& ProgramPath() const { return m_path; }
  // The path's folder and file name as the page shows them.
  const std::string& Folder() const { return m_folder; }
  const std::string& FileName() const { return m_fileName; }
  // The About text: title, build date, build number and notice.
  static std::string ComposeAboutText(const qeAboutTexts& texts);

  void OnDocumentChange();
  void OnPreferences();
  void OnMouse();
  void OnAbout();
  void OnCopyLink();
  void OnOpenLocation();

  const std::vector<qePCBView*>& ListedViews() const { return m_views; }
  const plat::ui::Font& SmallFont() const { return m_fontSmall; }
  const plat::ui::Font& HeadingFont() const { return m_fontHeading; }

 protected:
  void LayoutPage(int32_t cx, int32_t cy) override;
  void PaintExtras(plat::ui::Bitmap& picture, plat::TextEngine& engine) override;
  void DropFonts() override;

 private:
  static plat::ui::DialogTemplate MakeTemplate();

  qeInfoPageHost* m_host;
  std::string m_path, m_folder, m_fileName;
  std::vector<qePCBView*> m_views;
  plat::ui::Font m_fontSmall, m_fontTitle, m_fontHeading;
};

}  // namespace qeLibrary
