// The pair-PCB commands of a real main frame over two views showing a built
// board pair: the run's progress, result, rebuild and fit, the busy refusal,
// the enabling of the three buttons, and the sync's QEL file and script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/qeIntegrationDialogs.h"
#include "foundation/qeFileINI.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeInstComp.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that two files compare byte for byte. A file that can't be opened gives
// an empty string, not an error, which is why the sync test asserts that the QEL file exists
// before comparing contents.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A trailing newline adds no empty last entry: "2\na\nb\n" gives three lines, which is the shape
// the sync script's printf output has.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each component's box centre by reference designator.
std::map<std::string, std::pair<double, double>> Places(const qeLibBoard& board) {
  std::map<std::string, std::pair<double, double>> out;
  qeContainerLinear<qeInstComp*> list;
  board.GetComponents(&list);
  // The loop has no step of its own: GetNext hands back the current component and moves on, so
  // GetNode is tested first. If two components shared a designator, the later one would replace
  // the earlier in the map.
  for (auto it = list.GetIterator(); it.GetNode() != nullptr;) {
    const qeInstComp* c = it.GetNext();
    const qePoint centre = c->GetBoundBox().GetCenter();
    out[static_cast<const char*>(c->GetRefDes())] = {centre.x, centre.y};
  }
  return out;
}

// Answers the sync dialog without user input. It counts its calls and keeps the font face it was
// given, so a test can tell whether the dialog was reached; clearing ok plays a cancel.
struct SyncDialog : qeIntegrationDialogs {
  bool ok = true;
  int runs = 0;
  std::string font;
  bool RunPairSyncDialog(const plat::ui::Font& f, int32_t& choice) override {
    ++runs;
    font = f.face;
    choice = 1;
    return ok;
  }
};

// Two views of board files "reference.qea" and "target.qea", each showing a
// board of a built pair instead of its file's board (given back before the
// views go).
class FramePairPcbTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    const std::string source = std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea";
    for (const char* name : {"reference.qea", "target.qea"}) fs::copy_file(source, tmp_ / name);
    reference_ = Open(tmp_ / "reference.qea");
    target_ = Open(tmp_ / "target.qea");
    ASSERT_NE(reference_, nullptr);
    ASSERT_NE(target_, nullptr);
    stPairBuildOptions options;
    options.parts = 200;
    pair_ = qeBuildBoardPair(options);
    // The views' own boards are kept here because the lines below overwrite the pointers, and
    // TearDown has to put them back.
    saved_[0] = reference_->m_board;
    saved_[1] = target_->m_board;
    // The view now points into pair_, which the fixture owns, so a placement run changes
    // pair_.target->board directly and the tests can inspect it there.
    reference_->m_board = &pair_.reference->board;
    target_->m_board = &pair_.target->board;
    target_->SetDesignName("pairtarget");
    frame_->SetPairTargetFile((tmp_ / "target.qea").c_str());
    frame_->SetIntegrationDialogs(&dialogs_);
  }
  void TearDown() override {
    // The worker uses the boards, so it is joined and its posted messages are handled before the
    // pointers are switched back. The null checks below cover a SetUp that stopped at one of its
    // assertions.
    frame_->JoinPairWorker();
    plat::PumpMessages();
    if (reference_ != nullptr) reference_->m_board = saved_[0];
    if (target_ != nullptr) target_->m_board = saved_[1];
    FrameWithViewsTest::TearDown();
  }
  bool Enabled(int32_t id) {
    plat::ui::CmdUI ui;
    ui.id = id;
    // Asks the frame for the command's state through its update routing, so the answer reflects
    // the conditions at the moment of the call.
    frame_->RunUpdate(ui);
    return ui.enabled;
  }
  std::vector<plat::ui::ShownModal> Boxes() {
    // The history keeps growing during a test, so boxes are indexed in the order shown; a test
    // that wants a fresh count resets it with ResetModalState.
    std::vector<plat::ui::ShownModal> out;
    for (const plat::ui::ShownModal& m : plat::ui::ModalHistory())
      if (m.kind == plat::ui::ModalKind::MessageBox) out.push_back(m);
    return out;
  }
  // Waits for the worker: busy is cleared, select mode is back and the
  // target's progress has ended.
  void ExpectRunEnded() {
    // Joining comes before pumping: whatever the worker posted up to its end is then in the queue
    // and is handled on this thread before the checks.
    frame_->JoinPairWorker();
    plat::PumpMessages();
    EXPECT_FALSE(frame_->IsPairBusy());
    EXPECT_EQ(frame_->GetToolMode(), 0);
    EXPECT_EQ(target_->m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_FALSE(plat::HasTimer(target_->Handle(), qeFrameView::PROGRESS_TIMER));
  }
  void UseScript(const std::string& path) {
    // Points the frame's settings at a file in the test's own folder, then writes the script path
    // into that same file.
    frame_->Settings().SetPath((tmp_ / "norvane.ini").c_str());
    qeWriteProfileString((tmp_ / "norvane.ini").c_str(), CMainFrame::kPairSection, CMainFrame::kPairScriptKey,
                         path.c_str());
  }

  qePCBView* reference_ = nullptr;
  qePCBView* target_ = nullptr;
  qeLibBoard* saved_[2] = {};
  stPairBuild pair_;
  SyncDialog dialogs_;
};

TEST_F(FramePairPcbTest, RunPlacesTheTargetShowsProgressAndReportsSuccess) {
  // Kept to show later that the fit after the run changed the view.
  const qeRect before = target_->GetViewRect();
  ASSERT_TRUE(frame_->RunCommand(1789));
  EXPECT_TRUE(frame_->IsPairBusy());
  // A second run while the first one is busy is refused.
  ASSERT_TRUE(frame_->RunCommand(1789));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Norvane Editor is busy.");

  // The worker's first step on this thread: the target view shows progress.
  while (target_->m_loadState.load() != qePCBView::LOAD_PAIR_RUN && frame_->IsPairBusy()) {
    // The 50 limit lets the loop look at the busy flag again even if no message comes. Messages
    // are dispatched one at a time so that the loop stops as soon as the progress state appears;
    // pumping the whole queue could run past it to the end.
    plat::WaitForMessage(50);
    plat::DispatchOneMessage();
  }
  EXPECT_EQ(target_->m_loadState.load(), qePCBView::LOAD_PAIR_RUN);
  EXPECT_TRUE(plat::HasTimer(target_->Handle(), qeFrameView::PROGRESS_TIMER));
  EXPECT_EQ(std::string(static_cast<const char*>(target_->m_progressText)), "Processing");
  EXPECT_EQ(frame_->GetToolMode(), 8);
  EXPECT_FALSE(Enabled(1789));
  EXPECT_FALSE(Enabled(1792));

  ExpectRunEnded();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, "success pairpcb");
  // The target holds what the engine makes of the same pair run alone:
  // every part at the same place, and some of them moved.
  stPairBuildOptions options;
  // Must match the options in SetUp, since the comparison relies on both builds giving the same
  // starting pair.
  options.parts = 200;
  stPairBuild alone = qeBuildBoardPair(options);
  const auto unplaced = Places(alone.target->board);
  ASSERT_EQ(qeRunPairPcb(&alone.target->board, &alone.reference->board, 0, {}), qePairPcbOutcome::Success);
  const auto placed = Places(alone.target->board);
  // Without this, an engine that moved nothing would still pass the comparison below.
  EXPECT_NE(placed, unplaced);
  EXPECT_EQ(Places(pair_.target->board), placed);
  // The view was rebuilt and fitted to the placed board.
  const qeRect box = pair_.target->board.GetBoundBox();
  const qeRect shown = target_->GetViewRect();
  EXPECT_FALSE(shown.x1 == before.x1 && shown.x2 == before.x2 && shown.y1 == before.y1 && shown.y2 == before.y2);
  // The view rectangle's ends are taken in either order, so min and max are used before checking
  // that it spans the board's width.
  EXPECT_LE(std::min(shown.x1, shown.x2), box.x1);
  EXPECT_GE(std::max(shown.x1, shown.x2), box.x2);
  EXPECT_TRUE(Enabled(1789));
}

TEST_F(FramePairPcbTest, ARunThatFindsNoPairsReportsFailureAndEndsTheProgress) {
  // The reference shows the committed board, which pairs with nothing.
  reference_->m_board = saved_[0];
  ASSERT_TRUE(frame_->RunCommand(1789));
  ExpectRunEnded();
  reference_->m_board = &pair_.reference->board;
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "fail pairpcb");
}

TEST_F(FramePairPcbTest, ButtonsFollowTheViewsAndTheBusyFlag) {
  struct Case {
    const char* name;
    // Changes the fixture's normal state, in which both boards are shown, the target file is set
    // and nothing is busy.
    std::function<void()> set;
    bool run, load;  // 1789 and 1792, 1791
  };
  const Case cases[] = {
      {"target and other view", [] {}, true, false},
      {"busy", [this] { frame_->SetPairBusy(true); }, false, false},
      {"no target file", [this] { frame_->SetPairTargetFile(""); }, false, false},
      {"target still loading", [this] { target_->m_loadState.store(qePCBView::LOAD_RUNNING); },
       false, false},
      {"only the target view", [this] { reference_->m_board = nullptr; }, false, true},
      {"only the target view, busy", [this] {
         reference_->m_board = nullptr;
         frame_->SetPairBusy(true);
       }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    EXPECT_EQ(Enabled(1789), c.run);
    EXPECT_EQ(Enabled(1792), c.run);
    EXPECT_EQ(Enabled(1791), c.load);
    // Restores everything a case may have changed, so each case starts from the same state. "only
    // the target view, busy" alters two things at once, for example.
    frame_->SetPairBusy(false);
    frame_->SetPairTargetFile((tmp_ / "target.qea").c_str());
    target_->m_loadState.store(qePCBView::LOAD_DONE);
    reference_->m_board = &pair_.reference->board;
  }
  // Paths compare without regard to case.
  qePCBView* target = nullptr;
  qePCBView* other = nullptr;
  std::string upper = tmp_ / "target.qea";
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  frame_->SetPairTargetFile(upper.c_str());
  frame_->FindPairViews(target, other);
  EXPECT_EQ(target, target_);
  EXPECT_EQ(other, reference_);
  // With the reference as the target the roles swap.
  frame_->SetPairTargetFile((tmp_ / "reference.qea").c_str());
  frame_->FindPairViews(target, other);
  EXPECT_EQ(target, reference_);
  EXPECT_EQ(other, target_);
}

TEST_F(FramePairPcbTest, SyncWritesTheQelFileWholeBeforeItsScriptRuns) {
  const std::string script = tmp_ / "sync.sh";
  {
    // The inner block closes the stream, so the script is completely written before it is run.
    std::ofstream out(script);
    // The script records its argument count and first two arguments, one per line, and copies the
    // second argument's file while it runs. That copy is a snapshot of the QEL file as the script
    // saw it.
    out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$2\" > '" << (tmp_ / "args") << "'\ncp \"$2\" '"
        << (tmp_ / "seen.qel") << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  UseScript(script);
  ASSERT_TRUE(frame_->RunCommand(1792));
  EXPECT_EQ(dialogs_.runs, 1);
  EXPECT_EQ(dialogs_.font, frame_->GetFrameFont().face);
  EXPECT_TRUE(frame_->IsPairBusy());
  while (target_->m_loadState.load() != qePCBView::LOAD_PAIR_SYNC && frame_->IsPairBusy()) {
    plat::WaitForMessage(50);
    plat::DispatchOneMessage();
  }
  EXPECT_EQ(std::string(static_cast<const char*>(target_->m_progressText)), "Syncing");
  ExpectRunEnded();
  EXPECT_EQ(frame_->GetPairSyncChoice(), 1);
  EXPECT_TRUE(Boxes().empty());

  // SetUp names the design "pairtarget", so the expected file is xpedition/pairtarget.qel under
  // the test's folder.
  const std::string qel = tmp_ / ("xpedition/" + std::string(static_cast<const char*>(target_->GetDesignName())) +
                                  ".qel");
  ASSERT_TRUE(fs::exists(qel));
  // Equal contents mean the file was already whole when the script copied it.
  EXPECT_EQ(Read(tmp_ / "seen.qel"), Read(qel));
  // Two arguments are expected: the target board's path, then the QEL file's path.
  EXPECT_EQ(Lines(Read(tmp_ / "args")), (std::vector<std::string>{"2", tmp_ / "target.qea", qel}));
  // The target's parts are in the file.
  const auto places = Places(pair_.target->board);
  // An empty map would let the loop below pass without checking anything.
  ASSERT_FALSE(places.empty());
  for (const auto& [name, centre] : places) EXPECT_NE(Read(qel).find(name), std::string::npos) << name;
}

TEST_F(FramePairPcbTest, SyncRefusesAMissingScriptAndABusyFrame) {
  struct Case {
    const char* name;
    const char* script;  // null: no entry in the settings file
    bool busy;
    const char* box;
  };
  // Any existing file will do here, because both the busy case and the cancelled dialog stop
  // before a script is started.
  const std::string existing = tmp_ / "target.qea";
  // "target.qea" is refused as a relative path, and "/tmp" because a folder is not a script file.
  // The busy case has an existing absolute path, so its box comes from the busy flag alone.
  const Case cases[] = {
      {"no entry", nullptr, false, "Can not found pairpcb core program."},
      {"missing file", "/nonexistent/sync.vbs", false, "Can not found pairpcb core program."},
      {"relative path", "target.qea", false, "Can not found pairpcb core program."},
      {"a folder", "/tmp", false, "Can not found pairpcb core program."},
      {"busy", existing.c_str(), true, "Norvane Editor is busy."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the boxes of the previous case, so that the count of one below holds for each case by
    // itself.
    plat::ui::ResetModalState();
    frame_->Settings().SetPath((tmp_ / "norvane.ini").c_str());
    // Drops the entry written by an earlier case; a null script then really means no entry.
    fs::remove(tmp_ / "norvane.ini");
    if (c.script != nullptr) UseScript(c.script);
    frame_->SetPairBusy(c.busy);
    frame_->RunCommand(1792);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.box);
    // The refusal comes before the dialog, so the counter stays at zero through all cases, and the
    // cancel check below can expect exactly one.
    EXPECT_EQ(dialogs_.runs, 0);
    frame_->SetPairBusy(false);
  }
  // Cancel in the dialog starts nothing.
  UseScript(existing);
  dialogs_.ok = false;
  frame_->RunCommand(1792);
  EXPECT_EQ(dialogs_.runs, 1);
  EXPECT_FALSE(frame_->IsPairBusy());
}

}  // namespace
