// The tip of the day (Back and Forward wrap, each showing starts on the
// first tip, closing keeps the index and the check box in the settings,
// Esc hides it, the link opens the hotkey page) and the reference
// optimiser dialog (defaults in the board's unit, typed values on OK,
// refused texts, Cancel).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "geometry/qeUnits.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "ui/CFontStatic.h"
#include "ui/qeAppIconPicture.h"
#include "ui/qeReferenceOptimizerDlg.h"
#include "ui/qeTipOfTheDayDlg.h"
#include "view/qeQuietViewFrame.h"

namespace qeTest {
namespace {

using namespace qeLibrary;
using plat::ui::ModalKind;
using plat::ui::ModalSession;
using plat::ui::TestDriver;
using Tip = qeTipOfTheDayDlg;

// The frame services the tip window uses: the options page it opens and
// the stroke settings.
class TipFrame : public qeQuietViewFrame {
 public:
  bool IsActiveDesignView(const qePCBView&) const override { return false; }
  // Notes the page number instead of opening anything, so a test sees both which page was asked
  // for and how often.
  void ShowSetupDialog(int32_t page) override { setupPages.push_back(page); }

  std::vector<int32_t> setupPages;
};

class TipOfTheDayTest : public plat::ui::UiTest {
 protected:
  // The window is created but not shown. Showing it is what reads the settings, so a test can
  // still change them before Show(true).
  void SetUp() override {
    UiTest::SetUp();
    dlg = std::make_unique<Tip>(&frame, &frame.settings);
    ASSERT_TRUE(dlg->Create());
    dlg->SetControlsFont({"Segoe UI", 11, false});
  }
  void TearDown() override {
    dlg.reset();
    UiTest::TearDown();
  }
  std::string Title() const { return dlg->GetStatic(Tip::kTitleId)->Text(); }
  bool Shown(int32_t id) const {
    // The footer is looked up among the statics and the other ids among the dialog's items. A
    // control that is not found counts as not shown.
    plat::ui::Widget* w = id == Tip::kFooterId ? dlg->GetStatic(id) : dlg->Item(id);
    return w != nullptr && w->Visible();
  }

  // The dialog keeps pointers to the frame and its settings, so the frame is declared first and
  // destroyed last.
  TipFrame frame;
  std::unique_ptr<Tip> dlg;
};

TEST_F(TipOfTheDayTest, BackAndForwardWrapAndEachShowingStartsOnTheFirstTip) {
  dlg->Window()->Show(true);
  EXPECT_EQ(dlg->GetTipIndex(), 0);
  EXPECT_EQ(Title(), "Hotkey Settings");
  EXPECT_TRUE(Shown(Tip::kLinkId));
  EXPECT_FALSE(Shown(Tip::kFooterId));
  EXPECT_EQ(dlg->Item(Tip::kLinkId)->Text(), "Setting Now");
  TestDriver driver(*dlg);
  struct Step {
    int32_t button, index;
    const char* title;
  };
  // With two tips both buttons lead to the other one, so the index runs 0, 1, 0, 1, 0. The rows
  // continue from each other and cover both wraps and both plain steps.
  const Step steps[] = {
      {Tip::kBackId, 1, "Key-In Command"},   // back from the first wraps to the second
      {Tip::kForwardId, 0, "Hotkey Settings"},  // forward from the second wraps to the first
      {Tip::kForwardId, 1, "Key-In Command"},
      {Tip::kBackId, 0, "Hotkey Settings"},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(driver.Press(s.button));
    EXPECT_EQ(dlg->GetTipIndex(), s.index);
    EXPECT_EQ(Title(), s.title);
    EXPECT_EQ(Shown(Tip::kFooterId), s.index == 1) << "the footer belongs to the second tip";
    EXPECT_EQ(Shown(Tip::kLinkId), s.index == 0) << "the link to the first";
  }
  // The steps ended on the first tip. This press moves to the second, so the index stored on
  // closing is 1 and differs from the initial 0.
  ASSERT_TRUE(driver.Press(Tip::kForwardId));
  EXPECT_NE(dlg->GetStatic(Tip::kFooterId)->Text().find("ssu1"), std::string::npos);

  // Closed on the second tip: the index is kept, and the next showing
  // starts on the first again.
  ASSERT_TRUE(driver.Press(plat::ui::kIdCancel));
  EXPECT_FALSE(dlg->Window()->Visible());
  EXPECT_EQ(frame.settings.m_tipIndex, 1);
  dlg->Window()->Show(true);
  EXPECT_EQ(dlg->GetTipIndex(), 0);
  EXPECT_EQ(Title(), "Hotkey Settings");
}

TEST_F(TipOfTheDayTest, TheCheckBoxIsStoredOnCloseAndShownFromTheSettings) {
  // Set before showing, because the check box takes its state from the settings at that moment.
  frame.settings.m_tipAtStartup = false;
  dlg->Window()->Show(true);
  TestDriver driver(*dlg);
  EXPECT_EQ(dlg->ItemAs<plat::ui::CheckBox>(Tip::kCheckId)->Check(), 0);
  ASSERT_TRUE(driver.SetCheck(Tip::kCheckId, 1));
  ASSERT_TRUE(driver.Key(plat::ui::kKeyEscape));
  EXPECT_FALSE(dlg->Window()->Visible()) << "Esc hides it";
  // The tick reached the settings through closing with Esc, so hiding the window by key stores as
  // the button does.
  EXPECT_TRUE(frame.settings.m_tipAtStartup);

  // Shown again with the settings untouched: the tick must come back from what the last closing
  // stored.
  dlg->Window()->Show(true);
  EXPECT_EQ(dlg->ItemAs<plat::ui::CheckBox>(Tip::kCheckId)->Check(), 1) << "taken from the settings";
  ASSERT_TRUE(driver.SetCheck(Tip::kCheckId, 0));
  ASSERT_TRUE(driver.Key(plat::ui::kKeyReturn));
  EXPECT_FALSE(dlg->Window()->Visible()) << "Enter closes it too";
  EXPECT_FALSE(frame.settings.m_tipAtStartup);
}

TEST_F(TipOfTheDayTest, TheLinkOpensTheHotkeyPageAndTheLayoutSitsBelowTheHeader) {
  dlg->Window()->Show(true);
  ASSERT_TRUE(TestDriver(*dlg).Press(Tip::kLinkId));
  // One press makes exactly one request, for page 2.
  EXPECT_EQ(frame.setupPages, std::vector<int32_t>{2});
  ASSERT_NE(dlg->GetHeader().Window(), nullptr);
  EXPECT_GE(dlg->GetHeader().GetHeaderHeight(), 45);
  // The program's picture at the header's left: board and pads, shrunk
  // into 16 x 16 at (5, 5), on the header's blue.
  ASSERT_TRUE(dlg->GetHeader().Window()->Paint());
  const plat::ui::Bitmap& header = dlg->GetHeader().Picture();
  // Gathers the distinct colours of the 256 pixels from (5, 5) to (20, 20). Only the presence of
  // the board and pad colours is checked, so the test does not depend on where shrinking puts each
  // of them.
  std::set<uint32_t> icon;
  for (int32_t y = 5; y < 21; ++y)
    for (int32_t x = 5; x < 21; ++x) icon.insert(header.Pixel(x, y));
  EXPECT_TRUE(icon.count(kAppIconBoard));
  EXPECT_TRUE(icon.count(kAppIconPad));
  // The picture ends at x = 20, so x = 30 at half its height shows the plain header.
  EXPECT_EQ(header.Pixel(30, 13), 0x2B589Au) << "the header's own ground beside the picture";
  const plat::WindowRect size = dlg->Window()->Rect();
  EXPECT_EQ(size.right - size.left, Tip::kWidth);
  EXPECT_GE(size.bottom - size.top, Tip::kHeight) << "the frame shows it at 440 x 300";
  struct Place {
    int32_t id, left, top, width, height;
  };
  // Left, top, width and height of each control. The three buttons are 58 wide with gaps of 3: 252
  // + 58 + 3 = 313 and 313 + 58 + 3 = 374.
  const Place places[] = {
      {Tip::kCheckId, 10, 237, 240, 18},
      {Tip::kBackId, 252, 235, 58, 25},
      {Tip::kForwardId, 313, 235, 58, 25},
      {plat::ui::kIdCancel, 374, 235, 58, 25},
      {Tip::kLinkId, 10, 160, 80, 20},
  };
  for (const Place& p : places) {
    const plat::WindowRect r = dlg->Item(p.id)->Rect();
    EXPECT_EQ(r.left, p.left) << p.id;
    EXPECT_EQ(r.top, p.top) << p.id;
    EXPECT_EQ(r.right - r.left, p.width) << p.id;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
  }
  EXPECT_EQ(dlg->GetStatic(Tip::kTitleId)->m_crText, 0xC00000u);
  EXPECT_EQ(dlg->GetStatic(Tip::kFooterId)->m_crText, 0x007AC0u);
}

TEST_F(TipOfTheDayTest, WithoutSettingsTheEnglishTipsShowAndNothingIsStored) {
  // A second dialog on the same frame but with null settings. The frame's own settings then show
  // whether anything was stored by another route.
  Tip bare(&frame, nullptr);
  ASSERT_TRUE(bare.Create());
  bare.Window()->Show(true);
  EXPECT_EQ(bare.GetStatic(Tip::kTitleId)->Text(), "Hotkey Settings");
  // Back wraps to index 1 before closing, so a stored index would show up as 1 in the check for 0
  // below.
  ASSERT_TRUE(TestDriver(bare).Press(Tip::kBackId));
  ASSERT_TRUE(TestDriver(bare).Press(plat::ui::kIdCancel));
  EXPECT_EQ(frame.settings.m_tipIndex, 0);
  // The Korean texts are kept for a language setting of 0.
  EXPECT_STREQ(Tip::TipText(0, true).extra, "지금 설정하기");
  // The title of the second tip reads the same in Korean and in English.
  EXPECT_STREQ(Tip::TipText(1, true).title, "Key-In Command");
}

// ------------------------------------------------------- reference optimiser

class ReferenceOptimizerTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Drops answers and scripts left by an earlier test, which would otherwise be used by this
    // one's dialogs.
    plat::ui::ResetModalState();
  }
  // Runs a dialog prepared for `unit` with `step` working it.
  intptr_t Run(qeReferenceOptimizerDlg& dlg, int unit, std::function<void(ModalSession&)> step) {
    // The defaults go into the members first, because the dialog fills its fields from them when
    // it opens.
    qeReferenceOptimizerDlg::DefaultDistances(unit, dlg.m_dHeight, dlg.m_dStrokeWidth);
    // The script must be in place before DoModal, which runs it against the open dialog and
    // returns once the dialog has ended. So a step has to end the dialog itself, by pressing OK or
    // Cancel.
    plat::ui::ScriptModal(ModalKind::Dialog, qeReferenceOptimizerDlg::kTemplateId, [step](ModalSession& s) {
      step(s);
      return true;
    });
    return dlg.DoModal();
  }
};

TEST_F(ReferenceOptimizerTest, OpensWithTheDefaultsInTheBoardsUnitAndTheSwitchCleared) {
  struct Case {
    int unit;
    const char* height;
    const char* stroke;
  };
  // Both rows are the same lengths: at 0.0254 mm to the mil, 50 mil is 1.27 mm and 10 mil is 0.254
  // mm.
  const Case cases[] = {{QE_UNIT_MIL, "50", "10"}, {QE_UNIT_MM, "1.27", "0.254"}};
  for (const Case& c : cases) {
    qeReferenceOptimizerDlg dlg;
    std::string height, stroke;
    // Neither state of the box, so a step that never ran fails the check for 0 below.
    int32_t check = -1;
    Run(dlg, c.unit, [&](ModalSession& s) {
      TestDriver driver(s);
      // The fields are read while the dialog is open and compared after Run has returned.
      height = driver.Text(qeReferenceOptimizerDlg::kHeightId);
      stroke = driver.Text(qeReferenceOptimizerDlg::kStrokeId);
      check = s.dialog->ItemAs<plat::ui::CheckBox>(qeReferenceOptimizerDlg::kViewOperationId)->Check();
      driver.Press(plat::ui::kIdCancel);
    });
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(stroke, c.stroke);
    EXPECT_EQ(check, 0);
  }
}

TEST_F(ReferenceOptimizerTest, OkHandsOnTypedNumbersAndRefusesWhatIsNoLength) {
  qeReferenceOptimizerDlg dlg;
  std::vector<bool> closedAfter;
  const intptr_t result = Run(dlg, QE_UNIT_MM, [&](ModalSession& s) {
    TestDriver driver(s);
    // Each refused text keeps the dialog open (the kit's box answers OK).
    for (const char* bad : {"abc", "-1", "inf", "nan", ""}) {
      // Each refusal raises a message box, so each round queues one answer before pressing OK.
      plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
      driver.Type(qeReferenceOptimizerDlg::kHeightId, bad);
      driver.Press(plat::ui::kIdOk);
      // Records whether that press ended the dialog; five refused texts must leave five times
      // false.
      closedAfter.push_back(s.ended);
    }
    driver.Type(qeReferenceOptimizerDlg::kHeightId, "2.5");
    // Zero is accepted here while -1 was refused as a height: no length may be negative, but a
    // stroke width of 0 may be handed on.
    driver.Type(qeReferenceOptimizerDlg::kStrokeId, "0");
    driver.SetCheck(qeReferenceOptimizerDlg::kViewOperationId, 1);
    driver.Press(plat::ui::kIdOk);
  });
  EXPECT_EQ(closedAfter, std::vector<bool>(5, false));
  EXPECT_EQ(result, plat::ui::kIdOk);
  EXPECT_DOUBLE_EQ(dlg.m_dHeight, 2.5);
  EXPECT_DOUBLE_EQ(dlg.m_dStrokeWidth, 0.0) << "0 is passed on: the label keeps its own width";
  EXPECT_EQ(dlg.m_nViewOperation, 1);

  qeReferenceOptimizerDlg cancelled;
  EXPECT_EQ(Run(cancelled, QE_UNIT_MM,
                [](ModalSession& s) {
                  TestDriver driver(s);
                  driver.Type(qeReferenceOptimizerDlg::kHeightId, "9");
                  driver.Press(plat::ui::kIdCancel);
                }),
            plat::ui::kIdCancel);
  // The typed 9 is dropped. The member still holds the millimetre default that Run put there
  // before opening.
  EXPECT_DOUBLE_EQ(cancelled.m_dHeight, 1.27);
}

}  // namespace
}  // namespace qeTest
