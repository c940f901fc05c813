// Reading the large PADS board whole: records, binding and the post-read
// steps in process; then, in the same run, boardinfo beside pcb-rnd loading
// the same file as separate processes (wall time and peak memory of each).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/formats/pads/pads_generator.h"
#include "bench/formats/pads/pads_process.h"
#include "bench/quick_pass.h"
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeMsg.h"

extern char** environ;

using namespace qeLibrary;
using Clock = std::chrono::steady_clock;

namespace {

const std::string& Board() {
  static const std::string text = qeBench::MakePadsBoard();
  return text;
}

// The board with every count divided by `d` (1: the full board).
std::string ScaledBoard(int64_t d) {
  if (d <= 1) return Board();
  qeBench::stPadsBoardSize size;
  size.nParts = static_cast<int32_t>(size.nParts / d);
  size.nSignals = static_cast<int32_t>(size.nSignals / d);
  size.nCorners = static_cast<int32_t>(size.nCorners / d);
  size.nPours = static_cast<int32_t>(size.nPours / d);
  return qeBench::MakePadsBoard(size);
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_PadsReadWhole(benchmark::State& state) {
  qeMsgSetMask(0);
  qeRegisterFontTextStroker();
  const std::string& text = Board();
  double read = 0, bind = 0, pipeline = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto board = std::make_unique<qeManagedBoard>();
    auto reader = std::make_unique<qePcbParserPAD>(qeFile("bench/board.asc"));
    reader->SetText(text);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    reader->ReadRecords(&board->board);
    const auto t1 = Clock::now();
    reader->Bind();
    const auto t2 = Clock::now();
    reader.reset();  // runs the post-read steps
    const auto t3 = Clock::now();
    state.PauseTiming();
    read += Seconds(t0, t1);
    bind += Seconds(t1, t2);
    pipeline += Seconds(t2, t3);
    board.reset();
    state.ResumeTiming();
  }
  const double total = read + bind + pipeline;
  const double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["records_s"] = read / n;
  state.counters["bind_s"] = bind / n;
  state.counters["pipeline_s"] = pipeline / n;
  state.counters["bind_share"] = total > 0 ? bind / total : 0;
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_PadsReadWhole)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(2));

// The connection step alone (the points of every pin, via, trace end and
// guide end), run again and again on the board read once: the largest step
// after the read, timed apart from the read's noise.
void BM_PadsConnectionStep(benchmark::State& state) {
  qeMsgSetMask(0);
  qeRegisterFontTextStroker();
  static std::unique_ptr<qeManagedBoard> board;
  if (!board) {
    board = std::make_unique<qeManagedBoard>();
    auto reader = std::make_unique<qePcbParserPAD>(qeFile("bench/board.asc"));
    reader->SetText(Board());
    reader->ReadRecords(&board->board);
    reader->Bind();
  }
  for (auto _ : state) board->board.UpdateNetConnections();
  state.counters["positions"] = board->board.GetConnectionManager().GetPositionCount();
}
BENCHMARK(BM_PadsConnectionStep)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(10));

// ------------------------------------------------------------ processes

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/norvane_pads_bench_" + std::to_string(getpid()) + "_" + name;
}

void BM_PadsProcessesBoardinfoAndPcbRnd(benchmark::State& state) {
#ifndef NORVANE_BOARDINFO
  state.SkipWithError("boardinfo is not built");
  return;
#else
  const std::string board = TempPath("board.asc");
  const std::string actions = TempPath("load.act");
  const std::string log = TempPath("log.txt");
  const std::string text = ScaledBoard(state.range(0));
  {
    std::ofstream(board, std::ios::binary) << text;
    std::ofstream(actions) << "LoadFrom(Layout, " << board << ")\n";
  }
  qeBench::stRun ours, theirs;
  for (auto _ : state) {
    ours = qeBench::RunProcess({NORVANE_BOARDINFO, board}, "/dev/null", log);
    theirs = qeBench::RunProcess({"pcb-rnd", "--gui", "batch"}, actions, log);
  }
  const bool loaded = theirs.ok && !qeBench::FileContains(log, "IO error during load");
  std::remove(board.c_str());
  std::remove(actions.c_str());
  std::remove(log.c_str());
  if (!ours.ExitedZero()) {
    state.SkipWithError("boardinfo failed");
    return;
  }
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["boardinfo_s"] = ours.seconds;
  state.counters["boardinfo_MB"] = ours.peakMb;
  state.counters["pcbrnd_s"] = theirs.seconds;
  state.counters["pcbrnd_MB"] = theirs.peakMb;
  state.counters["pcbrnd_loaded"] = loaded ? 1 : 0;
  // Ours over pcb-rnd's, time and peak memory alike.
  qeBench::SetTimeRatio(state, ours.seconds, "pcb-rnd", theirs);
  if (theirs.ExitedZero() && theirs.peakMb > 0) state.counters["rss_ratio"] = ours.peakMb / theirs.peakMb;
#endif
}
// Argument: the divisor of the board's counts (1: the 40 MB board; pcb-rnd
// needs many minutes for it, so a quarter board is measured too).
BENCHMARK(BM_PadsProcessesBoardinfoAndPcbRnd)->Arg(4)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
