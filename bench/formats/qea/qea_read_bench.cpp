// Reading a generated ".qea" file of about 50 MB: throughput (bytes per
// second) and the process's peak resident memory after the read.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeBoardServices.h"
#include "formats/framework/qeManagedBoard.h"
#include "bench/formats/qea/qea_board_generator.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeMgrLayer.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr int kComps = 90000;
constexpr int kNets = 30000;
constexpr int kTracePoints = 24;

struct Services : qeBoardServices {
  qeMgrLayer layers;
  stBoardManagers GetManagers(qeLibBoard*) override {
    stBoardManagers m;
    m.pMgrLayer = &layers;
    return m;
  }
};

void BM_ReadQea50MB(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qea_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "board.qea").string();
  const int64_t bytes = qeBench::GenerateQeaBoard(path, kComps, kNets, kTracePoints);
  int anchor = 0;
  auto* board = reinterpret_cast<qeLibBoard*>(&anchor);  // passed on, never used
  int32_t comps = 0;
  for (auto _ : state) {
    Services services;
    qePcbParserMXE reader{qeFile(path.c_str())};
    reader.SetBoardServices(&services);
    reader.Parse(board);
    comps = reader.GetRecords().comps.GetCount();
    benchmark::DoNotOptimize(comps);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["components"] = comps;
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadQea50MB)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// The whole load into a real board: records, binding (library, components
// with their pins and texts, nets and routing) and the post-read steps
// (traces, guides, net links, spatial index). Peak memory is the process's:
// run it alone (--benchmark_filter) for its own figure.
void BM_LoadQea50MBIntoBoard(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qeab_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "board.qea").string();
  const int64_t bytes = qeBench::GenerateQeaBoard(path, kComps, kNets, kTracePoints);
  int32_t children = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    qeLoadQeaBoard(qeFile(path.c_str()), &document.board);
    children = document.board.GetChildren().GetCount();
    benchmark::DoNotOptimize(children);
    state.PauseTiming();  // tearing the board down is not part of the load
    document.board.Reset();
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["board_objects"] = children;
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadQea50MBIntoBoard)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
