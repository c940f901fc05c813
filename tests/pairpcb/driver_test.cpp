// The run driver: its order of log lines, its early ends, the retry with a
// replacement DIC geometry, progress and result messages to the frame, stop
// requests at every check point and raised errors.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "formats/framework/qePcbParser.h"
#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"
#include "platform/window.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

std::vector<std::string> Infos(const MsgCapture& log) {
  std::vector<std::string> lines;
  const std::string prefix = "Information ";
  for (const Report& r : log.reports())
    if (r.message.compare(0, prefix.size(), prefix) == 0) lines.push_back(r.message.substr(prefix.size()));
  return lines;
}

int IndexOf(const std::vector<std::string>& lines, const std::string& start, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].compare(0, start.size(), start) == 0) return static_cast<int>(i);
  return -1;
}

stPairBuild Built(int32_t parts = 200, bool facing = true) {
  stPairBuildOptions options;
  options.parts = parts;
  options.facing = facing;
  return qeBuildBoardPair(options);
}

// The main frame of the tests: the test thread is the user-interface thread
// and pumps; the worker's sends wait until they are handled here.
struct FakeFrame {
  std::vector<stLoadProgress> progress;
  std::vector<std::pair<std::string, intptr_t>> results;
  // Every message in arrival order: the progress position, or 0 for the
  // result.
  std::vector<int32_t> events;
  plat::WindowHandle handle = 0;
  FakeFrame() {
    plat::SetUiThread();
    handle = plat::CreateWindow(plat::WindowDesc{});
    plat::SetWindowHandler(handle, [this](plat::WindowHandle, uint32_t msg, uintptr_t w, intptr_t l) {
      if (msg == QE_MSG_LOAD_PROGRESS) {
        progress.push_back(*reinterpret_cast<stLoadProgress*>(w));
        events.push_back(progress.back().nStep);
      }
      if (msg == QE_MSG_PAIRPCB_RESULT) {
        results.emplace_back(static_cast<const char*>(*reinterpret_cast<const qeString*>(w)), l);
        events.push_back(0);
      }
      return intptr_t{0};
    });
    qePcbParser::SetProgressWindow(handle);
  }
  ~FakeFrame() {
    qePcbParser::SetProgressWindow(0);
    plat::DestroyWindow(handle);
  }
  // Pumps until the worker has ended; the result is the last message it
  // sends, so nothing is left waiting afterwards.
  void PumpUntilDone(plat::Thread& worker) {
    while (worker.IsRunning()) {
      plat::PumpMessages();
      plat::WaitForMessage(50);
    }
    plat::PumpMessages();
    worker.Join();
  }
};

TEST(PairDriver, NoTargetIsFalseWithoutALine) {
  MsgCapture log;
  qePairPcb engine;
  EXPECT_FALSE(engine.PairPcb());
  EXPECT_EQ(log.count(), 0u);
}

TEST(PairDriver, NoReferenceEndsAfterTheFirstLineAndProgress) {
  FakeFrame frame;
  TestBoard tar;
  tar.board.SetFollowEdits(true);
  MsgCapture log;
  qePairPcb engine(&tar.board);
  EXPECT_FALSE(engine.PairPcb());
  EXPECT_EQ(Infos(log), (std::vector<std::string>{"Start PairPcb"}));
  ASSERT_EQ(frame.progress.size(), 1u);
  EXPECT_EQ(frame.progress[0].nStep, 1);
  EXPECT_EQ(frame.progress[0].nTotal, 17);
  EXPECT_TRUE(tar.board.IsFollowingEdits());  // a run that stops early gives it back
}

TEST(PairDriver, CountLinesComeFirstWithTheReferenceFigureFirst) {
  stPairBuild build = Built();
  build.target->board.AddChild(new qeInstComp());
  qePairPcb engine(&build.target->board);
  engine.m_vecRefBoards.push_back(&build.reference->board);
  MsgCapture log;
  ASSERT_TRUE(engine.PairPcb());
  const std::vector<std::string> lines = Infos(log);
  ASSERT_GE(lines.size(), 4u);
  const int32_t parts = static_cast<int32_t>(build.truth.size());
  EXPECT_EQ(lines[0], "Start PairPcb");
  EXPECT_EQ(lines[1], "Component count (ref:" + std::to_string(parts) + ", tar:" + std::to_string(parts + 1) + ")");
  EXPECT_EQ(lines[2].compare(0, 15, "Net count (ref:"), 0);
  EXPECT_EQ(lines[3], "Geometry count (ref:6, tar:6)");
  EXPECT_EQ(lines.back(), "PairPcb - End Process");
  // The steps of the run in their order.
  const char* order[] = {"Reference connector",
                         "Main Connector",
                         "Regist Connector Pair",
                         "Regist 1Lev DIC Pair",
                         "Pairing Main Component",
                         "Edge DIC",
                         "Collect DIC area",
                         "PairPcb - Delete target design objects",
                         "Target Place Initialize",
                         "Pairing 0PinComp",
                         "Pairing Gasket",
                         "Pairing 1Level Loop",
                         "Pairing Connector Side",
                         "Pairing PWRComp",
                         "Pairing 1Level HalfPWRComp",
                         "Pairing 1PinComp",
                         "Pairing 2Level Loop",
                         "Pairing 3Level Loop",
                         "Pairing 4Level Loop",
                         "Pairing 2Level HalfPWRComp",
                         "PairPcb - Initializing variables",
                         "PairPcb - Get gamma net prefix",
                         "PairPcb - Create net mapping table",
                         "PairPcb - Copy traces",
                         "PairPcb - Objects Divide by area",
                         "PairPcb - Flip objects",
                         "PairPcb - Generate port list",
                         "PairPcb - Change net",
                         "PairPcb - Reverse Segments",
                         "PairPcb - Remove Mismatch Net Objects",
                         "PairPcb - Connect port objects",
                         "PairPcb - Update target board - XGenerateNetTrace",
                         "PairPcb - Update target board - XGenerateGuide",
                         "PairPcb - Update target board - XLinkCadNet",
                         "PairPcb - Update target board - XUpdateBoundBox",
                         "PairPcb - Update target board - XUpdateQuadTree",
                         "PairPcb - End Process"};
  int last = -1;
  for (const char* step : order) {
    const int at = IndexOf(lines, step);
    EXPECT_GT(at, last) << step;
    last = at;
  }
  EXPECT_EQ(IndexOf(lines, "Target Place Initialize " + std::to_string(parts + 1) + " (Zero Place)"),
            IndexOf(lines, "Target Place Initialize"));
  EXPECT_TRUE(build.target->board.IsFollowingEdits());
}

// Three connectors on each board: two of geometry "bigconn" (40 pins) and
// one "smallconn" (20 pins) whose pins lead to the big ones; two DICs. The
// target's big connectors have half their pins on another pad, so the first
// search pairs all three connectors and then finds unequal pin lists. The
// replacement geometry makes the big connectors DICs, and the second search
// must be able to pair the small connector again.
void ReplacementSide(TestBoard& b, const std::string& tag, bool target) {
  for (int n = 1; n <= 2; ++n) {
    std::vector<PinSpec> pins;
    for (int k = 1; k <= 40; ++k)
      pins.push_back({std::to_string(k), k <= 10 ? tag + "s" + std::to_string((n - 1) * 10 + k)
                                                 : tag + "b" + std::to_string(n) + "_" + std::to_string(k)});
    qeInstComp* big = b.Comp(tag + "B" + std::to_string(n), "BIGP", "bigconn", pins, 100.0 * n, 0, "Connector");
    if (target)
      for (int k = 21; k <= 40; ++k) big->GetPins().GetAt(k - 1)->SetGeometryName("PADX");
    for (int k = 11; k <= 40; ++k)
      b.Comp(tag + "R" + std::to_string(n) + "_" + std::to_string(k), n == 1 ? "RA" : "RB", "R0402",
             {{"1", tag + "b" + std::to_string(n) + "_" + std::to_string(k)}, {"2", tag + "x"}}, 100.0 * n, 50);
  }
  b.Comp(tag + "S1", "SMALLP", "smallconn", TestBoard::Numbered(20, tag + "s"), 0, 0, "Connector");
  b.Comp(tag + "U1", "DRV", "QFP", TestBoard::Numbered(32, tag + "u"), 500, 0, "Driver IC");
  b.Comp(tag + "U2", "DRV", "QFP", TestBoard::Numbered(32, tag + "v"), 600, 0, "Driver IC");
  b.Outline(-50, -100, 700, 100);
}

TEST(PairDriver, ReplacementGeometryRetriesFromEmptyPairs) {
  TestBoard tar, ref;
  ReplacementSide(tar, "t", true);
  ReplacementSide(ref, "r", false);
  qePairPcb engine(&tar.board);
  engine.m_vecRefBoards.push_back(&ref.board);
  MsgCapture log;
  EXPECT_TRUE(engine.PairPcb());
  const std::vector<std::string> lines = Infos(log);
  const int first = IndexOf(lines, "Different connector pin count   ref:100, tar:60");
  const int replace = IndexOf(lines, "Replace DIC with connector bigconn");
  ASSERT_GE(first, 0);
  EXPECT_GT(replace, first);
  // The first search paired the small connector already; the second pairs
  // it again, from empty pair maps.
  EXPECT_LT(IndexOf(lines, "Regist Connector Pair tS1, rS1"), first);
  EXPECT_GT(IndexOf(lines, "Regist Connector Pair tS1, rS1", static_cast<size_t>(replace)), replace);
  EXPECT_GE(IndexOf(lines, "Regist 1Lev DIC Pair"), replace);
  EXPECT_EQ(IndexOf(lines, "Fail search connector/DIC"), -1);
  EXPECT_STREQ(engine.m_strDicGeometry, "BIGCONN");
}

TEST(PairDriver, NoConnectorGeometryToStandInFails) {
  TestBoard tar, ref;
  tar.board.XUpdateQuadTree();  // follows edits, as after a load
  tar.Comp("U1", "DRV", "QFP", TestBoard::Numbered(32, "u"), 0, 0, "Driver IC");
  ref.Comp("U1", "DRV", "QFP", TestBoard::Numbered(32, "u"), 0, 0, "Driver IC");
  qePairPcb engine(&tar.board);
  engine.m_vecRefBoards.push_back(&ref.board);
  MsgCapture log;
  EXPECT_FALSE(engine.PairPcb());
  const std::vector<std::string> lines = Infos(log);
  EXPECT_EQ(lines.back(), "Fail search connector/DIC");
  EXPECT_EQ(lines[lines.size() - 2], "Can not found reference connector");
  EXPECT_TRUE(tar.board.IsFollowingEdits());  // given back: the run ended before changing the board
}

TEST(PairDriver, WorkerSendsProgressOneToSeventeenThenTheResult) {
  stPairBuild build = Built();
  FakeFrame frame;
  plat::Thread worker;
  ASSERT_TRUE(qeStartPairPcb(worker, &build.target->board, &build.reference->board, frame.handle));
  frame.PumpUntilDone(worker);
  ASSERT_EQ(frame.progress.size(), 17u);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(frame.progress[static_cast<size_t>(i)].nStep, i + 1);
    EXPECT_EQ(frame.progress[static_cast<size_t>(i)].nTotal, 17);
    EXPECT_EQ(frame.progress[static_cast<size_t>(i)].pBoard, &build.target->board);
  }
  ASSERT_EQ(frame.results.size(), 1u);
  EXPECT_EQ(frame.results[0].first, "success pairpcb");
  EXPECT_EQ(frame.results[0].second, 0x40);
  EXPECT_EQ(frame.events, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}));
  EXPECT_EQ(worker.ExitCode(), static_cast<uint32_t>(qePairPcbOutcome::Success));
}

TEST(PairDriver, WorkerReportsFailureWithAStopIcon) {
  TestBoard tar;
  FakeFrame frame;
  plat::Thread worker;
  ASSERT_TRUE(qeStartPairPcb(worker, &tar.board, nullptr, frame.handle));
  frame.PumpUntilDone(worker);
  ASSERT_EQ(frame.results.size(), 1u);
  EXPECT_EQ(frame.results[0].first, "fail pairpcb");
  EXPECT_EQ(frame.results[0].second, 0x10);
}

// Throws a raised error from inside the run when a given line is logged.
struct ThrowOnLine {
  std::string line;
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    if (std::string(message).find(static_cast<ThrowOnLine*>(self)->line) != std::string::npos)
      throw static_cast<uint32_t>(0x10000);
  }
};

TEST(PairDriver, RaisedErrorIsAFailureAndLeavesTheTargetWhole) {
  for (const char* line : {"Collect DIC area", "PairPcb - Copy traces", "PairPcb - Connect port objects"}) {
    stPairBuild build = Built();
    const std::string refBytes = [&] {
      qeArchiveString out;
      build.reference->board.Write(out);
      return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
    }();
    ThrowOnLine thrower{line};
    qeMsgSetObserver(&ThrowOnLine::Observe, &thrower);
    const qePairPcbOutcome outcome = qeRunPairPcb(&build.target->board, &build.reference->board, 0, plat::StopToken());
    qeMsgSetObserver(nullptr, nullptr);
    EXPECT_EQ(outcome, qePairPcbOutcome::Failure) << line;
    EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "") << line;
    qeArchiveString out;
    build.reference->board.Write(out);
    EXPECT_EQ(std::string(out.GetData(), static_cast<size_t>(out.GetLength())), refBytes) << line;
  }
}

// Asks the run to stop once the n-th information line has been logged.
struct StopAfter {
  int n = 0;
  int seen = 0;
  std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::string> lines;
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    auto* s = static_cast<StopAfter*>(self);
    s->lines.push_back(message);
    if (++s->seen == s->n) s->flag->store(true);
  }
};

std::string Bytes(const qeLibBoard& board) {
  qeArchiveString out;
  board.Write(out);
  return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

TEST(PairDriver, StopAtEveryCheckPoint) {
  // A whole run's line count bounds the check points.
  int total = 0;
  {
    stPairBuild build = Built();
    MsgCapture log;
    qePairPcb engine(&build.target->board);
    engine.m_vecRefBoards.push_back(&build.reference->board);
    ASSERT_TRUE(engine.PairPcb());
    total = static_cast<int>(log.count());
  }
  int stopsBefore = 0, stopsAfter = 0;
  for (int n = 1; n <= total; ++n) {
    stPairBuild build = Built();
    build.target->board.SetFollowEdits(true);
    const std::string tarBytes = Bytes(build.target->board);
    const std::string refBytes = Bytes(build.reference->board);
    StopAfter stop;
    stop.n = n;
    qeMsgSetObserver(&StopAfter::Observe, &stop);
    qePairPcb engine(&build.target->board);
    engine.m_vecRefBoards.push_back(&build.reference->board);
    engine.SetStopToken(plat::StopToken(stop.flag));
    const bool done = engine.PairPcb();
    qeMsgSetObserver(nullptr, nullptr);
    const int stopped = IndexOf(stop.lines, "Information PairPcb - Stopped");
    if (done) {
      // Only a request after the last check point lets the run end.
      EXPECT_GE(n - 1, IndexOf(stop.lines, "Information PairPcb - Connect port objects")) << n;
      EXPECT_EQ(stopped, -1);
      continue;
    }
    ASSERT_EQ(stopped, static_cast<int>(stop.lines.size()) - 1) << n;  // one line, the last
    EXPECT_GE(stopped, n);
    const bool changed = IndexOf(stop.lines, "Information PairPcb - Delete target design objects") >= 0;
    if (!changed) {
      ++stopsBefore;
      EXPECT_EQ(Bytes(build.target->board), tarBytes) << n;
      EXPECT_TRUE(build.target->board.IsFollowingEdits()) << n;
    } else {
      ++stopsAfter;
      EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "") << n;
    }
    EXPECT_EQ(Bytes(build.reference->board), refBytes) << n;
  }
  EXPECT_GT(stopsBefore, 5);
  EXPECT_GT(stopsAfter, 20);
}

TEST(PairDriver, StoppedWorkerSendsNoResult) {
  stPairBuild build = Built();
  FakeFrame frame;
  plat::Thread worker;
  // The stop is asked for before the worker runs its first step.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  const qePairPcbOutcome outcome =
      qeRunPairPcb(&build.target->board, &build.reference->board, frame.handle, plat::StopToken(flag));
  plat::PumpMessages();
  EXPECT_EQ(outcome, qePairPcbOutcome::Stopped);
  EXPECT_TRUE(frame.results.empty());
}

TEST(PairDriver, ReferenceStaysReadableWhileTheWorkerRuns) {
  // The reference is read, never written: a reader on a third thread sees
  // the same components throughout.
  stPairBuild build = Built(2000);
  FakeFrame frame;
  std::atomic<bool> done{false};
  int32_t reads = 0;
  std::thread reader([&] {
    const auto& children = build.reference->board.GetChildren();
    while (!done.load()) {
      int32_t comps = 0;
      for (int32_t i = 0; i < children.GetCount(); ++i)
        if (children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP &&
            !static_cast<const qeInstComp*>(children.GetAt(i))->GetRefDes().IsEmpty())
          ++comps;
      if (comps > 0) ++reads;
    }
  });
  plat::Thread worker;
  ASSERT_TRUE(qeStartPairPcb(worker, &build.target->board, &build.reference->board, frame.handle));
  frame.PumpUntilDone(worker);
  done.store(true);
  reader.join();
  ASSERT_EQ(frame.results.size(), 1u);
  EXPECT_EQ(frame.results[0].first, "success pairpcb");
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace qeTest
