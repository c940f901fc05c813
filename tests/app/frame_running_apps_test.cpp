// The frame's running-application dialogs: the popup made with the tool
// dialogs, the export command that shows it with the running PADS Layout,
// the start page's panel, and the Zuken folder kept by the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CDockableStartPage.h"
#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "support/fake_tools.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeStartPageDlg.h"
#include "ui/CBackStageFileOpen.h"
#include "platform/ui/ribbon.h"

namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

class FrameRunningApps : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  int32_t Start(const std::string& image, const std::string& file = {}) { return tools_.Start(image, file); }

  std::unique_ptr<qeProgramFrameParts> parts_;
  qeTest::FakeTools tools_{tmp_.path()};
};

TEST_F(FrameRunningApps, ThePopupIsMadeHiddenCentredInTheFramesFont) {
  qeTranslatorOpenAppDlg* dialog = frame_->GetRunningAppsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(frame_->GetToolDialog(282), dialog);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(dialog->m_bEmbedded);
  const plat::WindowRect r = dialog->Window()->Rect(), f = frame_->Rect();
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 400);
  EXPECT_EQ((r.left + r.right) / 2, (f.left + f.right) / 2);
  EXPECT_EQ((r.top + r.bottom) / 2, (f.top + f.bottom) / 2);
  EXPECT_EQ(dialog->Item(plat::ui::kIdOk)->GetFont().face, frame_->GetFrameFont().face);
  // The cross-probe check box stores the frame's choice for the session.
  dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
  dialog->Window()->Show(true);
  dialog->ItemAs<plat::ui::CheckBox>(qeTranslatorOpenAppDlg::IDC_CROSS_PROBE)->Click();
  EXPECT_EQ(frame_->GetCrossProbeAfterImport(), 1);
}

TEST_F(FrameRunningApps, ExportCommandListsTheRunningPadsLayout) {
  qePCBView* view = OpenBoard();
  ASSERT_TRUE(view != nullptr && view->GetBoardPtr() != nullptr);
  const std::string design = tmp_ / "pads/live.pcb";
  fs::create_directories(tmp_ / "pads");
  std::ofstream(design) << "PADS\n";
  Start("POWERPCB.EXE", design);
  ASSERT_TRUE(frame_->RunCommand(1290));
  qeTranslatorOpenAppDlg* dialog = frame_->GetRunningAppsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetWindowCaption(), "Export to Running Application");
  EXPECT_EQ(dialog->m_nMode, qeTranslatorOpenAppDlg::MODE_EXPORT);
  EXPECT_EQ(dialog->m_pBoard, view->GetBoardPtr());
  ASSERT_EQ(dialog->GetRowCount(), 1);
  EXPECT_EQ(dialog->GetRowProcess(0)->GetKind(), kAppKindPads);
  EXPECT_EQ(std::string(dialog->GetRowText(0)), fs::weakly_canonical(design).string());
  EXPECT_TRUE(dialog->IsOkEnabled());
  EXPECT_TRUE(dialog->IsCrossProbeCheckEnabled());
}

TEST_F(FrameRunningApps, TheStartPageHoldsTheImportPanel) {
  auto* pane = dynamic_cast<CDockableStartPage*>(frame_->GetStartPagePane());
  ASSERT_NE(pane, nullptr);
  qeStartPageDlg* page = pane->GetPage();
  ASSERT_NE(page, nullptr);
  plat::ui::Widget* label = page->Window()->FindChild(qeTranslatorOpenAppDlg::IDC_LABEL);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), "From Running Applications");
  EXPECT_TRUE(label->Visible());
  plat::ui::Widget* panel = label->Parent();
  EXPECT_EQ(panel->Parent(), page->Window());
  // The panel has no Cancel and shows the list of the import.
  EXPECT_FALSE(panel->FindChild(plat::ui::kIdCancel)->Visible());
  auto* list = dynamic_cast<qeCBCGPGridCtrl*>(panel->FindChild(qeTranslatorOpenAppDlg::IDC_LIST));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ColumnTitle(0), "Applications");
  EXPECT_EQ(panel->Text(), "Import from Running Applications");

  // OK imports through the frame: the running PADS Layout the panel lists
  // cannot be reached here, so the import says so once and lists again.
  const std::string design = tmp_ / "pads/live.pcb";
  fs::create_directories(tmp_ / "pads");
  std::ofstream(design) << "PADS\n";
  Start("POWERPCB.EXE", design);
  page->Window()->Show(true);
  ASSERT_TRUE(panel->FindChild(qeTranslatorOpenAppDlg::IDC_REFRESH) != nullptr);
  dynamic_cast<plat::ui::Button*>(panel->FindChild(qeTranslatorOpenAppDlg::IDC_REFRESH))->Click();
  ASSERT_EQ(list->DisplayRows().size(), 1u);
  std::string box;
  plat::ui::ScriptModal(plat::ui::ModalKind::MessageBox, 0, [&](plat::ui::ModalSession& s) {
    box = s.text;
    s.End(plat::ui::kIdOk);
    return true;
  });
  dynamic_cast<plat::ui::Button*>(panel->FindChild(plat::ui::kIdOk))->Click();
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  EXPECT_EQ(box, "Can not found running application.");
  plat::ui::ResetModalState();
}

// "From Running Applications" on the backstage Open page lists the running
// tools for import over the backstage: Cancel gives the page's list the
// focus back and keeps the backstage; OK closes it.
TEST_F(FrameRunningApps, TheBackstageOpenPageListsRunningToolsAndIsItsCaller) {
  const std::string design = tmp_ / "pads/live.pcb";
  fs::create_directories(tmp_ / "pads");
  std::ofstream(design) << "PADS\n";
  Start("POWERPCB.EXE", design);
  plat::ui::Ribbon& ribbon = *frame_->GetRibbon();
  ribbon.OpenBackstage();
  ribbon.ShowBackstagePage(1);
  CBackStageFileOpen* page = frame_->m_backstageOpenPage;
  ASSERT_NE(page, nullptr);
  auto* imports = page->ItemAs<plat::ui::ListBox>(CBackStageFileOpen::kImportId);
  ASSERT_NE(imports, nullptr);
  ASSERT_EQ(imports->ItemText(CBackStageFileOpen::kImportRunningApps), "From Running Applications");
  auto choose = [&] {
    imports->SetCurSel(CBackStageFileOpen::kImportRunningApps);
    page->OnImportChange();
  };
  choose();
  qeTranslatorOpenAppDlg* dialog = frame_->GetRunningAppsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->m_nMode, qeTranslatorOpenAppDlg::MODE_IMPORT);
  EXPECT_EQ(dialog->GetWindowCaption(), "Import from Running Applications");
  ASSERT_EQ(dialog->GetRowCount(), 1);
  EXPECT_EQ(dialog->GetRowProcess(0)->GetKind(), kAppKindPads);
  EXPECT_TRUE(ribbon.BackstageOpen());

  dialog->OnCancel();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_TRUE(imports->HasFocus());
  EXPECT_TRUE(ribbon.BackstageOpen());

  // OK: the backstage goes (the import itself then finds no PADS Layout
  // it could drive here, which it reports).
  choose();
  dialog->OnOK();
  plat::PumpMessages();
  EXPECT_FALSE(ribbon.BackstageOpen());
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->m_hWndClose, 0u);
  EXPECT_EQ(dialog->m_pCtrlFocus, nullptr);
  plat::ui::ResetModalState();
}

TEST_F(FrameRunningApps, TheZukenFolderOfASystemDesignerStaysWithTheApplication) {
  fs::create_directories(tmp_ / "zds/bin/Win32");
  std::ofstream(tmp_ / "zds/bin/Win32/zds2edif.exe") << "x";
  Start("SYSDSNER.EXE");
  app_.m_zukenFolder = qeString();
  qeTranslatorOpenAppDlg* dialog = frame_->GetRunningAppsDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->FindSystemDesigner();
  EXPECT_EQ(fs::weakly_canonical(static_cast<const char*>(app_.m_zukenFolder)), fs::weakly_canonical(tmp_.path()));
}

}  // namespace
