// The frame side of the application's start-up: the splash window, the
// document template (document window, empty document and the design view
// the view layer supplies) and the main frame with its start-up.
#pragma once

#include <functional>
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeAppSeams.h"

namespace qeLibrary {

class qeFrameShell : public qeAppShell {
 public:
  // Makes the design view of a new document window.
  using ViewFactory = std::function<qeFrameView*(plat::ui::ChildFrame& frame, plat::ui::Document& doc)>;
  using FrameFactory = std::function<std::unique_ptr<CMainFrame>()>;

  // Without a view factory a document window shows the design view
  // (DesignViewFactory).
  qeFrameShell(plat::ui::Application& app, ViewFactory view = {}, FrameFactory frame = {});
  // Makes a qePCBView in the document window; the design readers of the
  // format families are registered on first use.
  static ViewFactory DesignViewFactory();
  ~qeFrameShell() override;

  void SetWaitCursor(bool wait) override;
  void ShowSplash(const char* text) override;
  bool CreateDocumentTemplate() override;
  void ResetWorkspaceState() override;
  bool CreateMainFrame(int theme) override;
  CMainFrame* GetFrame() const { return m_frame.get(); }
  // The application's main frame's active design view, for the idle hover
  // check; null without one.
  qeHoverView* GetActiveHoverView() override;
  // Deletes the frame (its destructor writes the settings and removes the
  // share work folder).
  void DestroyFrame();

 private:
  plat::ui::Application& m_app;
  ViewFactory m_view;
  FrameFactory m_makeFrame;
  std::unique_ptr<CMainFrame> m_frame;
  std::unique_ptr<qeFrameParts> m_parts;
  std::unique_ptr<qeHoverView> m_hover;
};

}  // namespace qeLibrary
