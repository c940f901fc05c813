// The whole run on built facing board pairs of 5k and 50k parts a side, with
// the time of each step after the placement (from its log line to the next)
// and the number of log lines as counters. The yardstick in the same binary is
// BM_TargetLinkSteps (pairpcb_bench.cpp): the target's own link steps on a
// freshly built target of the same size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

namespace {

using Clock = std::chrono::steady_clock;

struct Prepared {
  std::unique_ptr<stPairBuild> build;
  std::unique_ptr<qePairPcb> engine;
};

Prepared Prepare(int64_t parts) {
  Prepared p;
  stPairBuildOptions options;
  options.parts = static_cast<int32_t>(parts);
  options.facing = true;
  p.build = std::make_unique<stPairBuild>(qeBuildBoardPair(options));
  p.engine = std::make_unique<qePairPcb>(&p.build->target->board);
  p.engine->m_vecRefBoards.push_back(&p.build->reference->board);
  return p;
}

// Times from each step's line to the next line of another step.
struct StepClock {
  struct Step {
    const char* line;
    const char* counter;
  };
  static constexpr Step kSteps[] = {
      {"PairPcb - Get gamma net prefix", "s17_gamma"},
      {"PairPcb - Create net mapping table", "s18_netmap"},
      {"PairPcb - Copy traces", "s19_copy"},
      {"PairPcb - Objects Divide by area", "s20_divide"},
      {"PairPcb - Flip objects", "s21_flip"},
      {"PairPcb - Generate port list", "s22_ports"},
      {"PairPcb - Change net", "s23_change_net"},
      {"PairPcb - Reverse Segments", "s24_reverse"},
      {"PairPcb - Remove Mismatch Net Objects", "s25_mismatch"},
      {"PairPcb - Connect port objects", "s26_bridges_foreign"},
      {"PairPcb - Update target board - XGenerateNetTrace", "s27_update_report"},
      {"PairPcb - End Process", nullptr},
  };
  std::vector<Clock::time_point> at = std::vector<Clock::time_point>(std::size(kSteps));
  std::vector<bool> seen = std::vector<bool>(std::size(kSteps), false);
  int32_t lines = 0;
  static void Observe(void* self, uint32_t, const char* message, const char*) {
    auto* c = static_cast<StepClock*>(self);
    ++c->lines;
    const std::string text(message);
    for (size_t i = 0; i < std::size(kSteps); ++i)
      if (!c->seen[i] && text.find(kSteps[i].line) != std::string::npos) {
        c->seen[i] = true;
        c->at[i] = Clock::now();
      }
  }
};

void BM_PairWholeRun(benchmark::State& state) {
  qeMsgSetMask(0);
  Prepared p;
  StepClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    p = Prepared();
    p = Prepare(state.range(0));
    clock = StepClock();
    qeMsgSetObserver(&StepClock::Observe, &clock);
    state.ResumeTiming();
    const bool done = p.engine->PairPcb();
    state.PauseTiming();
    qeMsgSetObserver(nullptr, nullptr);
    if (!done) state.SkipWithError("run failed");
    state.ResumeTiming();
  }
  for (size_t i = 0; i + 1 < std::size(StepClock::kSteps); ++i)
    if (clock.seen[i] && clock.seen[i + 1])
      state.counters[StepClock::kSteps[i].counter] =
          std::chrono::duration<double, std::milli>(clock.at[i + 1] - clock.at[i]).count();
  state.counters["log_lines"] = clock.lines;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairWholeRun)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
