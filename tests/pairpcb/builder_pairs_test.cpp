// Whole runs over built board pairs: every pair the engine makes is one the
// builder's truth names, and every part the truth decides is paired. The
// expectations come from the truth, never from the engine.
#include <gtest/gtest.h>

#include <string>

#include "model/qeInstComp.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// The two counts are independent: a target part with the wrong partner adds to wrong but not to
// missing, because missing asks just whether the part got a partner at all.
struct Outcome {
  bool done = false;
  int32_t wrong = 0;
  int32_t missing = 0;
  std::string firstWrong;
};

Outcome RunAndCompare(stPairBuild& build) {
  Outcome out;
  // The engine works on raw pointers to both boards of the build, so the build has to outlive it;
  // as a local here it is gone before the caller looks at the boards again.
  qePairPcb engine(&build.target->board);
  engine.m_vecRefBoards.push_back(&build.reference->board);
  out.done = engine.PairPcb();
  for (const auto& [tar, ref] : engine.m_mapTarToRef) {
    if (tar == nullptr || ref == nullptr) continue;
    const std::string t = static_cast<const char*>(tar->GetRefDes());
    const std::string r = static_cast<const char*>(ref->GetRefDes());
    const auto truth = build.truth.find(t);
    // A target part the truth does not list counts as wrong too, so pairing an undecidable part
    // fails the run just as a false partner does.
    if (truth == build.truth.end() || truth->second != r) {
      ++out.wrong;
      if (out.firstWrong.empty()) out.firstWrong = t + "->" + r;
    }
  }
  std::map<std::string, bool> paired;
  for (const auto& [tar, ref] : engine.m_mapTarToRef)
    if (tar != nullptr && ref != nullptr) paired[static_cast<const char*>(tar->GetRefDes())] = true;
  // Walks the truth, not the engine's map, so a part the engine left out entirely is still
  // noticed.
  for (const auto& [t, r] : build.truth)
    if (!paired.count(t)) ++out.missing;
  return out;
}

struct Case {
  int32_t parts;
  bool facing;
};

class BuiltPairs : public ::testing::TestWithParam<Case> {};

TEST_P(BuiltPairs, EveryPairIsTrueAndEveryDecidablePartIsPaired) {
  stPairBuildOptions options;
  options.parts = GetParam().parts;
  options.facing = GetParam().facing;
  stPairBuild build = qeBuildBoardPair(options);
  qeTest::MsgCapture log;
  const Outcome out = RunAndCompare(build);
  ASSERT_TRUE(out.done);
  // Prints the first wrong pair as target->reference, which gives a failed run of 5000 parts a
  // place to start.
  EXPECT_EQ(out.wrong, 0) << out.firstWrong;
  EXPECT_EQ(out.missing, 0);
  EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "");
  EXPECT_EQ(qeCheckBoardConsistency(build.reference->board), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, BuiltPairs,
                         ::testing::Values(Case{200, true}, Case{200, false}, Case{5000, true}, Case{5000, false}));

}  // namespace
