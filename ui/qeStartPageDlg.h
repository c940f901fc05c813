// The start page: what the main window shows while no design is in front.
// A navigation list on the left ("Recent", "Import", "Browse", "About") and,
// on the right, the recent documents or the import sources, under the panel
// of designs open in running ECAD tools. Bands and texts are painted on a
// canvas that lies under the controls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ui/qeBCGPControls.h"

namespace qeLibrary {

class qeEnvironmentINI;

// The running-applications panel as the start page hosts it.
class qeStartPageAppsPanel {
 public:
  virtual ~qeStartPageAppsPanel() = default;
  // The panel knows it sits in the start page, in mode 1 ("Import from
  // Running Applications"), before it is created under `page`.
  virtual bool CreatePanel(plat::ui::Widget* page) = 0;
  virtual void FindRunningApplications() = 0;
  virtual void SetControlsFont(const plat::ui::Font& font) = 0;
  virtual plat::ui::Widget* Window() = 0;
};

// What the start page needs of the program around it.
class qeStartPageHost : public qeRecentFilesHost {
 public:
  // The settings object holding DONOTSHOWSTARTPAGE; it is written at once.
  virtual qeEnvironmentINI* Settings() = 0;
  virtual void ShowAbout() = 0;
  virtual void ImportDesignArchitect() = 0;
  virtual std::string EditionName() = 0;
  virtual std::string BuildDateText() = 0;
  virtual int32_t VisualTheme() { return 20; }
  virtual plat::ui::Font UserInterfaceFont() { return {}; }
  // The running-applications panel; none until one is offered.
  virtual std::unique_ptr<qeStartPageAppsPanel> MakeAppsPanel() { return nullptr; }
};

class qeStartPageDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t TEMPLATE = 328;
  static constexpr int32_t IDC_TITLE = 1554;
  static constexpr int32_t IDC_VERSION = 1555;
  static constexpr int32_t IDC_NAVIGATION = 1017;
  static constexpr int32_t IDC_IMPORT = 1546;
  static constexpr int32_t IDC_VSEPARATOR = 108;
  static constexpr int32_t IDC_HSEPARATOR = 109;
  static constexpr int32_t IDC_HEADING = 1556;
  static constexpr int32_t IDC_HINT = 1548;
  static constexpr int32_t IDC_NOSTARTUP = 1295;
  static constexpr int32_t IDC_RECENT = 1545;
  static constexpr uint32_t BACKGROUND = 0x3D3D3D;
  static constexpr const char* HINT =
      "You haven't opened any documents recently. Pick a place to browse for a document.";
  // Import source 14 ("From Board Station Design Architect").
  static constexpr int32_t IMPORT_DESIGN_ARCHITECT = 14;

  explicit qeStartPageDlg(qeStartPageHost* host, plat::ui::Widget* owner = nullptr);
  ~qeStartPageDlg() override;

  // The page that exists now (null when none); refills go through it.
  static qeStartPageDlg* Current();

  bool OnInitDialog() override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;
  void OnWindowDestroyed() override;
  void CreateFonts();
  // Ticks "Do not show page on startup" as the settings hold it now (a page
  // made before the settings file was read shows the box as it was then).
  void ShowStartupSetting();
  // Rebuilds the navigation, import and recent lists.
  void FillLists();
  // Places the controls for a client size.
  void OnSize(int32_t cx, int32_t cy);
  // Draws the bands and texts into the canvas picture.
  void Paint(plat::ui::Bitmap& picture);

  int32_t PageMode() const { return m_pageMode; }
  int32_t m_bDoNotShow = 0;
  plat::ui::Widget* Canvas() const { return m_canvas; }
  qeBCGPListBox* Navigation() const { return m_navigation; }
  plat::ui::ListBox* ImportList() const { return m_import; }
  qeBCGPRecentFilesListBox* RecentList() const { return m_recent; }

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class PageCanvas;
  void OnNavigation();
  void OnImport();
  void OnRecent();
  void OnStartupCheck();
  void SetPageMode(int32_t mode);
  void Redraw();

  qeStartPageHost* m_host;
  int32_t m_pageMode = 0;
  bool m_fontsMade = false;
  plat::ui::Font m_smallFont, m_largeFont, m_mediumFont;
  plat::ui::Widget* m_canvas = nullptr;
  qeBCGPListBox* m_navigation = nullptr;
  plat::ui::ListBox* m_import = nullptr;
  qeBCGPRecentFilesListBox* m_recent = nullptr;
  std::unique_ptr<qeStartPageAppsPanel> m_apps;
  std::unique_ptr<plat::TextEngine> m_engine;
  int32_t m_cx = 0, m_cy = 0;
};

}  // namespace qeLibrary
