// The translator dialogs without a screen: default paths, the lists of the
// PADS dialog, layouts at two sizes, Browse and its refused names, the
// overwrite question under each dialog's rule, the busy state while the
// worker runs (Cancel and Escape ignored, the dialog ends on 103), the
// saved-file box, and the pair-PCB sync option dialog.
#include <thread>

#include "geometry/qeUnits.h"
#include "integration/translators/qePairPCBSyncToXpeditionDlg.h"
#include "integration/translators/qeTranslatorBSDlg.h"
#include "integration/translators/qeTranslatorBrdDlg.h"
#include "integration/translators/qeTranslatorPadsDlg.h"
#include "integration/translators/qeTranslatorRules.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/shell.h"
#include "translator_fixture.h"

namespace qeTest {
namespace {

using plat::ui::ModalKind;
using plat::ui::ModalSession;
using plat::ui::TestDriver;

struct FakeFrame : qeTranslatorFrame {
  stTranslatorSource source;
  // When false, GetTranslatorSource fails and leaves its output untouched, which stands for a
  // frame without an open view.
  bool hasView = true;
  plat::WindowHandle status = 0;
  bool GetTranslatorSource(stTranslatorSource& out) override {
    if (!hasView) return false;
    out = source;
    return true;
  }
  const plat::ui::Font* GetDialogFont() override { return &font; }
  const qeEnvironmentINI* GetStrokeSettings() override { return nullptr; }
  // The frame is 1000 by 800 with its centre at (600, 500); the expected window positions in the
  // tests are worked out from this.
  plat::WindowRect GetFrameRect() override { return {100, 100, 1100, 900}; }
  plat::WindowHandle GetStatusWindow() override { return status; }
  plat::ui::Font font{"DejaVu Sans", 11, false};
};

class TranslatorDialogTest : public TranslatorTest {
 protected:
  void SetUp() override {
    // Reset before the base SetUp and again after the base TearDown, so windows and scripted
    // answers do not pass from one test to the next.
    plat::ui::ResetKit();
    TranslatorTest::SetUp();
    // mail and b belong to the base fixture and are read only after its SetUp has run.
    frame.status = mail.frame;
    frame.source.board = &b.board;
    frame.source.designKind = 0x10000;
    frame.source.inputPath = tmp / "in/board.brd";
    frame.source.viewWindow = mail.view;
    // Only the folder is made, not board.brd. The default paths need an existing folder, not an
    // existing input file, as the "missing" case of their test shows.
    fs::create_directories(tmp / "in");
  }
  void TearDown() override {
    TranslatorTest::TearDown();
    plat::ui::ResetKit();
  }
  template <typename D>
  std::unique_ptr<D> Make() {
    // The frame is set before Create, so a dialog can take its defaults from it. A test therefore
    // has to fill frame.source before it calls Make; the dialog's worker and window then live as
    // long as the returned pointer.
    auto d = std::make_unique<D>(0);
    d->SetFrame(&frame);
    EXPECT_TRUE(d->Create());
    return d;
  }
  // Cleared for the length of a test, so an installation of these programs on the machine cannot
  // change what the dialogs offer or write.
  ScopedEnv noCds{"CDSROOT", nullptr}, noSigrity{"SIGRITY_EDA_DIR", nullptr}, noMgc{"MGC_HOME", nullptr},
      noMgcBs{"MGC_HOMEBS", nullptr};
  FakeFrame frame;
};

std::string Text(const plat::ui::Dialog& d, int32_t id) { return d.Item(id) ? d.Item(id)->Text() : "<none>"; }

plat::ui::InputEvent KeyDown(int32_t key) {
  plat::ui::InputEvent e;
  e.kind = plat::ui::InputEvent::Kind::KeyDown;
  e.key = key;
  return e;
}

// Has no answer for a missing control, so the id has to be one of the dialog's own.
plat::WindowRect RectOf(const plat::ui::Dialog& d, int32_t id) { return d.Item(id)->Rect(); }

// ---------------------------------------------------------------- defaults

TEST_F(TranslatorDialogTest, DefaultPathsFollowTheDesignName) {
  // The three dialogs treat one name differently. For "x..y." Allegro turns each run of dots into
  // one underscore, "x_y_.brd"; BoardStation drops the last dot, "x..y"; PADS keeps the name and
  // adds its ending, "x..y..asc". With an empty design name they fall back to the input file's
  // name.
  struct Case {
    const char* name;
    const char* input;  // under the test folder
    int32_t kind;
    std::string brd, folder, pads;  // under the test folder; "" when not filled
  };
  const Case cases[] = {
      {"A&B (rev.2)", "in/board.brd", 0x10000, "in/A_B _rev_2_.brd", "in/A&B (rev.2)", "in/A&B (rev.2).asc"},
      {"x..y.", "in/board.brd", 0x10000, "in/x_y_.brd", "in/x..y", "in/x..y..asc"},
      {"", "in/design.v2", 0x20000, "in/design_v2.brd", "in/design", "in/design.asc"},
      {"", "in/plain.qed", 0x10000, "in/plain.brd", "in/plain", "in/plain.asc"},
      {"A", "missing/board.brd", 0x10000, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + std::string(" ") + c.name);
    frame.source.designName = c.name;
    frame.source.inputPath = tmp / c.input;
    frame.source.designKind = c.kind;
    // An empty expectation stays empty. Joined with the test folder it would become a path, and
    // the case of the missing folder could not be checked.
    auto full = [this](const std::string& p) { return p.empty() ? p : tmp / p; };
    auto brd = Make<qeTranslatorBrdDlg>();
    brd->Window()->Show(true);
    EXPECT_EQ(brd->GetLocation(), full(c.brd));
    auto bs = Make<qeTranslatorBSDlg>();
    EXPECT_EQ(bs->GetLocation(), full(c.folder));
    auto pads = Make<qeTranslatorPadsDlg>();
    EXPECT_EQ(pads->GetLocation(), full(c.pads));
  }
}

TEST_F(TranslatorDialogTest, DialogsCentreOnTheFrameAndLayTheirControlsOutAtAnySize) {
  auto brd = Make<qeTranslatorBrdDlg>();
  auto bs = Make<qeTranslatorBSDlg>();
  auto pads = Make<qeTranslatorPadsDlg>();
  // Frame centre (600, 500).
  const plat::WindowRect r1 = brd->Window()->Rect(), r2 = bs->Window()->Rect(), r3 = pads->Window()->Rect();
  EXPECT_EQ((std::vector<int32_t>{r1.left, r1.top, r1.right, r1.bottom}), (std::vector<int32_t>{350, 400, 850, 620}));
  EXPECT_EQ((std::vector<int32_t>{r2.left, r2.top, r2.right, r2.bottom}), (std::vector<int32_t>{350, 400, 850, 600}));
  EXPECT_EQ((std::vector<int32_t>{r3.left, r3.top, r3.right, r3.bottom}), (std::vector<int32_t>{350, 360, 850, 668}));
  // Control ids of one dialog and the top of its button row. The three dialogs share the same
  // distances from the right edge, so one loop can check them all.
  struct Row {
    plat::ui::Dialog* dialog;
    int32_t location, browse, translate, cancel, help, separator, y;
  };
  const Row rows[] = {
      {brd.get(), 1578, 1579, 1582, 1583, 1584, 1366, 157},
      {bs.get(), 1596, 1597, 1603, 1604, 1605, 1602, 137},
      {pads.get(), 1572, 1569, 1574, 1575, 1570, 1367, 247},
  };
  // 500 is the width the windows open with, 850 minus 350; 720 shows that the controls follow a
  // wider window.
  for (int32_t cx : {500, 720}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.dialog->Template().id) + " at " + std::to_string(cx));
      row.dialog->Window()->SetRect({0, 0, cx, 400});
      const plat::WindowRect loc = RectOf(*row.dialog, row.location);
      // The box stretches while the buttons keep their size and move. At 500 the box is 390 wide,
      // with Browse at 410, Translate at 230 and Cancel at 320; at 720 these are 610, 630, 450 and
      // 540.
      EXPECT_EQ(loc.right - loc.left, cx - 110);
      EXPECT_EQ(RectOf(*row.dialog, row.browse).left, cx - 90);
      EXPECT_EQ(RectOf(*row.dialog, row.translate).left, cx - 270);
      EXPECT_EQ(RectOf(*row.dialog, row.translate).top, row.y);
      EXPECT_EQ(RectOf(*row.dialog, row.cancel).left, cx - 180);
      EXPECT_EQ(RectOf(*row.dialog, row.help).left, cx - 90);
      const plat::WindowRect sep = RectOf(*row.dialog, row.separator);
      EXPECT_EQ(sep.right - sep.left, cx - 20);
      EXPECT_FALSE(row.dialog->Item(row.help)->Enabled());
    }
  }
  // The PADS lists keep their places.
  EXPECT_EQ(RectOf(*pads, 1440).left, 158);
  EXPECT_EQ(RectOf(*pads, 1441).top, 162);
}

TEST_F(TranslatorDialogTest, PadsListsFollowTheDesign) {
  struct Case {
    int32_t kind, unit;
    std::vector<std::string> versions;
    bool versionEnabled;
    const char* width;
    const char* label;
    // The expected line width in basic units, of which 1500000 make a millimetre: 0.05 mm gives
    // 75000, and 2 mils, which are 0.0508 mm, give 76200. An inch design is offered its width in
    // mils too.
    double copper;
  };
  const Case cases[] = {
      {0x40006, QE_UNIT_MIL, {"PADS Layout V2007"}, false, "2", "mils", 76200},
      {0x4000B, QE_UNIT_INCH, {"PADS Layout V9.5"}, false, "2", "mils", 76200},
      {0x10000, QE_UNIT_MM, {"PADS Layout V2007", "PADS Layout V2005.2"}, true, "0.05", "mm", 75000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    frame.source.designKind = c.kind;
    frame.source.unit = c.unit;
    auto d = Make<qeTranslatorPadsDlg>();
    auto* version = d->ItemAs<plat::ui::ComboBox>(qeTranslatorPadsDlg::IDC_VERSION);
    std::vector<std::string> versions;
    for (int32_t i = 0; i < version->Count(); ++i) versions.push_back(version->ItemText(i));
    EXPECT_EQ(versions, c.versions);
    // A design that is already a PADS version offers just that version and locks the list; another
    // design may choose between two.
    EXPECT_EQ(version->Enabled(), c.versionEnabled);
    EXPECT_EQ(version->CurSel(), 0);
    EXPECT_EQ(d->ItemAs<plat::ui::ComboBox>(qeTranslatorPadsDlg::IDC_WIDTH)->Value(), c.width);
    EXPECT_EQ(Text(*d, qeTranslatorPadsDlg::IDC_WIDTH_UNIT), c.label);
    EXPECT_TRUE(d->IsAsciiFormat());
    // The width note carries its warning sign.
    EXPECT_EQ(d->Item(qeTranslatorPadsDlg::IDC_NOTE_ICON)->Prop("bitmap"), "447");
    // The chosen width and version reach the writer.
    d->SetLocation(tmp / "out.asc");
    d->OnTranslate();
    // The job is examined only after the worker has finished with it.
    d->WaitForWorker();
    ASSERT_NE(d->GetJob(), nullptr);
    EXPECT_EQ(d->GetJob()->copperWidth, c.copper);
    // A PADS design is written in its own version. The 0x10000 design has no PADS version of its
    // own, so it gets the first entry of the list, 0x40006.
    EXPECT_EQ(d->GetJob()->padsVersion, c.kind == 0x10000 ? 0x40006 : c.kind);
  }
}

TEST_F(TranslatorDialogTest, TheFormatListChangesTheOutputsEnding) {
  auto d = Make<qeTranslatorPadsDlg>();
  TestDriver driver(*d);
  const struct {
    const char* before;
    int32_t format;
    // The ending is changed only when it is exactly that of the other format. ".ASC" in capitals
    // is not taken for ".asc", so the path stays as it was typed.
    const char* after;
  } cases[] = {{"/x/b.asc", 1, "/x/b.pcb"}, {"/x/b.pcb", 0, "/x/b.asc"}, {"/x/b.ASC", 1, "/x/b.ASC"}};
  for (const auto& c : cases) {
    d->SetLocation(c.before);
    // Picked through the driver, as a user would, so that the dialog's own reaction runs. The
    // rounds pick 1, 0 and 1, which makes each of them a real change from the format before.
    driver.Pick(qeTranslatorPadsDlg::IDC_FORMAT, c.format);
    EXPECT_EQ(d->GetLocation(), c.after) << c.before;
  }
}

// ---------------------------------------------------------------- Browse

TEST_F(TranslatorDialogTest, BrowseAsksAgainForUnusableNamesAndEmptiesTheBoxForMissingFolders) {
  auto brd = Make<qeTranslatorBrdDlg>();
  // Three answers for one Browse: a name with a "$" and a name that is nothing but an ending are
  // refused, and the dialog asks again until the third is accepted.
  plat::ui::ScriptAnswer(ModalKind::File, plat::ui::kIdOk, tmp / "in/bad$name.brd");
  plat::ui::ScriptAnswer(ModalKind::File, plat::ui::kIdOk, tmp / "in/.brd");
  plat::ui::ScriptAnswer(ModalKind::File, plat::ui::kIdOk, tmp / "in/good.brd");
  brd->OnBrowse();
  EXPECT_EQ(brd->GetLocation(), tmp / "in/good.brd");
  // No answer left over means that the file dialog really came up three times.
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  // A missing folder is handled differently from a bad name: the dialog does not ask again, and
  // the location box ends up empty.
  plat::ui::ScriptAnswer(ModalKind::File, plat::ui::kIdOk, tmp / "nowhere/good.brd");
  brd->OnBrowse();
  EXPECT_EQ(brd->GetLocation(), "");

  // BoardStation: each refused folder is named, then picked again.
  auto bs = Make<qeTranslatorBSDlg>();
  fs::create_directories(tmp / "ok_folder");
  // The answers have to stand in the order the dialogs appear: a folder, the box that refuses it,
  // the next folder. "my board" breaks the rule on spaces and "(a)" the rule on brackets.
  plat::ui::ScriptAnswer(ModalKind::Folder, plat::ui::kIdOk, tmp / "my board");
  plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
  plat::ui::ScriptAnswer(ModalKind::Folder, plat::ui::kIdOk, tmp / "(a)");
  plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
  plat::ui::ScriptAnswer(ModalKind::Folder, plat::ui::kIdOk, tmp / "ok_folder");
  bs->OnBrowse();
  EXPECT_EQ(bs->GetLocation(), tmp / "ok_folder");
  std::vector<std::string> boxes;
  // The history holds the file and folder dialogs as well, so only the message boxes are picked
  // out for the comparison.
  for (const auto& m : plat::ui::ModalHistory())
    if (m.kind == ModalKind::MessageBox) boxes.push_back(m.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{qeFolderRuleText(qeFolderRule::Space),
                                             qeFolderRuleText(qeFolderRule::Bracket)}));
}

TEST_F(TranslatorDialogTest, BoardStationRefusesATypedFolderAndOpensBrowse) {
  auto bs = Make<qeTranslatorBSDlg>();
  // Typed into the box rather than picked, so the folder is first judged when Translate is
  // pressed.
  bs->SetLocation(tmp / "my board");
  plat::ui::ScriptAnswer(ModalKind::MessageBox, plat::ui::kIdOk);
  plat::ui::ScriptAnswer(ModalKind::Folder, plat::ui::kIdCancel);
  bs->OnTranslate();
  // No job means that the refusal came before any worker was started.
  EXPECT_EQ(bs->GetJob(), nullptr);
  ASSERT_FALSE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(plat::ui::ModalHistory().front().text,
            "Can not open selected folder contains fllowing characters.\n' ', '(', ')', 2Byte\nplease select another "
            "folder");
  // The order matters: the message comes first, then the folder dialog, whose Cancel ends the
  // attempt.
  EXPECT_EQ(plat::ui::ModalHistory().back().kind, ModalKind::Folder);
}

// ---------------------------------------------------------------- overwrite

TEST_F(TranslatorDialogTest, TheOverwriteQuestionFollowsEachDialogsRule) {
  struct Case {
    const char* name;
    int dialog;     // 0 Allegro, 1 BoardStation, 2 PADS
    bool ticked, visible;
    int answer;     // the question's scripted answer; 0: no question expected
    bool started;
  };
  const Case cases[] = {
      {"allegro asks", 0, false, true, plat::ui::kIdCancel, false},
      {"allegro replaces", 0, false, true, plat::ui::kIdOk, true},
      {"allegro hidden never asks", 0, false, false, 0, true},
      {"allegro ticked never asks", 0, true, true, 0, true},
      {"boardstation asks", 1, false, true, plat::ui::kIdCancel, false},
      {"boardstation hidden stops", 1, false, false, 0, false},
      {"boardstation ticked", 1, true, false, 0, true},
      {"pads asks", 2, false, true, plat::ui::kIdOk, true},
      {"pads asks while hidden", 2, false, false, plat::ui::kIdCancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::ResetModalState();
    // Stands for a hidden user interface. The rules differ there: Allegro replaces without asking,
    // BoardStation stops without asking, and PADS still puts its question.
    boxes.visible = c.visible;
    // The case name becomes a folder name, and BoardStation refuses folders with spaces, so they
    // are replaced before the path is built.
    std::string safe = c.name;
    for (char& ch : safe)
      if (ch == ' ') ch = '_';
    const std::string folder = tmp / safe;
    std::string target;
    std::unique_ptr<qeTranslatorDlgBase> d;
    if (c.dialog == 0) {
      target = folder + "/board.brd";
      WriteText(target, "old board");
      // The old export folder lies beside the board, not inside it, so the test can tell whether
      // it goes away together with a replaced board.
      WriteText(folder + "/qed2pcb/old.txt", "old");
      d = Make<qeTranslatorBrdDlg>();
    } else if (c.dialog == 1) {
      target = folder + "/board";
      // For BoardStation the target is a folder, and this file is what makes it exist beforehand.
      WriteText(target + "/keep.txt", "kept");
      d = Make<qeTranslatorBSDlg>();
    } else {
      target = folder + "/board.asc";
      WriteText(target, "old");
      d = Make<qeTranslatorPadsDlg>();
    }
    d->SetLocation(target);
    // The tick is set only if the fifth control of the template is a check box; for a dialog with
    // another control there the cast gives null and nothing is set.
    if (auto* box = d->ItemAs<plat::ui::CheckBox>(d->Template().items[4].id)) box->SetCheck(c.ticked ? 1 : 0);
    if (c.answer != 0) plat::ui::ScriptAnswer(ModalKind::MessageBox, c.answer);
    d->OnTranslate();
    d->WaitForWorker();
    // A job exists only once the question and the rules have let the translation through, so it
    // tells a stopped attempt from a started one.
    EXPECT_EQ(d->GetJob() != nullptr, c.started);
    std::vector<std::string> questions;
    for (const auto& m : plat::ui::ModalHistory())
      if (m.kind == ModalKind::MessageBox) questions.push_back(m.text);
    if (c.answer != 0) {
      // PADS names just the file in its question, while the other two show the whole path.
      const std::string shown = c.dialog == 2 ? "board.asc" : target;
      EXPECT_EQ(questions, (std::vector<std::string>{shown + " already exists.\nDo you want to replace it?"}));
    } else {
      EXPECT_TRUE(questions.empty());
    }
    if (c.dialog == 0) {
      // A replaced board takes its old export folder with it.
      EXPECT_EQ(fs::exists(folder + "/qed2pcb/old.txt"), !c.started);
    }
    if (c.dialog == 1) {
      EXPECT_EQ(ReadText(target + "/keep.txt"), "kept");  // never emptied
    }
    if (!c.started && c.dialog != 1) {
      // After a refusal the old file must still have its old content, which also rules out that it
      // was opened for writing too early.
      EXPECT_EQ(ReadText(target), c.dialog == 0 ? "old board" : "old");
    }
  }
}

// ---------------------------------------------------------------- busy

TEST_F(TranslatorDialogTest, WhileBusyTheControlsAreOffAndCancelIsIgnoredUntilTheWorkEnds) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    plat::ui::ResetModalState();
    boxes.messages.clear();
    boxes.onUiThread.clear();
    std::unique_ptr<qeTranslatorDlgBase> d;
    std::string output;
    if (which == 0) {
      // Made without Make, because DoModal below creates the window itself.
      d = std::make_unique<qeTranslatorBrdDlg>(0);
      output = tmp / "busy0/board.brd";
    } else if (which == 1) {
      d = std::make_unique<qeTranslatorBSDlg>(0);
      output = tmp / "busy1/board";
    } else {
      d = std::make_unique<qeTranslatorPadsDlg>(0);
      output = tmp / "busy2.asc";
    }
    d->SetFrame(&frame);
    std::vector<std::string> seen;
    // The saved-file box shows while the worker waits: the dialog is busy.
    boxes.whileShown = [&] {
      // Runs while the box is up, when the worker cannot go on. The refresh, Escape and Cancel are
      // all tried before the state is recorded, so the recorded state shows that none of them
      // enabled a control or ended the dialog.
      d->OnUpdateTranslate();
      d->PreTranslate(KeyDown(plat::ui::kKeyEscape));
      d->OnCancel();
      std::string states;
      // One digit for each control in template order, 1 for enabled, so a single string comparison
      // covers the whole dialog.
      for (const auto& item : d->Template().items) states += d->Item(item.id)->Enabled() ? "1" : "0";
      seen.push_back(std::string(d->IsBusy() ? "busy " : "idle ") + states + (d->IsModal() ? " modal" : " ended"));
    };
    bool started = false;
    plat::ui::ScriptModal(ModalKind::Dialog, d->Template().id, [&](ModalSession&) {
      // The script is called again and again while the dialog runs, so the flag makes sure that
      // the translation is started just once.
      if (!started) {
        started = true;
        d->SetLocation(output);
        d->OnTranslate();
      }
      return false;  // wait for the worker to end the dialog
    });
    // No script presses a button, so this result can come only from the end of the worker's job.
    EXPECT_EQ(d->DoModal(), plat::ui::kIdOk);
    // The callback refers to d and seen, which belong to this round, so it has to be removed
    // before they go.
    boxes.whileShown = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    // Every control but the labels, the separator and the icon is off (the
    // void-data box always is).
    const char* expected[] = {"busy 1001001000 modal", "busy 100101000 modal", "busy 1001010101011111000 modal"};
    EXPECT_EQ(seen[0], expected[which]);
    ASSERT_EQ(boxes.onUiThread.size(), 1u);
    // The worker asks for the box, but it has to be shown on the thread that runs the dialogs.
    EXPECT_TRUE(boxes.onUiThread[0]);
    ASSERT_NE(d->GetJob(), nullptr);
    EXPECT_TRUE(d->GetJob()->exported);
  }
  mail.Drain();
}

// ---------------------------------------------------------------- saved-file box

TEST_F(TranslatorDialogTest, TheSavedFileBoxOpensTheFolderOnlyForItsFirstButton) {
  std::vector<std::string> shell;
  // Takes the place of the real shell, so no program is started. Only the last argument is noted,
  // which is the path that would be opened.
  plat::ui::SetShellRunner([&](const std::string& program, const std::vector<std::string>& args) {
    shell.push_back(program + (args.empty() ? "" : " " + args.back()));
    return true;
  });
  const std::string file = tmp / "out/report.txt";
  const struct {
    bool visible;
    std::string file;
    // The number of the button pressed, counted from 0; 0 is therefore "Open Folder", and only
    // this answer may reach the shell.
    intptr_t answer;
    size_t boxes, shell;
  } cases[] = {
      {false, file, 0, 0, 0},         // hidden user interface: nothing
      {true, "report.txt", 0, 0, 0},  // no folder: no box
      {true, file, 1, 1, 0},          // Close
      {true, file, 2, 1, 0},          // the close box
      {true, file, 0, 1, 1},          // Open Folder
  };
  // Never created and without a frame: showing the message needs neither a window nor a design.
  qeTranslatorPadsDlg dlg(0);
  for (const auto& c : cases) {
    boxes.messages.clear();
    shell.clear();
    boxes.visible = c.visible;
    boxes.answer = c.answer;
    dlg.ShowSavedMessage("Complete save file.\n", c.file);
    EXPECT_EQ(boxes.messages.size(), c.boxes);
    if (c.boxes != 0) {
      EXPECT_EQ(boxes.messages[0], "Complete save file.\n" + c.file);
    }
    ASSERT_EQ(shell.size(), c.shell);
    if (c.shell != 0) {
      // The division binds tighter than the plus, so the path is joined first. The folder is
      // opened, not the report itself.
      EXPECT_EQ(shell[0], "xdg-open " + tmp / "out");
    }
  }
  // From a worker: shown on this thread while the worker waits for it.
  boxes.messages.clear();
  boxes.onUiThread.clear();
  boxes.answer = 1;
  // Shared by both threads, hence atomic. The main thread has to keep handling messages until it
  // is set: the worker waits for the box to be shown here, so joining it straight away would leave
  // both waiting.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    qeShowSavedMessage("The export has been completed.\n", file);
    done = true;
  });
  while (!done) plat::WaitPumpingMessages(5, 5);
  worker.join();
  ASSERT_EQ(boxes.onUiThread.size(), 1u);
  EXPECT_TRUE(boxes.onUiThread[0]);
  // The runner refers to the local list, so it must not outlive this test.
  plat::ui::SetShellRunner({});
}

// ---------------------------------------------------------------- pair sync

TEST_F(TranslatorDialogTest, PairSyncDialogStoresTheCheckOnOkOnly) {
  struct Case {
    const char* name;
    std::function<void(qePairPCBSyncToXpeditionDlg&)> act;
    intptr_t result;
    // The stored choice after the dialog has closed. The box starts ticked, so OK alone gives 1,
    // while Escape and Cancel give 0 although the tick was still there.
    int32_t createBoard;
  };
  const plat::ui::InputEvent enter = KeyDown(plat::ui::kKeyReturn);
  const plat::ui::InputEvent escape = KeyDown(plat::ui::kKeyEscape);
  const Case cases[] = {
      {"OK untouched", [](auto& d) { TestDriver(d).Press(plat::ui::kIdOk); }, plat::ui::kIdOk, 1},
      {"cleared and Enter",
       [&](auto& d) {
         TestDriver(d).SetCheck(qePairPCBSyncToXpeditionDlg::IDC_CREATE_BOARD, 0);
         d.PreTranslate(enter);
       },
       plat::ui::kIdOk, 0},
      {"Escape", [&](auto& d) { d.PreTranslate(escape); }, plat::ui::kIdCancel, 0},
      {"Cancel", [](auto& d) { TestDriver(d).Press(plat::ui::kIdCancel); }, plat::ui::kIdCancel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePairPCBSyncToXpeditionDlg d(&frame);
    std::string shown;
    plat::ui::ScriptModal(ModalKind::Dialog, qePairPCBSyncToXpeditionDlg::IDD, [&](ModalSession&) {
      // The texts and the position are read inside the script, while the dialog is open, and
      // compared after DoModal has returned.
      shown = d.Window()->Text() + "|" + Text(d, 1846) + "|" + Text(d, 1295);
      const plat::WindowRect r = d.Window()->Rect();
      // The dialog is 200 wide, so centred on the frame at x 600 it starts at 500.
      shown += "|" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left);
      c.act(d);
      return true;
    });
    EXPECT_EQ(d.DoModal(), c.result);
    EXPECT_EQ(d.GetCreateBoard(), c.createBoard);
    EXPECT_EQ(shown, "Create PairPCB|Options|Create Board|500,400,200");
  }
}

TEST_F(TranslatorDialogTest, PairSyncDialogCentresOnTheScreenWithoutAViewAndFollowsItsSize) {
  plat::SetMonitorRects({{0, 0, 1600, 1000}});
  // A frame without a view and no frame at all must give the same result. The screen is 1600 by
  // 1000 with its centre at (800, 500), so a window of 200 by 200 lies from 700, 400 to 900, 600.
  frame.hasView = false;
  for (qeTranslatorFrame* f : {static_cast<qeTranslatorFrame*>(&frame), static_cast<qeTranslatorFrame*>(nullptr)}) {
    qePairPCBSyncToXpeditionDlg d(f);
    ASSERT_TRUE(d.Create());
    const plat::WindowRect r = d.Window()->Rect();
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{700, 400, 900, 600}));
    // After the change to 300 by 250 the buttons follow the lower right corner: OK at 300 - 160 =
    // 140, Cancel at 300 - 80 = 220, the top of OK at 250 - 30 = 220. The group box grows with the
    // window to 280 by 200.
    d.Window()->SetRect({0, 0, 300, 250});
    EXPECT_EQ(RectOf(d, plat::ui::kIdOk).left, 140);
    EXPECT_EQ(RectOf(d, plat::ui::kIdOk).top, 220);
    EXPECT_EQ(RectOf(d, plat::ui::kIdCancel).left, 220);
    const plat::WindowRect g = RectOf(d, 1846);
    EXPECT_EQ(g.right - g.left, 280);
    EXPECT_EQ(g.bottom - g.top, 200);
  }
}

}  // namespace
}  // namespace qeTest
