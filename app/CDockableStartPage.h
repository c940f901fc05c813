// The docking pane that holds the start view and, in it, the start page;
// and the frame's side of the start page (recent files, About, imports).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/panes.h"
#include "ui/qeStartPageDlg.h"

namespace qeLibrary {

class CMainFrame;
class CStartView;

// The frame's services to the start page and the recent-files lists. It is
// a hidden window of the frame: opening a document removes the start pane
// with the page whose list asked for it, so the opening is posted here and
// runs once the page's handler has returned.
class CMainFrameStartPageHost : public plat::ui::Widget, public qeStartPageHost {
 public:
  static constexpr uint32_t MSG_OPEN_RECENT = plat::kMsgUser + 0x153;
  explicit CMainFrameStartPageHost(CMainFrame* frame);

  qeRecentFileMgr* RecentFiles() override;
  void OpenRecentDocument(int32_t index, plat::ui::Widget* window) override;
  qeEnvironmentINI* Settings() override;
  void ShowAbout() override;
  void ImportDesignArchitect() override;
  std::string EditionName() override;
  std::string BuildDateText() override;
  int32_t VisualTheme() override;
  plat::ui::Font UserInterfaceFont() override;
  // The designs open in running tools (app/CMainFrameRunningApps.cpp).
  std::unique_ptr<qeStartPageAppsPanel> MakeAppsPanel() override;
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  CMainFrame* m_frame;
};

class CDockableStartPage : public plat::ui::Pane {
 public:
  static constexpr const char* DESCRIPTION = "Create new file, change visual theme and more.";
  static constexpr int32_t WIDTH = 960;
  static constexpr int32_t HEIGHT = 720;
  CDockableStartPage(CMainFrame* frame, qeStartPageHost* host);

  // Makes the start view (once) and in it the start page.
  bool CreateView();
  CStartView* GetView() const { return m_view; }
  qeStartPageDlg* GetPage() const;
  void OnSize(int32_t cx, int32_t cy) override;
  void Show(bool on) override;

 private:
  CMainFrame* m_frame;
  qeStartPageHost* m_host;
  CStartView* m_view = nullptr;
};

}  // namespace qeLibrary
