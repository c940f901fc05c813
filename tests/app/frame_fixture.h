// What every test that drives a real main frame sets up first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../foundation/file_temp_dir.h"
#include "../model/sch_fixtures.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeTest {

// A clean window system and kit on this thread, the registry kept in a file
// inside `tmp`, and `app` running from `tmp`/bin with `tmp` as its temporary
// folder, so no test sees what another left behind. Call it under
// ASSERT_NO_FATAL_FAILURE: it stops when the program folder cannot be made.
inline void ResetFrameApp(const TempDir& tmp, qeLibrary::CEditorApp& app) {
  namespace plat = qeLibrary::plat;
  plat::ResetWindowSystem();
  plat::ui::ResetKit();
  plat::SetUiThread();
  plat::Registry::CurrentUser().UseFile(tmp / "registry");
  app.GetRecentFiles().Load();  // loaded at construction from the user's own store
  ASSERT_TRUE(plat::MakeFolder(tmp / "bin"));
  app.SetProgramPath((tmp / "bin/norvane").c_str());
  app.SetTempFolder(tmp.path().c_str());
}

// Shows the two-sheet schematic of the model tests in `view`, the empty
// document window `frame` just opened, as a finished load does: the view
// learns its frame, the modeless dialogs the load's last step waits for are
// made, and the schematic's boxes are derived before it is shown (the
// builders leave them empty).
inline void ShowTwoSheetSchematic(qeLibrary::qePCBView& view, qeLibrary::CMainFrame& frame) {
  view.SetFrame(&frame);
  frame.SendCreateDialogs();
  view.m_schematic = NewSchematic(2);
  view.m_schematic->XUpdateBoundBox();
  view.GetDisplay().SetSheetCount(2);
  view.FinishLoad();
  qeLibrary::plat::PumpMessages();
}

// A frame whose package start-up succeeds without a package.
class QuietFrame : public qeLibrary::CMainFrame {
 public:
  int ReadPackageDirectory() override { return 1; }
  uint32_t ExtractPackageThread() override { return 1; }
  bool OpenSharePackage() override { return true; }
};

// A real main frame with the program's document template, its tool
// dialogs made, that opens designs as a user does: a file through the
// loader, or the two-sheet schematic; each view 800 x 600 pixels.
class FrameWithViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace plat = qeLibrary::plat;
    ASSERT_NO_FATAL_FAILURE(ResetFrameApp(tmp_, app_));
    plat::ui::ResetModalState();
    shell_ = std::make_unique<qeLibrary::qeFrameShell>(app_);
    shell_->CreateDocumentTemplate();
    app_.SetShell(shell_.get());
    frame_ = std::make_unique<QuietFrame>();
    app_.SetMainFrame(frame_.get());
    ASSERT_EQ(frame_->OnCreate(), 0);
    frame_->CreateToolDialogs();
  }
  void TearDown() override {
    frame_.reset();
    app_.SetShell(nullptr);
    qeLibrary::qeMsgSetReportWindows(nullptr);
    qeLibrary::plat::ui::ResetModalState();
  }

  qeLibrary::qePCBView* Open(const std::string& path) {
    frame_->OpenDocument(path.c_str(), 0, "");
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    qeLibrary::plat::PumpMessages();
    if (frame_->ChildFrames().empty()) return nullptr;
    auto* view = dynamic_cast<qeLibrary::qePCBView*>(frame_->ChildFrames().back()->GetView());
    if (view != nullptr) Size(*view);
    return view;
  }
  // The committed QEA board.
  qeLibrary::qePCBView* OpenBoard() {
    return Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  }
  // The two-sheet schematic of the model tests in a window of its own,
  // shown as a loaded design is; the frame's active view.
  qeLibrary::qePCBView* OpenSchematic() {
    using namespace qeLibrary;
    plat::SendWindowMessage(frame_->Handle(), QE_MSG_LOAD_ARCHIVE);
    plat::PumpMessages();
    qePCBView* view = nullptr;
    for (qeChildFrame* f : frame_->ChildFrames())
      if (auto* v = dynamic_cast<qePCBView*>(f->GetView()); v && !v->HasBoard() && !v->HasSchematic()) view = v;
    if (view == nullptr) return nullptr;
    ShowTwoSheetSchematic(*view, *frame_);
    Size(*view);
    frame_->ActivateView(*view);
    return view;
  }
  static void Size(qeLibrary::qePCBView& view) {
    view.SetRect({100, 80, 900, 680});
    view.OnSize(800, 600);
    view.ZoomAll(false);
  }

  TempDir tmp_;
  qeLibrary::CEditorApp app_;
  std::unique_ptr<qeLibrary::qeFrameShell> shell_;
  std::unique_ptr<QuietFrame> frame_;
};

}  // namespace qeTest
