// Reading a generated RS-274X file of about 100 MB (macro flashes, draws,
// dark regions with clear regions inside) beside gerbv, the independent
// reader, rendering the same file to PNG in the same run; and imports of 1,
// 10 and 20 files, where Bind runs after every file.
//
// NORVANE_GERBER_BENCH_MB sets another size of the large file. Without
// gerbv on the search path its benchmark reports itself skipped.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "gerber_files.h"

extern char** environ;

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

using qeBench::Generate;

int64_t LargeBytes() {
  const char* mb = std::getenv("NORVANE_GERBER_BENCH_MB");
  return (mb != nullptr ? std::atoll(mb) : 100) * 1000 * 1000;
}

const std::string& LargeFile() {
  static const std::string path = [] {
    const std::string p = (fs::temp_directory_path() / "norvane_gerber_bench.gbr").string();
    Generate(p, LargeBytes());
    return p;
  }();
  return path;
}

// Twenty files of about 2 MB each, one per layer.
const std::vector<std::string>& LayerFiles() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back((fs::temp_directory_path() / ("norvane_gerber_layer" + std::to_string(i) + ".gbr")).string());
      Generate(out.back(), 2 * 1000 * 1000);
    }
    return out;
  }();
  return paths;
}

void Import(const std::vector<std::string>& files) {
  qeManagedBoard board;
  qeContainerVector<qeString> paths;
  for (const auto& f : files) paths.Add(qeString(f.c_str()));
  qeContainerVector<qePoint> scratch;
  qePcbParserGBR reader(qeFile(files.front().c_str()), &paths, &scratch);
  reader.Parse(&board.board);
  benchmark::DoNotOptimize(board.board.GetChildren().GetCount());
}

void BM_GerberRead100MB(benchmark::State& state) {
  qeMsgSetMask(0x1);
  const std::string& file = LargeFile();
  for (auto _ : state) Import({file});
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_GerberRead100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// gerbv reading the same file and rendering it to PNG, as a separate
// process started with an argument vector.
void BM_GerbvExportPng100MB(benchmark::State& state) {
  const std::string& file = LargeFile();
  const std::string png = (fs::temp_directory_path() / "norvane_gerber_bench.png").string();
  for (auto _ : state) {
    std::vector<std::string> args = {"gerbv", "-x", "png", "-o", png, file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gerbv", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("gerbv is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("gerbv failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
  std::remove(png.c_str());
}
BENCHMARK(BM_GerbvExportPng100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GerberImportFiles(benchmark::State& state) {
  qeMsgSetMask(0x1);
  const auto& all = LayerFiles();
  const std::vector<std::string> files(all.begin(), all.begin() + state.range(0));
  for (auto _ : state) Import(files);
}
BENCHMARK(BM_GerberImportFiles)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
