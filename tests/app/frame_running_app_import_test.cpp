// The running-application dialog on a real main frame: a PADS Layout row
// imported through the popup and through the start page's panel opens the
// board PADS Layout wrote, named after the PADS Layout design, and the
// written file goes again; the frame follows a PADS Layout link and drops
// it when PADS Layout cannot be reached or the view closes.
#include <filesystem>
#include <memory>
#include <string>

#include "frame_fixture.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/runningapps/qeRunningAppImport.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "model/qeLibBoard.h"
#include "support/msg_capture.h"
#include "tests/integration/runningapps/fake_pads_parts.h"
#include "tests/integration/runningapps/running_app_fixture.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeTest {
namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

class FrameImportTest : public FrameWithViewsTest {
 protected:
  // The work base the program resolves at start-up: "norvane" in its
  // temporary folder, this user's own. The PADS Layout design lies in a
  // folder that exists.
  // With `sharedBase` "norvane" in the temporary folder is open to others,
  // so the program resolves a fresh private folder of its own instead.
  void SetUpBase(bool sharedBase) {
    const std::string shared = tmp_.path() + "/norvane";
    fs::create_directories(shared);
    fs::permissions(shared, sharedBase ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                       : fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(FrameWithViewsTest::SetUp());
    qeString share;
    app_.CreateWorkFolder(share);  // resolves the work base as the program's start does
    base_ = static_cast<const char*>(app_.GetResolvedWorkBase());
    ASSERT_EQ(base_ == shared, !sharedBase);
    const std::string base = base_;
    qePowerPCB::SetWorkBaseSource([base] { return base; });
    ASSERT_TRUE(fs::create_directories(tmp_.path() + "/designs"));
    design_ = tmp_.path() + "/designs/board.pcb";
  }
  void SetUp() override { SetUpBase(false); }
  void TearDown() override {
    qePowerPCB::SetWorkBaseSource(nullptr);
    frame_->SetPadsLinkDialog(nullptr);
    dialog_.reset();
    parent_.reset();
    FrameWithViewsTest::TearDown();
  }

  // The dialog in `mode` on this frame, with one PADS Layout row selected.
  qeTranslatorOpenAppDlg& MakeDialog(int32_t mode, bool embedded) {
    dialog_ = MakeRunningAppDialog(mode, embedded, &frame_->RunningAppActions(), nullptr, parent_);
    auto* process = new qeProcess;
    process->SetKind(kAppKindPads);
    dialog_->AppendRow(process, qeFile(design_.c_str()), qeString("PADS Layout - board.pcb"));
    EXPECT_TRUE(dialog_->SelectRow(0));
    frame_->SetPadsLinkDialog(dialog_.get());
    return *dialog_;
  }
  // Imports the dialog's PADS Layout row and checks the opened board.
  void ImportAndCheck(bool embedded);
  qePCBView* LastView() const {
    if (frame_->ChildFrames().empty()) return nullptr;
    return dynamic_cast<qePCBView*>(frame_->ChildFrames().back()->GetView());
  }

  std::string base_, design_;
  std::unique_ptr<plat::ui::Widget> parent_;
  std::unique_ptr<qeTranslatorOpenAppDlg> dialog_;
};

TEST_F(FrameImportTest, ImportedPadsRowOpensItsBoardAndTheWrittenFileGoes) {
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "embedded" : "popup");
    ImportAndCheck(embedded);
  }
}

// The written file goes also when the work base is not "norvane" in the
// temporary folder: the frame's export folder is the base in use.
class FrameImportOwnBaseTest : public FrameImportTest {
 protected:
  void SetUp() override { SetUpBase(true); }
};

TEST_F(FrameImportOwnBaseTest, WrittenFileGoesFromTheProgramsOwnWorkBase) {
  EXPECT_NE(base_.find("/norvane-"), std::string::npos);
  ImportAndCheck(false);
}

void FrameImportTest::ImportAndCheck(bool embedded) {
  BoundPads pads(design_);
  qeTranslatorOpenAppDlg& dlg = MakeDialog(qeTranslatorOpenAppDlg::MODE_IMPORT, embedded);
  dlg.OnOK();
  plat::PumpMessages();  // the embedded list arrives as a posted message
  frame_->WaitWhileLoading();
  frame_->JoinLoader();
  plat::PumpMessages();

  ASSERT_EQ(pads.exports.size(), 1u);
  const fs::path written = pads.exports[0];
  // Written into a stamp folder of the work base's import folder.
  EXPECT_EQ(written.parent_path().parent_path(), fs::path(base_) / "import");
  qePCBView* view = LastView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  EXPECT_GT(view->GetBoardPtr()->GetChildren().GetCount(), 0);
  // Named after the PADS Layout design; the written file and its folder
  // are gone.
  EXPECT_EQ(view->GetInputFile()->GetNativePath(), design_);
  // The window shows the PADS Layout design's name, the design its base name
  // as every opened design.
  EXPECT_EQ(view->Parent()->Text(), "board.pcb");
  EXPECT_EQ(std::string(view->GetDesignName()), "board");
  EXPECT_FALSE(fs::exists(written));
  EXPECT_FALSE(fs::exists(written.parent_path()));
  EXPECT_TRUE(frame_->TakeSourceDesignPath().IsEmpty());
  frame_->DestroyDocumentWindow(*view);
  plat::PumpMessages();
  frame_->SetPadsLinkDialog(nullptr);
  dialog_.reset();
}

TEST_F(FrameImportTest, FrameFollowsThePadsLinkAndDropsItWhenItFails) {
  struct Case {
    const char* name;
    bool reachable;
    bool kept;
  };
  const Case cases[] = {{"PADS Layout answers", true, true}, {"PADS Layout cannot be reached", false, false}};
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  frame_->ActivateView(*view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPads pads(design_);
    if (!c.reachable) pads.Unreachable(design_);
    qeTranslatorOpenAppDlg& dlg = MakeDialog(qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, false);
    dlg.m_strCrossProbeLink = design_.c_str();
    MsgCapture capture;
    frame_->UpdateDisplayPanes(-1);
    frame_->CrossProbeView(view);
    EXPECT_EQ(!dlg.m_strCrossProbeLink.IsEmpty(), c.kept);
    EXPECT_EQ(capture.Count("Cannot cross-probe with PADS Layout."), c.kept ? 0 : 1);
    // Visibility went over on the display update, the area on the view sync.
    EXPECT_EQ(!pads.Changes("doc").empty(), c.kept);
    EXPECT_EQ(!pads.Changes("view").empty(), c.kept);
  }
  // A closing view drops the link.
  qeTranslatorOpenAppDlg& dlg = *dialog_;
  dlg.m_strCrossProbeLink = design_.c_str();
  frame_->DestroyDocumentWindow(*view);
  plat::PumpMessages();
  EXPECT_TRUE(dlg.m_strCrossProbeLink.IsEmpty());
}

// The frame's own popup acts through the frame and is the dialog whose link
// the frame follows.
TEST_F(FrameImportTest, FramesPopupActsThroughTheFrameAndItsLinkIsFollowed) {
  qeTranslatorOpenAppDlg* popup = frame_->GetRunningAppsDialog();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetActions(), &frame_->RunningAppActions());
  EXPECT_EQ(frame_->GetPadsLinkDialog(), popup);
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  popup->m_strCrossProbeLink = design_.c_str();  // no PADS Layout runs here
  MsgCapture capture;
  frame_->UpdateDisplayPanes(-1);
  EXPECT_TRUE(popup->m_strCrossProbeLink.IsEmpty());
  EXPECT_EQ(capture.Count("Cannot cross-probe with PADS Layout."), 1);
}

}  // namespace
}  // namespace qeTest
