// The frame's Preferences and Hotkeys commands open the options frame on
// the right page over a loaded design (and nothing without one), and a
// signature saved from the share-package page shows on its Signature page.
#include <gtest/gtest.h>

#include <string>

#include "app/CMainFrame.h"
#include "app/qeMainFramePackageHost.h"
#include "foundation/qeRegistry.h"
#include "frame_fixture.h"
#include "platform/ui/driver.h"
#include "ui/qeOptionsFrame.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "ui/qeSharePackageSignatureDlg.h"

using namespace qeLibrary;

namespace {

class OptionsCommandsTest : public qeTest::FrameWithViewsTest {
 protected:
  // Null while the frame has not made the dialog, or when the dialog under this id has another
  // type, so callers check it first.
  qeSetupFrameDlg* Options() { return dynamic_cast<qeSetupFrameDlg*>(frame_->GetToolDialog(qeSetupFrameDlg::kTemplateId)); }
};

TEST_F(OptionsCommandsTest, PreferencesAndHotkeysOpenTheirPagesOverALoadedDesign) {
  // The command counts as handled even without a design. The dialog may then be missing or merely
  // hidden, and both are accepted.
  ASSERT_TRUE(app_.Execute(1328));
  EXPECT_TRUE(Options() == nullptr || !Options()->Window()->Visible()) << "no design: nothing opens";
  ASSERT_NE(OpenBoard(), nullptr);
  struct Case {
    int32_t command;
    int32_t page;
  };
  // Two different commands lead to the PCB page, since the open document is a board.
  for (const Case c : {Case{1328, qeSetupFrameDlg::kGeneral}, Case{1352, qeSetupFrameDlg::kPcb},
                       Case{1140, qeSetupFrameDlg::kPcb}}) {
    ASSERT_TRUE(app_.Execute(c.command)) << c.command;
    qeSetupFrameDlg* setup = Options();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->Window()->Visible()) << c.command;
    EXPECT_EQ(setup->GetCurrentPageId(), c.page) << c.command;
    const plat::WindowRect r = setup->Window()->Rect();
    EXPECT_EQ(r.right - r.left, qeSetupFrameDlg::kShowWidth);
    // Closed after each case, so the visibility check proves that the next command opened it
    // again.
    setup->OnCancelButton();
  }
}

TEST_F(OptionsCommandsTest, ASignatureSavedOnThePackagePageShowsOnTheSignaturePage) {
  ASSERT_NE(OpenBoard(), nullptr);
  // The options frame is opened before the signature is saved, so its page already exists and has
  // to take over the new text while open.
  ASSERT_TRUE(app_.Execute(1328));
  ASSERT_NE(Options(), nullptr);
  qeSharePackageSetupDlg& builder = frame_->PackageBuilder();
  ASSERT_TRUE(builder.Create());
  qeSharePackageSignatureDlg& package = builder.SignaturePage();
  package.LoadSignature();
  ASSERT_TRUE(plat::ui::TestDriver(package).Type(qeSharePackageSignatureDlg::kCompanyId, "Brelmont Boards"));
  frame_->PackageHost().SaveSignaturePage();
  // Checks the value the page reports, then the text in its control, as one could be updated
  // without the other.
  EXPECT_EQ(Options()->GetSignaturePage().GetText(qeSetupSignatureDlg::kCompanyId), "Brelmont Boards");
  EXPECT_EQ(plat::ui::TestDriver(Options()->GetSignaturePage()).Text(qeSetupSignatureDlg::kCompanyId), "Brelmont Boards");
}

}  // namespace
