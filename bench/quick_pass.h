// The quick pass of scripts/bench.sh (NORVANE_BENCH_QUICK set): a row that
// repeats a long measurement a fixed number of times, or for a fixed time,
// measures it once, so that one pass over every program ends within
// minutes. Run a program by itself for the full rounds.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace qeBench {

inline bool QuickPass() {
  const char* quick = std::getenv("NORVANE_BENCH_QUICK");
  return quick != nullptr && *quick != '\0' && *quick != '0';
}

// A row's fixed iteration or repetition count.
inline int64_t Rounds(int64_t rounds) { return QuickPass() ? 1 : rounds; }

// A row's least measuring time, in seconds.
inline double Seconds(double seconds) { return QuickPass() ? 0.05 : seconds; }

}  // namespace qeBench
