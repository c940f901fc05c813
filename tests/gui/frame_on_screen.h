// A real main frame with the program's document template, shown on the
// screen at 1440 x 900 from a fresh program folder: what the tests that
// run the frame's commands on the screen set up first.
#pragma once

#include <wx/window.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui_fixture.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {

class FrameOnScreen : public GuiTest {
 protected:
  explicit FrameOnScreen(std::string folder) : folder_(std::move(folder)) {}
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder(folder_);
    app.SetProgramPath((tmp / "bin" / "norvane").c_str());
    app.SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(app);
    shell->CreateDocumentTemplate();
    app.SetShell(shell.get());
    frame = std::make_unique<CMainFrame>();
    app.SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->CreateToolDialogs();
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    frame->SetToolMode(CMainFrame::TOOL_SELECT);
  }
  void TearDown() override {
    frame.reset();
    app.SetShell(nullptr);
    app.SetMainFrame(nullptr);
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }

  // Opens the committed QEA board (no tip window over the pictures) and
  // waits until the frame is on the screen with the board's view sized to
  // its window and painted; the view, or null (a failure is added).
  qePCBView* ShowBoard(const std::string& source = "/tests/formats/qea/data/board.qea") {
    frame->Settings().m_tipAtStartup = true;
    frame->OpenDocument((std::string(norvane_source_dir()) + source).c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    auto* view = frame->ChildFrames().empty() ? nullptr
                                              : dynamic_cast<qePCBView*>(frame->ChildFrames().back()->GetView());
    if (view == nullptr || view->GetBoardPtr() == nullptr) {
      ADD_FAILURE() << "the board did not open";
      return nullptr;
    }
    if (!presenter->ProcessUntil([&] {
          top = presenter->WindowOf(frame->Handle());
          return WxPresenter::OnScreen(top);
        })) {
      ADD_FAILURE() << "the frame did not show";
      return nullptr;
    }
    // The view takes the size its window got on the screen.
    if (wxWindow* surface = presenter->WindowOf(view->Handle()); surface != nullptr && view->GetClientWidth() == 0)
      view->OnSize(surface->GetClientSize().x, surface->GetClientSize().y);
    view->ZoomAll(false);
    view->Redraw();
    view->Paint();
    return view;
  }
  // A few rounds of the event loop, for the screen to catch up.
  void Settle() {
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
  }

  std::filesystem::path tmp;
  wxWindow* top = nullptr;  // the frame's window, once shown
  CEditorApp app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;

 private:
  std::string folder_;
};

}  // namespace qeLibrary::gui
