// The large PADS board read and written again: the read (records, binding
// and post-read steps), the writer's board copy and preparation, the
// conversion into PADS objects and the printing, with the conversion's
// share and MB/s. Then, as separate processes in the same run, boardinfo
// reading the written file, boardinfo reading and writing the original,
// and pcb-rnd loading the file we wrote (wall time each; a spawned child's
// peak memory starts from this process's own, so it is not shown).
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
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/pads/qePcbWriterPAD.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"

extern char** environ;

using namespace qeLibrary;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string ScaledBoard(int64_t d) {
  qeBench::stPadsBoardSize size;
  if (d > 1) {
    size.nParts = static_cast<int32_t>(size.nParts / d);
    size.nSignals = static_cast<int32_t>(size.nSignals / d);
    size.nCorners = static_cast<int32_t>(size.nCorners / d);
    size.nPours = static_cast<int32_t>(size.nPours / d);
  }
  return qeBench::MakePadsBoard(size);
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/norvane_pads_rt_" + std::to_string(getpid()) + "_" + name;
}

long FileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<long>(f.tellg()) : 0;
}

// Reads the text into a board and writes it to `out`; the phase times.
struct stPhases {
  double read = 0, prepare = 0, convert = 0, print = 0;
};
bool ReadAndWrite(const std::string& text, const std::string& out, stPhases& t) {
  auto document = std::make_unique<qeManagedBoard>();
  const auto t0 = Clock::now();
  {
    qePcbParserPAD reader(qeFile("bench/board.asc"));
    reader.SetText(text);
    reader.ReadRecords(&document->board);
    reader.Bind();
  }
  const auto t1 = Clock::now();
  qePcbWriterPAD writer(&document->board);
  writer.tuPad.nVersion = document->board.GetDesignKind();
  const auto t2 = Clock::now();
  // Export's two stages, timed apart.
  writer.tuPad.pWriter = &writer;
  writer.tuPad.nKind = writer.pBoard->GetDesignKind() & 0xFF0000;
  writer.tuPad.pMiscLines = &writer.pBoard->GetTexts();
  const bool converted = writer.tuPad.ConvertDataBase(writer.pMgrPcbLib, writer.pMgrPart, writer.pBoard);
  const auto t3 = Clock::now();
  qeFile file(out.c_str());
  const bool written = converted && writer.tuPad.WriteAscii(&file, 63);
  const auto t4 = Clock::now();
  t.read += Seconds(t0, t1);
  t.prepare += Seconds(t1, t2);
  t.convert += Seconds(t2, t3);
  t.print += Seconds(t3, t4);
  return written;
}

void BM_PadsReadAndWriteAgain(benchmark::State& state) {
  qeMsgSetMask(0);
  qeRegisterFontTextStroker();
  const std::string text = ScaledBoard(state.range(0));
  const std::string out = TempPath("written.asc");
  stPhases t;
  bool ok = true;
  for (auto _ : state) ok = ReadAndWrite(text, out, t) && ok;
  const long written = FileSize(out);
  std::remove(out.c_str());
  if (!ok) {
    state.SkipWithError("export failed");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  const double write = t.prepare + t.convert + t.print;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() + written));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["written_MB"] = static_cast<double>(written) / 1e6;
  state.counters["read_s"] = t.read / n;
  state.counters["prepare_s"] = t.prepare / n;
  state.counters["convert_s"] = t.convert / n;
  state.counters["print_s"] = t.print / n;
  state.counters["convert_share"] = write > 0 ? t.convert / write : 0;
  state.counters["write_MB_s"] = write > 0 ? static_cast<double>(written) / 1e6 / (write / n) : 0;
  state.counters["read_MB_s"] = t.read > 0 ? static_cast<double>(text.size()) / 1e6 / (t.read / n) : 0;
}
BENCHMARK(BM_PadsReadAndWriteAgain)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// ------------------------------------------------------------ processes

void BM_PadsWrittenFileLoadedByPcbRnd(benchmark::State& state) {
#ifndef NORVANE_BOARDINFO
  state.SkipWithError("boardinfo is not built");
  return;
#else
  const std::string board = TempPath("board.asc");
  const std::string written = TempPath("written.asc");
  const std::string actions = TempPath("load.act");
  const std::string log = TempPath("log.txt");
  const std::string text = ScaledBoard(state.range(0));
  {
    std::ofstream(board, std::ios::binary) << text;
    std::ofstream(actions) << "LoadFrom(Layout, " << written << ")\n";
  }
  qeBench::stRun readWrite, readBack, theirs;
  for (auto _ : state) {
    readWrite = qeBench::RunProcess({NORVANE_BOARDINFO, "--pads-out", written, board}, "/dev/null", log);
    readBack = qeBench::RunProcess({NORVANE_BOARDINFO, written}, "/dev/null", log);
    theirs = qeBench::RunProcess({"pcb-rnd", "--gui", "batch"}, actions, log);
  }
  const bool loaded = theirs.ExitedZero() && !qeBench::FileContains(log, "IO error during load");
  const long size = FileSize(written);
  for (const std::string& p : {board, written, actions, log}) std::remove(p.c_str());
  if (!readWrite.ExitedZero() || !readBack.ExitedZero()) {
    state.SkipWithError("boardinfo failed");
    return;
  }
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["written_MB"] = static_cast<double>(size) / 1e6;
  state.counters["boardinfo_rw_s"] = readWrite.seconds;
  state.counters["boardinfo_read_s"] = readBack.seconds;
  state.counters["pcbrnd_s"] = theirs.seconds;
  state.counters["pcbrnd_loaded"] = loaded ? 1 : 0;
  // Ours over pcb-rnd's: our read of the file we wrote, and the read and
  // write that made it.
  qeBench::SetTimeRatio(state, readBack.seconds, "pcb-rnd", theirs);
  qeBench::SetTimeRatio(state, readWrite.seconds, "pcb-rnd", theirs, "read_write_time_ratio");
#endif
}
// Argument: the divisor of the board's counts (1: the 40 MB board, which
// pcb-rnd needs many minutes to load; a quarter board is measured too).
BENCHMARK(BM_PadsWrittenFileLoadedByPcbRnd)->Arg(4)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
