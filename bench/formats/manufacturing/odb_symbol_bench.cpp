// Symbol shapes of one million pads from 50 names (basic, family and user
// symbols) in a job whose symbols folder holds 1000 entries. "Listed" is the
// reader as it is: the symbols folder is listed once and names are answered
// from the list. "PerPadStat" adds the existence test of a user-symbol
// features file that every pad used to cost, to show what the listing saves.
// The counter "lookups_per_pad" is the file-system look-ups per pad.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

constexpr int kPads = 1000000;
constexpr int kFolders = 1000;

struct BenchReader : qePcbParserODB {
  explicit BenchReader(const std::string& job) : qePcbParserODB(qeFile(job.c_str())) { strJobFolder = job.c_str(); }
};

// The job: 10 user symbols the pads name and 990 that nobody names.
class Job {
 public:
  Job() {
    char templ[] = "/tmp/odbsymbenchXXXXXX";
    root_ = ::mkdtemp(templ);
    for (int i = 0; i < 10; ++i)
      Write("user" + std::to_string(i),
            "UNITS=INCH\n$0 r10\n$1 ths60x40x45x4x10\n$2 rect20x30xr5\nP 0 0 0 P 0 0\nP 0.1 0 1 P 0 0\n"
            "P -0.1 0 2 P 0 0\nOB 0 0 I\nOS 0.05 0\nOC 0 0.05 0 0 N\nOE\n");
    for (int i = 10; i < kFolders; ++i) Write("filler" + std::to_string(i), "$0 r5\nP 0 0 0 P 0 0\n");
  }
  ~Job() { plat::RemoveTree(root_); }
  const std::string& Root() const { return root_; }

 private:
  void Write(const std::string& name, const std::string& text) {
    const std::string folder = root_ + "/symbols/" + name;
    plat::MakeFolder(folder, true);
    plat::WriteWholeFile(folder + "/features", text);
  }
  std::string root_;
};

std::vector<std::string> Names() {
  std::vector<std::string> names = {"r10",     "r12.5",      "s20",      "rect20x30", "rect40x10", "oval20x40",
                                    "oval50",  "oct40x40x10", "di30x20",  "tri30x30",  "r100",      "s8",
                                    "rect5x5", "r3",         "oval8x16", "di8x8",     "tri8x4",    "s100",
                                    "r55",     "rect100x200"};
  const char* families[] = {"rect20x30xr5",     "rect20x30xr5x14",    "rect20x30xc4",     "rect20x30xc4x2",
                            "donut_r40x20",     "donut_s40x20",       "donut_s40x20xr5",  "donut_sr40x20",
                            "donut_rc60x40x5",  "donut_rc60x40x5xr4", "donut_o60x40x5",   "bfr40",
                            "bfs40",            "oval_h40x20",        "ths60x40x45x4x10", "s_ths60x40x45x4x10",
                            "sr_ths60x40x45x4x10", "rc_ths60x40x45x4x10", "rect30x30xr3",  "donut_r80x60"};
  for (const char* f : families) names.emplace_back(f);
  for (int i = 0; i < 10; ++i) names.push_back("user" + std::to_string(i));
  return names;
}

void Run(benchmark::State& state, bool perPadStat) {
  const Job job;
  const std::vector<std::string> names = Names();
  std::vector<qeString> texts;
  for (const std::string& n : names) texts.emplace_back(n.c_str());
  int64_t lookups = 0;
  int64_t pads = 0;
  for (auto _ : state) {
    BenchReader reader(job.Root());
    int64_t stats = 0;
    for (int i = 0; i < kPads; ++i) {
      const size_t k = static_cast<size_t>(i) % names.size();
      if (perPadStat) {
        benchmark::DoNotOptimize(plat::IsRegularFile(job.Root() + "/symbols/" + names[k] + "/features"));
        ++stats;
      }
      qePcbShape* shape = reader.MakeSymbolShape(texts[k], "", 1);
      benchmark::DoNotOptimize(shape);
      delete shape;
    }
    lookups += reader.GetSymbolLookupCount() + stats;
    pads += kPads;
  }
  state.counters["lookups_per_pad"] = static_cast<double>(lookups) / static_cast<double>(pads);
  state.SetItemsProcessed(pads);
}

void BM_OdbSymbolShapes_Listed(benchmark::State& state) { Run(state, false); }
void BM_OdbSymbolShapes_PerPadStat(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_OdbSymbolShapes_Listed)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_OdbSymbolShapes_PerPadStat)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
