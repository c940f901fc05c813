// The frame's start pane, its recent files and the open option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/CDockableStartPage.h"
#include "frame_fixture.h"
#include "platform/ui/driver.h"
#include "support/msg_capture.h"
#include "ui/qeRecentFileMgr.h"
#include "ui/qeStartPageDlg.h"

namespace {

using namespace qeLibrary;

class StartPaneTest : public qeTest::FrameWithViewsTest {
 protected:
  CDockableStartPage* Pane() { return dynamic_cast<CDockableStartPage*>(frame_->GetStartPagePane()); }
  std::string Board() { return std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea"; }
};

TEST_F(StartPaneTest, ThePaneShowsThePageAndAPickedEntryOpens) {
  CDockableStartPage* pane = Pane();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->Visible());
  EXPECT_EQ(pane->Prop("description"), "Create new file, change visual theme and more.");
  qeStartPageDlg* page = pane->GetPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageMode(), 1) << "no recent documents yet";

  // A package save adds the document with the frame's open option.
  frame_->m_openOption = false;
  frame_->AddRecentFile("/unmounted-share/c.qed");
  frame_->m_openOption = true;
  frame_->AddRecentFile(Board());
  qeRecentFileMgr& recent = app_.GetRecentFiles();
  EXPECT_EQ(recent.m_options[0], 1u);
  EXPECT_EQ(recent.m_options[1], 0u);
  page->FillLists();
  ASSERT_EQ(page->RecentList()->Count(), 2);

  // Opening the missing entry says so and leaves the option as it was.
  qeTest::MsgCapture capture;
  frame_->OpenRecentDocument(1, nullptr);
  EXPECT_EQ(capture.Count("cannot be found"), 1);
  EXPECT_TRUE(frame_->ChildFrames().empty());

  plat::ui::TestDriver drive(page->Window());
  ASSERT_TRUE(drive.Pick(qeStartPageDlg::IDC_RECENT, 0));
  // The opening runs after the page's handler: the page goes with its pane.
  plat::PumpMessages();
  frame_->WaitWhileLoading();
  frame_->JoinLoader();
  plat::PumpMessages();
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  EXPECT_EQ(frame_->GetStartPagePane(), nullptr);
  EXPECT_EQ(qeStartPageDlg::Current(), nullptr);
}

TEST_F(StartPaneTest, EntriesThatAreNoFileOrFolderAreRefused) {
  const std::string fifo = tmp_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  qeRecentFileMgr& recent = app_.GetRecentFiles();
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    recent.Add(qeString(path.c_str()), true);
    qeTest::MsgCapture capture;
    // Would never return if the reader opened the path.
    frame_->OpenRecentDocument(0, nullptr);
    EXPECT_EQ(capture.Count("neither a file nor a folder"), 1);
    EXPECT_TRUE(frame_->ChildFrames().empty());
    EXPECT_NE(frame_->GetStartPagePane(), nullptr);
  }
}

}  // namespace
