// The small windows around the main frame: the document window of every
// open design (always maximised, no close box of its own), its empty
// document, the MDI tab strip and the start page's view.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

namespace qeLibrary {

class CMainFrame;

class qeChildFrame : public plat::ui::ChildFrame {
 public:
  // Registers the frame in the main frame's list of document windows.
  explicit qeChildFrame(plat::ui::MDIClient* client);
  ~qeChildFrame() override;
  const char* RuntimeClassName() const override { return "qeChildFrame"; }

  // Child frames carry no system menu.
  bool PreCreateWindow();
  // Always maximised, whatever the show command.
  void ActivateFrame(int showCommand = 0);
  // The open command is taken here and does nothing.
  void OnFileOpen() {}
  // WM_CLOSE: ignored while a pair run is busy or the design view loads,
  // saves or was not loaded yet; otherwise the frame closes.
  void OnCloseMessage();

  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  // The main frame goes first: the frame forgets it.
  void DetachMainFrame() { m_main = nullptr; }

 private:
  CMainFrame* m_main = nullptr;
};

class qeEditorDoc : public plat::ui::Document {
 public:
  const char* RuntimeClassName() const override { return "qeEditorDoc"; }
  bool OnNewDocument() { return true; }
};

// The MDI tab strip: a double click on the tabs runs "Vertical View".
class qeBCGPTabWnd {
 public:
  explicit qeBCGPTabWnd(CMainFrame* frame) : m_frame(frame) {}
  // `y` in MDI client coordinates; true when the click hit the tab strip.
  bool OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y);

 private:
  CMainFrame* m_frame;
};

// The view that hosts the start-page dialog inside the start-page pane.
class qeStartPageHost;

class CStartView : public plat::ui::View {
 public:
  static constexpr int32_t PAGE_TEMPLATE = 328;
  static constexpr int32_t VIEW_ID = 0xE900;
  explicit CStartView(plat::ui::Widget* pane);
  const char* RuntimeClassName() const override { return "CStartView"; }
  bool CreatePageDialog();
  void OnSize(int32_t cx, int32_t cy) override;
  plat::ui::Dialog* GetPage() const { return m_page.get(); }
  // With a host the page is the start page; without one an empty page.
  void SetPageHost(qeStartPageHost* host) { m_host = host; }

 private:
  std::unique_ptr<plat::ui::Dialog> m_page;
  qeStartPageHost* m_host = nullptr;
};

}  // namespace qeLibrary
