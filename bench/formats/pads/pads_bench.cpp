// Reading a large PADS ASCII V9.5 BASIC board into its records.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "bench/formats/pads/pads_generator.h"
#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"

using namespace qeLibrary;

namespace {

// Times ReadRecords on one generated board, whose text is built on first use and kept for the life
// of the process, so generating it stays outside the measured loop. Each iteration makes a fresh
// reader and board with the clock paused, times the parse alone, then counts the corners and frees
// both objects with the clock paused again.
const std::string& Board() {
  static const std::string text = qeBench::MakePadsBoard();
  return text;
}

double PeakRssMb() {
  // Linux gives ru_maxrss in kilobytes, as the highest value the process has reached. It never
  // falls, and the reading taken before the loop already includes the generated text.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PadsReadRecords(benchmark::State& state) {
  qeMsgSetMask(0);
  const std::string& text = Board();
  const double before = PeakRssMb();
  int64_t corners = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto board = std::make_unique<qeManagedBoard>();
    auto reader = std::make_unique<qePcbParserPAD>(qeFile("bench/board.asc"));
    reader->SetText(text);
    state.ResumeTiming();
    reader->ReadRecords(&board->board);
    state.PauseTiming();
    // Reset in each iteration, so the counter reports one read and not a sum.
    corners = 0;
    const qePcbTransUtilPAD& u = reader->GetUtil();
    for (int32_t i = 0; i < u.vecSignal.GetCount(); ++i)
      for (int32_t j = 0; j < u.vecSignal.GetAt(i)->vecPinPair.GetCount(); ++j)
        corners += u.vecSignal.GetAt(i)->vecPinPair.GetAt(j)->vecSegment.GetCount();
    reader.reset();
    board.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["corners"] = static_cast<double>(corners);
  state.counters["peak_rss_MB"] = PeakRssMb();
  state.counters["rss_before_MB"] = before;
}
BENCHMARK(BM_PadsReadRecords)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(2));

}  // namespace
