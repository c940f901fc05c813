// Reading a generated board of about 500,000 objects from ".qea" and
// writing it back through the Allegro export's exchange-file writer, in one
// run: throughput of the read and of the write (MB per second of their own
// file) and the share of the export preparation (the board copy and the
// renaming) in the export.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "bench/formats/qea/qea_board_generator.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qePcbWriterQEA.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr int kComps = 80000;  // each with two pins and a text
constexpr int kNets = 30000;   // each with a six-point trace, a via and a fill
constexpr int kTracePoints = 6;

struct TimedWriter : qePcbWriterQEA {
  using qePcbWriterQEA::qePcbWriterQEA;
  bool Export(qeFile* file) override {
    if (!file->Open(QE_FILE_WRITE)) return false;
    file->CreateWriteBuffer();
    pFileOut = file;
    const bool ok = WriteHeader() && WriteStackup() && WriteLibrary() && WriteLayout();
    return file->Close() && ok;
  }
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ReadAndWriteQea500kObjects(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qeaw_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "board.qea").string(), out = (dir / "export.qea").string();
  const int64_t inBytes = qeBench::GenerateQeaBoard(in, kComps, kNets, kTracePoints);
  double read = 0, prepare = 0, write = 0;
  int64_t outBytes = 0;
  int32_t objects = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    auto t0 = std::chrono::steady_clock::now();
    qeLoadQeaBoard(qeFile(in.c_str()), &document.board);
    read += Seconds(t0);
    objects = document.board.GetChildren().GetCount();
    t0 = std::chrono::steady_clock::now();
    TimedWriter writer(&document.board);
    prepare += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    qeFile file(out.c_str());
    benchmark::DoNotOptimize(writer.Export(&file));
    write += Seconds(t0);
    outBytes = static_cast<int64_t>(fs::file_size(out));
    state.PauseTiming();
    document.board.Reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["board_objects"] = objects;
  state.counters["read_MB_per_s"] = static_cast<double>(inBytes) / 1e6 / (read / n);
  state.counters["write_MB_per_s"] = static_cast<double>(outBytes) / 1e6 / (write / n);
  state.counters["export_MB_per_s"] = static_cast<double>(outBytes) / 1e6 / ((prepare + write) / n);
  state.counters["preparation_share"] = prepare / (prepare + write);
  state.counters["in_MB"] = static_cast<double>(inBytes) / 1e6;
  state.counters["out_MB"] = static_cast<double>(outBytes) / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadAndWriteQea500kObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
