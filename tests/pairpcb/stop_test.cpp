// Stops inside the net, clean-up and final-update steps, and at seeded
// random check points of the whole run: the run ends with one line, the
// target is whole (traces, net links, quadtree, guides) and the reference is
// untouched.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "platform/thread.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string Bytes(const qeLibBoard& board) {
  qeArchiveString out;
  board.Write(out);
  return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

int32_t CountGuides(const qeLibBoard& board) {
  int32_t n = 0;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_NETSEGGUIDE) ++n;
  return n;
}

stPairBuild Built(bool facing) {
  stPairBuildOptions options;
  options.parts = 200;
  options.facing = facing;
  return qeBuildBoardPair(options);
}

// Logs every information line with the number of check points passed
// before it.
struct LineRecorder {
  const int32_t* passed = nullptr;
  std::vector<std::pair<std::string, int32_t>> lines;
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    auto* r = static_cast<LineRecorder*>(self);
    r->lines.emplace_back(message, *r->passed);
  }
  // Check points passed when `line` was logged; -1 when it was not.
  int32_t At(const std::string& line) const {
    for (const auto& [text, passed] : lines)
      if (text.find(line) != std::string::npos) return passed;
    return -1;
  }
};

struct Outcome {
  bool done = false;
  std::vector<std::string> lines;
};

// One run that asks to stop when check point `stopAt` is reached (never for
// 0; `onLine` asks when that line is logged instead).
Outcome RunWithStop(qeLibBoard& target, qeLibBoard& reference, int32_t stopAt, const std::string& onLine = "") {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  struct LineStop {
    std::string line;
    std::shared_ptr<std::atomic<bool>> flag;
    std::vector<std::string> lines;
    static void Observe(void* self, uint32_t, const char* message, const char*) {
      auto* s = static_cast<LineStop*>(self);
      s->lines.push_back(message);
      if (!s->line.empty() && s->lines.back().find(s->line) != std::string::npos) s->flag->store(true);
    }
  } lineStop{onLine, flag, {}};
  qeMsgSetObserver(&LineStop::Observe, &lineStop);
  qePairPcb engine(&target);
  engine.m_vecRefBoards.push_back(&reference);
  engine.SetStopToken(plat::StopToken(flag));
  engine.SetCheckPointObserver([&](int32_t n) {
    if (n == stopAt) flag->store(true);
  });
  Outcome outcome;
  outcome.done = engine.PairPcb();
  qeMsgSetObserver(nullptr, nullptr);
  outcome.lines = lineStop.lines;
  return outcome;
}

Outcome RunWithStop(stPairBuild& build, int32_t stopAt, const std::string& onLine = "") {
  return RunWithStop(build.target->board, build.reference->board, stopAt, onLine);
}

// A whole run that records the check points passed at each line; their
// total in `total`.
LineRecorder Record(qeLibBoard& target, qeLibBoard& reference, int32_t* total = nullptr) {
  LineRecorder recorder;
  int32_t passed = 0;
  recorder.passed = &passed;
  qeMsgSetObserver(&LineRecorder::Observe, &recorder);
  qePairPcb engine(&target);
  engine.m_vecRefBoards.push_back(&reference);
  engine.SetCheckPointObserver([&](int32_t n) { passed = n; });
  const bool done = engine.PairPcb();
  qeMsgSetObserver(nullptr, nullptr);
  EXPECT_TRUE(done);
  recorder.passed = nullptr;
  if (total != nullptr) *total = passed;
  return recorder;
}

// The target after a stopped run: whole, its guides those of its routing,
// the reference as it was.
void ExpectWhole(qeLibBoard& target, const qeLibBoard& reference, const Outcome& outcome, const std::string& refBytes,
                 const std::string& what) {
  ASSERT_FALSE(outcome.lines.empty()) << what;
  EXPECT_EQ(outcome.lines.back(), "Information PairPcb - Stopped") << what;
  EXPECT_EQ(qeCheckBoardConsistency(target), "") << what;
  // The guides are those of the routing as it stands: generating them again
  // changes nothing.
  const int32_t guides = CountGuides(target);
  target.XGenerateNetTrace(nullptr);
  target.XGenerateGuide(nullptr, nullptr);
  EXPECT_EQ(CountGuides(target), guides) << what;
  EXPECT_EQ(Bytes(reference), refBytes) << what;
}

void ExpectWholeAfterStop(stPairBuild& build, const Outcome& outcome, const std::string& refBytes,
                          const std::string& what) {
  ExpectWhole(build.target->board, build.reference->board, outcome, refBytes, what);
}

struct StepCase {
  const char* line;  // the step's first log line
  const char* next;  // the next step's first log line
};

// The steps after pairing and placement that can be stopped inside.
const StepCase kSteps[] = {
    {"PairPcb - Get gamma net prefix", "PairPcb - Create net mapping table"},
    {"PairPcb - Create net mapping table", "PairPcb - Copy traces"},
    {"PairPcb - Change net", "PairPcb - Reverse Segments"},
    {"PairPcb - Reverse Segments", "PairPcb - Remove Mismatch Net Objects"},
    {"PairPcb - Remove Mismatch Net Objects", "PairPcb - Connect port objects"},
    {"PairPcb - Connect port objects", "PairPcb - Update target board - XGenerateNetTrace"},
};

class StopInStep : public ::testing::TestWithParam<bool> {};

// A stop at the first, a middle and the last check point of each step.
TEST_P(StopInStep, LeavesTheTargetWhole) {
  const bool facing = GetParam();
  LineRecorder recorder;
  {
    stPairBuild build = Built(facing);
    recorder = Record(build.target->board, build.reference->board);
  }
  for (const StepCase& step : kSteps) {
    const int32_t first = recorder.At(step.line) + 1;
    const int32_t last = recorder.At(step.next);
    ASSERT_GE(first, 1) << step.line;
    ASSERT_GE(last, first) << step.line;
    for (const int32_t at : {first, (first + last) / 2, last}) {
      stPairBuild build = Built(facing);
      const std::string refBytes = Bytes(build.reference->board);
      const Outcome outcome = RunWithStop(build, at);
      const std::string what = std::string(step.line) + " at check point " + std::to_string(at);
      EXPECT_FALSE(outcome.done) << what;
      // The step began and the next did not.
      bool began = false, nextBegan = false;
      for (const std::string& line : outcome.lines) {
        began = began || line.find(step.line) != std::string::npos;
        nextBegan = nextBegan || line.find(step.next) != std::string::npos;
      }
      EXPECT_TRUE(began) << what;
      EXPECT_FALSE(nextBegan) << what;
      ExpectWholeAfterStop(build, outcome, refBytes, what);
    }
  }
  // The final update asks no more: a stop during it lets the run end whole.
  stPairBuild build = Built(facing);
  const Outcome outcome = RunWithStop(build, 0, "PairPcb - Update target board - XGenerateNetTrace");
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.lines.back(), "Information PairPcb - End Process");
  EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "");
}

INSTANTIATE_TEST_SUITE_P(Pairs, StopInStep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Facing" : "SameWay");
                         });

std::string Data(const char* name) { return std::string(norvane_test_data_dir()) + "/" + name; }

// The exchange-file pair has padstacks, so its target has guides: a stop in
// any of the steps leaves them generated for the routing as it stands.
TEST(StopInStepOfReadPair, KeepsItsGuides) {
  LineRecorder recorder;
  {
    qeManagedBoard ref, tar;
    qeLoadQeaBoard(qeFile(Data("pair_ref.qea").c_str()), &ref.board);
    qeLoadQeaBoard(qeFile(Data("pair_tar.qea").c_str()), &tar.board);
    recorder = Record(tar.board, ref.board);
  }
  for (const StepCase& step : kSteps) {
    qeManagedBoard ref, tar;
    qeLoadQeaBoard(qeFile(Data("pair_ref.qea").c_str()), &ref.board);
    qeLoadQeaBoard(qeFile(Data("pair_tar.qea").c_str()), &tar.board);
    const std::string refBytes = Bytes(ref.board);
    const Outcome outcome = RunWithStop(tar.board, ref.board, recorder.At(step.line) + 1);
    EXPECT_FALSE(outcome.done) << step.line;
    EXPECT_GT(CountGuides(tar.board), 0) << step.line;
    ExpectWhole(tar.board, ref.board, outcome, refBytes, step.line);
  }
}

TEST(StopAtRandom, SeededCheckPointsLeaveTheTargetWhole) {
  int32_t total = 0;
  int32_t copied = 0;
  {
    stPairBuild build = Built(true);
    copied = Record(build.target->board, build.reference->board, &total).At("PairPcb - Copy traces");
  }
  ASSERT_GT(total, 100);
  std::mt19937 random(20261214u);
  std::uniform_int_distribution<int32_t> pick(1, total);
  for (int k = 0; k < 24; ++k) {
    const int32_t at = pick(random);
    stPairBuild build = Built(true);
    const std::string refBytes = Bytes(build.reference->board);
    const Outcome outcome = RunWithStop(build, at);
    const std::string what = "check point " + std::to_string(at) + " of " + std::to_string(total);
    EXPECT_FALSE(outcome.done) << what;
    if (at <= copied) {
      // Nothing is routed yet: the target is whole, with or without guides.
      EXPECT_EQ(outcome.lines.back(), "Information PairPcb - Stopped") << what;
      EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "") << what;
      EXPECT_EQ(Bytes(build.reference->board), refBytes) << what;
    } else {
      ExpectWholeAfterStop(build, outcome, refBytes, what);
    }
  }
}

}  // namespace
