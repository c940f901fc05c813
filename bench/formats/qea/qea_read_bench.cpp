// Reading a generated ".qea" file of about 50 MB: throughput (bytes per
// second) and the process's peak resident memory after the read.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/qeMsg.h"
#include "formats/framework/qeBoardServices.h"
#include "formats/framework/qeManagedBoard.h"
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

void Line(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fputs("\r\n", f);
}

std::string N(double v) { return std::to_string(v); }

// Writes the board; answers its size in bytes.
int64_t Generate(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Line(f, "#\tVersion\t:\t20180803");
  Line(f, "STACKUP\teMXE\t4");
  for (int i = 1; i <= 4; ++i) Line(f, "LAYER\t" + std::to_string(i) + "\t\"L" + std::to_string(i) + "\"\t\"\"\t0.035\teConductor\tF");
  Line(f, "END\tSTACKUP");
  Line(f, "LIBRARY\t1\t1\t1\t1");
  Line(f, "PADLIB\t\"C60\"\teMil\teRegular\teCircle\t0\t0\t60\t60\t0");
  Line(f, "END\tPADLIB");
  Line(f, "HOLELIB\t\"D32\"\teMil\teCircle\tePlated\t32\t32");
  Line(f, "STACKLIB\t\"P60\"\teMil\teThrough\t2\tF\teFlipNo");
  Line(f, "HOLE\t\"D32\"");
  Line(f, "PAD\t\"C60\"\t1");
  Line(f, "PAD\t\"C60\"\t4");
  Line(f, "END\tSTACKLIB");
  Line(f, "COMPLIB\t\"DIP2\"\teMil\teICDIP\t0\t0\t0\t0\t2\t0\t0");
  Line(f, "PIN\t\"P60\"\t-50\t0\t0\tF\t\"1\"");
  Line(f, "PIN\t\"P60\"\t50\t0\t0\tF\t\"2\"");
  Line(f, "END\tCOMPLIB");
  Line(f, "END\tLIBRARY");
  Line(f, "LAYOUT\teMil\t0\t0\t100000\t100000\t0\t0\t0\t" + std::to_string(kComps) + "\t" + std::to_string(kNets) + "\tT");
  for (int i = 0; i < kComps; ++i) {
    const double x = (i % 300) * 300.0, y = (i / 300) * 300.0;
    const std::string ref = "U" + std::to_string(i + 1);
    Line(f, "COMP\t\"" + ref + "\"\t\"DIP2\"\t\"PART-" + std::to_string(i % 50) + "\"\t\"10k\"\t" + N(x) + "\t" + N(y) + "\t90\t1\t2\t1\t0\tT\tF\tF\tF");
    Line(f, "PIN\t\"P60\"\t" + N(x - 50) + "\t" + N(y) + "\t90\tF\t\"1\"\t\"N" + std::to_string(i % kNets) + "\"");
    Line(f, "PIN\t\"P60\"\t" + N(x + 50) + "\t" + N(y) + "\t90\tF\t\"2\"\t\"N" + std::to_string((i + 1) % kNets) + "\"");
    Line(f, "LABEL\t\"RefDes\"\t\"" + ref + "\"\t\"std\"\teSilk_Top\t" + N(x) + "\t" + N(y + 40) + "\t0\tF\teHCenter\teVCenter\t20\t25\t4\t0");
    Line(f, "END\tCOMP");
  }
  for (int i = 0; i < kNets; ++i) {
    Line(f, "NET\t\"N" + std::to_string(i) + "\"\t1\t1\t1\t0\t0");
    Line(f, "TRACE\t1\t8\t" + std::to_string(kTracePoints));
    for (int k = 0; k < kTracePoints; ++k) Line(f, "POINT\t" + N(i * 3.0 + k * 10) + "\t" + N(k * 7.5));
    Line(f, "END\tTRACE");
    Line(f, "FILL\t2\t0\teStatic\tT\t4\t0");
    Line(f, "POINT\t0\t0");
    Line(f, "POINT\t100\t0");
    Line(f, "POINT\t100\t100");
    Line(f, "POINT\t0\t100");
    Line(f, "END\tFILL");
    Line(f, "VIA\t\"P60\"\t" + N(i * 3.0) + "\t0\t1\t4\t0\tF");
    Line(f, "END\tNET");
  }
  Line(f, "END\tLAYOUT");
  const int64_t size = std::ftell(f);
  std::fclose(f);
  return size;
}

void BM_ReadQea50MB(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qea_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "board.qea").string();
  const int64_t bytes = Generate(path);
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
BENCHMARK(BM_ReadQea50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole load into a real board: records, binding (library, components
// with their pins and texts, nets and routing) and the post-read steps
// (traces, guides, net links, spatial index). Peak memory is the process's:
// run it alone (--benchmark_filter) for its own figure.
void BM_LoadQea50MBIntoBoard(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qeab_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "board.qea").string();
  const int64_t bytes = Generate(path);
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
