// Log lines per second to the log file. Every line opens, appends and closes
// the file (nothing is lost when the process dies); the second benchmark
// writes the same lines to a stream held open, for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/qeMsg.h"

using namespace qeLibrary;

namespace {

std::string BenchLogPath() {
  return (std::filesystem::temp_directory_path() /
          ("norvane_log_bench_" + std::to_string(getpid()) + ".log"))
      .string();
}

void BM_LogLineOpenAppendClose(benchmark::State& state) {
  const std::string path = BenchLogPath();
  qeMsgInit(path.c_str());
  for (auto _ : state)
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_CONTAINER_INVALIDINDEX_SSD", "int",
                "qeContainerVector::GetAt", 42);
  state.SetItemsProcessed(state.iterations());
  qeMsgExit();
  std::remove(path.c_str());
}
BENCHMARK(BM_LogLineOpenAppendClose);

void BM_LogLineHeldOpenStream(benchmark::State& state) {
  const std::string path = BenchLogPath();
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (auto _ : state) {
    std::fprintf(f, "[%02d:%02d:%03d]", 1, 2, 3);
    std::fprintf(f, "[%s] : %s\n", "E",
                 "The following error occurred:\nInvalid Index.\nint qeContainerVector::GetAt(42)");
  }
  std::fclose(f);
  state.SetItemsProcessed(state.iterations());
  std::remove(path.c_str());
}
BENCHMARK(BM_LogLineHeldOpenStream);

}  // namespace
