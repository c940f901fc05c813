// The backstage's Info, Open, Save As and Share Package pages in a real
// main frame: which page File opens on, which entries may be chosen, the
// pages' registrations, their closes and the package dialog's use of the
// Share Package page.
#include <gtest/gtest.h>

#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeMainFramePackageHost.h"
#include "frame_fixture.h"
#include "platform/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ribbon.h"
#include "ui/CBackStageFileInfo.h"
#include "ui/CBackStageFileOpen.h"
#include "ui/CBackStageFileSaveAs.h"
#include "ui/CBackStageFileSharePackage.h"
#include "ui/qeRecentFileMgr.h"

using namespace qeLibrary;

namespace {

class FrameBackstageTest : public qeTest::FrameWithViewsTest {
 protected:
  plat::ui::Ribbon& Ribbon() { return *frame_->GetRibbon(); }
  plat::ui::ListBox* Entries() {
    plat::ui::Widget* host = Ribbon().BackstageHost();
    return host != nullptr ? dynamic_cast<plat::ui::ListBox*>(host->FindChild(1)) : nullptr;
  }
};

TEST_F(FrameBackstageTest, FileOpensOnInfoAndTheEntriesTheRulesTurnOffCannotBeChosen) {
  Ribbon().OpenBackstage();
  EXPECT_NE(dynamic_cast<CBackStagePageInfo*>(Ribbon().BackstagePage()), nullptr);
  plat::ui::ListBox* entries = Entries();
  ASSERT_NE(entries, nullptr);
  // Open, Save As and Share Package are off in this viewer; Info, Save,
  // Print and Exit stay choosable.
  for (int32_t i = 0; i < entries->Count(); ++i)
    EXPECT_EQ(entries->ItemEnabled(i), i != 1 && i != 3 && i != 5) << entries->ItemText(i);
  entries->Pick(1);
  EXPECT_EQ(Ribbon().BackstagePosition(), 0) << "a disabled entry keeps the page shown";
  EXPECT_EQ(entries->CurSel(), 0);
  EXPECT_EQ(frame_->m_backstageOpenPage, nullptr);
  Ribbon().CloseBackstage();

  // Ctrl+P opens on Print; the next File opens on Info again.
  frame_->ShowBackstagePrint();
  EXPECT_EQ(Ribbon().BackstagePosition(), 4);
  Ribbon().CloseBackstage();
  Ribbon().OpenBackstage();
  EXPECT_EQ(Ribbon().BackstagePosition(), 0);
  Ribbon().CloseBackstage();
}

TEST_F(FrameBackstageTest, ThePagesRegisterWhileTheyExistAndCloseTheBackstageAfterTheirHandler) {
  Ribbon().OpenBackstage();
  struct Case {
    int32_t position;
    const char* page;
  } cases[] = {{1, "open"}, {3, "save as"}, {5, "share"}, {0, "info"}};
  for (const Case& c : cases) {
    Ribbon().ShowBackstagePage(c.position);
    plat::ui::Dialog* page = Ribbon().BackstagePage();
    ASSERT_NE(page, nullptr) << c.page;
    EXPECT_EQ(frame_->m_backstageOpenPage != nullptr, c.position == 1) << c.page;
    EXPECT_EQ(frame_->m_backstageSharePage != nullptr, c.position == 5) << c.page;
    EXPECT_EQ(frame_->PackageHost().HasSharePackagePage(), c.position == 5) << c.page;
  }
  // Command 170 of the Info page: the backstage goes once the command is over.
  Ribbon().BackstagePage()->HandleControl(CBackStagePageInfo::kCloseCommand, plat::ui::kNotifyClicked);
  EXPECT_TRUE(Ribbon().BackstageOpen()) << "not from inside the page's own handler";
  plat::PumpMessages();
  EXPECT_FALSE(Ribbon().BackstageOpen());
  EXPECT_FALSE(frame_->ImportGerberPath(""));

  // Esc leaves the backstage too (the screen hands it to the backstage
  // window wherever the focus is in it).
  Ribbon().OpenBackstage();
  Ribbon().ShowBackstagePage(0);
  plat::ui::InputEvent esc;
  esc.kind = plat::ui::InputEvent::Kind::KeyDown;
  esc.key = plat::ui::kKeyEscape;
  ASSERT_NE(Ribbon().BackstageHost(), nullptr);
  EXPECT_TRUE(plat::ui::DeliverInput(Ribbon().BackstageHost()->Handle(), esc));
  plat::PumpMessages();
  EXPECT_FALSE(Ribbon().BackstageOpen());
}

// Exit is an entry without a page: choosing it closes the main window, as
// its title bar's close does, once the entry list's own notice is over;
// it did nothing at all.
TEST_F(FrameBackstageTest, ExitClosesTheMainWindowAndEndsTheLoop) {
  plat::ClearQuit();
  Ribbon().OpenBackstage();
  plat::ui::ListBox* entries = Entries();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->ItemText(6), "Exit");
  entries->Pick(6);
  EXPECT_TRUE(frame_->Alive()) << "not from inside the list's own notice";
  plat::PumpMessages();
  EXPECT_FALSE(frame_->Alive());
  int32_t code = -1;
  EXPECT_TRUE(plat::QuitReceived(&code));
  EXPECT_EQ(code, 0);
  plat::ClearQuit();
}

TEST_F(FrameBackstageTest, APackageBuildClosesTheBackstageOnlyWhileTheSharePageExists) {
  qeMainFramePackageHost& host = frame_->PackageHost();
  Ribbon().OpenBackstage();
  host.CloseBackstage();  // the Info page: nothing to close for
  plat::PumpMessages();
  EXPECT_TRUE(Ribbon().BackstageOpen());
  Ribbon().ShowBackstagePage(5);
  host.CloseBackstage();
  plat::PumpMessages();
  EXPECT_FALSE(Ribbon().BackstageOpen());
  EXPECT_EQ(frame_->m_backstageSharePage, nullptr) << "the registration goes with the page";
  EXPECT_FALSE(host.HasSharePackagePage());
}

TEST_F(FrameBackstageTest, TheInfoPageFollowsTheActiveViewAtEveryIdlePassAndListsTheDesign) {
  Ribbon().OpenBackstage();
  auto* info = dynamic_cast<CBackStagePageInfo*>(Ribbon().BackstagePage());
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->Item(CBackStagePageInfo::kPreferencesId)->Enabled());
  EXPECT_FALSE(info->ProgramPath().empty());
  EXPECT_EQ(info->ProgramPath(), qeReadLinkWhole("/proc/self/exe"));
  Ribbon().CloseBackstage();
  ASSERT_NE(OpenBoard(), nullptr);
  Ribbon().OpenBackstage();
  info = dynamic_cast<CBackStagePageInfo*>(Ribbon().BackstagePage());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ListedViews().size(), 1u);
  frame_->RunUpdateSinks({});  // the idle pass
  EXPECT_TRUE(info->Item(CBackStagePageInfo::kPreferencesId)->Enabled());
  EXPECT_TRUE(info->Item(CBackStagePageInfo::kDocumentId)->Enabled());
  frame_->ClearActiveView();
  frame_->RunUpdateSinks({});
  EXPECT_FALSE(info->Item(CBackStagePageInfo::kMouseId)->Enabled());
  EXPECT_TRUE(info->Item(CBackStagePageInfo::kAboutId)->Enabled());
  Ribbon().CloseBackstage();
}

TEST_F(FrameBackstageTest, ChoosingTheOtherDocumentOnTheSharePageActivatesItsView) {
  qePCBView* board = OpenBoard();
  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(schematic, nullptr);
  ASSERT_EQ(frame_->GetActiveDesignView(), schematic);
  Ribbon().OpenBackstage();
  Ribbon().ShowBackstagePage(5);
  auto* share = dynamic_cast<CBackStageFileSharePackage*>(Ribbon().BackstagePage());
  ASSERT_NE(share, nullptr);
  auto* list = share->ItemAs<plat::ui::ComboBox>(CBackStageFileSharePackage::kDocumentId);
  ASSERT_EQ(list->Count(), 2);
  const auto& listed = share->ListedViews();
  const int32_t other = listed[0] == board ? 0 : 1;
  list->Pick(other);
  EXPECT_EQ(frame_->GetActiveDesignView(), board);
  EXPECT_FALSE(share->Item(CBackStageFileSharePackage::kSaveToExeId)->Enabled());
  Ribbon().CloseBackstage();
}

TEST_F(FrameBackstageTest, TheRecentListsContextMenuRefillsTheOpenPage) {
  const std::string a = tmp_ / "a.qed", b = tmp_ / "b.qed";
  ASSERT_TRUE(plat::WriteWholeFile(a, "x"));
  ASSERT_TRUE(plat::WriteWholeFile(b, "x"));
  qeRecentFileMgr& recent = app_.GetRecentFiles();
  recent.Add(b.c_str(), true);
  recent.Add(a.c_str(), true);
  Ribbon().OpenBackstage();
  Ribbon().ShowBackstagePage(1);
  CBackStageFileOpen* open = frame_->m_backstageOpenPage;
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open->Recents()->Count(), 2);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, qeBCGPRecentFilesListBox::ID_REMOVE);
  const plat::WindowRect screen = open->Recents()->ScreenRect();
  open->Recents()->ShowContextMenu(screen.left + 5, screen.top + 5);
  EXPECT_EQ(recent.Count(), 1);
  EXPECT_EQ(open->Recents()->Count(), 1) << "the page shows the list as it is now";
  EXPECT_EQ(open->Recents()->ItemText(0), b);
  Ribbon().CloseBackstage();
  EXPECT_EQ(frame_->m_backstageOpenPage, nullptr);
}

}  // namespace
