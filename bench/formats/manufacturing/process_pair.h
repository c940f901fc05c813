// Two whole programs timed beside each other in the same run: each round
// starts ours, then the peer, each as a fresh process; the figures are the
// median, least and most wall time of each over the rounds and the median
// of the round-by-round ratios (a drift of the machine's speed hits both
// programs of a round alike).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/formats/pads/pads_process.h"

namespace qeBench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// `after` runs after each round, untimed (removing what the peer wrote).
inline void RunBeside(benchmark::State& state, const std::vector<std::string>& ours,
                      const std::vector<std::string>& theirs, const std::string& ourName,
                      const std::string& theirName, const std::function<void()>& after = {}) {
  std::vector<double> a, b, ratio;
  stRun mine, peer;
  std::string peerFailure;
  for (auto _ : state) {
    mine = RunProcess(ours, "/dev/null", "/dev/null");
    peer = RunProcess(theirs, "/dev/null", "/dev/null");
    state.PauseTiming();
    if (after) after();
    state.ResumeTiming();
    if (!mine.ExitedZero()) {
      state.SkipWithError(PeerFailure(ourName, mine).c_str());
      return;
    }
    a.push_back(mine.seconds * 1000);
    // A peer that failed in any round gives the row no ratio: its label
    // names the peer and how it ended.
    if (peerFailure.empty()) peerFailure = PeerFailure(theirName, peer);
    if (!peerFailure.empty()) continue;
    b.push_back(peer.seconds * 1000);
    ratio.push_back(peer.seconds > 0 ? mine.seconds / peer.seconds : 0);
  }
  if (a.empty()) return;
  if (!peerFailure.empty()) {
    state.SetLabel(peerFailure);
    b.clear();
  }
  state.counters[ourName + "_ms"] = Median(a);
  state.counters[ourName + "_ms_min"] = *std::min_element(a.begin(), a.end());
  state.counters[ourName + "_ms_max"] = *std::max_element(a.begin(), a.end());
  state.counters[ourName + "_MB"] = mine.peakMb;
  if (b.empty()) return;
  state.counters[theirName + "_ms"] = Median(b);
  state.counters[theirName + "_ms_min"] = *std::min_element(b.begin(), b.end());
  state.counters[theirName + "_ms_max"] = *std::max_element(b.begin(), b.end());
  state.counters[theirName + "_MB"] = peer.peakMb;
  state.counters["time_ratio"] = Median(ratio);
}

}  // namespace qeBench
