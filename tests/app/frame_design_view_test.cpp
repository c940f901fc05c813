// The main frame opening documents into real design views: the shell's
// document template, the frame's loader thread, its progress message and
// the close of a failed load's window.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "support/msg_capture.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

using namespace qeLibrary;

namespace {

// Records the frame's own messages of a load and the 0x65 its view gets.
std::vector<uint32_t>* g_messages = nullptr;

class RecordingFrame : public CMainFrame {
 public:
  int ReadPackageDirectory() override { return 1; }
  uint32_t ExtractPackageThread() override { return 1; }
  bool OpenSharePackage() override { return true; }
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == QE_MSG_CREATE_DIALOGS || message == QE_MSG_LOAD_PROGRESS || message == QE_MSG_GRID_INDICATORS)
      g_messages->push_back(message);
    return CMainFrame::OnMessage(message, wparam, lparam);
  }
};

class RecordingView : public qePCBView {
 public:
  using qePCBView::qePCBView;
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == QE_VIEW_MSG_DESIGN_LOADED) g_messages->push_back(message);
    return qePCBView::OnMessage(message, wparam, lparam);
  }
};

// Counts what the view's renames and reviews ask of the panes.
class CountingParts : public qeFrameParts {
 public:
  int browserRebuilds = 0, reviewFills = 0;
  void RebuildBrowser() override { ++browserRebuilds; }
  void ShowReviews(const void*) override { ++reviewFills; }
};

class FrameDesignViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetWindowSystem();
    plat::ui::ResetKit();
    plat::SetUiThread();
    plat::Registry::CurrentUser().UseFile(tmp_ / "registry");
    ASSERT_TRUE(plat::MakeFolder(tmp_ / "bin"));
    app_.SetProgramPath((tmp_ / "bin/norvane").c_str());
    app_.SetTempFolder(tmp_.path().c_str());
    plat::ui::ResetModalState();
    g_messages = &messages_;
    // The shell's own design-view factory registers the readers; the
    // template here makes the same view with its messages recorded.
    qeFrameShell::DesignViewFactory();
    app_.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
        "qed", [] { return std::make_unique<qeEditorDoc>(); },
        [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
        [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) { return frame.Add<RecordingView>(&frame, &doc); }));
    frame_ = std::make_unique<RecordingFrame>();
    app_.SetMainFrame(frame_.get());
    frame_->SetParts(&parts_);
    ASSERT_EQ(frame_->OnCreate(), 0);
  }
  void TearDown() override {
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
    g_messages = nullptr;
  }
  void Open(const std::string& path) {
    frame_->OpenDocument(path.c_str(), 0, "");
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
  }

  qeTest::TempDir tmp_;
  CEditorApp app_;
  std::unique_ptr<RecordingFrame> frame_;
  std::vector<uint32_t> messages_;
  CountingParts parts_;
};

TEST_F(FrameDesignViewTest, TheFrameOpensAQeaBoardInADesignView) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetFrame(), static_cast<qeViewFrame*>(frame_.get()));
  EXPECT_EQ(view->GetDesignKind(), QE_VIEW_KIND_QEA);
  EXPECT_EQ(static_cast<qeFrameView*>(view)->GetDesignKind(), QE_VIEW_KIND_QEA);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  EXPECT_GT(view->GetBoardPtr()->GetChildren().GetCount(), 3);
  EXPECT_EQ(view->GetDesign(), view->GetBoardPtr());
  EXPECT_TRUE(view->ShowsBoard());
  EXPECT_FALSE(view->ShowsSchematic());
  EXPECT_EQ(view->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(view->m_loading.load(), qeFrameView::LOAD_IDLE);
  EXPECT_EQ(frame_->GetToolMode(), 0);
  EXPECT_EQ(frame_->GetActiveView(), view);
  EXPECT_EQ(frame_->GetLoadingView(), nullptr);
  // The load's messages in their order, the frame's progress message
  // reaching the view's own progress.
  ASSERT_GE(messages_.size(), 4u);
  EXPECT_EQ(messages_.front(), QE_MSG_CREATE_DIALOGS);
  EXPECT_EQ(messages_.back(), QE_MSG_GRID_INDICATORS);
  const auto loaded = std::find(messages_.begin(), messages_.end(), QE_VIEW_MSG_DESIGN_LOADED);
  ASSERT_NE(loaded, messages_.end());
  EXPECT_NE(std::find(messages_.begin(), loaded, QE_MSG_LOAD_PROGRESS), loaded);
  // A rename reaches the browser; showing a review refills the review pane.
  const int rebuilds = parts_.browserRebuilds, fills = parts_.reviewFills;
  view->SetDesignName("renamed");
  EXPECT_GT(parts_.browserRebuilds, rebuilds);
  qePcbReview review;
  view->ShowReview(&review);
  EXPECT_GT(parts_.reviewFills, fills);
  // A window that loaded closes; the frame forgets its view.
  plat::SendWindowMessage(frame_->ChildFrames()[0]->Handle(), plat::kMsgClose);
  plat::PumpMessages();
  EXPECT_TRUE(frame_->ChildFrames().empty());
  EXPECT_EQ(frame_->GetActiveView(), nullptr);
}

TEST_F(FrameDesignViewTest, AnUnknownFileFailsAndItsWindowCloses) {
  const std::string path = tmp_ / "mystery.dat";
  std::ofstream(path) << "nothing a reader knows\r\n";
  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_TRUE(capture.Contains("Unknown file format.")) << capture.count();
  EXPECT_TRUE(frame_->ChildFrames().empty()) << "the failed load's window closed";
  EXPECT_EQ(frame_->GetActiveView(), nullptr);
  EXPECT_EQ(frame_->GetLoadingView(), nullptr);
  EXPECT_EQ(frame_->GetToolMode(), 0);
  // The frame opens the next document as usual.
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->GetBoardPtr(), nullptr);
}

// Reads a whole file as bytes.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FrameDesignViewTest, ABoardSavedAsQedOpensIntoAFreshViewAndSavesTheSameBytes) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  const int objects = view->GetBoardPtr()->GetChildren().GetCount();
  const int conductors = view->GetBoardPtr()->GetConductorLayerCount();
  const std::string first = tmp_ / "first.qed";
  view->SetInput(first.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(view->WritePackedDocument());

  frame_->CloseAllDocuments();
  plat::PumpMessages();
  ASSERT_TRUE(frame_->ChildFrames().empty());

  qeTest::MsgCapture capture;
  Open(first);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u) << capture.count();
  auto* opened = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->GetBoardPtr(), nullptr);
  EXPECT_EQ(opened->GetBoardPtr()->GetChildren().GetCount(), objects);
  EXPECT_EQ(opened->GetBoardPtr()->GetConductorLayerCount(), conductors);
  EXPECT_EQ(opened->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(opened->m_loading.load(), qeFrameView::LOAD_IDLE);
  EXPECT_EQ(frame_->GetActiveView(), opened);

  const std::string second = tmp_ / "second.qed";
  opened->SetInput(second.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(opened->WritePackedDocument());
  EXPECT_EQ(Slurp(first), Slurp(second)) << "a board read from its source saves as it reads back";
  // From then on a document reads back unchanged: open, save, same bytes.
  frame_->CloseAllDocuments();
  plat::PumpMessages();
  Open(second);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* again = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetBoardPtr(), nullptr);
  EXPECT_EQ(again->GetBoardPtr()->GetChildren().GetCount(), objects);
  const std::string third = tmp_ / "third.qed";
  again->SetInput(third.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(again->WritePackedDocument());
  EXPECT_EQ(Slurp(second), Slurp(third)) << "a saved board reads back unchanged";
}

}  // namespace
