/*
 * Checks the message box, the transcript page and the output bar through the platform layer's
 * scripted driver. For a message box, a script is queued first; Run then opens the dialog, the
 * script records its geometry and acts on it, and Run's return value is compared. The transcript
 * and bar tests build their controls under a bare parent widget and drive them directly. Modal
 * scripts and answers are global state, so they have to be queued before the call that opens the
 * dialog and cleared between tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../foundation/file_temp_dir.h"
#include "app/COutputBar.h"
#include "app/qeMsgBox.h"
#include "platform/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/frame.h"

using namespace qeLibrary;
using plat::ui::ModalKind;
using plat::ui::ModalSession;

namespace {

// The kit measures with the fixed-metrics engine: a character of a font of
// height h advances h / 2 pixels, so widths below are exact.
const plat::ui::Font kFont{"Segoe UI", 20, false};  // 10 pixels a character

// Filled while the script runs, so the checks made after Run need no live widgets. The starting
// result of -1 equals none of the answers expected below.
struct Shown {
  intptr_t result = -1;
  int32_t width = 0;
  std::string text;
  std::map<int32_t, plat::WindowRect> rects;
  std::map<int32_t, bool> visible;
};

// Queues the script before Run, because Run is what carries it out. The callback runs inside Run,
// so whatever it captures by reference must live until this function returns.
Shown RunBox(qeMsgBox& box, const std::function<void(ModalSession&)>& act) {
  Shown shown;
  plat::ui::ScriptModal(ModalKind::Dialog, qeMsgBox::IDD, [&](ModalSession& s) {
    shown.width = s.window->Rect().right - s.window->Rect().left;
    shown.text = s.dialog->Item(qeMsgBox::IDC_TEXT)->Text();
    for (int32_t id : {qeMsgBox::IDC_BUTTON1, qeMsgBox::IDC_BUTTON2, qeMsgBox::IDC_BUTTON3, qeMsgBox::IDC_BUTTON4,
                       qeMsgBox::IDC_OPTION1, qeMsgBox::IDC_OPTION2}) {
      shown.rects[id] = s.dialog->Item(id)->Rect();
      shown.visible[id] = s.dialog->Item(id)->Visible();
    }
    // The snapshot comes first, since the action may end the dialog.
    act(s);
    return true;
  });
  shown.result = box.Run();
  // A script still waiting would mean the dialog never opened, and it would be left to answer some
  // later one.
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  return shown;
}

class MsgBoxTest : public ::testing::Test {
 protected:
  // Cleared on both sides of a test: before, against leftovers of other suites; after, so that
  // tests without this fixture start with an empty queue.
  void SetUp() override { plat::ui::ResetModalState(); }
  void TearDown() override { plat::ui::ResetModalState(); }
};

TEST_F(MsgBoxTest, WidthFollowsTheWidestLineAndLongLinesBreakUnder600) {
  // A box is at least 300 wide, otherwise the widest line plus 100. The fourth text takes the 550
  // pixels of its second line, not the 300 of its first, and gives 650. The broken text expects
  // 700 and not 690, so its width is not simply its 590-pixel first row plus 100.
  struct Case {
    std::string text;
    int32_t width;
  } const cases[] = {
      {"Short.", 300},              // 60 px
      {std::string(19, 'a'), 300},  // 190 px: under 200
      {std::string(30, 'a'), 400},  // 300 px + 100
      {std::string(30, 'a') + "\n" + std::string(55, 'b'), 650},
      {std::string(100, 'x'), 700},  // 1,000 px: broken, at most 700
  };
  for (const Case& c : cases) {
    qeMsgBox::Layout layout = qeMsgBox::ComputeLayout(c.text, kFont);
    EXPECT_EQ(layout.width, c.width) << c.text;
    EXPECT_EQ(layout.height, 150);
    std::istringstream lines(layout.text);
    std::string line, joined;
    while (std::getline(lines, line)) {
      // A row of 60 characters measures exactly 600 pixels and fails this strict bound, so 59 is
      // the longest row allowed.
      EXPECT_LT(plat::ui::MeasureTextWidth(kFont.face, kFont.height, line), 600) << line;
      joined += line;
    }
    std::string plain = c.text;
    // The breaks of the caller go too, since getline above dropped them along with those the
    // layout added.
    std::erase(plain, '\n');
    EXPECT_EQ(joined, plain) << "no character lost";
  }
  // The 1,000-pixel line: 59 characters (590 px) on the first line, the rest
  // on the second.
  qeMsgBox::Layout layout = qeMsgBox::ComputeLayout(std::string(100, 'x'), kFont);
  EXPECT_EQ(layout.text, std::string(59, 'x') + "\n" + std::string(41, 'x'));
  // A glyph wider than the limit on its own cannot be broken: the layout
  // still ends.
  plat::ui::Font huge{"Segoe UI", 1400, false};
  // At height 1400 a character takes 700 pixels, over the limit by itself. Each row still takes at
  // least one character, so two of them give two rows.
  EXPECT_EQ(qeMsgBox::ComputeLayout("W", huge).text, "W");
  EXPECT_EQ(qeMsgBox::ComputeLayout("WW", huge).text, "W\nW");
}

TEST_F(MsgBoxTest, ButtonsTakeTheirPlacesAndAnswerTheirNumbers) {
  {
    qeMsgBox box("One button.", "Norvane Editor", "OK", "", "", "", "Keep", "Other", &kFont);
    Shown s = RunBox(box, [](ModalSession& s) { plat::ui::TestDriver(s).Press(qeMsgBox::IDC_BUTTON1); });
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.width, 300);
    // A lone button sits at the right edge.
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON1].left, 300 - 90);
    // The bottom edge is shared too: a button 30 high in a box 150 high starts at 120.
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON1].top, 150 - 30);
    // An empty caption hides its button, but the item still exists and can be asked for its
    // rectangle.
    EXPECT_FALSE(s.visible[qeMsgBox::IDC_BUTTON2]);
    // Option texts given by the caller are never seen.
    EXPECT_EQ(s.rects[qeMsgBox::IDC_OPTION1].right - s.rects[qeMsgBox::IDC_OPTION1].left, 0);
    EXPECT_EQ(s.rects[qeMsgBox::IDC_OPTION2].bottom - s.rects[qeMsgBox::IDC_OPTION2].top, 0);
  }
  struct Case {
    int32_t press;
    intptr_t result;
  } const cases[] = {{qeMsgBox::IDC_BUTTON2, 1}, {qeMsgBox::IDC_BUTTON3, 2}, {qeMsgBox::IDC_BUTTON4, 3}};
  for (const Case& c : cases) {
    qeMsgBox box("Four buttons.", "Caption", "A", "B", "C", "D", "", "", &kFont);
    Shown s = RunBox(box, [&](ModalSession& s) { plat::ui::TestDriver(s).Press(c.press); });
    EXPECT_EQ(s.result, c.result);
    // Places run from right to left in steps of 90: 210, 120, 30, -60. The rightmost one, which a
    // lone first button takes, goes to the second button once there is one.
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON2].left, 210);
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON1].left, 120);
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON3].left, 30);
    EXPECT_EQ(s.rects[qeMsgBox::IDC_BUTTON4].left, -60);
  }
}

// These answers share their numbers with buttons: Escape gives that of the second button, and the
// close box that of the third, even though this box shows only two.
TEST_F(MsgBoxTest, EscapeAnswersOneAndTheCloseBoxTwo) {
  qeMsgBox escape("Text", "", "Add Existing", "Create New", "", "", "", "", &kFont);
  EXPECT_EQ(RunBox(escape, [](ModalSession& s) { plat::ui::TestDriver(s).Key(plat::ui::kKeyEscape); }).result, 1);
  qeMsgBox closed("Text", "", "Add Existing", "Create New", "", "", "", "", &kFont);
  EXPECT_EQ(RunBox(closed, [](ModalSession& s) { s.dialog->OnCancel(); }).result, 2);
}

TEST_F(MsgBoxTest, StrokesEndTheBox) {
  // Gives a fixed answer whatever the event, so the key pressed below is arbitrary.
  struct Stroke : qeStrokeExaminer {
    int answer = 0;
    int Examine(const plat::ui::InputEvent&, const qeEnvironmentINI*) override { return answer; }
  };
  // The examiner's 6 ends the box as its first button would, and 7 as its second.
  for (auto [answer, result] : {std::pair{6, 0}, std::pair{7, 1}}) {
    Stroke stroke;
    stroke.answer = answer;
    qeMsgBox box("Text", "", "OK", "Cancel", "", "", "", "", &kFont);
    // Set before the run, because the key arrives inside it. The examiner is declared ahead of the
    // box and so outlives it.
    box.SetStrokeExaminer(&stroke, nullptr);
    EXPECT_EQ(RunBox(box, [](ModalSession& s) { plat::ui::TestDriver(s).Key('A'); }).result, result);
  }
}

TEST(Transcript, KeepsTheNewestTenThousandCharactersWithoutALeadingBreak) {
  qeOutputTranscriptDlg page;
  plat::ui::Widget parent("Pane", nullptr);
  ASSERT_TRUE(page.CreateAsChild(&parent));
  page.AppendLine("first");
  // The break is written in front of a later line, not behind each line, so a single line carries
  // none.
  EXPECT_EQ(page.GetText(), "first");
  page.AppendLine("second");
  EXPECT_EQ(page.GetText(), "first\r\nsecond");
  EXPECT_EQ(page.Item(qeOutputTranscriptDlg::IDC_EDIT)->Text(), "first\r\nsecond");
  std::string line(998, 'x');
  // Each line has 999 characters and a two-character break, 1,001 in all. Twelve of them after the
  // first 13 characters make 12,025, well past the limit.
  for (int i = 0; i < 12; ++i) page.AppendLine(line + std::to_string(i % 10));
  EXPECT_EQ(page.GetText().size(), qeOutputTranscriptDlg::CAPACITY);
  // The last line comes from i = 11, hence the final digit 1.
  EXPECT_EQ(page.GetText().substr(page.GetText().size() - 1001), "\r\n" + line + "1");
  EXPECT_EQ(page.GetText().find("first"), std::string::npos);
  // Ten thousand characters hold nine whole lines with their breaks (9,009) and the last 991
  // characters of a tenth, ten lines together.
  EXPECT_EQ(page.Item(qeOutputTranscriptDlg::IDC_EDIT)->Prop("scroll"), "10");
}

TEST(Transcript, SavesEachLineEndAsOneCarriageReturnAndLineFeed) {
  qeTest::TempDir tmp;
  qeOutputTranscriptDlg page;
  plat::ui::Widget parent("Pane", nullptr);
  ASSERT_TRUE(page.CreateAsChild(&parent));
  page.AppendLine("[10:00:00] M : one");
  page.AppendLine("[10:00:01] E : two\nlines");
  std::string path = tmp / "t.log";
  ASSERT_TRUE(page.SaveTo(path));
  // Binary mode keeps the runtime from translating line ends, so the bytes compared are those on
  // disk.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "[10:00:00] M : one\r\n[10:00:01] E : two\r\nlines");
  // The parent folder does not exist; saving fails and does not create it.
  EXPECT_FALSE(page.SaveTo(tmp / "missing/t.log"));

  // Save through the dialog: the chosen file, then the saved-file notice.
  plat::ui::ResetModalState();
  std::string noticed;
  page.SetSavedFileNotice([&](const std::string& text, const std::string& p) { noticed = text + p; });
  // Queued before the press, which opens the file dialog and needs the answer at once.
  plat::ui::ScriptAnswer(ModalKind::File, plat::ui::kIdOk, tmp / "chosen.log");
  plat::ui::TestDriver(page).Press(qeOutputTranscriptDlg::IDC_SAVE);
  EXPECT_EQ(noticed, "Complete save file.\n" + (tmp / "chosen.log"));
  plat::ui::ResetModalState();

  plat::ui::TestDriver(page).Press(qeOutputTranscriptDlg::IDC_COPY);
  std::string clip;
  ASSERT_TRUE(plat::Clipboard::Instance().GetData(plat::kClipText, clip));
  // The clipboard data includes the terminating zero. It is built by count, because a literal
  // holding just a zero would add nothing.
  EXPECT_EQ(clip, page.GetText() + std::string(1, '\0'));
}

TEST(OutputBar, ShowsOnlyTheTranscriptUntilAPageIsAsked) {
  plat::ui::Widget frame("Frame", nullptr);
  COutputBar bar(&frame);
  ASSERT_TRUE(bar.CreatePages());
  EXPECT_TRUE(bar.IsTabVisible(COutputBar::TAB_TRANSCRIPT));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(bar.IsTabVisible(i));
  EXPECT_EQ(bar.ActiveTab(), 0);
  // Relies on the tab control being the first child of the bar.
  auto* tabs = dynamic_cast<plat::ui::TabControl*>(bar.Children().front());
  ASSERT_NE(tabs, nullptr);
  // The close button follows the active tab: absent on the transcript, present on a report page.
  EXPECT_FALSE(tabs->CloseButton());
  bar.ShowPage(COutputBar::TAB_PARTLIST);
  EXPECT_TRUE(bar.IsTabVisible(COutputBar::TAB_PARTLIST));
  EXPECT_EQ(bar.ActiveTab(), COutputBar::TAB_PARTLIST);
  // A report page shown: its tab has the close button, and a click on it
  // hides that tab and brings the transcript back; the transcript's own
  // tab does not close.
  bar.ShowPage(COutputBar::TAB_NETLENGTH);
  EXPECT_TRUE(tabs->CloseButton());
  tabs->CloseTab(COutputBar::TAB_NETLENGTH);
  EXPECT_FALSE(bar.IsTabVisible(COutputBar::TAB_NETLENGTH));
  EXPECT_FALSE(tabs->TabVisible(COutputBar::TAB_NETLENGTH));
  EXPECT_EQ(bar.ActiveTab(), COutputBar::TAB_TRANSCRIPT);
  EXPECT_TRUE(bar.GetPage(COutputBar::TAB_TRANSCRIPT)->Window()->Visible());
  EXPECT_FALSE(bar.GetPage(COutputBar::TAB_NETLENGTH)->Window()->Visible());
  tabs->CloseTab(COutputBar::TAB_TRANSCRIPT);
  EXPECT_TRUE(bar.IsTabVisible(COutputBar::TAB_TRANSCRIPT));
  // Closes a tab that is not the active one; the next step shows that it can come back.
  tabs->CloseTab(COutputBar::TAB_PARTLIST);
  EXPECT_FALSE(bar.IsTabVisible(COutputBar::TAB_PARTLIST));
  bar.ShowPage(COutputBar::TAB_PARTLIST);
  EXPECT_TRUE(tabs->TabVisible(COutputBar::TAB_PARTLIST));
  int hidden = 0;
  bool compare = true;
  // Set after the tabs were closed, so it counts only the hiding of the whole bar. The flag starts
  // as true to prove that the handler wrote the false.
  bar.SetHiddenHandler([&](bool c) {
    ++hidden;
    compare = c;
  });
  bar.Show(true);
  bar.Show(false);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(compare);
}

}  // namespace
