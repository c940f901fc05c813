// Parsing one generated layer features file (200k pads, 40k lines, 2k
// surfaces, about 8 MB of text) into a layer record, from lines already in
// memory, so the figure is the parse alone. Reported as bytes per second.
// No program of the platform reads ODB++ features, so there is no peer.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/quick_pass.h"
#include "formats/manufacturing/qePcbParserODBView.h"

using namespace qeLibrary;

namespace {

int kPads = 200000;

struct BenchReader : qePcbParserODBView {
  // A job folder without a symbols folder: every symbol is a standard one.
  BenchReader() : qePcbParserODBView(qeFile("/nonexistent/job")) { strJobFolder = "/nonexistent/job"; }
};

std::string MakeFeatures() {
  std::string text = "UNITS=INCH\n$0 r10\n$1 rect60x40\n$2 oval20x50\n@0 .smd\n@1 .pad_usage\n&0 toeprint\n";
  for (int i = 0; i < kPads; ++i) {
    const std::string x = std::to_string(i % 1000) + "." + std::to_string(i % 97);
    const std::string y = std::to_string(i / 1000) + ".25";
    text += "P " + x + " " + y + " " + std::to_string(1 + i % 2) + " P 0 " + std::to_string(i % 8) + ";0,1=0\n";
    if (i % 5 == 0) text += "L " + x + " " + y + " " + y + " " + x + " 0 P 0\n";
    if (i % 100 == 0) text += "S P 0\nOB 0 0 I\nOS 0 1\nOS 1 1\nOC 1 0 1 0.5 Y\nOS 0 0\nOE\nSE\n";
  }
  return text;
}

void BM_OdbFeaturesParse(benchmark::State& state) {
  const std::string text = MakeFeatures();
  qeContainerLinear<qeString> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.AddTail(qeString(text.substr(start, end - start).c_str()));
    start = end + 1;
  }
  for (auto _ : state) {
    BenchReader reader;
    qePcbTransUtilODB record;
    record.nLayerId = 1;
    reader.ReadFeatureLines(&record, lines);
    benchmark::DoNotOptimize(record.vecFeatureType.GetCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_OdbFeaturesParse)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
