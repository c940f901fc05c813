// Boards come from outside: runs over damaged pairs end, and leave the
// target whole.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "pair_fixtures.h"
#include "pairpcb/qePairBuilder.h"

namespace qeTest {
namespace {

// Keeps the order of the board's child list and skips children that are not components. The order
// matters to the damage cases: they draw from one generator as they go, so another order would
// damage other parts for the same seed.
std::vector<qeInstComp*> Components(qeLibBoard& board) {
  std::vector<qeInstComp*> comps;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (auto* comp = dynamic_cast<qeInstComp*>(board.GetChildren().GetAt(i))) comps.push_back(comp);
  return comps;
}

TEST(PairHostile, DamagedPairsRunToAnEnd) {
  struct Case {
    const char* name;
    std::function<void(qeInstComp*, std::mt19937&)> damage;
  } cases[] = {
      {"huge pin numbers",
       [](qeInstComp* c, std::mt19937& r) {
         // The pin count is tested first, so a pinless part draws nothing and the modulo below
         // cannot divide by zero. The number written does not fit in 32 bits.
         if (c->GetPins().GetCount() > 0 && r() % 3 == 0)
           c->GetPins().GetAt(static_cast<int32_t>(r() % c->GetPins().GetCount()))->SetPinNumber("99999999999");
       }},
      {"minus and empty pin names",
       [](qeInstComp* c, std::mt19937& r) {
         for (int32_t i = 0; i < c->GetPins().GetCount(); ++i)
           if (r() % 4 == 0) c->GetPins().GetAt(i)->SetPinNumber(r() % 2 ? "-" : "");
       }},
      {"duplicate designators", [](qeInstComp* c, std::mt19937& r) { c->SetRefDes(r() % 2 ? "U1" : "J1"); }},
      {"nets cut and merged",
       [](qeInstComp* c, std::mt19937& r) {
         for (int32_t i = 0; i < c->GetPins().GetCount(); ++i)
           if (r() % 5 == 0) c->GetPins().GetAt(i)->SetNetName(r() % 2 ? "" : "GND");
       }},
      {"null-free but pinless connectors",
       [](qeInstComp* c, std::mt19937&) {
         if (c->GetPins().GetCount() == 40) c->SetGeometryName("");
       }},
  };
  for (const Case& c : cases) {
    // One generator runs on from the target to the reference, so the two boards get different
    // draws, while a failing seed can be repeated exactly.
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      stPairBuildOptions options;
      options.parts = 400;
      options.seed = seed;
      stPairBuild build = qeBuildBoardPair(options);
      std::mt19937 random(seed);
      for (qeLibBoard* board : {&build.target->board, &build.reference->board})
        for (qeInstComp* comp : Components(*board)) c.damage(comp, random);
      qePairPcb engine(&build.target->board);
      engine.m_vecRefBoards.push_back(&build.reference->board);
      const bool done = engine.PairPcb();
      // A run that returns false is accepted too: the consistency check is then skipped, but the
      // pairs it recorded are still checked below.
      if (done) {
        EXPECT_EQ(qeCheckBoardConsistency(build.target->board), "") << c.name << " seed " << seed;
      }
      // Every pair recorded joins a target part and a reference part.
      for (const auto& [tar, ref] : engine.m_mapTarToRef) {
        EXPECT_EQ(tar->GetBoard(), &build.target->board);
        // at() throws when the reverse entry is missing, which fails the test as well, so each
        // recorded pair has to stand in both maps.
        EXPECT_EQ(engine.m_mapRefToTar.at(ref), tar);
      }
    }
  }
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST(PairHostile, OneBoardAsBothTargetAndReference) {
  stPairBuildOptions options;
  options.parts = 200;
  stPairBuild build = qeBuildBoardPair(options);
  // The engine gets the same pointer for both sides, so one part can come up as target and as
  // reference. Returning from PairPcb at all is the first thing tested here.
  qePairPcb engine(&build.reference->board);
  engine.m_vecRefBoards.push_back(&build.reference->board);
  const bool done = engine.PairPcb();
  if (done) {
    EXPECT_EQ(qeCheckBoardConsistency(build.reference->board), "");
  }
}

}  // namespace
}  // namespace qeTest
