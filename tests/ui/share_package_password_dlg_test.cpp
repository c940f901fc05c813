/*
 * Drives the password dialog through scripted visits and checks what it accepts, refuses and
 * leaves behind. A test first queues its visits and the answers to the message boxes, then calls
 * DoModal, which plays them in that order; anything queued later would come too late. The dialog
 * does not test a password itself but calls a check function given to its constructor. The tests
 * make that function from a real locked package, from a settings record, or leave it empty.
 */
#include "ui/qeSharePackagePasswordDlg.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeSharePackageINI.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "platform/window.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using plat::ui::ModalKind;
using plat::ui::ModalSession;
using plat::ui::TestDriver;
namespace fs = std::filesystem;

namespace {

using Dlg = qeSharePackagePasswordDlg;

// The kit tests' clean kit, virtual clock and captured kit log, and a
// folder of the test's own.
class PasswordDlgTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = fs::temp_directory_path() / ("norvane_password_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    UiTest::TearDown();
    fs::remove_all(root_);
  }

  // A package locked with `password`, holding one small document.
  std::string MakeLockedPackage(const std::string& password) {
    const std::string stub = root_ + "/stub", doc = root_ + "/Board.qed", target = root_ + "/Locked.exe";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // writer reads the file. The same holds for the next line.
    std::ofstream(stub) << "#!PROGRAM";
    std::ofstream(doc) << "document";
    CSelfExtractor writer;
    writer.SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    // EXPECT and not ASSERT, because a fatal check returns without a value and does not compile in
    // a function that returns a string.
    EXPECT_TRUE(writer.SetLockPassword(password));
    EXPECT_TRUE(writer.AddFile(doc));
    EXPECT_EQ(writer.CreatePackage(stub, target), QE_PKG_DONE);
    return target;
  }

  std::string root_;
};

// One scripted visit of the dialog.
void Visit(std::function<void(Dlg&, TestDriver&)> act) {
  // The act only runs once DoModal shows this template, long after Visit has returned, so the
  // lambda keeps its own copy. The template id is also what makes the cast to Dlg below valid.
  plat::ui::ScriptModal(ModalKind::Dialog, Dlg::kTemplateId, [act](ModalSession& s) {
    TestDriver drive(s);
    act(*static_cast<Dlg*>(s.dialog), drive);
    return true;
  });
}

// Plays one DoModal call with three visits: a wrong case, a trailing blank, then the exact text.
// Each refusal raises a message box and leaves the dialog open for the next visit.
TEST_F(PasswordDlgTest, LockedPackageOpensOnlyWithThePasswordAsTyped) {
  const std::string package = MakeLockedPackage("Open Sesame");
  CSelfExtractor reader;
  reader.SetPackagePath(package);
  ASSERT_EQ(reader.ReadTOC(package), QE_PKG_DONE);
  ASSERT_TRUE(reader.NeedsUnlock());
  qeTest::MsgCapture capture;

  Visit([](Dlg& dlg, TestDriver& d) {
    EXPECT_FALSE(d.Enabled(plat::ui::kIdOk)) << "OK waits for a typed text";
    d.Type(Dlg::kPasswordId, "x");
    EXPECT_TRUE(d.Enabled(plat::ui::kIdOk));
    d.Type(Dlg::kPasswordId, "");
    EXPECT_FALSE(d.Enabled(plat::ui::kIdOk)) << "deleting every character disables OK again";
    d.Type(Dlg::kPasswordId, "open sesame");
    // Clear text on and off: the text stays, shown as stars again.
    d.Press(Dlg::kClearTextId);
    EXPECT_EQ(dlg.PasswordEdit()->Shown(), "open sesame");
    d.Press(Dlg::kClearTextId);
    EXPECT_EQ(dlg.PasswordEdit()->Shown(), std::string(11, '*'));
    EXPECT_EQ(dlg.PasswordEdit()->Text(), "open sesame");
    d.Press(plat::ui::kIdOk);  // another case: refused
  });
  plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
  Visit([](Dlg& dlg, TestDriver& d) {
    // The count lives in the dialog object, so reading 1 here shows that the second visit meets
    // the same dialog. The selection "0,11" spans the 11 characters of "open sesame".
    EXPECT_EQ(dlg.GetRefusals(), 1);
    EXPECT_EQ(dlg.PasswordEdit()->Prop("selection"), "0,11") << "the refused text is selected";
    EXPECT_TRUE(dlg.PasswordEdit()->HasFocus());
    // The blank at the end must count: the dialog may not trim what was typed.
    d.Type(Dlg::kPasswordId, "Open Sesame ");
    d.Press(plat::ui::kIdOk);
  });
  plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
  Dlg* seen = nullptr;
  Visit([&seen](Dlg& dlg, TestDriver& d) {
    EXPECT_EQ(dlg.GetRefusals(), 2) << "tries are not limited";
    d.Type(Dlg::kPasswordId, "Open Sesame");
    seen = &dlg;
    d.Press(plat::ui::kIdOk);
  });

  // The check works on the reader itself. The accepted password unlocks it, so its entries can be
  // read as soon as DoModal returns.
  Dlg dialog(Dlg::UnlockCheck(reader));
  EXPECT_EQ(dialog.DoModal(), plat::ui::kIdOk);
  EXPECT_EQ(seen, &dialog);
  EXPECT_FALSE(reader.NeedsUnlock());
  EXPECT_EQ(reader.GetEntryName(0), "Board.qed");

  int boxes = 0;
  for (const plat::ui::ShownModal& shown : plat::ui::ModalHistory())
    if (shown.kind == ModalKind::MessageBox) {
      ++boxes;
      EXPECT_EQ(shown.text, Dlg::kWrongPassword);
    }
  EXPECT_EQ(boxes, 2);
  // Nothing typed reaches the log, the transcript or the kit's own log.
  for (const auto& report : capture.reports()) EXPECT_EQ(report.message.find("esame"), std::string::npos);
  // "esame" is the part that "Sesame" and "sesame" share, so one search finds both spellings.
  for (const std::string& line : log) EXPECT_EQ(line.find("esame"), std::string::npos) << line;
}

TEST_F(PasswordDlgTest, CancelEndsWithoutRunningTheCheck) {
  qeSharePackageINI record;
  ASSERT_TRUE(record.SetPassword("Secret"));
  EXPECT_EQ(std::string(record.GetPassword()).find("Secret"), std::string::npos);
  int checks = 0;
  Dlg* seen = nullptr;
  Visit([&](Dlg& dlg, TestDriver& d) {
    seen = &dlg;
    d.Type(Dlg::kPasswordId, "Secret");
    d.Press(plat::ui::kIdCancel);
  });
  auto check = Dlg::RecordCheck(record);
  // Wraps the real check to count its calls, which the dialog itself does not reveal.
  Dlg dialog([&](const std::string& typed) {
    ++checks;
    return check(typed);
  });
  EXPECT_EQ(dialog.DoModal(), plat::ui::kIdCancel);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(seen, &dialog);
  // The typed text would have been accepted, so the zero count above is due to Cancel and not to a
  // wrong password.
  EXPECT_TRUE(Dlg::RecordCheck(record)("Secret"));
  EXPECT_FALSE(Dlg::RecordCheck(record)("secret"));
}

TEST_F(PasswordDlgTest, WithoutAPasswordOnlyOkIsOffered) {
  Visit([](Dlg&, TestDriver& d) {
    EXPECT_FALSE(d.Enabled(Dlg::kPasswordId));
    EXPECT_FALSE(d.Enabled(Dlg::kClearTextId));
    EXPECT_TRUE(d.Enabled(plat::ui::kIdOk));
    d.Press(plat::ui::kIdOk);
  });
  // An empty check function tells the dialog that there is no password to ask for. The braces
  // matter: with parentheses the line would declare a function.
  Dlg dialog(Dlg::Check{});
  EXPECT_EQ(dialog.DoModal(), plat::ui::kIdOk);
}

}  // namespace
